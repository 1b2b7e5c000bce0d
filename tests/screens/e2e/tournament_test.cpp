// A tournament of two rounds played end to end in one game process against the stand-in service
// on 127.0.0.1: the sign-in, the hub's tournament list and card, the join, both rounds drawn by a
// scripted finger against the recorded rivals, the results, the recap's upload and the way back
// to the map. The service checks what the upload carries and refuses what is not its tournament.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "model/Json.h"
#include "model/PlayerTraceInput.h"
#include "online/Server.h"
#include "race/results/ResultManager.h"
#include "race/round/InputManager.h"
#include "race/round/RaceManager.h"
#include "race/round/LevelView.h"
#include "race/round/RaceScene.h"
#include "race/round/RaceScreenUI.h"
#include "screens/LevelsSelectionUI.h"
#include "screens/ScreenArt.h"
#include "screens/SlugSelector.h"
#include "screens/dev/RaceTester.h"
#include "screens/WorldMapScene.h"
#include "screens/WorldMapUIManager.h"
#include "shell/PlayerManager.h"
#include "tests/race/round/Strokes.h"
#include "tests/shell/LoginWorld.h"

namespace slugrace {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kInstance = 9;
const std::string kRecordedTournament = std::string(SLUGRACE_SOURCE_DIR) + "/tests/service/data/garden_cup.json";

// The shown button called `name` under `w`, or none.
engine::Button* ShownButton(engine::Widget* w, const std::string& name) {
  if (!w || !w->activeInHierarchy()) return nullptr;
  if (auto* b = dynamic_cast<engine::Button*>(w); b && w->name() == name) return b;
  for (const auto& child : w->children())
    if (engine::Button* b = ShownButton(child.get(), name)) return b;
  return nullptr;
}

// "YYYY-MM-DD HH:MM:SS" in UTC, `ago` before now, as the service writes a tournament's start.
std::string StartedAgo(std::chrono::seconds ago) {
  const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(ago.count());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// A drawing along a shipped track's stroke as the service keeps it; `pace` sets how fast.
std::string RecordedTrace(const std::string& track, float pace) {
  const auto route = testing::StrokeRoute(track);
  PlayerTraceInput trace(route, static_cast<int>(route.size()) - 4, 1.0f, pace / static_cast<float>(route.size()),
                         std::make_shared<SlugData>(true), GameData::Settings());
  return trace.SerializePlayerInput(false);
}

// The garden's tournament: two rounds on its first two tracks, each with a recorded player and
// a recorded bot; three slugs race, the signed-in player among them.
BCompleteEvent GardenCup() {
  BCompleteEvent e;
  e.id = kInstance;
  e.event_id = 4;
  e.start = StartedAgo(std::chrono::hours(1));
  e.game_event.id = 4;
  e.game_event.name = "Garden Cup";
  e.game_event.duration_hours = 24;
  e.game_event.players_num = 3;
  e.game_event.how_many_maps = 2;
  e.game_event.worlds = "1";
  const char* tracks[] = {"garden_1", "garden_2"};
  for (int i = 0; i < 2; ++i) {
    BEventMapRoundInfo map;
    map.id = 101 + i;
    map.name = std::string("Garden ") + std::to_string(i + 1);
    map.world_id = 1;
    map.map_seed = std::to_string(21 + i) + ":" + std::to_string(31 + i);
    map.contenders.emplace_back(false, RecordedTrace(tracks[i], 2.0f), BProfile(70, "FERN", 0, false), "", "");
    BContenders bot;
    bot.is_bot = true;
    bot.track_data = RecordedTrace(tracks[i], 2.4f);
    map.contenders.push_back(bot);
    e.maps.push_back(map);
  }
  return e;
}

class Tournament : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(720, 1280);
    engine::Input::Main().Reset();
    engine::Random::InitState(20261226);
    GameData::SetData(nullptr);  // the shipped content: its tracks are the tournament's
    WorldMapUIManager::static_CurrentEventsInstances.clear();
    WorldMapUIManager::lastEventUpdate.reset();
    renderer = engine::Renderer::CreateHeadless(720, 1280);
    ASSERT_TRUE(renderer);
    std::string error;
    atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    ASSERT_TRUE(atlas) << error;
    ScreenArt::Use(&*atlas, renderer.get());
    // A developer refreshes the stand-in's recorded tournament (served by scripts/service) by
    // running this test with SLUGRACE_WRITE_TOURNAMENT naming the file.
    if (const char* out = std::getenv("SLUGRACE_WRITE_TOURNAMENT")) {
      std::ofstream(out) << json_io::ToJsonText(GardenCup(), 1) << "\n";
    }
    // The service plays the tournament it ships with, as a person gets it from scripts/service.
    ASSERT_EQ(world.Start(false, {"--tournament", kRecordedTournament}), "");  // a missing node or npm package fails here
    world.Build();
    inputHook = std::make_unique<engine::FrameInputHook>();
    RegisterWorldMapScene();
    // The race scene as the game sets it up (level, screen, race tester, slug picker), but
    // reading touches as world points so the finger can follow a track's stroke.
    const engine::SpriteAtlas* pictures = &*atlas;
    engine::Renderer* screen = renderer.get();
    RegisterRaceScene({[](engine::Vector2 p) { return p; },
                       [this, pictures, screen](RaceManager& race, drawing::InputManager&) {
                         auto* view = race.gameObject()->AddComponent<LevelView>();
                         view->atlas = pictures;
                         view->renderer = screen;
                         view->race = &race;
                         race.gameObject()->AddComponent<RaceScreenUI>()->race = &race;
                         race.gameObject()->AddComponent<RaceTester>(race);
                         AddSlugPicker(race);
                         // The playback is the race scene's own business; a short one will do.
                         race.hooks.reproduceRace = [this](const std::vector<PlayerDataRef>& players,
                                                           const SimulationData&, bool&) -> engine::Routine {
                           raced.push_back(static_cast<int>(players.size()));
                           co_await engine::WaitForSeconds(0.3f);
                         };
                       },
                       &*atlas});
    const engine::SpriteAtlas* art = &*atlas;
    RegisterResultScene([art](ResultManager& result) { result.atlas = art; });
    for (const char* name : {"Menu", "Intro", "Lobby"}) engine::SceneManager::Register(name, [](engine::Scene) {});
  }
  void TearDown() override {
    engine::SceneManager::ClearRegistry();
    ScreenArt::Use(nullptr);
    WorldMapUIManager::static_CurrentEventsInstances.clear();
  }

  // Frames of game time with a little real time between them, so the service can answer.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      world.runtime->Frame(kDt);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // What the game was doing, for a failure's message: scene, race state, boxes and the log's end.
  std::string Dump() {
    Shot("failed");
    std::string s = "scene " + Scene();
    if (RaceManager* r = Race()) s += ", race state " + std::to_string(static_cast<int>(r->GetRaceState()));
    if (drawing::InputManager* in = Input()) s += ", input " + std::to_string(static_cast<int>(in->inputState));
    if (TextBox* box = world.game->CurrentTextBox()) s += "\nbox " + box->title() + ": " + box->message();
    for (const auto& r : RequestsTo("event/send")) s += "\nupload " + r["body"].get<std::string>();
    const auto& lines = world.log.entries();
    for (std::size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) s += "\n  " + lines[i].text;
    return s;
  }
  std::string Scene() const { return engine::SceneManager::GetActiveScene().name(); }
  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }
  ResultManager* Result() const { return engine::FindObjectOfType<ResultManager>(); }
  // A picture of the screen for a person to look at, when SLUGRACE_FRAMES_DIR names a folder.
  void Shot(const std::string& name) {
    const char* dir = std::getenv("SLUGRACE_FRAMES_DIR");
    if (!dir) return;
    engine::DrawFrame(*renderer);
    renderer->SavePNG(std::filesystem::path(dir) / (name + ".png"));
  }
  std::vector<nlohmann::json> RequestsTo(const std::string& path) {
    std::vector<nlohmann::json> out;
    for (const auto& r : world.service.Requests())
      if (r["path"] == path) out.push_back(r);
    return out;
  }
  static std::string Field(const nlohmann::json& request, const std::string& name) {
    for (const auto& f : request["fields"])
      if (f[0] == name) return f[1];
    return "<none>";
  }

  testing::LoginWorld world;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::unique_ptr<engine::FrameInputHook> inputHook;
  std::vector<int> raced;  // slugs of each played back race
};

TEST_F(Tournament, TwoRoundsFromTheHubThroughTheUploadAndBack) {
  world.game->Login();
  ASSERT_TRUE(RunUntil([&] { return world.LoginEnded(); })) << Dump();
  ASSERT_EQ(world.completed, LoginState::ConnectedAnonymously);
  PlayerManager* profile = world.game->CurrentPlayer();
  ASSERT_TRUE(profile && profile->CurrentPlayerData());
  const int coinsBefore = profile->Coins();

  // The hub asks for the tournaments and the garden's tab shows the cup on its card.
  engine::SceneManager::LoadScene("WorldMap");
  WorldMapUIManager* hub = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    hub = engine::FindObjectOfType<WorldMapUIManager>();
    return hub && hub->mapInitSuccessfull && !WorldMapUIManager::static_CurrentEventsInstances.empty();
  }));
  ASSERT_EQ(WorldMapUIManager::static_CurrentEventsInstances.size(), 1u);
  EXPECT_EQ(WorldMapUIManager::static_CurrentEventsInstances[0].id, kInstance);
  EXPECT_EQ(WorldMapUIManager::static_CurrentEventsInstances[0].maps.size(), 2u);
  LevelsSelectionUI* panel = hub->levelSelectionUI;
  ASSERT_TRUE(panel && !panel->worldsTabUI.empty());
  RunUntil([] { return false; }, 1.0);  // the home buttons slide in
  panel->worldsTabUI[0].button->onClick.Invoke();
  ASSERT_TRUE(RunUntil([&] { return panel->GetSelectedEventInstanceID() == kInstance; })) << Dump();
  auto* play = dynamic_cast<engine::Button*>(panel->joinEventButtonObj);
  ASSERT_TRUE(play);
  ASSERT_TRUE(RunUntil([&] { return play->activeInHierarchy(); })) << Dump();
  RunUntil([] { return false; }, 1.0);
  Shot("tournament_card");

  // Play: the service hands out the recorded rounds and the race starts on the first track.
  play->onClick.Invoke();
  const char* strokes[] = {"garden_1", "garden_2"};
  std::vector<std::vector<BRoundMetaData>> tables;
  int picked = 0;  // rounds whose slug the player confirmed
  bool backUnderPicker = false;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    // A new player reads the drawing tutorial first and pages through it.
    int pages = 0;
    ASSERT_TRUE(RunUntil([&] {
      const auto& m = world.game->GetSubscribedMatch();
      RaceManager* r = Race();
      // The signed-in player picks a slug first (the first one on offer will do).
      if (SlugSelector* picker = engine::FindObjectOfType<SlugSelector>(); picker && picker->Shown()) {
        if (engine::Button* go = ShownButton(picker->canvas(), "Confirm")) {
          if (picked == round) Shot("tournament_slug_picker");
          // Nothing of the race peeks out from under the picker.
          RaceScreenUI* ui = engine::FindObjectOfType<RaceScreenUI>();
          backUnderPicker = backUnderPicker || (ui && ShownButton(ui->canvas(), "Back"));
          go->onClick.Invoke();
          picked = round + 1;
        }
      }
      if (engine::Button* next = Input() ? ShownButton(Input()->inputUI.canvas(), "Next") : nullptr) {
        if (pages == 0) Shot("tournament_tutorial");
        next->onClick.Invoke();
        ++pages;
      }
      return m && m->currentRoundIndex == round && r && r->DrawingPlayer() && Input() &&
             Input()->inputState == drawing::InputState::Ready;
    })) << Dump();
    if (round == 0) {
      EXPECT_GT(pages, 0) << "a new player is shown how to draw";
    } else {
      EXPECT_EQ(pages, 0) << "once";
    }
    const auto& match = world.game->GetSubscribedMatch();
    EXPECT_EQ(match->matchType, MatchType::Event);
    EXPECT_EQ(match->ID, kInstance);
    ASSERT_EQ(match->players.size(), 3u);
    EXPECT_EQ(Race()->DrawingPlayer(), profile->CurrentPlayerData()) << "only the signed-in player draws";
    EXPECT_EQ(match->GetCurrentMapInfo()->mapID, 101 + round);
    if (round == 0) Shot("tournament_drawing");
    testing::DragAlong(*world.runtime, testing::StrokeRoute(strokes[round]), 2.2f);
    ASSERT_TRUE(RunUntil([&] { return Race() && Race()->RoundEnded(); }, 40.0)) << Dump();
    ASSERT_EQ(match->GetCurrentRound()->qualifiedPlayers.size(), 3u) << "the recorded rivals race as well";
    tables.push_back(match->GetCurrentRoundResults()->playerRoundResult);
    EXPECT_EQ(tables.back().size(), 3u);

    ASSERT_TRUE(RunUntil([&] { return Result() && Result()->SequenceDone() && Result()->NextShown(); })) << Dump();
    if (round == 0) Shot("tournament_results");
    Result()->NextOrExit();
  }
  EXPECT_EQ(raced, (std::vector<int>{3, 3}));
  EXPECT_EQ(picked, 2) << "the player picks a slug for each round";
  EXPECT_FALSE(backUnderPicker);

  // The winner, then the recap, which waits for the service's word on the upload.
  ASSERT_TRUE(RunUntil([&] { return Result() && Result()->WinnerShown(); })) << Dump();
  ASSERT_TRUE(RunUntil([&] { return Result()->NextShown(); })) << Dump();
  Result()->NextOrExit();
  ASSERT_TRUE(RunUntil([&] { return Result() && Result()->RecapShown() && Result()->NextShown(); })) << Dump();
  Shot("tournament_recap");
  ResultManager* result = Result();
  // The recap names the place the last table gives the player by total score.
  const int me = profile->CurrentPlayerData()->racePlayerID;
  int myTotal = -1, ahead = 0;
  for (const BRoundMetaData& row : tables.back())
    if (row.player_id == me) myTotal = row.score_total;
  ASSERT_GE(myTotal, 0) << "the player has a row";
  for (const BRoundMetaData& row : tables.back()) ahead += row.score_total > myTotal;
  const char* places[] = {"1ST PLACE", "2ND PLACE", "3RD PLACE"};
  ASSERT_LT(ahead, 3);
  EXPECT_EQ(result->recapPanel()->playerRankingText->text, places[ahead]);
  ASSERT_TRUE(result->eventDataConfimedResponse);
  EXPECT_EQ(result->eventDataConfimedResponse->id, kInstance);
  EXPECT_EQ(result->eventDataConfimedResponse->name, "Garden Cup");
  const SendEventDataHelper sent = result->matchRecapInfo;
  ASSERT_TRUE(sent.eventData);
  result->NextOrExit();
  ASSERT_TRUE(RunUntil([&] { return Scene() == "WorldMap" && engine::FindObjectOfType<WorldMapUIManager>(); })) << Dump();

  // What reached the service: one join and one upload of this tournament, with the rewards the
  // results screen gave and the player's drawing of each round.
  const auto joins = RequestsTo("event/play");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(Field(joins[0], "event_instance_id"), std::to_string(kInstance));
  const auto uploads = RequestsTo("event/send");
  ASSERT_EQ(uploads.size(), 1u) << "the recap reuses the upload the winner screen made";
  EXPECT_EQ(Field(uploads[0], "event_instance_id"), std::to_string(kInstance));
  EXPECT_EQ(Field(uploads[0], "xp_gain"), std::to_string(sent.xp));
  EXPECT_EQ(Field(uploads[0], "coins_gain"), std::to_string(sent.coins));
  EXPECT_GT(sent.xp, 0);
  const auto data = nlohmann::json::parse(Field(uploads[0], "event_data"));
  ASSERT_EQ(data["maps"].size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(data["maps"][i]["id"], 101 + i);
    EXPECT_FALSE(data["maps"][i]["track_data"].get<std::string>().empty());
  }
  // The coins the service now holds are the player's.
  EXPECT_EQ(profile->Coins(), coinsBefore + sent.coins);

  // The service takes no result for a tournament it does not offer, id 0 included.
  for (int id : {0, 8}) {
    SCOPED_TRACE(id);
    std::optional<std::string> refusal;
    bool taken = false;
    Server::Instance()->POST_SendEventData(id, 10, 10, *sent.eventData, true,
                                           [&](const BSendEventDataResponse&) { taken = true; },
                                           [&](const HandledError<>& e) { refusal = e.code; });
    ASSERT_TRUE(RunUntil([&] { return refusal.has_value() || taken; })) << Dump();
    EXPECT_EQ(refusal, "EVENT-UNKNOWN");
    // One upload at a time: the next one goes once this one has left the client's books.
    ASSERT_TRUE(RunUntil([] { return !Server::Instance()->IsRequestActive(RequestEnum::SendEventData); }));
  }
  EXPECT_EQ(RequestsTo("event/send").size(), 3u);
}

}  // namespace
}  // namespace slugrace
