// The operations on the wire: each one against the stand-in service, which records the method,
// path and form fields it received; plus typed payloads and refusals from a real reply.
#include <gtest/gtest.h>

#include <thread>

#include "engine/log/Log.h"
#include "online/Server.h"
#include "tests/online/LiveService.h"
#include "tests/online/OnlineTestKit.h"
#include "tests/service/StandInService.h"

namespace {

using namespace slugrace;
using slugrace::testing::RecordingShell;
using slugrace::testing::StandInService;
using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Runs Server operations against a live local service and checks both ends: what arrived on the
// wire and what the callbacks were given. The LiveService base supplies the service, the client,
// the recording shell and RunUntil. An operation finishes some time after it is called, so a test
// starts it, waits in RunUntil for a condition that a callback or the client's state fulfils, and
// only then reads the results. The service's request log and the shell's records grow over a test,
// so later checks count on from earlier ones.
class ServerOperationsTest : public ::testing::Test, protected slugrace::testing::LiveService {
 protected:
  // StartService returns the reason it failed, and an empty string means success. A fatal failure
  // here makes the test framework skip the test body, so no test runs without a service.
  void SetUp() override {
    const std::string why = StartService();
    ASSERT_TRUE(why.empty()) << why;
  }

  engine::LogCapture quiet;
};

TEST_F(ServerOperationsTest, EachOperationSendsItsVerbPathAndFieldsInOrder) {
  // One operation and the request it must produce. The expectation is plain data, so adding an
  // operation means adding a row.
  struct Row {
    std::string what;
    // Receives the client and a completion signal. The signal has to be wired to both outcomes,
    // because the loop below waits for it.
    std::function<void(Server&, std::function<void()>)> call;
    std::string method;
    std::string path;
    // A vector of pairs rather than a map, so the comparison also covers the order of the fields
    // and any repeated name.
    Fields fields;
  };
  // The generic parameter lets one helper fit the different payload types. The signal is captured
  // by value because the callback runs after row.call has returned and its argument is gone.
  auto any = [](std::function<void()> done) {
    return [done](const auto&) { done(); };
  };
  // A failure also counts as finished. The wait then ends at once and the recorded request is
  // still compared, since this test is about what was sent and not about the answer.
  auto fail = [](std::function<void()> done) { return [done](const HandledError<>&) { done(); }; };
  // The arguments do not follow the order of the JSON: 5 is total_xp, which is written last, and
  // 12.5 is the time, which is written in the middle. 12.5 has an exact binary form, so its text
  // is predictable.
  BRoundMetaDataList table({BRoundMetaData(7, 10, 30, 5, 2, 9, 12.5f)});
  BSendEventData eventData;
  eventData.maps.push_back(BEventDataToSerialize(3, "TR", "1:2:3", "m"));
  std::vector<MRound> rounds(2);
  // A round travels as map_id:map_seed:coins_seed, so these two become "4:123456:0" and "6:77:88".
  // The zero seed is written out, not left out.
  rounds[0].map_id = 4, rounds[0].map_seed = 123456, rounds[0].coins_seed = 0;
  rounds[1].map_id = 6, rounds[1].map_seed = 77, rounds[1].coins_seed = 88;

  // Some rows pin choices that are easy to break. A null list and an empty list both leave
  // remove_players out, while absent event data is still sent as an empty event_data field. Flags
  // travel as 1 and 0. Text such as "ABC&x=1" must come back as one value, which fails if the form
  // is not escaped. The lambdas refer to the tables above, which outlive the loop.
  const std::vector<Row> rows = {
      {"login", [&](Server& s, auto d) { s.POST_LoginAnonymous("tok+en/=", "iv0", true, any(d), fail(d)); }, "POST",
       "app_id/login", {{"appid_token", "tok+en/="}, {"iv", "iv0"}}},
      {"profile", [&](Server& s, auto d) { s.GET_GetProfile(true, any(d), fail(d)); }, "GET", "profile", {}},
      {"name", [&](Server& s, auto d) { s.POST_ModifyProfile("Ann B", false, any(d), fail(d)); }, "POST",
       "profile/update", {{"key", "name"}, {"value", "Ann B"}}},
      {"unlock", [&](Server& s, auto d) { s.POST_UnlockWorld(2, 500, true, any(d), fail(d)); }, "POST",
       "world/unlock", {{"world_id", "2"}, {"coins_cost", "500"}}},
      {"logout", [&](Server& s, auto d) { s.POST_Logout(false, any(d), fail(d)); }, "POST", "logout", {}},
      {"start, no list", [&](Server& s, auto d) { s.POST_StartRound(9, std::nullopt, any(d), fail(d)); }, "POST",
       "round/start_next", {{"match_id", "9"}}},
      {"start, empty list",
       [&](Server& s, auto d) { s.POST_StartRound(9, std::vector<int>{}, any(d), fail(d)); }, "POST",
       "round/start_next", {{"match_id", "9"}}},
      {"start, kick", [&](Server& s, auto d) { s.POST_StartRound(9, std::vector{12, 7, 30}, any(d), fail(d)); },
       "POST", "round/start_next", {{"match_id", "9"}, {"remove_players", "12,7,30"}}},
      {"join", [&](Server& s, auto d) { s.POST_JoinRoom("ABC&x=1", true, any(d), fail(d)); }, "POST", "match/join",
       {{"invite_code", "ABC&x=1"}, {"client_version", "10200"}}},
      {"create, no rounds",
       [&](Server& s, auto d) { s.POST_CreateRoom("Room", 10100, 4, 0, 3, {}, true, false, any(d), fail(d)); },
       "POST", "match/create",
       {{"name", "Room"}, {"max_players", "4"}, {"tries_per_player", "0"}, {"laps", "3"}, {"client_version", "10100"},
        {"is_public", "1"}, {"is_competitive", "0"}}},
      {"create, two rounds",
       [&](Server& s, auto d) { s.POST_CreateRoom("R", 10100, 2, 1, 3, rounds, true, true, any(d), fail(d)); },
       "POST", "match/create",
       {{"name", "R"}, {"max_players", "2"}, {"tries_per_player", "1"}, {"laps", "3"}, {"client_version", "10100"},
        {"map_ids[0]", "4:123456:0"}, {"rounds_map[0]", "3"}, {"map_ids[1]", "6:77:88"}, {"rounds_map[1]", "3"},
        {"is_public", "1"}, {"is_competitive", "1"}}},
      {"leave", [&](Server& s, auto d) { s.POST_LeaveMatch(9, any(d), fail(d)); }, "POST", "match/leave",
       {{"match_id", "9"}}},
      {"trace", [&](Server& s, auto d) { s.POST_SendTrace(9, "AAE=:&:x", "3:2:5", true, any(d), fail(d)); }, "POST",
       "round/send_trace", {{"match_id", "9"}, {"trace", "AAE=:&:x"}, {"succeeded", "1"}, {"slug_seed", "3:2:5"}}},
      {"compute", [&](Server& s, auto d) { s.POST_StartMatchCompute(9, std::vector{5}, any(d), fail(d)); }, "POST",
       "round/compute", {{"match_id", "9"}, {"remove_players", "5"}}},
      {"send computed", [&](Server& s, auto d) { s.POST_SendComputedRound(9, "", table, any(d), fail(d)); }, "POST",
       "round/send_computed",
       {{"match_id", "9"},
        {"round_data", ""},
        {"round_metadata",
         R"({"round_outcome":"Regular","round_metadata":[{"player_id":7,"score":10,"score_total":30,"time":12.5,)"
         R"("round_coins":2,"total_coins":9,"total_xp":5}]})"}}},
      {"get computed", [&](Server& s, auto d) { s.POST_GetComputedRound(9, any(d), fail(d)); }, "POST",
       "round/get_computed", {{"match_id", "9"}}},
      {"public rooms", [&](Server& s, auto d) { s.POST_GetPublicRooms("desc", 10, 0, any(d), fail(d)); }, "POST",
       "matchmaking/get_public", {{"order", "desc"}, {"limit", "10"}, {"offset", "0"}}},
      {"events", [&](Server& s, auto d) { s.GET_GetEvents(false, any(d), fail(d)); }, "GET", "event/get-available",
       {}},
      {"viewed", [&](Server& s, auto d) { s.POST_NotifyRoundViewed(9, any(d), fail(d)); }, "POST", "round/viewed",
       {{"match_id", "9"}}},
      {"egg", [&](Server& s, auto d) { s.POST_BuyEgg(3, false, any(d), fail(d)); }, "POST", "slug/buy-egg",
       {{"egg_id", "3"}}},
      {"slug", [&](Server& s, auto d) { s.POST_SlugUpdate(8, "1:2:3", "2:0:1:0:0:0:0", 40, false, any(d), fail(d)); },
       "POST", "slug/update", {{"slug_id", "8"}, {"seed", "1:2:3"}, {"meta_data", "2:0:1:0:0:0:0"}, {"cost", "40"}}},
      {"bot", [&](Server& s, auto d) { s.POST_AddBot(4, "BOT", false, any(d), fail(d)); }, "POST", "world/add-bot",
       {{"map_id", "4"}, {"bot_data", "BOT"}}},
      {"event play", [&](Server& s, auto d) { s.POST_JoinEvent(12, any(d), fail(d)); }, "POST", "event/play",
       {{"event_instance_id", "12"}}},
      {"event send",
       [&](Server& s, auto d) { s.POST_SendEventData(12, 30, 15, eventData, false, any(d), fail(d)); }, "POST",
       "event/send",
       {{"event_instance_id", "12"},
        {"xp_gain", "30"},
        {"coins_gain", "15"},
        {"event_data", R"({"maps":[{"id":3,"track_data":"TR","slug_seed":"1:2:3","meta_data":"m"}]})"}}},
      {"event send, no data",
       [&](Server& s, auto d) { s.POST_SendEventData(12, 0, 0, std::nullopt, true, any(d), fail(d)); }, "POST",
       "event/send", {{"event_instance_id", "12"}, {"xp_gain", "0"}, {"coins_gain", "0"}, {"event_data", ""}}},
      {"players", [&](Server& s, auto d) { s.POST_GetMatchPlayers(9, true, any(d), fail(d)); }, "POST",
       "match/get_players", {{"match_id", "9"}}},
      {"worlds", [&](Server& s, auto d) { s.GET_GetWorlds(any(d), fail(d)); }, "GET", "world/get-all", {}},
      {"news", [&](Server& s, auto d) { s.GET_GetNews(any(d), fail(d)); }, "GET", "news/get", {}},
  };
  // The service keeps the requests of earlier rows, so row i must find exactly i + 1 of them:
  // after the third row there are 3. An operation that sends nothing, or sends twice, stops the
  // test here.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.what);
    bool done = false;
    row.call(*server, [&done] { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // The callback can fire while the request is still registered. Consecutive rows use the same
    // kind, such as the three round starts, and the client drops a second request of a running
    // kind, so the next row must wait until none is active.
    RunUntil([&] { return server->activeRequests().empty(); });
    auto requests = service.Requests();
    ASSERT_EQ(requests.size(), i + 1);
    const auto& got = requests[i];
    EXPECT_EQ(got["method"], row.method);
    EXPECT_EQ(got["path"], row.path);
    Fields fields;
    // The service reports a field as a two-element array of name and value, which is turned back
    // into a pair to compare with the row.
    for (const auto& f : got["fields"]) fields.emplace_back(f[0], f[1]);
    EXPECT_EQ(fields, row.fields);
    // For a GET the raw body is checked as well, since an empty field list alone does not prove
    // that nothing was sent in it.
    if (row.method == "GET") {
      EXPECT_EQ(got["body"], "");
    }
  }
}

// The test hands no session to the second call. The cookie seen by the service must therefore have
// been kept by the client from the login answer.
TEST_F(ServerOperationsTest, TheLoginAnswerArrivesTypedAndItsSessionCarriesOn) {
  // Empty until the answer arrives, which makes it both the result and the condition to wait for.
  // With no failure callback, a failed login shows up as RunUntil returning false.
  std::optional<BLoginUser> login;
  server->POST_LoginAnonymous("t", "i", true, [&](const BLoginUser& u) { login = u; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return login.has_value(); }));
  EXPECT_EQ(login->id, 7);
  // The port belongs to the running service, so the expected address is built from it instead of
  // being written down.
  EXPECT_EQ(login->socket_server, "ws://127.0.0.1:" + std::to_string(service.port()) + "/");
  ASSERT_EQ(login->game_stats.size(), 1u);
  EXPECT_EQ(login->game_stats[0].stat_value, "0.1.0");
  std::optional<BProfileContiner> profile;
  server->GET_GetProfile(true, [&](const BProfileContiner& p) { profile = p; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return profile.has_value(); }));
  // The stand-in echoes the cookie it got into room_name.
  EXPECT_EQ(profile->profile.room_name, "session=s1");
  EXPECT_EQ(shell.connection.back(), kConnectionConnected);
}

TEST_F(ServerOperationsTest, ARefusalReachesTheCallerWithItsCodeAndThenTheAbortNotice) {
  // failurePayload is JSON text inside a string. The client has to parse it a second time before
  // the caller can read "round" as the number 2.
  service.Script("round/send_trace", {{"status", "KO"},
                                      {"code", "ROUND-ALREADY-STARTED"},
                                      {"message", "too late"},
                                      {"failurePayload", R"({"round":2})"}});
  std::vector<HandledError<>> errors;
  bool completed = false;
  server->POST_SendTrace(9, "0", "1:1:1", false, [&](const Json&) { completed = true; },
                         [&](const HandledError<>& e) { errors.push_back(e); });
  // The abort notice comes after the refusal, so waiting for a single error could read errors[1]
  // before it exists.
  ASSERT_TRUE(RunUntil([&] { return errors.size() == 2; }));
  EXPECT_FALSE(completed);
  EXPECT_EQ(errors[0].code, "ROUND-ALREADY-STARTED");
  EXPECT_EQ(errors[0].message, "too late");
  ASSERT_TRUE(errors[0].dataFailure);
  EXPECT_EQ((*errors[0].dataFailure)["round"], 2);
  EXPECT_EQ(errors[1].code, "000");
  EXPECT_EQ(errors[1].message, "REQUEST ABORTED: POST");
  // The shell records code and message joined without a separator.
  EXPECT_EQ(shell.errors, std::vector<std::string>{"ROUND-ALREADY-STARTEDtoo late"});

  // match/leave does not block: a refusal reaches the caller once, with no box.
  service.Script("match/leave", {{"status", "KO"}, {"code", "NOT-IN-MATCH"}, {"message", "gone"}});
  errors.clear();
  server->POST_LeaveMatch(9, nullptr, [&](const HandledError<>& e) { errors.push_back(e); });
  // Waiting for the request to unregister gives a second notice the chance to arrive. Stopping at
  // the first error would let the count of one pass too early.
  ASSERT_TRUE(RunUntil([&] { return !server->IsRequestActive(RequestEnum::LeaveMatch) && !errors.empty(); }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, "NOT-IN-MATCH");
  // The shell was not cleared, so this one entry is the earlier trace refusal and the second
  // refusal added none.
  EXPECT_EQ(shell.errors.size(), 1u);
}

// An HTTP error carries no operation code, so the caller hears only the general "000" notice and
// the explanation goes to the box.
TEST_F(ServerOperationsTest, StatusAnswersFromTheServiceMapToTheirBoxes) {
  service.Script("match/get_players", {{"http", "500"}});
  std::vector<std::string> codes;
  server->POST_GetMatchPlayers(9, true, nullptr, [&](const HandledError<>& e) { codes.push_back(e.code); });
  ASSERT_TRUE(RunUntil([&] { return !codes.empty(); }));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].title, "SERVER ERROR");
  EXPECT_EQ(codes, std::vector<std::string>{"000"});
}

}  // namespace
