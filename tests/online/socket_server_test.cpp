// The match event channel: each event's handler fed directly, then the whole channel against
// the stand-in's Socket.IO server.
#include <gtest/gtest.h>

#include <thread>

#include "engine/log/Log.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "tests/online/OnlineTestKit.h"
#include "tests/service/StandInService.h"

namespace {

using namespace slugrace;
using slugrace::testing::RecordingShell;
using slugrace::testing::StandInService;

// Gives each test its own SocketServer, wired to a shell that records boxes, scene changes and
// aborts. HandleEvent can then be fed by hand, with no connection open.
class SocketServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    socket = engine::GameObject::Create("Socket")->AddComponent<SocketServer>();
    socket->SetShell(&shell);
  }

  // Declared before the runtime and so destroyed after it: the socket keeps a pointer to this
  // shell, which has to stay valid while the runtime is torn down.
  RecordingShell shell;
  engine::Runtime runtime;
  SocketServer* socket = nullptr;
  engine::LogCapture log;
};

// All handlers append to one list, so the final comparison checks the order of the raises as well
// as the decoded fields.
TEST_F(SocketServerTest, MatchEventsRaiseTheirRecords) {
  std::vector<std::string> got;
  auto a = SocketServer::OnMatchStatusChange.Subscribe([&](const MMatchState& s) {
    // The status line is logged after the raise.
    EXPECT_FALSE(log.Contains("SOCKET: Match Status Changed!:playing"));
    got.push_back("status " + s.status + " " + std::to_string(s.roundNum) + " " + s.roundStatus);
  });
  auto b = SocketServer::OnPlayerJoinMatch.Subscribe(
      [&](const BUser& u) { got.push_back("join " + std::to_string(u.id) + " " + u.profile.name); });
  auto c = SocketServer::OnPlayerLeaveMatch.Subscribe([&](const BUser& u) { got.push_back("leave " + std::to_string(u.id)); });
  auto d = SocketServer::OnNewTraceAdded.Subscribe([&](const BCurrentStateInfo& i) {
    got.push_back("trace " + std::to_string(i.id_player) + (i.all_done ? " all" : "") + " " + i.slug_seed);
  });
  auto e = SocketServer::OnRoundViewed.Subscribe([&](const BCurrentStateInfo& i) { got.push_back("viewed " + std::to_string(i.id_player)); });
  auto f = SocketServer::OnMatchAbortByAdmin.Subscribe([&](const std::string& t) { got.push_back("abort " + t); });

  // Payloads are an envelope of "room" and "data". Subscribers to the typed events get the record
  // read from "data", without the room.
  socket->HandleEvent("MatchStatusChange",
                      R"({"room":"55","data":{"status":"playing","roundNum":1,"roundStatus":"tracing"}})");
  socket->HandleEvent("PlayerJoinMatch", R"({"room":"55","data":{"id":8,"profile":{"id":8,"name":"Bo"}}})");
  socket->HandleEvent("PlayerLeaveMatch", R"({"room":"55","data":{"id":8}})");
  socket->HandleEvent("NewTraceAdded",
                      R"({"room":"55","data":{"id_player":8,"all_done":true,"succeeded":true,"slug_seed":"2:1:4"}})");
  socket->HandleEvent("RoundViewed", R"({"room":"55","data":{"id_player":7}})");
  // The abort event hands on its payload as raw text, envelope included. That is why text that
  // isn't JSON still raises it, where NewTraceAdded would log an error instead.
  socket->HandleEvent("MatchAbortByAdmin", R"({"room":"55","data":"whatever"})");
  socket->HandleEvent("MatchAbortByAdmin", "not json at all");
  const std::vector<std::string> expected = {"status playing 1 tracing", "join 8 Bo", "leave 8",
                                             "trace 8 all 2:1:4",        "viewed 7",  R"(abort {"room":"55","data":"whatever"})",
                                             "abort not json at all"};
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(log.Contains("SOCKET: Match Status Changed!:playing"));
  for (const char* line : {"SOCKET: Player Joined Match!", "SOCKET: Player Left Match!", "SOCKET: New Trace Added!",
                           "SOCKET: Round Viewed Recieved!"})
    EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_EQ(log.Count("SOCKET: Match Abort By Admin!"), 2);
  EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(SocketServerTest, BadPayloadsAndThrowingSubscribersAreLoggedAndEndTheRaise) {
  int traces = 0, statuses = 0;
  auto a = SocketServer::OnNewTraceAdded.Subscribe([&](const BCurrentStateInfo&) { ++traces; });
  // One payload for each way the envelope can fail: unparsable text, an array in place of the
  // object, no "data", "data" that isn't an object, and empty text.
  for (const char* bad : {"not json", "[1,2]", R"({"room":"1"})", R"({"room":"1","data":"text"})", ""}) {
    // Cleared on each pass so that the error count below belongs to this payload alone.
    log.Clear();
    socket->HandleEvent("NewTraceAdded", bad);
    EXPECT_EQ(traces, 0) << bad;
    int errors = 0;
    for (const auto& entry : log.entries()) errors += entry.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 1) << bad;
    // With a start position of 0, rfind can match only at index 0, so this tests that the entry
    // begins with the event's name.
    EXPECT_EQ(log.entries().back().text.rfind("NewTraceAdded ERROR: ", 0), 0u) << bad;
  }
  // Wrong types inside a good shape read as defaults.
  socket->HandleEvent("NewTraceAdded", R"({"room":1,"data":{"id_player":"x","all_done":1}})");
  EXPECT_EQ(traces, 1);

  // The first subscriber counts and then throws. HandleEvent catches the exception and logs its
  // text, but the raise has ended, so the second subscriber isn't called and the count stays at 1
  // instead of 2.
  auto b = SocketServer::OnMatchStatusChange.Subscribe([&](const MMatchState&) {
    ++statuses;
    throw std::runtime_error("boom");
  });
  auto c = SocketServer::OnMatchStatusChange.Subscribe([&](const MMatchState&) { ++statuses; });
  socket->HandleEvent("MatchStatusChange", R"({"room":"1","data":{"status":"playing"}})");
  EXPECT_EQ(statuses, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MatchStatusChange ERROR: boom"));
}

TEST_F(SocketServerTest, EveryDisconnectShowsTheUnstableConnectionBoxBeforeTheEvent) {
  std::vector<std::string> reasons;
  auto a = SocketServer::OnSocketDisconnected.Subscribe([&](const std::string& r) {
    // The reason is pushed after this check, so on the first disconnect there is 1 box against 0
    // reasons, and on the second 2 boxes against 1.
    EXPECT_EQ(shell.boxes.size(), reasons.size() + 1);  // the box comes first
    reasons.push_back(r);
  });
  // The reason selects the log line: a disconnect ordered by the server gets a plain message,
  // while a ping timeout gets a warning that announces an automatic reconnect. The box and the
  // event are the same for both.
  socket->HandleEvent("disconnect", "io server disconnect");
  EXPECT_TRUE(log.Contains("Disconnected from server."));
  socket->HandleEvent("disconnect", "ping timeout");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "We have been unexpecteldy disconnected. This will cause an automatic reconnect. Reason: "
                           "ping timeout"));
  EXPECT_EQ(reasons, (std::vector<std::string>{"io server disconnect", "ping timeout"}));
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].title, "UNSTABLE CONNECTION");
  EXPECT_EQ(shell.boxes[0].message, "Socket not connected, restart game or switch to offline");
  EXPECT_TRUE(shell.boxes[0].priority);
  EXPECT_EQ(shell.boxes[0].captions(), (std::vector<std::string>{"BACK TO LOGIN", "RESET IN OFFLINE MODE"}));
  // Pressing a recorded button runs its action on the shell: the offline choice records an abort
  // with true, the login choice loads the "Intro" scene.
  shell.boxes[0].Press("RESET IN OFFLINE MODE");
  EXPECT_EQ(shell.aborts, std::vector<bool>{true});
  shell.boxes[0].Press("BACK TO LOGIN");
  EXPECT_EQ(shell.scenes, std::vector<std::string>{"Intro"});
  EXPECT_EQ(socket->GetConnectionStatus(), 2);  // no client yet
}

TEST_F(SocketServerTest, OnlyTheSubscribedMatchsEventsGetThrough) {
  std::vector<int> viewers;
  auto sub = SocketServer::OnRoundViewed.Subscribe([&](const BCurrentStateInfo& i) { viewers.push_back(i.id_player); });
  int aborts = 0;
  auto abortSub = SocketServer::OnMatchAbortByAdmin.Subscribe([&](const std::string&) { ++aborts; });
  // From here the shell can name its current match, and the room of each match event is compared
  // with it.
  shell.knowsMatches = true;
  shell.matchId = 55;
  socket->HandleEvent("RoundViewed", R"({"room":"55","data":{"id_player":1}})");
  // The room may arrive as text or as a number: "55" and 55 both name match 55. Room "56" and a
  // payload without a room are dropped, which leaves viewers 1 and 2.
  socket->HandleEvent("RoundViewed", R"({"room":55,"data":{"id_player":2}})");
  socket->HandleEvent("RoundViewed", R"({"room":"56","data":{"id_player":3}})");
  socket->HandleEvent("RoundViewed", R"({"data":{"id_player":4}})");
  socket->HandleEvent("MatchAbortByAdmin", R"({"room":"12","data":"stop"})");
  shell.matchId.reset();  // no match: nothing of any room gets through
  socket->HandleEvent("RoundViewed", R"({"room":"55","data":{"id_player":5}})");
  EXPECT_EQ(viewers, (std::vector<int>{1, 2}));
  EXPECT_EQ(aborts, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "SOCKET: RoundViewed of another match dropped"));
  // "connect" and "disconnect" belong to no match.
  socket->HandleEvent("disconnect", "ping timeout");
  EXPECT_EQ(shell.boxes.size(), 1u);
}

TEST_F(SocketServerTest, ResetInOfflineModeClosesTheChannel) {
  // Nothing has to answer at this address. Starting creates the client, and that alone moves the
  // status away from 2.
  socket->StartSocketServer(7, "ws://127.0.0.1:1/");
  EXPECT_NE(socket->GetConnectionStatus(), 2);
  socket->HandleEvent("disconnect", "ping timeout");
  shell.boxes.back().Press("RESET IN OFFLINE MODE");
  EXPECT_EQ(socket->GetConnectionStatus(), 2) << "closed: no client any more";
}

// Runs the same socket against a real local server process, so results arrive in real time and
// have to be waited for with RunUntil.
class SocketServerLiveTest : public SocketServerTest {
 protected:
  void SetUp() override {
    // The service starts before the base SetUp. FAIL and ASSERT_TRUE both return from here, and
    // GoogleTest then skips the test body, so the still null socket isn't used.
    const std::string why = service.Start({"--ping-interval", "200", "--ping-timeout", "1000"});
    if (why == "node is not installed") FAIL() << "node is not installed (scripts/setup installs it): the stand-in service cannot run";
    ASSERT_TRUE(why.empty()) << why;
    SocketServerTest::SetUp();
    engine::SocketIoOptions options;
    options.reconnectDelayMin = 0.05;
    options.reconnectDelayMax = 0.2;
    // The options go to the socket made by the base SetUp, and must be set before the test calls
    // StartSocketServer. The short delays let a reconnect fit within RunUntil's limit.
    socket->SetClientOptions(options);
  }
  // Runs a frame before each check, because the channel's events are delivered while frames run.
  // The sleep gives the network real time; 1000 passes of 10 ms mean giving up after at least 10
  // seconds.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      runtime.Frame(0.01f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Asks the service how many connections it holds. No answer counts as an empty list, so it reads
  // as 0.
  std::size_t SocketCount() {
    return nlohmann::json::parse(service.Control("sockets", {}, true).value_or("[]")).size();
  }

  StandInService service;
};

TEST_F(SocketServerLiveTest, ConnectsAsTheUserReceivesEventsAndReconnectsAfterADrop) {
  int connects = 0;
  std::vector<std::string> statuses;
  std::vector<std::string> drops;
  // Adding the bool counts only the raises that report a connection; a raise with false would add
  // 0.
  auto a = SocketServer::OnSocketConnected.Subscribe([&](bool up) { connects += up; });
  auto b = SocketServer::OnMatchStatusChange.Subscribe([&](const MMatchState& s) { statuses.push_back(s.roundStatus); });
  auto c = SocketServer::OnSocketDisconnected.Subscribe([&](const std::string& r) { drops.push_back(r); });

  socket->StartSocketServer(7, service.root());
  ASSERT_TRUE(RunUntil([&] { return connects == 1; }));
  EXPECT_EQ(socket->GetConnectionStatus(), 1);
  EXPECT_TRUE(log.Contains("LOCAL: Hey, we are connected!"));
  auto sockets = nlohmann::json::parse(*service.Control("sockets", {}, true));
  ASSERT_EQ(sockets.size(), 1u);
  // The user number 7 is passed as an integer but reaches the service as text.
  EXPECT_EQ(sockets[0]["userId"], "7");

  for (const char* round : {"tracing", "computing", "viewing"}) {
    service.Control("emit", {{"event", "MatchStatusChange"},
                             {"payload", std::string(R"({"room":"55","data":{"status":"playing","roundNum":0,"roundStatus":")") +
                                             round + "\"}}"}});
  }
  ASSERT_TRUE(RunUntil([&] { return statuses.size() == 3; }));
  EXPECT_EQ(statuses, (std::vector<std::string>{"tracing", "computing", "viewing"}));

  // Cuts the connection without a server goodbye. The client stays and waits to retry, which is
  // status 3, and it comes back to 1 without another StartSocketServer call.
  service.Control("drop");
  ASSERT_TRUE(RunUntil([&] { return drops.size() == 1; }));
  EXPECT_EQ(shell.boxes.size(), 1u);
  // Has to be read before the next RunUntil, whose frames may already complete the reconnect.
  EXPECT_EQ(socket->GetConnectionStatus(), 3);
  ASSERT_TRUE(RunUntil([&] { return connects == 2; }));
  EXPECT_EQ(socket->GetConnectionStatus(), 1);

  // A second login replaces the client: one connection, never two.
  socket->StartSocketServer(7, service.root());
  ASSERT_TRUE(RunUntil([&] { return connects == 3; }));
  // Polled because the service may notice the old connection closing a little after the new one is
  // up.
  EXPECT_TRUE(RunUntil([&] { return SocketCount() == 1; }));
  EXPECT_EQ(drops.size(), 1u);  // closing the old client is not a drop

  // Here the server itself ends the session. The status settles at 0, not at 3 as after a drop,
  // since Socket.IO clients don't reconnect by themselves after this reason; nor is it 2, because
  // the client still exists.
  service.Control("disconnect");
  ASSERT_TRUE(RunUntil([&] { return drops.size() == 2; }));
  EXPECT_EQ(drops.back(), "io server disconnect");
  EXPECT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(socket->GetConnectionStatus(), 0);
}

}  // namespace
