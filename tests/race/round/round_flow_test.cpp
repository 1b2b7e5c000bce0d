// A local match on a shipped track, played through the race scene headless: the players draw
// one after another with scripted touches, the race is computed a budget of ticks per frame,
// and the round ends with its table stored in the match.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/FrameInput.h"
#include "model/GameData.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "race/StageManager.h"
#include "race/round/InputManager.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "shell/GameManager.h"
#include "tests/race/round/Strokes.h"
#include "shell/TextBox.h"

namespace slugrace {
namespace {

// Plays offline rounds through the race scene: local matches, matches rebuilt from stored traces,
// and tournaments. The fixture registers the scene with optional hooks for the slug picker and the
// playback, starts a two-player match and offers waits that run frames until a given player may
// draw or the round is over. The tests then compare the banner, the qualified players and the
// stored table with what was drawn. A round needs two usable traces to be raced; with one it is a
// win by forfeit and with none it is cancelled.
constexpr float kDt = 1.0f / 60.0f;
using engine::Vector2;

std::vector<Vector2> Route(const std::string& track) { return testing::StrokeRoute(track); }

// The scene callback reads withPlayback and withPicker each time the race scene loads, so a test
// sets them before it starts the match.
struct LocalMatch : ::testing::Test {
  engine::Runtime runtime;
  engine::FrameInputHook inputHook;
  GameManager* gm = nullptr;
  std::shared_ptr<RaceMatch> match;
  std::vector<std::string> playbackLog;
  bool withPlayback = false;
  bool withPicker = false;
  std::vector<RoundHooks::PickerArgs> pickerCalls;
  std::vector<std::pair<std::size_t, int>> eventRecords;  // trace text length, map id

  void SetUp() override {
    engine::Input::Main().Reset();
    engine::Random::InitState(20261226);  // the random slugs and seeds of the match
    engine::Screen::SetSize(720, 1280);
    RegisterRaceScene({[](Vector2 p) { return p; },
                       [this](RaceManager& race, drawing::InputManager&) {
                         // Notes the length of the trace and the map for a round recorded for a
                         // tournament; the two numbers between them are not checked.
                         race.hooks.addEventRoundData = [this](const std::string& text, int, int mapID) {
                           eventRecords.emplace_back(text.size(), mapID);
                         };
                         if (withPicker)
                           race.hooks.slugPicker = [this](const RoundHooks::PickerArgs& args, auto confirm) {
                             // Keeps a copy of the arguments, one entry per call, so the position
                             // in the list tells whose turn it was.
                             pickerCalls.push_back(args);
                             // The first player confirms nothing, the second a slug and a name.
                             if (args.id_client == 1) confirm(nullptr, std::nullopt);
                             else confirm(std::make_shared<SlugData>(), std::string("ZED"));
                           };
                         // Returning here leaves the hook unset, and the round then plays on the
                         // real stage, as the end-to-end test needs.
                         if (!withPlayback) return;
                         race.hooks.reproduceRace = [this](const std::vector<PlayerDataRef>& players,
                                                           const SimulationData& data,
                                                           bool&) -> engine::Routine {
                           // Slugs and rows are counted separately, as a slug that does not reach
                           // the line may have no row. Two slugs that both finish give "2 slugs, 2
                           // rows".
                           playbackLog.push_back(std::to_string(players.size()) + " slugs, " +
                                                 std::to_string(data.metadata.size()) + " rows");
                           co_await engine::WaitForSeconds(1.0f);
                         };
                       }});
    // Leaving the race loads one of these by name; empty versions are enough to check the active
    // scene's name.
    for (const char* name : {"WorldMap", "Menu"}) engine::SceneManager::Register(name, [](engine::Scene) {});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  }
  // The callbacks registered in SetUp capture this fixture and must not outlast it.
  void TearDown() override { engine::SceneManager::ClearRegistry(); }

  void Start(int mapId, int attempts, int rounds = 1) {
    std::vector<PlayerDataRef> players = {std::make_shared<PlayerData>(1, 0, "ANNA", 0, 0, false),
                                          std::make_shared<PlayerData>(2, 0, "BORIS", 0, 0, false)};
    std::vector<MRound> r(static_cast<std::size_t>(rounds));
    for (auto& x : r) x.map_id = mapId;
    match = std::make_shared<RaceMatch>(players, r, attempts, true, false);
    gm->SetLocalMatchAndPlay(match);
    // Gives the scene load a frame, so Race() can be used as soon as Start returns.
    runtime.Frame(kDt);
  }
  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }

  bool WaitForDrawing(int clientId) {
    // All the conditions have to hold in the same frame: the scene is up, it is this player's turn
    // and the input takes strokes. The race and its drawing player are tested before the input is
    // touched. Gives false after 2000 frames, about 33 seconds of game time.
    return runtime.RunUntil(
        [&] {
          RaceManager* r = Race();
          return r && r->DrawingPlayer() && r->DrawingPlayer()->id_client == clientId &&
                 Input()->inputState == drawing::InputState::Ready;
        },
        kDt, 2000);
  }
  void Draw(const std::vector<Vector2>& route, float seconds) { testing::DragAlong(runtime, route, seconds); }
  bool RunUntilRoundEnds() {
    // Looks the race up in each frame and gives up after 5000 of them, about 83 seconds of game
    // time.
    return runtime.RunUntil([&] { return Race() && Race()->RoundEnded(); }, kDt, 5000);
  }
};

TEST_F(LocalMatch, AnAdminIsAskedToKeepAGoodTraceAsABot) {
  GameSettings& settings = GameData::Settings();
  // The settings are shared beyond this test, so the old value is kept and put back at the end.
  const bool before = settings.DEVELOP_AskAdminsToSaveTraces;
  settings.DEVELOP_AskAdminsToSaveTraces = true;
  Start(102, 3);
  bool admin = true;
  // Captures the flag by reference, so setting it to false later changes the answer for the second
  // player without a new hook.
  Input()->signedInPlayerIsAdmin = [&admin] { return admin; };
  const auto route = Route("garden_2");
  ASSERT_TRUE(WaitForDrawing(1));
  Draw(route, 2.2f);
  ASSERT_NE(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(gm->CurrentTextBox()->title(), "BOT ARCHIVE");
  EXPECT_EQ(gm->CurrentTextBox()->message(), "Save trace as bot?");
  EXPECT_TRUE(gm->CurrentTextBox()->isPriority());
  // Half a second with the box open shows that the turn does not pass to the second player by
  // itself.
  runtime.RunFrames(30, kDt);
  EXPECT_NE(Race()->DrawingPlayer(), nullptr);
  EXPECT_EQ(Race()->DrawingPlayer()->id_client, 1) << "the round waits for the answer";
  gm->CurrentTextBox()->PressButton(0);  // NO
  admin = false;
  ASSERT_TRUE(WaitForDrawing(2));
  Draw(route, 2.3f);
  EXPECT_EQ(gm->CurrentTextBox(), nullptr) << "only admins are asked";
  settings.DEVELOP_AskAdminsToSaveTraces = before;
}

TEST_F(LocalMatch, TwoPlayersDrawThenTheRaceIsComputedLiveAndTheRoundEnds) {
  withPlayback = true;
  Start(102, 3);
  // The pointer can be kept for the whole round, because no scene is loaded until Continue is
  // pressed at the end.
  RaceManager* race = Race();
  ASSERT_NE(race, nullptr);
  ASSERT_NE(race->Level(), nullptr);
  EXPECT_FALSE(race->spawnCoins) << "a local match has no coins";
  EXPECT_EQ(race->GetRaceState(), RaceState::Drawing);
  ASSERT_EQ(race->Track().checkPoints.size(), 1u);

  const auto route = Route("garden_2");
  ASSERT_TRUE(WaitForDrawing(1));
  Draw(route, 2.2f);
  EXPECT_EQ(Input()->inputState, drawing::InputState::Completed);
  ASSERT_TRUE(WaitForDrawing(2)) << "the second player draws after the first one's grade";
  Draw(route, 2.3f);
  EXPECT_EQ(Input()->inputState, drawing::InputState::Completed);

  // The race is computed over several frames, the waiting screen up meanwhile.
  int computingFrames = 0;
  ASSERT_TRUE(runtime.RunUntil(
      [&] {
        // Counted inside the predicate, which sees the frames as they pass. A count above one
        // shows that the computation was spread out and not done in a single frame.
        if (race->GetRaceState() == RaceState::Simulating && race->WaitingUIShown()) ++computingFrames;
        return race->GetRaceState() == RaceState::Playing;
      },
      kDt, 3000));
  EXPECT_GT(computingFrames, 1);
  ASSERT_TRUE(race->Simulator()->IsDone());
  ASSERT_TRUE(RunUntilRoundEnds());
  // The table is the computed race's, however many slugs made it to the line.
  const auto& rows = match->GetCurrentRoundResults()->playerRoundResult;
  // Taken from the simulator and compared row by row, so the stored table must keep the computed
  // order as well as the length.
  const auto& computed = race->Simulator()->GetSimulationData().metadata;
  ASSERT_GE(rows.size(), 1u);
  ASSERT_EQ(rows.size(), computed.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].player_id, computed[i].player_id);
  ASSERT_EQ(playbackLog.size(), 1u);
  EXPECT_EQ(playbackLog[0], "2 slugs, " + std::to_string(rows.size()) + " rows");
  EXPECT_TRUE(race->EndScreenShown());

  race->UI_Event_Continue();
  // Leaving takes some frames, so the scene is checked a second later.
  runtime.RunFrames(60, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "WorldMap") << "after the last round";
}

// The whole round on the real stage: drawing, the computed race, the playback, the slow replay
// and the photo finish, then the end of the round.
TEST_F(LocalMatch, EndToEndThroughPlaybackReplayAndPhotoFinish) {
  // No playback hook is set here, so the real stage plays the race.
  Start(102, 3);
  const auto route = Route("garden_2");
  ASSERT_TRUE(WaitForDrawing(1));
  Draw(route, 2.2f);
  ASSERT_TRUE(WaitForDrawing(2));
  Draw(route, 2.3f);
  RaceManager* race = Race();
  ASSERT_TRUE(runtime.RunUntil([&] { return race->GetRaceState() == RaceState::Playing; }, kDt, 3000));
  StageManager* stage = engine::FindObjectOfType<StageManager>();
  ASSERT_NE(stage, nullptr);
  EXPECT_FALSE(race->WaitingUIShown());

  // The replay and the photo finish have passed by the time the round ends, so the predicate notes
  // them as they happen.
  bool sawRaceStart = false, sawReplay = false, sawPhoto = false;
  float replayScale = -1, photoScale = -1;
  ASSERT_TRUE(runtime.RunUntil(
      [&] {
        sawRaceStart |= stage->raceStarted;
        // The second condition makes this run only in the first frame of the replay, so the time
        // scale is the one in force as it begins.
        if (stage->showingReplay && !sawReplay) {
          sawReplay = true;
          replayScale = engine::Time::timeScale();
        }
        if (stage->stageUI->showingPhotoFinish && !sawPhoto) {
          sawPhoto = true;
          photoScale = engine::Time::timeScale();
        }
        // The photo finish sets the time scale to zero, and the round has to end all the same, so
        // its end cannot depend on scaled time alone. The limit of 20000 frames is about 333
        // seconds.
        return race->RoundEnded();
      },
      kDt, 20000));
  EXPECT_TRUE(sawRaceStart);
  EXPECT_TRUE(sawReplay);
  EXPECT_FLOAT_EQ(replayScale, 0.3f);
  EXPECT_TRUE(sawPhoto);
  EXPECT_EQ(photoScale, 0.0f);
  // The scale is global, so one left at 0.3 or 0 would slow or freeze whatever comes after the
  // round.
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the round restores the time scale after the playback";
  EXPECT_EQ(stage->raceSlugs.size(), 2u);
  const auto& rows = match->GetCurrentRoundResults()->playerRoundResult;
  EXPECT_FALSE(rows.empty());
  EXPECT_TRUE(race->EndScreenShown());
}

TEST_F(LocalMatch, EveryPlayerOutOfAttemptsCancelsTheRoundWithoutASimulation) {
  Start(101, 1);
  const auto route = Route("garden_1");
  // The first ten points stop well short of a full lap, so the drawing fails. With one attempt
  // allowed, a single such stroke puts the player out.
  const std::vector<Vector2> shortStroke(route.begin(), route.begin() + 10);
  for (int id : {1, 2}) {
    ASSERT_TRUE(WaitForDrawing(id));
    Draw(shortStroke, 0.5f);
  }
  // Waits for the banner before waiting for the end, so the round must have shown its result on
  // the way.
  ASSERT_TRUE(runtime.RunUntil([&] { return Race()->ShownResult() == TrackResultType::RaceCancelled; }, kDt, 2000));
  ASSERT_TRUE(RunUntilRoundEnds());
  // The simulator exists but was not run to its end, as there was nobody to race.
  EXPECT_FALSE(Race()->Simulator()->IsDone());
  EXPECT_TRUE(match->GetCurrentRound()->qualifiedPlayers.empty());
  EXPECT_TRUE(match->GetCurrentRoundResults()->playerRoundResult.empty());
}

TEST_F(LocalMatch, OneSuccessfulDrawingIsAWinByForfeitWithOneRow) {
  engine::LogCapture log;
  Start(101, 1, 2);
  const auto route = Route("garden_1");
  ASSERT_TRUE(WaitForDrawing(1));
  // The first player uses up the only attempt on a short stroke, which leaves the second as the
  // winner.
  Draw(std::vector<Vector2>(route.begin(), route.begin() + 10), 0.5f);
  ASSERT_TRUE(WaitForDrawing(2));
  Draw(route, 2.0f);
  ASSERT_TRUE(runtime.RunUntil([&] { return Race()->ShownResult() == TrackResultType::WinByForfait; }, kDt, 2000));
  EXPECT_EQ(Race()->ShownResultName(), "BORIS");
  ASSERT_TRUE(RunUntilRoundEnds());
  const auto& rows = match->GetCurrentRoundResults()->playerRoundResult;
  ASSERT_EQ(rows.size(), 1u);
  // The table names players by race id, not by client id or by their place in the list.
  EXPECT_EQ(rows[0].player_id, match->players[1]->racePlayerID);
  EXPECT_FALSE(log.Contains("ERROR!: FORFAIT RACE SHOULD HAVE ONLY ONE METADATA RESULT"));

  // Not the last round: continue loads the next round's race scene.
  Race()->UI_Event_Continue();
  runtime.Frame(kDt);
  // Two rounds were set up, so Continue moves the index from 0 to 1 and stays in the race scene,
  // where the single-round test goes to the world map.
  EXPECT_EQ(match->currentRoundIndex, 1);
  ASSERT_NE(Race(), nullptr);
  EXPECT_EQ(Race()->GetRaceState(), RaceState::Drawing);
}

TEST_F(LocalMatch, SlugPickerGetsTheRoundsRulesAndItsChoiceIsKept) {
  withPicker = true;
  engine::LogCapture log;
  Start(101, 1, 2);
  ASSERT_TRUE(WaitForDrawing(1));
  ASSERT_EQ(pickerCalls.size(), 1u);
  // This refers into a list that grows with each picker call, so it is read in full before the
  // second player's turn adds an entry.
  const RoundHooks::PickerArgs& first = pickerCalls[0];
  EXPECT_TRUE(first.isFirstRound);
  EXPECT_TRUE(first.isLocalMatch);
  EXPECT_TRUE(first.allowScreamEdit) << "scream editing in the first round of a local match";
  EXPECT_TRUE(first.showSlugSelection);
  EXPECT_EQ(first.previousRoundSlugData, nullptr);
  // The picker confirmed a null slug for this player; the round logs it and gives them one of its
  // own instead of stopping.
  EXPECT_TRUE(log.Contains("ERROR: SELECTED SLUG NOT VALID"));
  EXPECT_NE(match->players[0]->AssignedSlugData(), nullptr) << "a random slug stands in";
  const auto route = Route("garden_1");
  const std::vector<Vector2> shortStroke(route.begin(), route.begin() + 10);
  Draw(shortStroke, 0.5f);
  ASSERT_TRUE(WaitForDrawing(2));
  EXPECT_EQ(match->players[1]->playerName, "ZED");
  Draw(shortStroke, 0.5f);
  ASSERT_TRUE(RunUntilRoundEnds());
  // Kept before Continue, since the next round assigns its own slug.
  const SlugDataRef firstRoundSlug = match->players[0]->AssignedSlugData();
  Race()->UI_Event_Continue();
  ASSERT_TRUE(WaitForDrawing(1));
  // Round one made calls 0 and 1, one per player, so the first player's call in round two is
  // number 2.
  ASSERT_EQ(pickerCalls.size(), 3u);
  const RoundHooks::PickerArgs& second = pickerCalls[2];
  EXPECT_FALSE(second.isFirstRound);
  EXPECT_FALSE(second.allowScreamEdit);
  // Compares pointers, so the picker has to be given the very slug object of the last round and
  // not an equal copy.
  EXPECT_EQ(second.previousRoundSlugData, firstRoundSlug) << "the last slug is preselected";
}

// A developer match rebuilt from stored traces: nobody draws; the bank decides who races.
TEST_F(LocalMatch, TestMatchRacesTheTracesOfItsBank) {
  withPlayback = true;
  const auto route = Route("garden_1");
  auto traceText = [&](float seconds) {
    // The total time is spread evenly over the points: for a route of 100 points, 2.0 seconds
    // would give 0.02 for each.
    PlayerTraceInput t(route, static_cast<int>(route.size()) - 4, 1.0f,
                       seconds / static_cast<float>(route.size()), std::make_shared<SlugData>(), GameData::Settings());
    return t.SerializePlayerInput(false);
  };
  struct Case {
    std::vector<std::string> bank;
    // No value means that no banner may appear, which is the case when two slugs race.
    std::optional<TrackResultType> banner;
    std::size_t playbacks;
  };
  const std::vector<Case> cases = {
      {{traceText(2.0f), "0"}, TrackResultType::WinByForfait, 0},
      {{"0", "0"}, TrackResultType::RaceCancelled, 0},
      {{traceText(2.0f), traceText(2.2f)}, std::nullopt, 1},
      // A trace that does not read is no trace: one good trace is a win by forfeit.
      {{traceText(2.0f), "bm90IGEgdHJhY2U="}, TrackResultType::WinByForfait, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank[0].size());
    playbackLog.clear();
    // The match is put together by hand, so the rounds, the race ids and InitMatch, which Start
    // leaves to other code, are taken care of here.
    auto m = std::make_shared<RaceMatch>();
    m->matchType = MatchType::Test;
    m->roundsCount = 1;
    m->roundsData.emplace_back(MapInfo(101, 5, 6), RoundResultData{}, std::vector<BContenders>{});
    for (int i = 0; i < 2; ++i) {
      auto p = std::make_shared<PlayerData>(i + 1, 0, i == 0 ? "ANNA" : "BORIS", 0, 0, false);
      // Race ids 500 and 501 link each player to the trace with the same player_id in the bank;
      // they differ from the client ids 1 and 2 so that the two cannot be confused.
      p->racePlayerID = 500 + i;
      p->InitMatch();
      m->players.push_back(p);
      MTrace t;
      t.player_id = 500 + i;
      t.trace = c.bank[static_cast<std::size_t>(i)];
      m->roundsData[0].testRaceTracesBank.traces.push_back(t);
    }
    match = m;
    gm->SetTestMatchAndPlay(m);
    std::optional<TrackResultType> banner;
    ASSERT_TRUE(runtime.RunUntil(
        [&] {
          // Remembers the last banner seen, as it may be gone again when the round ends.
          if (Race() && Race()->ShownResult()) banner = Race()->ShownResult();
          return Race() && Race()->RoundEnded();
        },
        kDt, 20000));
    EXPECT_EQ(banner, c.banner);
    EXPECT_EQ(playbackLog.size(), c.playbacks);
    if (c.playbacks) {
      // The first seven characters are the slug count; the number of rows depends on who finishes
      // and is left open.
      EXPECT_EQ(playbackLog[0].substr(0, 7), "2 slugs");
    }
    if (c.banner == TrackResultType::WinByForfait) {
      EXPECT_EQ(Race()->ShownResultName(), "ANNA");
      const auto& rows = m->GetCurrentRoundResults()->playerRoundResult;
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0].player_id, 500) << "the one who raced heads the table";
    }
    // A test match runs in the same game state as a single-player game.
    EXPECT_EQ(gm->GetGameState(), GameState::SinglePlayerGame);
  }
}

// A tournament round: the recorded participants race their ghosts, only the player draws,
// and the raced round is recorded for the tournament.
TEST_F(LocalMatch, TournamentRoundRacesTheGhostsAndRecordsThePlayersTrace) {
  withPlayback = true;
  const auto route = Route("garden_1");
  // The ghost's trace takes 2.1 seconds and the player's drawing 2.2, so the two runs are not
  // identical.
  PlayerTraceInput ghost(route, static_cast<int>(route.size()) - 4, 1.0f, 2.1f / static_cast<float>(route.size()),
                         std::make_shared<SlugData>(), GameData::Settings());
  auto m = std::make_shared<RaceMatch>();
  m->matchType = MatchType::Event;
  m->roundsCount = 1;
  m->roundsData.emplace_back(MapInfo(101, 5, 6), RoundResultData{}, std::vector<BContenders>{});
  BContenders bot;
  bot.is_bot = true;
  bot.track_data = ghost.SerializePlayerInput(false);
  m->roundsData[0].ghostsData.push_back(bot);
  auto me = std::make_shared<PlayerData>(2, 0, "ME", 0, 0, false);
  // Only the rival is built with the last flag set to true, and the turn to draw is expected to go
  // to the other player.
  auto rival = std::make_shared<PlayerData>(3, 0, "GHOST", 0, 0, true);
  for (auto& p : {me, rival}) {
    p->racePlayerID = p->id_client;
    p->InitMatch();
    m->players.push_back(p);
  }
  match = m;
  gm->SetLocalMatchAndPlay(m);
  ASSERT_TRUE(WaitForDrawing(2));
  EXPECT_FALSE(Input()->drawingAttempts.has_value()) << "a tournament allows unlimited attempts";
  Draw(route, 2.2f);
  ASSERT_TRUE(RunUntilRoundEnds());
  // The player's drawing and the ghost's stored trace both count as qualified, though only one of
  // them was drawn here.
  ASSERT_EQ(m->GetCurrentRound()->qualifiedPlayers.size(), 2u);
  ASSERT_EQ(eventRecords.size(), 1u);
  // The recorded text must not be empty; its content is not compared.
  EXPECT_GT(eventRecords[0].first, 0u);
  EXPECT_EQ(eventRecords[0].second, 101);
  ASSERT_EQ(playbackLog.size(), 1u);
  EXPECT_EQ(playbackLog[0].substr(0, 7), "2 slugs");
}

// A tournament as the service hands it out: the recorded humans first (client ids from 2), the
// signed-in player after them, then bots. The signed-in player draws, nobody else, with no
// hook telling the round who that is.
TEST_F(LocalMatch, TournamentWithRecordedPlayersFirstLetsTheSignedInPlayerDraw) {
  withPlayback = true;
  const auto route = Route("garden_1");
  PlayerTraceInput ghost(route, static_cast<int>(route.size()) - 4, 1.0f, 2.1f / static_cast<float>(route.size()),
                         std::make_shared<SlugData>(true), GameData::Settings());
  BCompleteEvent event;
  event.id = 9;
  // Three contenders are added below, two recorded players and a bot; the signed-in player makes
  // the fourth.
  event.game_event.players_num = 4;
  BEventMapRoundInfo map;
  map.id = 101;
  map.map_seed = "5:6";
  for (int k = 0; k < 2; ++k)
    map.contenders.emplace_back(false, ghost.SerializePlayerInput(false),
                                BProfile(70 + k, k == 0 ? "RECORDED" : "ALSO RECORDED", 0, false), "", "");
  map.contenders.emplace_back(true, ghost.SerializePlayerInput(false), std::nullopt, "", "");
  event.maps.push_back(map);

  LocalProfile& profile = CurrentLocalProfile();
  // The profile is global, so a copy is taken before this test puts its own participant in.
  const LocalProfile saved = profile;
  profile.participant = std::make_shared<PlayerData>(0, 5, "ME", 5, 0, false);
  profile.startNewEventMatch = nullptr;
  auto m = std::make_shared<RaceMatch>(event);
  ASSERT_EQ(m->players.size(), 4u);
  ASSERT_EQ(m->players[0]->playerName, "RECORDED");
  ASSERT_EQ(m->players[2], profile.participant);
  // The two recorded players come first, with ids 2 and 3, so the signed-in player gets 4 and the
  // index 2 in the list.
  EXPECT_EQ(profile.participant->id_client, 4);

  match = m;
  std::vector<std::string> drew;
  gm->SetLocalMatchAndPlay(m);
  // The result is kept in a variable so that the profile can be restored before anything is
  // asserted; a failure then cannot leave the changed profile to later tests.
  const bool drawing = runtime.RunUntil(
      [&] {
        RaceManager* r = Race();
        // Adds a name only when it differs from the last one, so many frames of one turn give one
        // entry. Had a recorded player been given a turn first, the list would start with their
        // name.
        if (r && r->DrawingPlayer() && (drew.empty() || drew.back() != r->DrawingPlayer()->playerName))
          drew.push_back(r->DrawingPlayer()->playerName);
        return r && r->DrawingPlayer() && Input()->inputState == drawing::InputState::Ready;
      },
      kDt, 2000);
  profile = saved;
  ASSERT_TRUE(drawing);
  EXPECT_EQ(drew, (std::vector<std::string>{"ME"}));
  Draw(route, 2.2f);
  ASSERT_TRUE(RunUntilRoundEnds());
  EXPECT_EQ(m->GetCurrentRound()->qualifiedPlayers.size(), 4u) << "two recorded players, the player and a bot race";
  ASSERT_EQ(eventRecords.size(), 1u) << "the signed-in player's round is recorded";
}

TEST_F(LocalMatch, BackButtonAsksBeforeLeaving) {
  Start(101, 3);
  Race()->UI_Event_BackButton();
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "ABORT MATCH");
  EXPECT_FALSE(box->isPriority());
  box->PressButton(0);  // NO
  // A second of frames gives a wrongly started scene change time to show.
  runtime.RunFrames(60, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Race");
  // The first box was closed by NO, so the button has to bring up a new one.
  Race()->UI_Event_BackButton();
  gm->CurrentTextBox()->PressButton(1);  // YES
  runtime.RunFrames(60, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "WorldMap");
}

TEST_F(LocalMatch, MissingMatchOrLevel) {
  // Loads the scene directly, with no match handed to the game manager beforehand.
  engine::SceneManager::LoadScene("Race");
  runtime.Frame(kDt);
  ASSERT_NE(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(gm->CurrentTextBox()->message(), "cannot load match");

  // The capture begins after the first part, so the message checked below comes from the missing
  // map.
  engine::LogCapture log;
  auto m = std::make_shared<RaceMatch>();
  // No track can be loaded for the map id 999, so the scene comes up with a match but no level.
  m->roundsData.emplace_back(MapInfo(999, 1, 2), RoundResultData{}, std::vector<BContenders>{});
  m->roundsCount = 1;
  gm->SetLocalMatchAndPlay(m);
  runtime.RunFrames(2, kDt);
  EXPECT_TRUE(log.Contains("CANNT LOAD MAP"));
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->message(), "cannot load map");
  EXPECT_TRUE(box->isPriority());
  box->PressButton(0);  // BACK TO WORLDMAP: out of the match (an online one is left on the service)
  runtime.RunFrames(60, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "WorldMap");
}

TEST(RaceStateValue, OnlyMovesForward) {
  // Going from Drawing straight to Simulating is accepted, so states may be skipped on the way
  // forward.
  RaceStateValue s;
  EXPECT_TRUE(s.Set(RaceState::Drawing));
  EXPECT_TRUE(s.Set(RaceState::Simulating));
  EXPECT_TRUE(s.Set(RaceState::Playing));
  // The list also holds Playing itself: setting the current state again is refused just like an
  // earlier one. A late event can therefore test the result and do nothing.
  for (RaceState late : {RaceState::RecivingTraces, RaceState::WaitingSimulation, RaceState::Simulating,
                         RaceState::RaceReady, RaceState::Playing}) {
    EXPECT_FALSE(s.Set(late)) << ToString(late);
    EXPECT_EQ(s.get(), RaceState::Playing);
  }
}

}  // namespace
}  // namespace slugrace
