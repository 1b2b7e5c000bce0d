// An online round on one device, host or guest: the player draws on a shipped track with
// scripted touches, the service's answers are given by hand and the match events are raised
// as the event channel would, so each step of the round can be checked on the wire.
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <map>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/FrameInput.h"
#include "model/GameData.h"
#include "model/codec/MatchTestPack.h"
#include "model/codec/SimulationText.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "race/round/InputManager.h"
#include "race/round/OnlineRound.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "race/round/TracingWaitUI.h"
#include "race/widgets/PlayerRows.h"
#include "shell/GameManager.h"
#include "shell/TextBox.h"
#include "online/OnlineTestKit.h"
#include "tests/race/round/Strokes.h"
#include "tests/FrameShot.h"

namespace slugrace {
namespace {

// Plays rounds frame by frame against a scripted transport. The fixture registers the race scene
// with a playback hook that only records its arguments, and Start puts a three-player match on it.
// From there a test draws, finds the resulting request in the transport's list, answers it by its
// index and raises match events by invoking SocketServer's events directly. The order is trace,
// trace events, compute, upload or download, then the viewing report, and a step left unanswered
// holds up the ones after it. The waiting panel's tests reuse the fixture with a real sprite atlas
// and two screen sizes.
constexpr float kDt = 1.0f / 60.0f;
using engine::Vector2;
using testing::ScriptedTransport;

std::vector<Vector2> Route(const std::string& track) { return testing::StrokeRoute(track); }

std::string Field(const engine::HttpRequest& r, const std::string& key) {
  for (const auto& [k, v] : r.form)
    if (k == key) return v;
  return "<none>";
}

// Members are destroyed in reverse order of declaration, so the transport and the shell have to
// stay above the runtime for its objects to find them while they are torn down.
struct OnlineRoundTest : ::testing::Test {
  // The service's doubles outlive the runtime, whose objects still talk to them as they go.
  ScriptedTransport transport;
  testing::RecordingShell shell;
  engine::Runtime runtime;
  engine::FrameInputHook inputHook;
  engine::LogCapture log;
  GameManager* gm = nullptr;
  Server* server = nullptr;
  std::shared_ptr<RaceMatch> match;
  std::vector<std::size_t> playbacks;  // slugs played back, one entry per playback
  std::vector<SimulationData> played;  // the record of each playback
  int raceLoads = 0;

  // Stays null in the plain tests. SetUp hands the pointer over by value when it registers the
  // scene, so a derived fixture has to set it before calling this SetUp.
  const engine::SpriteAtlas* atlas = nullptr;

  void SetUp() override {
    engine::Input::Main().Reset();
    // A fixed seed makes the random draws repeat from one run to the next.
    engine::Random::InitState(20261226);
    // Sets a size only when there is none yet, so the size WaitingPanel picked before calling this
    // SetUp is kept.
    if (engine::Screen::width() == 0) engine::Screen::SetSize(720, 1280);
    // The variable is set before the Server component is added below, and TearDown removes it
    // again.
    setenv(Server::kBasePathEnvironment, "http://127.0.0.1:9/api/1.0/", 1);
    RegisterRaceScene({[](Vector2 p) { return p; },
                       [this](RaceManager& race, drawing::InputManager&) {
                         // Counts how often the race scene was set up. Tests compare it with an
                         // earlier reading, as Start already loads the scene once.
                         ++raceLoads;
                         // Stands in for the stage playback. Both arguments are noted before the
                         // first suspension, and the half second of waiting keeps the round in its
                         // playback for about 30 frames.
                         race.hooks.reproduceRace = [this](const std::vector<PlayerDataRef>& players,
                                                           const SimulationData& data, bool&) -> engine::Routine {
                           playbacks.push_back(players.size());
                           played.push_back(data);
                           co_await engine::WaitForSeconds(0.5f);
                         };
                       },
                       atlas});
    // Empty scenes under these names let the round leave for them without building their content.
    for (const char* name : {"WorldMap", "Menu"}) engine::SceneManager::Register(name, [](engine::Scene) {});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    server = gm->gameObject()->AddComponent<Server>();  // kept across scene loads, as in the game
    server->SetTransport(&transport);
    server->SetShell(&shell);
  }
  void TearDown() override {
    // The captured log is printed only for a failed test, where it helps to see how far the round
    // got.
    if (HasFailure())
      for (const auto& e : log.entries()) std::cerr << "  log: " << e.text << "\n";
    // The profile is reached through a global function and would otherwise carry this test's
    // player into the next test.
    CurrentLocalProfile().participant.reset();
    // The registered callbacks capture this fixture, so they have to be dropped before it is
    // destroyed.
    engine::SceneManager::ClearRegistry();
    unsetenv(Server::kBasePathEnvironment);
  }

  // Three players with race ids 11, 12, 13; this device is the first one.
  void Start(bool host, int rounds = 1, int roundIndex = 0) {
    std::vector<PlayerDataRef> players;
    for (int i = 0; i < 3; ++i)
      players.push_back(std::make_shared<PlayerData>(i + 1, 0, "P" + std::to_string(i + 1), 0, 0, false));
    std::vector<MRound> r(static_cast<std::size_t>(rounds));
    // Track 102 goes with the "garden_2" strokes that DrawAndSend uses; another map id would need
    // another route.
    for (auto& x : r) x.map_id = 102;
    match = std::make_shared<RaceMatch>(players, r, 3, true, false);
    match->matchType = MatchType::Online;
    // Race ids 11 to 13 differ from the client ids 1 to 3, so an assertion that mixes up the two
    // kinds of id fails.
    for (int i = 0; i < 3; ++i) match->players[static_cast<std::size_t>(i)]->SetRaceID(11 + i);
    match->ID = 77;
    match->isPlayerHost = host;
    // Set before the match is handed over, so that play begins at this round.
    match->currentRoundIndex = roundIndex;
    CurrentLocalProfile().participant = players[0];
    gm->SetLocalMatchAndPlay(match);
    // One frame gives the requested scene load a chance to happen before the caller looks up its
    // objects.
    runtime.Frame(kDt);
  }
  // Looked up anew on each call because a scene load replaces the object. The result is null while
  // no race scene is up, which is why the waiting predicates test it first.
  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  OnlineRound* Online() const { return engine::FindObjectOfType<OnlineRound>(); }
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }

  void Draw(const std::vector<Vector2>& route, float seconds) {
    // Strokes made before the input is Ready would be lost, so this waits up to 2000 frames, about
    // 33 seconds of game time. A failed ASSERT returns from Draw alone; the caller carries on.
    ASSERT_TRUE(runtime.RunUntil([&] { return Input() && Input()->inputState == drawing::InputState::Ready; }, kDt,
                                 2000));
    testing::DragAlong(runtime, route, seconds);
  }
  // The last request sent to `path`, after running frames until it goes out.
  const ScriptedTransport::Sent* WaitForRequest(const std::string& path, std::size_t after = 0) {
    // The predicate rescans the list from `after` and does not stop at a match, so the latest one
    // wins. A request already in the list counts too, hence the `after` index for skipping earlier
    // ones. Null comes back after 3000 frames without a match.
    const ScriptedTransport::Sent* found = nullptr;
    runtime.RunUntil(
        [&] {
          for (std::size_t i = after; i < transport.sent.size(); ++i)
            if (transport.sent[i].request.url.ends_with(path)) found = &transport.sent[i];
          return found != nullptr;
        },
        kDt, 3000);
    return found;
  }
  // Works by subtracting addresses, so the pointer must come from transport.sent itself; the third
  // request gives 2.
  int IndexOf(const ScriptedTransport::Sent* s) const { return static_cast<int>(s - transport.sent.data()); }
  // Draws a good trace and gets "TRACK SENT"; returns the trace text that went out.
  std::string DrawAndSend() {
    Draw(Route("garden_2"), 2.2f);
    const ScriptedTransport::Sent* sent = WaitForRequest("round/send_trace");
    // An empty string tells the caller that no trace was sent, which is why the tests assert on
    // the result before they go on.
    if (!sent) return "";
    const std::string trace = Field(sent->request, "trace");
    // The answer is given by hand and then gets one frame to be handled, so the round has moved on
    // to waiting for the others when this returns.
    transport.Reply(ScriptedTransport::Envelope("OK"), IndexOf(sent));
    runtime.Frame(kDt);
    return trace;
  }
  void AllTracesIn() {
    // Raises one event per race id, and only the one for 13 says that all are done. That last flag
    // is what ends the host's wait; the latecomers test leaves it out and stays in the receiving
    // state.
    for (int id : {11, 12, 13}) {
      BCurrentStateInfo info;
      info.id_player = id;
      info.all_done = id == 13;
      SocketServer::OnNewTraceAdded.Invoke(info);
    }
    runtime.Frame(kDt);
  }
  static std::string Traces(const std::vector<std::pair<int, std::string>>& traces) {
    nlohmann::json list = nlohmann::json::array();
    // With pairs that start with a string, the JSON library builds an object, so {11, "x"} becomes
    // {"id":11,"player_id":11,"trace":"x"}. A trace of "0" stands for a drawing that cannot be
    // raced.
    for (const auto& [id, text] : traces) list.push_back({{"id", id}, {"player_id", id}, {"trace", text}});
    return nlohmann::json{{"traces", list}}.dump();
  }
  // Raises the report without running a frame, so the caller has to run some before looking for
  // its effect. Round 0 matches the index Start uses by default.
  void Viewing(int roundNum = 0) {
    MMatchState s;
    s.status = "playing";
    s.roundNum = roundNum;
    s.roundStatus = "viewing";
    SocketServer::OnMatchStatusChange.Invoke(s);
  }
};

// Answers the host's three requests one at a time, so each assertion between them sees the round
// stopped at a known step.
TEST_F(OnlineRoundTest, HostSendsItsTraceSimulatesTheQualifiedUploadsThenPlaysBackOnViewing) {
  Start(true);
  const std::string trace = DrawAndSend();
  ASSERT_FALSE(trace.empty());
  EXPECT_NE(trace, "0");
  // The request is still in the transport's list, so this second search finds the one DrawAndSend
  // answered.
  const ScriptedTransport::Sent* sent = WaitForRequest("round/send_trace");
  EXPECT_EQ(Field(sent->request, "match_id"), "77");
  EXPECT_EQ(Field(sent->request, "succeeded"), "1");
  const SlugDataRef slug = match->players[0]->AssignedSlugData();
  ASSERT_NE(slug, nullptr);
  EXPECT_EQ(Field(sent->request, "slug_seed"), OnlineRound::SlugSeedText(*slug));
  EXPECT_EQ(Race()->GetRaceState(), RaceState::RecivingTraces);
  EXPECT_TRUE(Race()->WaitingUIShown());
  // The panel is up while traces are still coming in, which is a different wait from the one for
  // the simulation.
  EXPECT_FALSE(Race()->WaitingForSimulation());

  AllTracesIn();
  const ScriptedTransport::Sent* compute = WaitForRequest("round/compute");
  ASSERT_NE(compute, nullptr);
  EXPECT_EQ(Field(compute->request, "remove_players"), "<none>") << "nobody is kicked when all drew";
  // The third player drew nothing usable: two slugs race.
  transport.Reply(ScriptedTransport::Envelope("OK", Traces({{11, trace}, {12, trace}, {13, "0"}})), IndexOf(compute));
  const ScriptedTransport::Sent* upload = WaitForRequest("round/send_computed");
  ASSERT_NE(upload, nullptr);
  EXPECT_NE(Field(upload->request, "round_data"), "");
  ASSERT_EQ(match->GetCurrentRound()->qualifiedPlayers.size(), 2u);
  // The bank keeps all three traces, the "0" included, while only the two that can be raced count
  // as qualified.
  EXPECT_EQ(match->GetCurrentRound()->testRaceTracesBank.traces.size(), 3u);
  // The match is kept as the last match's test pack, which replays its traces as a test match.
  const RaceMatch kept = RaceMatchFromTestPackText(GameData::mData().lastSerializedMatchTestData);
  ASSERT_EQ(kept.roundsData.size(), match->roundsData.size());
  EXPECT_EQ(kept.roundsData[0].testRaceTracesBank.traces.size(), 3u);
  EXPECT_EQ(kept.roundsData[0].testRaceTracesBank.traces[0].trace, trace);
  transport.Reply(ScriptedTransport::Envelope("OK"), IndexOf(upload));

  // Nothing plays before the service says the round is being viewed.
  runtime.RunFrames(30, kDt);
  // The upload is already answered and half a second has gone by, so an early playback would have
  // shown up here.
  EXPECT_TRUE(playbacks.empty());
  Viewing();
  ASSERT_TRUE(runtime.RunUntil([&] { return Race() && Race()->RoundEnded(); }, kDt, 2000));
  ASSERT_EQ(playbacks.size(), 1u);
  EXPECT_EQ(playbacks[0], 3u) << "every match player is on the stage";
  // The host plays the text it uploaded, as a guest reads it, not its own record in memory.
  ASSERT_EQ(played.size(), 1u);
  // Compared twice: the decoded points first, then the full text, which also covers whatever else
  // the serializer writes.
  const SimulationData uploaded = SimulatorSerializerHelper::DecodeSimulationText(Field(upload->request, "round_data"));
  EXPECT_EQ(played[0].recordedPoints, uploaded.recordedPoints);
  EXPECT_EQ(SimulatorSerializerHelper::SerializeSimulation(played[0]), Field(upload->request, "round_data"));
  const auto* results = match->GetCurrentRoundResults();
  ASSERT_NE(results, nullptr);
  EXPECT_FALSE(results->playerRoundResult.empty());
}

// Neither case has two slugs to race, so no simulation goes out, yet the upload is still made and
// the round still ends.
TEST_F(OnlineRoundTest, HostWithOneOrNoUsableTraceUploadsOnlyTheRoundTable) {
  struct Case {
    // "GOOD" is a placeholder, since the real trace text exists only after the drawing; the loop
    // below swaps it in.
    std::vector<std::pair<int, std::string>> traces;
    std::string outcome;
    std::size_t rows;  // the table has a row per match player, the one who drew first
  };
  // In the second case the host did draw a good trace, but the service answers "0" for it. The
  // traces in that answer decide the outcome, not what was drawn on the device.
  for (const Case& c : {Case{{{11, "GOOD"}, {12, "0"}}, "WinbyForfeit", 3}, Case{{{11, "0"}}, "RaceCanceled", 0}}) {
    SCOPED_TRACE(c.outcome);
    // Both cases run in one fixture, and WaitForRequest searches from the start of the list, so
    // the first case's requests and playbacks must be gone before the second begins.
    playbacks.clear();
    transport.sent.clear();
    Start(true);
    const std::string trace = DrawAndSend();
    ASSERT_FALSE(trace.empty());
    AllTracesIn();
    const ScriptedTransport::Sent* compute = WaitForRequest("round/compute");
    ASSERT_NE(compute, nullptr);
    auto traces = c.traces;
    for (auto& [id, text] : traces)
      if (text == "GOOD") text = trace;
    transport.Reply(ScriptedTransport::Envelope("OK", Traces(traces)), IndexOf(compute));
    const ScriptedTransport::Sent* upload = WaitForRequest("round/send_computed");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(Field(upload->request, "round_data"), "");
    const auto table = nlohmann::json::parse(Field(upload->request, "round_metadata"));
    EXPECT_EQ(table["round_outcome"], c.outcome);
    ASSERT_EQ(table["round_metadata"].size(), c.rows);
    // A cancelled round has no rows, so the first one may be looked at only for a forfeit.
    if (c.rows > 0) {
      EXPECT_EQ(table["round_metadata"][0]["player_id"], 11);
    }
    transport.Reply(ScriptedTransport::Envelope("OK"), IndexOf(upload));
    ASSERT_TRUE(runtime.RunUntil([&] { return Race() && Race()->RoundEnded(); }, kDt, 2000));
    EXPECT_TRUE(playbacks.empty()) << "nothing is played back";
    EXPECT_TRUE(Online()->RaceInterrupted());
  }
}

TEST_F(OnlineRoundTest, HostProceedingWithoutLatecomersKicksThem) {
  Start(true);
  ASSERT_FALSE(DrawAndSend().empty());
  // No event here sets all_done, and player 13 never reports, so the round keeps waiting until the
  // host forces it on.
  BCurrentStateInfo info;
  info.id_player = 12;
  SocketServer::OnNewTraceAdded.Invoke(info);
  info.id_player = 11;
  SocketServer::OnNewTraceAdded.Invoke(info);
  runtime.RunFrames(10, kDt);
  EXPECT_EQ(Race()->GetRaceState(), RaceState::RecivingTraces);
  Online()->UI_Event_ForceSimulationStarrt();
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "LATECOMERS");
  box->PressButton(1);  // PROCEED
  const ScriptedTransport::Sent* compute = WaitForRequest("round/compute");
  ASSERT_NE(compute, nullptr);
  // The list holds the race id 13, not the client id 3.
  EXPECT_EQ(Field(compute->request, "remove_players"), "13");
}

// Runs a host round and then a guest round on the same device, feeding the host's upload back as
// the guest's download.
TEST_F(OnlineRoundTest, GuestDownloadsTheHostsRecordAndTakesItsClientIdsAndSlugs) {
  // First the host's race, to have a real record to download.
  Start(true);
  const std::string trace = DrawAndSend();
  AllTracesIn();
  const ScriptedTransport::Sent* compute = WaitForRequest("round/compute");
  ASSERT_NE(compute, nullptr);
  // Player 13 is missing from this answer altogether, where the host's test sends a "0" for them.
  transport.Reply(ScriptedTransport::Envelope("OK", Traces({{11, trace}, {12, trace}})), IndexOf(compute));
  const ScriptedTransport::Sent* upload = WaitForRequest("round/send_computed");
  ASSERT_NE(upload, nullptr);
  const std::string record = Field(upload->request, "round_data");
  const auto table = nlohmann::json::parse(Field(upload->request, "round_metadata"));
  ASSERT_FALSE(record.empty());
  // What the host's slugs picked up, by client id.
  std::map<int, int> hostCoins;
  // Read now because the second Start replaces the match, and keyed by client id because the guest
  // later takes those ids from the record.
  for (const PlayerDataRef& p : match->players) hostCoins[p->id_client] = p->RoundCoins();
  transport.Reply(ScriptedTransport::Envelope("OK"), IndexOf(upload));
  Viewing();
  ASSERT_TRUE(runtime.RunUntil([&] { return Race() && Race()->RoundEnded(); }, kDt, 2000));
  ASSERT_EQ(played.size(), 1u);
  const SimulationData hostPlayed = played[0];

  playbacks.clear();
  played.clear();
  // The list is not cleared between the two rounds, so this index marks where the guest's requests
  // begin. Without it the host's own compute request would fail the check below.
  const std::size_t before = transport.sent.size();
  Start(false);
  ASSERT_FALSE(DrawAndSend().empty());
  AllTracesIn();
  runtime.RunFrames(10, kDt);
  for (std::size_t i = before; i < transport.sent.size(); ++i)
    EXPECT_FALSE(transport.sent[i].request.url.ends_with("round/compute")) << "only the host computes";
  Viewing();
  const ScriptedTransport::Sent* get = WaitForRequest("round/get_computed", before);
  ASSERT_NE(get, nullptr);
  // The doubled braces matter: {{"id", 11}} is an object with one key, and a list of such objects
  // becomes an array. The table goes in as parsed JSON, while the record stays text.
  nlohmann::json answer = {{"players", {{{"id", 11}}, {{"id", 12}}}},
                           {"round", {{"round_data", record}}},
                           {"round_metadata", table},
                           {"winner", 0}};
  transport.Reply(ScriptedTransport::Envelope("OK", answer.dump()), IndexOf(get));
  ASSERT_TRUE(runtime.RunUntil([&] { return Race() && Race()->RoundEnded(); }, kDt, 2000));
  ASSERT_EQ(playbacks.size(), 1u);
  // Host and guest play the same facts, fact for fact.
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].recordedPoints, hostPlayed.recordedPoints);
  EXPECT_EQ(SimulatorSerializerHelper::SerializeSimulation(played[0]),
            SimulatorSerializerHelper::SerializeSimulation(hostPlayed));
  EXPECT_EQ(match->GetCurrentRound()->qualifiedPlayers.size(), 2u);
  // The host numbered the players from 1; the guest takes those ids from the record.
  EXPECT_EQ(match->players[0]->id_client, 1);
  EXPECT_EQ(match->players[1]->id_client, 2);
  // Every device gains what the playback shows taken, arrived or not.
  const SimulationData shown = SimulatorSerializerHelper::DecodeSimulationText(record);
  int taken = 0;
  for (const SimulationRecord& r : shown.recordedPoints) taken += r.raceEvent == static_cast<int>(RaceEvent::CoinColleted);
  // Without a coin in the race, the comparison below would only find zeros equal to zeros.
  EXPECT_GT(taken, 0) << "this race should pick coins up";
  for (int i = 0; i < 2; ++i) {
    const PlayerDataRef& p = match->players[static_cast<std::size_t>(i)];
    EXPECT_EQ(p->RoundCoins(), hostCoins[p->id_client]) << p->playerName;
  }
  EXPECT_FALSE(Online()->RaceInterrupted());
}

TEST_F(OnlineRoundTest, AGuestWhoseRoundCameUpAfterTheViewingReportGoesOn) {
  Start(false);
  // The channel's report was heard (and kept on the match) before this round's screen was up.
  MMatchState viewing;
  viewing.status = "playing";
  viewing.roundNum = 0;
  viewing.roundStatus = "viewing";
  // The report goes straight onto the match and no event is raised, so the download expected below
  // can come only from the round looking at the stored state.
  match->RecordBackendState(viewing);
  ASSERT_FALSE(DrawAndSend().empty());
  EXPECT_NE(WaitForRequest("round/get_computed"), nullptr);
}

TEST_F(OnlineRoundTest, StatusChangesOfOtherRounds) {
  Start(true, 3, 0);
  runtime.Frame(kDt);
  // Start has already loaded the scene, so the loads are counted from here.
  const int loads = raceLoads;
  MMatchState next;
  next.status = "playing";
  next.roundNum = 1;
  next.roundStatus = "tracing";
  SocketServer::OnMatchStatusChange.Invoke(next);
  runtime.RunFrames(3, kDt);
  EXPECT_EQ(match->currentRoundIndex, 1) << "the next round starts";
  EXPECT_EQ(raceLoads, loads + 1) << "the race scene was loaded again";
  EXPECT_EQ(match->currentMatchBackendRoundStatus, "tracing");

  // Copies the earlier report and changes only the number. Going from round 1 to 3 skips one, so
  // the player is asked first instead of being moved on silently.
  MMatchState far = next;
  far.roundNum = 3;
  SocketServer::OnMatchStatusChange.Invoke(far);
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "WRONG ROUND");
  box->PressButton(0);  // YES, and that round is tracing: it starts at once
  runtime.RunFrames(3, kDt);
  EXPECT_EQ(match->currentRoundIndex, 3);
  EXPECT_EQ(raceLoads, loads + 2);
}

// Of three players, the first leave still allows a race and passes quietly. The second leaves one
// player behind, and that aborts the round with a priority box.
TEST_F(OnlineRoundTest, LeavesMarkPlayersGoneUnlessTheLastRoundIsPastItsSimulation) {
  Start(true);
  BUser user;
  user.id = 13;
  SocketServer::OnPlayerLeaveMatch.Invoke(user);
  EXPECT_FALSE(match->players[2]->IsConnected());
  EXPECT_EQ(gm->CurrentTextBox(), nullptr) << "two players are still there";
  user.id = 11;
  SocketServer::OnPlayerLeaveMatch.Invoke(user);
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "RACE ABORTED");
  EXPECT_TRUE(box->isPriority());
}

TEST_F(OnlineRoundTest, ALeaveInTheLastRoundOnceTheRaceIsPlayedChangesNothing) {
  Start(true);
  BUser user;
  // The state is set by hand, which skips the drawing and the simulation.
  Race()->SetRaceState(RaceState::Playing);
  user.id = 12;
  SocketServer::OnPlayerLeaveMatch.Invoke(user);
  // The game-flow object still marks them gone; the round neither boxes nor aborts.
  EXPECT_EQ(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(Race()->GetRaceState(), RaceState::Playing);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Race");
}

TEST_F(OnlineRoundTest, AFailedTraceUploadOffersToStay) {
  Start(true);
  // DrawAndSend is no use here, as it would answer the upload with an OK.
  Draw(Route("garden_2"), 2.2f);
  const ScriptedTransport::Sent* sent = WaitForRequest("round/send_trace");
  ASSERT_NE(sent, nullptr);
  transport.Reply(ScriptedTransport::Envelope("KO", "null", "409", "round closed"), IndexOf(sent));
  runtime.RunFrames(3, kDt);
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "ROUND ALREADY STARTED");
  EXPECT_EQ(box->message(), "Host moved forward without you");
  EXPECT_FALSE(box->isPriority());
}

// The waiting panel on screen, drawn with the game's pictures at a phone's and a wide window's
// shape: a row per player that follows the match events, and the host's button after a while.
struct WaitingScreenSize {
  int width, height;
};

// The base SetUp keeps a size that is already set and passes on the atlas pointer it finds, so
// both have to be in place before it runs.
class WaitingPanel : public OnlineRoundTest, public ::testing::WithParamInterface<WaitingScreenSize> {
 protected:
  void SetUp() override {
    const WaitingScreenSize s = GetParam();
    engine::Screen::SetSize(s.width, s.height);
    renderer = engine::Renderer::CreateHeadless(s.width, s.height);
    // A fatal failure in SetUp makes the test framework skip the test body, so a test does not run
    // without a renderer or pictures.
    ASSERT_TRUE(renderer);
    std::string error;
    loaded = engine::SpriteAtlas::LoadContent(*renderer, &error);
    ASSERT_TRUE(loaded) << error;
    atlas = &*loaded;
    OnlineRoundTest::SetUp();
  }
  void TearDown() override {
    OnlineRoundTest::TearDown();
    // Put back by hand, since the base SetUp would otherwise keep this size for the tests that
    // follow.
    engine::Screen::SetSize(720, 1280);
  }
  TracingWaitUI* Panel() const { return engine::FindObjectOfType<TracingWaitUI>(); }
  void KeyFrame(const std::string& name) {
    testing::ShotAndCheck(*renderer, std::filesystem::temp_directory_path() / "slugrace_online_frames", "waiting_" + name);
  }
  // Declared before the atlas made from it, so the atlas is destroyed first.
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> loaded;
};

TEST_P(WaitingPanel, RowsFollowTheEventsAndTheHostMayGoOnAfterAWhile) {
  Start(true);
  ASSERT_NE(Panel(), nullptr);
  ASSERT_EQ(Panel()->usersTabs().size(), 3u);
  // A waiting row's spinner is one frame of its sheet, as square as it is drawn.
  for (TraceWaitingUserUI* tab : Panel()->usersTabs()) {
    // The cast gives null if the object is not an image, so this is asserted before its sprite is
    // read.
    const auto* spinner = dynamic_cast<engine::Image*>(tab->userStateNotReadyObj->Find("Spinner"));
    ASSERT_TRUE(spinner && spinner->sprite.valid());
    EXPECT_EQ(spinner->sprite.rect.width, spinner->sprite.rect.height);
  }
  EXPECT_FALSE(Panel()->Shown());
  ASSERT_FALSE(DrawAndSend().empty());
  ASSERT_TRUE(Panel()->Shown());
  EXPECT_EQ(Panel()->StateText(), "WAITING CHALLENGERS");
  EXPECT_FALSE(Panel()->ForceButtonShown());

  BCurrentStateInfo ready;
  ready.id_player = 11;
  ready.succeeded = true;
  // The row's tint is expected to be colour 3, the middle number of this seed.
  ready.slug_seed = "2:3:1";
  SocketServer::OnNewTraceAdded.Invoke(ready);
  // Its succeeded flag is left at the default, and the row ends up as not qualified.
  BCurrentStateInfo failed;
  failed.id_player = 12;
  SocketServer::OnNewTraceAdded.Invoke(failed);
  BCurrentStateInfo stranger = ready;
  stranger.id_player = 99;  // no row: nothing changes
  SocketServer::OnNewTraceAdded.Invoke(stranger);
  const auto& tabs = Panel()->usersTabs();
  EXPECT_TRUE(tabs[0]->userStateReadyObj->activeSelf());
  EXPECT_EQ(tabs[0]->userStateReadyImage->tint(), GameData::GetColor(3));
  EXPECT_TRUE(tabs[0]->userStateReadyImage->ShowsHead());
  EXPECT_EQ(tabs[1]->currentState, TraceWaitingUserUIState::NotQualified);
  EXPECT_EQ(tabs[2]->currentState, TraceWaitingUserUIState::NotReady);

  // About 612 frames, which is just long enough for the host's button to appear.
  runtime.RunFrames(static_cast<int>(10.2f / kDt), kDt);
  EXPECT_TRUE(Panel()->ForceButtonShown()) << "the host may go on without the latecomers";
  KeyFrame("waiting");

  BUser gone;
  gone.id = 13;
  SocketServer::OnPlayerLeaveMatch.Invoke(gone);
  EXPECT_EQ(tabs[2]->currentState, TraceWaitingUserUIState::Disconnected);

  // The same panel changes its text for the warm-up and takes away the button that was showing.
  Race()->ShowWaitingUI(true);
  EXPECT_EQ(Panel()->StateText(), "WARM UP");
  EXPECT_FALSE(Panel()->ForceButtonShown());
  KeyFrame("warm_up");
}

TEST_P(WaitingPanel, AGuestNeverSeesTheForceButtonAndWarmUpStopsAPendingWait) {
  Start(false);
  ASSERT_FALSE(DrawAndSend().empty());
  runtime.RunFrames(static_cast<int>(11.0f / kDt), kDt);
  EXPECT_FALSE(Panel()->ForceButtonShown());

  // On the host, a warm-up that starts before the wait ends keeps the button hidden.
  Start(true);
  ASSERT_FALSE(DrawAndSend().empty());
  // Five seconds before the warm-up and six after make eleven in all, longer than the 10.2 after
  // which the other test sees the button. A wait that was still running would therefore show it by
  // the end.
  runtime.RunFrames(static_cast<int>(5.0f / kDt), kDt);
  Race()->ShowWaitingUI(true);
  runtime.RunFrames(static_cast<int>(6.0f / kDt), kDt);
  EXPECT_FALSE(Panel()->ForceButtonShown());
}

INSTANTIATE_TEST_SUITE_P(Windows, WaitingPanel, ::testing::Values(WaitingScreenSize{720, 1280},
                                                                  WaitingScreenSize{1280, 720}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // sizes read as 720x1280 and 1280x720.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(OnlineRoundTest, NoWaitingPanelOutsideOnlineMatches) {
  std::vector<PlayerDataRef> players = {std::make_shared<PlayerData>(1, 0, "A", 0, 0, false),
                                        std::make_shared<PlayerData>(2, 0, "B", 0, 0, false)};
  std::vector<MRound> r(1);
  r[0].map_id = 102;
  gm->SetLocalMatchAndPlay(std::make_shared<RaceMatch>(players, r, 3, true, false));
  runtime.RunFrames(3, kDt);
  // The panel is not merely hidden in a local match; it does not exist.
  EXPECT_EQ(engine::FindObjectOfType<TracingWaitUI>(), nullptr);
}

}  // namespace
}  // namespace slugrace
