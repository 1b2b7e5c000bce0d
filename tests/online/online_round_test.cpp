// One online round through the real transport: the REST client and the match event channel
// against the stand-in service, with a second player joining over a plain HTTP session.
#include <gtest/gtest.h>

#include <thread>

#include "engine/log/Log.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "tests/online/LiveService.h"
#include "tests/online/OnlineTestKit.h"
#include "tests/service/StandInService.h"

namespace {

using namespace slugrace;
using slugrace::testing::RecordingShell;
using slugrace::testing::StandInService;
using Json = nlohmann::ordered_json;

// The host plays through `server` and `socket`, both on the `online` object; the second player is
// a bare HTTP client with a session of its own.
class OnlineRoundTest : public ::testing::Test, protected slugrace::testing::LiveService {
 protected:
  void SetUp() override {
    const std::string why = StartService();
    // A fatal failure here keeps the test body from running with a null `server`.
    ASSERT_TRUE(why.empty()) << why;
    socket = online->AddComponent<SocketServer>();
    socket->SetShell(&shell);
  }

  // Hides the base version so that each wait also polls the guest client. The poll comes after the
  // frame and before `done` is asked, so a guest reply counts in the same round of the loop.
  bool RunUntil(const std::function<bool()>& done) {
    return LiveService::RunUntil(done, [this] { guest.Poll(); });
  }

  // The second player's own session: a login, then a call, answered in order.
  std::optional<Json> GuestCall(const std::string& path, engine::FormFields form) {
    // Stays empty if the request fails or the wait runs out, so callers that need the answer check
    // it.
    std::optional<Json> reply;
    bool done = false;
    engine::HttpRequest r;
    r.method = engine::HttpMethod::Post;
    r.url = service.api() + path;
    r.form = std::move(form);
    guest.Send(
        r,
        [&](const engine::HttpResponse& resp) {
          reply = Json::parse(resp.body);
          done = true;
        },
        [&](const std::string&) { done = true; });
    // The handlers write to local variables, so the call must wait here for the reply and cannot
    // return at once.
    RunUntil([&] { return done; });
    return reply;
  }

  engine::HttpClient guest;
  SocketServer* socket = nullptr;
  engine::LogCapture log;
};

TEST_F(OnlineRoundTest, AHostedRoundFromStartToViewedRaisesEveryMatchEvent) {
  // All kinds of event go into one list, so the final comparison also checks their order. Its size
  // serves as the signal to go on: a step waits for the exact count, and an extra event would let
  // the wait run out.
  std::vector<std::string> events;
  auto s1 = SocketServer::OnMatchStatusChange.Subscribe([&](const MMatchState& s) {
    events.push_back("status " + s.status + " " + std::to_string(s.roundNum) + " " + s.roundStatus);
  });
  auto s2 = SocketServer::OnPlayerJoinMatch.Subscribe([&](const BUser& u) { events.push_back("join " + std::to_string(u.id)); });
  auto s3 = SocketServer::OnNewTraceAdded.Subscribe([&](const BCurrentStateInfo& i) {
    // all_done adds " all" to the text. The host's trace comes first and has none; the guest's
    // completes the round and reads "trace 8 all 1:4:2".
    events.push_back("trace " + std::to_string(i.id_player) + (i.all_done ? " all" : "") + " " + i.slug_seed);
  });
  auto s4 = SocketServer::OnRoundViewed.Subscribe([&](const BCurrentStateInfo& i) { events.push_back("viewed " + std::to_string(i.id_player)); });
  auto s5 = SocketServer::OnPlayerLeaveMatch.Subscribe([&](const BUser& u) { events.push_back("leave " + std::to_string(u.id)); });
  bool connected = false;
  auto s6 = SocketServer::OnSocketConnected.Subscribe([&](bool up) { connected = up; });

  // Login, then the channel at the address the login gave.
  std::optional<BLoginUser> login;
  server->POST_LoginAnonymous("token", "iv", true, [&](const BLoginUser& u) { login = u; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return login.has_value(); }));
  socket->StartSocketServer(login->id, login->socket_server);
  // The channel must be up before the room exists, because the test counts each match event from
  // the first one on.
  ASSERT_TRUE(RunUntil([&] { return connected; }));

  std::optional<MMatchContainer> created;
  server->POST_CreateRoom("Race night", 10000, 4, 0, 3, {MRound(2, 11)}, true, false,
                          [&](const MMatchContainer& m) { created = m; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return created.has_value(); }));
  const int matchId = created->match.id;
  ASSERT_TRUE(created->match.admin);
  EXPECT_EQ(created->match.admin->id, login->id);

  // A second player joins with the invitation code.
  ASSERT_TRUE(GuestCall("app_id/login", {{"appid_token", "t2"}, {"iv", "i2"}}));
  // Works only after the guest's login just before, as both calls share the session of the `guest`
  // client.
  auto joined = GuestCall("match/join", {{"invite_code", created->match.invite_code}, {"client_version", "10000"}});
  ASSERT_TRUE(joined);
  EXPECT_EQ((*joined)["payload"]["match"]["players_num"], 2);
  // The join reply goes to the guest, but the event reaches the host over the channel, so it needs
  // a wait of its own.
  ASSERT_TRUE(RunUntil([&] { return events.size() == 1; }));

  std::optional<BUserList> players;
  server->POST_StartRound(matchId, std::nullopt, [&](const BUserList& l) { players = l; }, nullptr);
  // The REST answer and the event travel separately and may arrive in either order, so both are
  // awaited.
  ASSERT_TRUE(RunUntil([&] { return players && events.size() == 2; }));
  EXPECT_EQ(players->players.size(), 2u);

  bool sent = false;
  server->POST_SendTrace(matchId, "HOST-TRACE", "3:2:5", true, [&](const Json&) { sent = true; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return sent && events.size() == 3; }));
  // The reply is not looked at; the fourth event shows that the service took the trace.
  GuestCall("round/send_trace", {{"match_id", std::to_string(matchId)}, {"trace", "GUEST-TRACE"}, {"succeeded", "1"},
                                 {"slug_seed", "1:4:2"}});
  ASSERT_TRUE(RunUntil([&] { return events.size() == 4; }));

  std::optional<MTracesContainer> traces;
  server->POST_StartMatchCompute(matchId, std::nullopt, [&](const MTracesContainer& t) { traces = t; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return traces.has_value(); }));
  ASSERT_EQ(traces->traces.size(), 2u);
  // The traces come back in the order they were sent, host before guest.
  EXPECT_EQ(traces->traces[0].trace, "HOST-TRACE");
  EXPECT_EQ(traces->traces[1].trace, "GUEST-TRACE");

  // One row for each player, the host under the id from the login and the guest under 8. The last
  // argument is the time, and the 25 of the second row is read back below.
  BRoundMetaDataList table({BRoundMetaData(login->id, 10, 10, 4, 3, 3, 21.5f), BRoundMetaData(8, 5, 5, 2, 1, 1, 25.f)});
  // Still true from sending the trace; without the reset the wait would not notice a missing
  // answer.
  sent = false;
  server->POST_SendComputedRound(matchId, "SIMULATION", table, [&](const Json&) { sent = true; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return sent && events.size() == 5; }));

  std::optional<MComputedRound> computed;
  server->POST_GetComputedRound(matchId, [&](const MComputedRound& c) { computed = c; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return computed.has_value(); }));
  EXPECT_EQ(computed->round.round_data, "SIMULATION");
  ASSERT_EQ(computed->round_metadata.round_metadata.size(), 2u);
  EXPECT_EQ(computed->round_metadata.round_metadata[0].score, 10);
  EXPECT_FLOAT_EQ(computed->round_metadata.round_metadata[1].time, 25.f);

  // No handlers are passed, so the "viewed" event is the only sign that the call arrived.
  server->POST_NotifyRoundViewed(matchId, nullptr, nullptr);
  ASSERT_TRUE(RunUntil([&] { return events.size() == 6; }));
  GuestCall("match/leave", {{"match_id", std::to_string(matchId)}});
  ASSERT_TRUE(RunUntil([&] { return events.size() == 7; }));

  // The first status event comes from starting the round, the second from sending the computed
  // result, which moves the round from tracing to viewing. Player 7 is the host and 8 the guest.
  const std::vector<std::string> expected = {
      "join 8",        "status playing 0 tracing", "trace 7 3:2:5", "trace 8 all 1:4:2", "status playing 0 viewing",
      "viewed 7",      "leave 8"};
  EXPECT_EQ(events, expected);
  // The host's calls pass no failure handler, so the test also checks that the shell was asked to
  // show no error.
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_TRUE(shell.errors.empty());
}

}  // namespace
