// The request routine against a transport answered by hand and a scripted clock (frames of
// 0.1 s): de-duplication, the envelope, resends, failure classes, boxes, retry and the watchdog.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "online/Server.h"
#include "tests/online/OnlineTestKit.h"

namespace {

using slugrace::HandledError;
using slugrace::RequestEnum;
using slugrace::RequestType;
using slugrace::Server;
using slugrace::ServerErrorType;
using slugrace::ServerRequest;
using slugrace::testing::RecordingShell;
using slugrace::testing::ScriptedTransport;
using Json = nlohmann::ordered_json;

// Drives the client's request routine without a network or a real clock. The scripted transport
// keeps what was sent until a test answers it with Reply or Fail, and the recording shell keeps
// the overlay changes, boxes, errors and scenes the client asked for. A test usually sends through
// Request, answers, runs frames so that the routine can react, and then compares the records.
// Those records accumulate, so tests that loop over rows reset them between rows.
class ServerRoutineTest : public ::testing::Test {
 protected:
  // The environment variable is set before the component is added, so that basePath can be taken
  // from it. Shell and transport are attached before any test sends a request.
  void SetUp() override {
    setenv(Server::kBasePathEnvironment, "http://127.0.0.1:1/api/1.0", 1);
    object = engine::GameObject::Create("Server");
    server = object->AddComponent<Server>();
    server->SetShell(&shell);
    server->SetTransport(&transport);
  }
  // The variable belongs to the whole process and would otherwise stay set for tests that run
  // later.
  void TearDown() override { unsetenv(Server::kBasePathEnvironment); }

  // Ten frames make one second. The frequent Frames(12) is 1.2 s, just enough to pass the
  // one-second pause after a failure or before a resend.
  void Frames(int n) { runtime.RunFrames(n, 0.1f); }

  // A request of the given kind whose outcomes are recorded.
  void Request(RequestEnum kind = RequestEnum::SentTrace, bool block = true, RequestType verb = RequestType::POST,
               bool discrete = false, ServerErrorType type = ServerErrorType::SendTrace_Fail) {
    // The address stays round/send_trace whatever kind is passed, so the kind only decides which
    // requests count as duplicates and which name is logged. Both callbacks append, which makes a
    // double delivery visible as an extra entry.
    server->StartRequest(
        verb, kind, block, type, ServerRequest{server->basePath + "round/send_trace", {{"match_id", "3"}}, {}},
        [this](const Json& payload) { completions.push_back(payload); },
        [this](const HandledError<>& e) { failures.emplace_back(e.code, e.message); }, discrete);
  }

  // The doubles outlive the runtime, whose end destroys the client.
  RecordingShell shell;
  ScriptedTransport transport;
  engine::Runtime runtime;
  // Plain pointers to objects that live in the runtime. Once a test has destroyed the object and
  // run a frame, neither this nor server may be used again.
  engine::GameObject* object = nullptr;
  Server* server = nullptr;
  std::vector<Json> completions;
  std::vector<std::pair<std::string, std::string>> failures;
  engine::LogCapture log;
};

TEST_F(ServerRoutineTest, OkDeliversThePayloadOnceAndHidesTheOverlay) {
  // The variable was set without a final slash and the client added one, so operation paths can be
  // appended directly.
  EXPECT_EQ(server->basePath, "http://127.0.0.1:1/api/1.0/");
  Request();
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].request.url, "http://127.0.0.1:1/api/1.0/round/send_trace");
  // The transport's own limit is 30 s, one second below the 31 s watchdog, so a transport that
  // keeps its limit reports first.
  EXPECT_EQ(transport.sent[0].request.timeoutSeconds, 30);
  EXPECT_TRUE(server->IsRequestActive(RequestEnum::SentTrace));
  EXPECT_EQ(shell.overlay, std::vector<std::string>{"show:"});
  transport.Reply(ScriptedTransport::Envelope("OK", R"({"x":1})"));
  // Three frames are 0.3 s: a successful answer is delivered without the one-second pause that
  // follows a failure.
  Frames(3);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0], Json::parse(R"({"x":1})"));
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(server->IsRequestActive(RequestEnum::SentTrace));
  // The list is compared whole, so it pins the order and also the second hide. Hiding twice is
  // part of the expected sequence.
  EXPECT_EQ(shell.overlay, (std::vector<std::string>{"show:", "hide", "hide"}));
  EXPECT_EQ(shell.connection, std::vector{slugrace::kConnectionConnected});
  EXPECT_TRUE(log.Contains("REQUEST STARTED: SENTTRACE"));
  EXPECT_TRUE(log.Contains("SENTTRACE STATUS :OK"));
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_FALSE(server->HasRetry());  // a request that went through is never retried
}

TEST_F(ServerRoutineTest, ASecondRequestOfARunningKindIsDroppedSilently) {
  Request();
  Request();
  Request(RequestEnum::GetTrace);  // another kind runs side by side
  // Three calls but two transfers: the duplicate is neither sent nor queued for later.
  EXPECT_EQ(transport.sent.size(), 2u);
  // Index 0 answers the first transfer only. The GetTrace request stays open and does not keep
  // SentTrace from running again.
  transport.Reply(ScriptedTransport::Envelope("OK"), 0);
  Frames(2);
  EXPECT_EQ(completions.size(), 1u);
  Request();  // once the first is over, the kind may run again
  EXPECT_EQ(transport.sent.size(), 3u);
}

// A status that is neither OK nor KO means the service has not decided yet. The caller hears
// nothing, and the same request goes out again until a final answer comes.
TEST_F(ServerRoutineTest, AnotherStatusIsSentAgainAfterOneSecondUntilOk) {
  Request();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    transport.Reply(ScriptedTransport::Envelope("WAIT", "null", "", "busy"));
    // Nine frames and then three bracket the pause: nothing new after 0.9 s, one more transfer by
    // 1.2 s. Attempt 1 therefore starts with 1 sent and ends with 2, and after three rounds there
    // are 4.
    Frames(9);  // 0.9 s: not yet
    EXPECT_EQ(transport.sent.size(), static_cast<std::size_t>(attempt));
    Frames(3);
    ASSERT_EQ(transport.sent.size(), static_cast<std::size_t>(attempt + 1));
  }
  transport.Reply(ScriptedTransport::Envelope("OK"));
  // Two seconds is twice the pause, so a resend after the OK would show up as a fifth transfer.
  Frames(20);
  EXPECT_EQ(transport.sent.size(), 4u);
  EXPECT_EQ(completions.size(), 1u);
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "SENTTRACE FAILED: busy"));
}

TEST_F(ServerRoutineTest, KoRepliesAreReportedByTheirCode) {
  using Calls = std::vector<std::pair<std::string, std::string>>;
  const std::string aborted = "REQUEST ABORTED: POST";
  // A refusal code, how the request was started, and the effects expected in the callbacks, the
  // shell and the log.
  struct Row {
    std::string code;
    bool block;
    RequestEnum kind;
    Calls failures;
    std::string boxTitle;  // empty: no global box
    std::string boxMessage;
    std::vector<std::string> buttons;
    std::vector<std::string> shownErrors;
    bool failFeedback;
    bool koWarning;
  };
  // An ordinary code such as ROOM-FULL reaches the caller. When blocking, it is also shown as an
  // error and followed by "000". The codes that lead to a global box are not passed on: the caller
  // gets only "000". JOIN-MATCH-NOT-FOUND goes to the caller like ROOM-FULL but without the log
  // warning.
  const std::vector<Row> rows = {
      {"ROOM-FULL", true, RequestEnum::SentTrace, {{"ROOM-FULL", "no room"}, {"000", aborted}}, "", "", {},
       {"ROOM-FULLno room"}, false, true},
      {"ROOM-FULL", false, RequestEnum::SentTrace, {{"ROOM-FULL", "no room"}}, "", "", {}, {}, true, true},
      {"!!BANNED", true, RequestEnum::SentTrace, {{"000", aborted}}, "ERROR", "no room", {"CONTINUE"}, {}, false,
       false},
      // Not blocking: no box, but the caller still hears that the request is over.
      {"!!BANNED", false, RequestEnum::SentTrace, {{"000", aborted}}, "", "", {}, {}, true, false},
      {"NOT AUTHORIZED", true, RequestEnum::SentTrace, {{"000", aborted}}, "FATAL ERROR",
       "You don't have permission to access this resource", {"BACK TO LOGIN"}, {}, false, false},
      {"UNAUTHENTICATED", true, RequestEnum::SentTrace, {{"000", aborted}}, "FATAL ERROR",
       "Your login session is expired", {"BACK TO LOGIN"}, {}, false, false},
      // The version refusal blocks even when the join was started without blocking.
      {"JOIN-MATCH-INVALID-CLIENT-VERSION", false, RequestEnum::JoinRoom, {{"000", aborted}}, "VERSION ERROR",
       "Cannot join the match: It seems like either you or the host have an old version. try to update the game",
       {"RETRY", "CANCEL"}, {}, false, false},
      {"JOIN-MATCH-NOT-FOUND", false, RequestEnum::JoinRoom, {{"JOIN-MATCH-NOT-FOUND", "no room"}}, "", "", {}, {},
       true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code + (row.block ? " blocking" : " not blocking"));
    // Assigning a fresh value resets the records in place, so the pointer given to SetShell stays
    // valid.
    shell = RecordingShell();
    failures.clear();
    log.Clear();
    Request(row.kind, row.block);
    transport.Reply(ScriptedTransport::Envelope("KO", "null", row.code, "no room"));
    // A failed request stays registered for about a second. With fewer frames the next row of the
    // same kind would be dropped as a duplicate.
    Frames(12);
    EXPECT_EQ(failures, row.failures);
    EXPECT_TRUE(completions.empty());
    if (row.boxTitle.empty()) {
      EXPECT_TRUE(shell.boxes.empty());
    } else {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].title, row.boxTitle);
      EXPECT_EQ(shell.boxes[0].message, row.boxMessage);
      EXPECT_EQ(shell.boxes[0].captions(), row.buttons);
      EXPECT_TRUE(shell.boxes[0].priority);
    }
    EXPECT_EQ(shell.errors, row.shownErrors);
    // Feedback calls land in the same list as show and hide, so they are counted instead of
    // comparing the whole list.
    EXPECT_EQ(std::count(shell.overlay.begin(), shell.overlay.end(), "fail-feedback"), row.failFeedback ? 1 : 0);
    const std::string name = row.kind == RequestEnum::JoinRoom ? "JOINROOM" : "SENTTRACE";
    EXPECT_EQ(log.Contains(engine::LogLevel::Warning,
                           name + " --- KO WARNING: CODE=" + row.code + " MESSAGE=no room"),
              row.koWarning);
    EXPECT_FALSE(server->IsRequestActive(row.kind));
    EXPECT_EQ(transport.sent.back().request.form.size(), 1u);  // nothing was sent again
  }
}

TEST_F(ServerRoutineTest, TransportFailuresAreClassifiedByTheirText) {
  // A transport error text, or a reply body, with the box, the error display and the notices it
  // must lead to.
  struct Row {
    std::string text;  // "body:" + text answers with an unreadable 200 body instead
    bool block;
    RequestType verb;
    std::string boxTitle;
    std::string boxMessage;
    std::vector<std::string> shownErrors;
    bool failureNotice;
    bool connectionLost;
  };
  // The failure class comes from the text. A 403 is read as an expired session, a 500 as a server
  // failure, an unresolved host as a lost connection without a box, and a timeout as a shown
  // error. The 404, the refused connection and the unreadable bodies share the "Cannot connect to
  // server" box. Without blocking, no box appears but the notice remains.
  const std::vector<Row> rows = {
      // Blocking or not, the caller hears that the request is over (the box is "CONNECTION LOST").
      {"Cannot resolve destination host", true, RequestType::POST, "", "", {}, true, true},
      {"403 Forbidden", true, RequestType::POST, "FATAL ERROR", "Your login session is expired", {}, true, false},
      {"500 Internal Server Error", true, RequestType::POST, "SERVER ERROR", "Server is down, please try again later.",
       {}, true, false},
      {"404 Not Found", true, RequestType::GET, "CONNECTION ERROR", "Cannot connect to server", {}, true, false},
      {"Cannot connect to destination host", true, RequestType::POST, "CONNECTION ERROR",
       "Cannot connect to server", {}, true, false},
      {"body:<html>busy</html>", true, RequestType::POST, "CONNECTION ERROR", "Cannot connect to server", {}, true,
       false},
      {"body:[1,2]", true, RequestType::POST, "CONNECTION ERROR", "Cannot connect to server", {}, true, false},
      {"Request timeout", true, RequestType::GET, "", "", {"REQUEST TIMEOUT"}, true, false},
      {"500 Internal Server Error", false, RequestType::POST, "", "", {}, true, false},
      {"Cannot resolve destination host", false, RequestType::POST, "", "", {}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text + (row.block ? " blocking" : " not blocking"));
    shell = RecordingShell();
    failures.clear();
    Request(RequestEnum::SentTrace, row.block, row.verb);
    // Searching backwards from position 0 is a test for the prefix, and substr(5) then removes it.
    // "body:[1,2]" answers with [1,2], which is valid JSON but not an envelope object, and must be
    // treated like the unreadable HTML.
    if (row.text.rfind("body:", 0) == 0) {
      transport.Reply(row.text.substr(5));
    } else {
      transport.Fail(row.text);
    }
    Frames(12);
    if (row.failureNotice) {
      ASSERT_EQ(failures.size(), 1u);
      EXPECT_EQ(failures[0].first, "000");
      EXPECT_EQ(failures[0].second, row.verb == RequestType::POST ? "REQUEST ABORTED: POST" : "REQUEST ABORTED: GET");
    } else {
      EXPECT_TRUE(failures.empty());
    }
    if (row.boxTitle.empty()) {
      EXPECT_TRUE(shell.boxes.empty());
    } else {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].title, row.boxTitle);
      EXPECT_EQ(shell.boxes[0].message, row.boxMessage);
    }
    EXPECT_EQ(shell.errors, row.shownErrors);
    // The shell is new for each row and may have recorded no connection change, so the list is
    // checked before back() is used.
    EXPECT_EQ(!shell.connection.empty() && shell.connection.back() == slugrace::kConnectionNotConnected,
              row.connectionLost);
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(server->IsRequestActive(RequestEnum::SentTrace));
  }
  EXPECT_EQ(transport.sent.size(), rows.size());  // a failure is never sent again by itself
}

TEST_F(ServerRoutineTest, SilenceForThirtyOneSecondsShowsATimeoutBoxAndSendsAgain) {
  // The same silence is played twice. The discrete request must follow the same timing and resend,
  // but without a box or an overlay.
  for (bool discrete : {false, true}) {
    SCOPED_TRACE(discrete ? "discrete" : "visible");
    shell = RecordingShell();
    // Clearing the transfers makes indexes 0 and 1 below mean the first attempt and the resend of
    // this pass.
    transport.sent.clear();
    completions.clear();
    Request(RequestEnum::SendEventData, !discrete, RequestType::POST, discrete);
    Frames(305);  // 30.5 s
    EXPECT_TRUE(shell.boxes.empty());
    // The total is now 315 frames, or 31.5 s: past the watchdog but still inside the one-second
    // pause, so the box is up while only one transfer exists.
    Frames(10);  // past 31 s
    if (discrete) {
      EXPECT_TRUE(shell.boxes.empty());
    } else {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].title, "CONNECTION ERROR");
      EXPECT_EQ(shell.boxes[0].message, "Request processing timeout");
      EXPECT_EQ(shell.boxes[0].captions(), (std::vector<std::string>{"BACK TO LOGIN", "RETRY"}));
      // RETRY while the request still runs does nothing.
      shell.boxes[0].Press("RETRY");
    }
    EXPECT_EQ(transport.sent.size(), 1u);
    // This makes 326 frames, or 32.6 s, which is beyond 31 s plus the pause, so the resend must
    // have happened.
    Frames(11);
    ASSERT_EQ(transport.sent.size(), 2u);
    // The silent attempt is dropped so that it cannot complete the request a second time.
    EXPECT_TRUE(transport.sent[0].cancelled);
    // The dropped attempt is answered first, on purpose. If it still counted, completions would
    // hold two entries.
    transport.Reply(ScriptedTransport::Envelope("OK"), 0);
    transport.Reply(ScriptedTransport::Envelope("OK"), 1);
    Frames(15);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(transport.sent.size(), 2u);
    // The overlay is shown once for both attempts, because an automatic resend continues the same
    // request.
    EXPECT_EQ(std::count(shell.overlay.begin(), shell.overlay.end(), "show:"), discrete ? 0 : 1);
  }
}

TEST_F(ServerRoutineTest, RetryWaitsForTheAbortedRequestToUnregisterAndShowsTheOverlayAgain) {
  Request();
  transport.Reply(ScriptedTransport::Envelope("KO", "null", "ROUND-ALREADY-STARTED", "late"));
  Frames(2);
  ASSERT_EQ(shell.errors.size(), 1u);
  ASSERT_TRUE(shell.errorRetry);
  shell.errorRetry();  // within the last second: the old routine is still registered
  EXPECT_EQ(transport.sent.size(), 1u);
  // Together with the two frames above this is 1.2 s after the refusal, so the kind is free and
  // the retry is accepted.
  Frames(10);
  // Emptied so that the "show:" found below can only come from the retry.
  shell.overlay.clear();
  shell.errorRetry();
  ASSERT_EQ(transport.sent.size(), 2u);
  EXPECT_EQ(transport.sent[1].request.url, transport.sent[0].request.url);
  EXPECT_EQ(transport.sent[1].request.form, transport.sent[0].request.form);
  EXPECT_EQ(shell.overlay, std::vector<std::string>{"show:"});
  transport.Reply(ScriptedTransport::Envelope("OK"));
  Frames(2);
  EXPECT_EQ(completions.size(), 1u);
  // The same failure action saw the first refusal with its code and its "000" notice.
  EXPECT_EQ(failures.front().first, "ROUND-ALREADY-STARTED");
  EXPECT_EQ(failures.back().first, "000");
}

TEST_F(ServerRoutineTest, BackToLoginLeavesTheMatchFirst) {
  // Makes the shell report a running match, which has to be left before the scene changes.
  shell.subscribed = true;
  Request();
  transport.Fail("404 Not Found");
  Frames(2);
  ASSERT_EQ(shell.boxes.size(), 1u);
  shell.boxes[0].Press("BACK TO LOGIN");
  EXPECT_EQ(shell.unsubscribes, 1);
  EXPECT_EQ(shell.scenes, std::vector<std::string>{"Intro"});
  // Leaving the match ended the subscription, so this second call adds a scene but no second
  // unsubscribe.
  server->ReturnToLogIn();  // no match now: straight to the intro
  EXPECT_EQ(shell.unsubscribes, 1);
  EXPECT_EQ(shell.scenes.size(), 2u);
}

TEST_F(ServerRoutineTest, ARepliesAfterTheClientOrTheScreenIsGoneReachNobody) {
  // A screen that asked and was destroyed before the answer.
  auto* screen = engine::GameObject::Create("Screen");
  int screenCalls = 0;
  // WhileAlive ties a callback to the screen object. The request itself goes on after the screen
  // is gone, and only the delivery is suppressed.
  server->POST_NotifyRoundViewed(
      4, Server::WhileAlive<const Json&>(screen, [&](const Json&) { ++screenCalls; }),
      Server::WhileAlive<const HandledError<>&>(screen, [&](const HandledError<>&) { ++screenCalls; }));
  engine::Destroy(screen);
  // Destroy takes effect at the end of a frame, so one must run before the answer for the screen
  // to be really gone.
  Frames(1);
  transport.Reply(ScriptedTransport::Envelope("OK"));
  Frames(2);
  EXPECT_EQ(screenCalls, 0);

  // The client itself going drops its transfers.
  Request();
  engine::Destroy(object);
  Frames(1);
  EXPECT_TRUE(transport.sent.back().cancelled);
  transport.Reply(ScriptedTransport::Envelope("OK"));
  EXPECT_TRUE(completions.empty());
}

TEST_F(ServerRoutineTest, APayloadOfAnotherShapeReadsAsDefaults) {
  std::vector<slugrace::BUserList> lists;
  // The three payloads are a wrong type under the right name, a bare array, and the right shape.
  // Two frames after each reply let the request finish, since the next one has the same kind and
  // would otherwise be dropped.
  server->POST_StartRound(3, std::nullopt, [&](const slugrace::BUserList& l) { lists.push_back(l); }, nullptr);
  transport.Reply(ScriptedTransport::Envelope("OK", R"({"players":"everyone"})"));
  Frames(2);
  server->POST_StartRound(3, std::nullopt, [&](const slugrace::BUserList& l) { lists.push_back(l); }, nullptr);
  transport.Reply(ScriptedTransport::Envelope("OK", R"([{"id":1}])"));
  Frames(2);
  server->POST_StartRound(3, std::nullopt, [&](const slugrace::BUserList& l) { lists.push_back(l); }, nullptr);
  transport.Reply(ScriptedTransport::Envelope("OK", R"({"players":[{"id":4,"profile":{"id":4,"name":"Ann"}}]})"));
  Frames(2);
  // Three deliveries show that a payload of the wrong shape still counts as success and arrives as
  // an empty list.
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_TRUE(lists[0].players.empty());
  EXPECT_TRUE(lists[1].players.empty());
  ASSERT_EQ(lists[2].players.size(), 1u);
  EXPECT_EQ(lists[2].players[0].profile.name, "Ann");
}

TEST_F(ServerRoutineTest, TheLoginTokenNeverReachesTheLog) {
  // Debug output describes the request with its form fields, which is where the token could
  // appear.
  server->enableDebug = true;
  server->POST_LoginAnonymous("TOKEN-XYZ", "iv0123", true, nullptr, nullptr);
  // Failing the login sends it through the error messages too, so their text is searched as well.
  transport.Fail("Request timeout");
  Frames(12);
  // Becomes true once the masked field is found. Without it, a log that described no request at
  // all would also pass.
  bool described = false;
  for (const auto& e : log.entries()) {
    EXPECT_EQ(e.text.find("TOKEN-XYZ"), std::string::npos) << e.text;
    described = described || e.text.find("appid_token=***") != std::string::npos;
  }
  // The shell keeps its own log lines, a second place where the token could surface.
  for (const auto& l : shell.logs) EXPECT_EQ(l.find("TOKEN-XYZ"), std::string::npos) << l;
  EXPECT_TRUE(described);
  EXPECT_TRUE(transport.sent[0].request.debug);
  EXPECT_EQ(transport.sent[0].request.form[0].second, "TOKEN-XYZ");  // sent, just never logged
}

}  // namespace

namespace {

TEST_F(ServerRoutineTest, ADiscreteRequestFailsUnseenAndReportsNothing) {
  // One counter serves both callbacks, since neither may be called. This differs from a
  // non-blocking request that is not discrete, where the caller still gets "000".
  int calls = 0;
  server->POST_SendEventData(5, 10, 20, std::nullopt, true, [&](const slugrace::BSendEventDataResponse&) { ++calls; },
                             [&](const HandledError<>&) { ++calls; });
  transport.Fail("500 Internal Server Error");
  Frames(12);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_TRUE(shell.errors.empty());
  EXPECT_EQ(std::count(shell.overlay.begin(), shell.overlay.end(), "show:"), 0);
  EXPECT_EQ(std::count(shell.overlay.begin(), shell.overlay.end(), "fail-feedback"), 0);
  // Being silent does not mean being stuck: the kind is free again after the failure.
  EXPECT_FALSE(server->IsRequestActive(RequestEnum::SendEventData));
}

TEST_F(ServerRoutineTest, TheFirstClientStaysTheInstanceAndACopyRemovesItself) {
  EXPECT_EQ(Server::Instance(), server);
  // The reference turns false when its object is freed. A plain pointer could not be tested after
  // that.
  engine::Ref<engine::GameObject> copy = engine::GameObject::Create("Server copy");
  copy->AddComponent<Server>();
  Frames(1);
  EXPECT_FALSE(copy);  // freed at the end of the frame
  EXPECT_EQ(Server::Instance(), server);
  engine::Destroy(object);
  Frames(1);
  // The instance is cleared when its owner goes, so callers get null instead of a pointer to a
  // destroyed client.
  EXPECT_EQ(Server::Instance(), nullptr);
}

}  // namespace

namespace {

TEST_F(ServerRoutineTest, ABoxRetrySendsItsOwnRequestEvenAfterAnotherFailed) {
  // A send_trace refused with a server failure, then an egg purchase that fails too: RETRY of
  // the first box resends the trace, not the purchase.
  Request(RequestEnum::SentTrace);
  transport.Fail("500 Internal Server Error");
  Frames(12);
  ASSERT_EQ(shell.boxes.size(), 1u);
  ASSERT_EQ(shell.boxes[0].title, "SERVER ERROR");
  // The purchase does not block, so it raises no box of its own, but it is now the most recent
  // failure. A box that retried whatever failed last would send slug/buy-egg.
  server->StartRequest(RequestType::POST, RequestEnum::BuyEgg, false, ServerErrorType::BuyEggFailed,
                       ServerRequest{server->basePath + "slug/buy-egg", {{"egg_id", "4"}}, {}}, nullptr, nullptr);
  transport.Fail("500 Internal Server Error");
  Frames(12);
  shell.boxes[0].Press("RETRY");
  ASSERT_EQ(transport.sent.size(), 3u);
  EXPECT_EQ(transport.sent[2].request.url, "http://127.0.0.1:1/api/1.0/round/send_trace");
}

TEST_F(ServerRoutineTest, ANameResolutionFailureDoesNotFollowItsRetry) {
  Request(RequestEnum::SentTrace);
  transport.Fail("Cannot resolve destination host");
  Frames(12);
  // A lost connection shows no box, but the request must still be kept for a later retry.
  ASSERT_TRUE(server->HasRetry());
  // The retry must start with a clean failure state. If the mark of the lost connection were
  // carried over, the refusal below would show nothing.
  server->RetryLastFailedRequest();
  // The next attempt is refused by the service: that is the operation's own failure again, with
  // its box and its notice, not the silent "connection lost" path of the first attempt.
  transport.Reply(ScriptedTransport::Envelope("KO", "null", "ROUND-ALREADY-STARTED", "late"));
  Frames(12);
  ASSERT_EQ(shell.errors.size(), 1u);
  EXPECT_EQ(shell.errors[0], "ROUND-ALREADY-STARTEDlate");
}

TEST_F(ServerRoutineTest, ARefusalInThePauseAfterATimeoutIsStillReported) {
  Request(RequestEnum::SentTrace);
  // At 31.5 s the timeout box is up, but the first transfer is not dropped until the resend at
  // about 32 s, so an answer to it still counts.
  Frames(315);  // past the 31 s watchdog, into the 1 s pause
  ASSERT_EQ(shell.boxes.size(), 1u);
  transport.Fail("404 Not Found", 0);
  Frames(15);
  // The timeout box comes first and the refusal adds its own, which is why the last box is
  // examined.
  ASSERT_GE(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes.back().title, "CONNECTION ERROR");
  EXPECT_EQ(shell.boxes.back().message, "Cannot connect to server");
  // Exactly one notice: the timeout alone reports nothing to the caller, because the request was
  // still going to be resent.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, "000");
  EXPECT_FALSE(server->IsRequestActive(RequestEnum::SentTrace));
}

TEST_F(ServerRoutineTest, AnOversizedReplyIsRefusedUnread) {
  Request(RequestEnum::SentTrace);
  // The payload alone is kMaxReplyBytes long, so the envelope around it pushes the reply over the
  // limit. The text is otherwise valid JSON with status OK, so size is the only ground for
  // refusing it.
  transport.Reply(R"({"status":"OK","payload":")" + std::string(Server::kMaxReplyBytes, 'a') + R"("})");
  Frames(12);
  EXPECT_TRUE(completions.empty());
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].title, "CONNECTION ERROR");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "SENTTRACE FAILED: JSON parse error: the reply is too large"));
}

TEST_F(ServerRoutineTest, AClientSwitchedOffMidRequestForgetsIt) {
  Request(RequestEnum::Profile);
  EXPECT_TRUE(server->IsRequestActive(RequestEnum::Profile));
  // Switching off acts at once, so the checks follow without running a frame. The running request
  // is forgotten, its transfer cancelled and the overlay taken down, which would otherwise keep
  // covering the screen.
  server->SetEnabled(false);
  EXPECT_FALSE(server->IsRequestActive(RequestEnum::Profile));
  EXPECT_TRUE(transport.sent[0].cancelled);
  EXPECT_EQ(shell.overlay.back(), "hide");
  server->SetEnabled(true);
  Request(RequestEnum::Profile);  // the kind can run again
  // The cancelled transfer stays in the list, so two entries mean that one new request went out.
  EXPECT_EQ(transport.sent.size(), 2u);
}

}  // namespace
