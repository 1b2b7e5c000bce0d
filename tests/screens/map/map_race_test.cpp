// A race from a building of the map, played headless as a single-player match: the player's
// slug draws the track while the building's bots run their recorded traces, the race is
// computed and played back, the results show, and the game comes back to the map. The race
// tester keeps the round as the last match's test pack, and that pack replays as a test match.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "MapFixture.h"
#include "race/results/ResultManager.h"
#include "race/round/InputManager.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "screens/dev/RaceTester.h"

#include "tests/race/round/Strokes.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::kDt;

std::vector<Vector2> Route(const std::string& track) { return testing::StrokeRoute(track); }

struct MapRace : testing::MapSceneFixture {
  std::vector<std::size_t> playedSlugs;

  void RegisterScenes() override {
    RegisterMapScene({});
    // The race scene reads touches as world points, and plays the race back on the stage.
    RaceSceneOptions race;
    race.screenToWorld = [](Vector2 p) { return p; };
    race.configure = [](RaceManager& r, drawing::InputManager&) { r.gameObject()->AddComponent<RaceTester>(r); };
    RegisterRaceScene(race);
    RegisterResultScene();
  }
  std::string Scene() const { return engine::SceneManager::GetActiveScene().name(); }
  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  drawing::InputManager* Drawing() const { return engine::FindObjectOfType<drawing::InputManager>(); }

  void DrawRoute(const std::vector<Vector2>& route, int frames) {
    auto& in = engine::Input::Main();
    in.PointerDown(0, route[0]);
    runtime.Frame(kDt);
    for (int f = 1; f <= frames; ++f) {
      const float t = static_cast<float>(f) / static_cast<float>(frames) * static_cast<float>(route.size() - 1);
      const std::size_t i = std::min(route.size() - 2, static_cast<std::size_t>(t));
      in.PointerMove(0, route[i] + (route[i + 1] - route[i]) * (t - static_cast<float>(i)));
      runtime.Frame(kDt);
    }
    in.PointerUp(0, route.back());
    runtime.Frame(kDt);
  }

  // Plays the race through to its results and presses on until the scene is `back`.
  void PlayToTheEnd(const std::string& back) {
    ASSERT_TRUE(runtime.RunUntil([&] { return Scene() == "Result"; }, kDt, 60 * 120)) << "in " << Scene();
    ResultManager* results = engine::FindObjectOfType<ResultManager>();
    ASSERT_NE(results, nullptr);
    for (int press = 0; press < 4 && Scene() == "Result"; ++press) {
      ASSERT_TRUE(runtime.RunUntil([&] { return results->SequenceDone() || Scene() != "Result"; }, kDt, 60 * 40));
      if (Scene() != "Result") break;
      results->NextOrExit();
      runtime.RunFrames(90, kDt);
    }
    ASSERT_TRUE(runtime.RunUntil([&] { return Scene() == back; }, kDt, 600)) << "in " << Scene();
  }
};

TEST_F(MapRace, ARaceFromABuildingPlaysAsASinglePlayerMatchAgainstItsBotsAndComesBackToTheMap) {
  // A slug goes into the race building and the panel starts its race.
  MapRaceDojo* dojo = Dojo();
  ASSERT_FALSE(dojo->raceData.raceBots.empty());
  SlugControllerMap& slug = Slug(0);
  LookAt((slug.SlugTargetPosition() + dojo->Position()) * 0.5f);
  DrawFromSlug(0, dojo->Position());
  ASSERT_TRUE(runtime.RunUntil([&] { return slug.slugIsInsideBuilding; }, kDt, 60 * 120));
  LookAt(dojo->Position());
  Press(dojo->Position());
  Release(dojo->Position());
  BuildingDetailCanvas& panel = *Map()->buildingDetailCanvas;
  ASSERT_TRUE(panel.IsShown());
  ASSERT_TRUE(panel.startButton->interactable);
  const std::string slugName = slug.Name();
  const SlugDataRef skin = slug.GetSkin();
  // The map and its buildings go with the scene change.
  const SinglePlayerRaceData race = dojo->raceData;
  panel.UI_Event_StartRace();
  runtime.RunFrames(3, kDt);

  ASSERT_EQ(Scene(), "Race");
  EXPECT_EQ(gm->GetGameState(), GameState::SinglePlayerGame);
  std::shared_ptr<RaceMatch> match = gm->GetSubscribedMatch();
  ASSERT_NE(match, nullptr);
  ASSERT_EQ(match->players.size(), 1 + race.raceBots.size());
  EXPECT_EQ(match->players[0]->PlayerName(), slugName);
  EXPECT_EQ(match->players[0]->AssignedSlugData(), skin) << "the player races the slug it sent in";
  EXPECT_EQ(match->GetCurrentMapInfo()->mapID, race.levelID);
  for (std::size_t i = 0; i < race.raceBots.size(); ++i) {
    const PlayerDataRef& bot = match->players[i + 1];
    EXPECT_TRUE(bot->IsBot());
    EXPECT_EQ(bot->PlayerName(), race.raceBots[i].bot->botName);
    EXPECT_TRUE(bot->HasValidTrace()) << "each bot runs its recorded trace";
    ASSERT_NE(bot->AssignedSlugData(), nullptr) << "with the slug decoded from it";
  }

  // Only the player draws.
  ASSERT_TRUE(runtime.RunUntil(
      [&] { return Race() && Race()->DrawingPlayer() && Drawing()->inputState == drawing::InputState::Ready; }, kDt,
      2000));
  EXPECT_EQ(Race()->DrawingPlayer(), match->players[0]);
  DrawRoute(Route("garden_1"), 140);
  ASSERT_TRUE(runtime.RunUntil([&] { return Race()->GetRaceState() == RaceState::Playing; }, kDt, 3000));
  EXPECT_EQ(match->GetCurrentRound()->qualifiedPlayers.size(), match->players.size());

  PlayToTheEnd("Map");
  ASSERT_NE(Map(), nullptr);
  EXPECT_EQ(Map()->slugs.size(), 4u) << "a fresh map";
  EXPECT_FALSE(match->roundsData[0].roundResults.playerRoundResult.empty()) << "the round table was kept";

  // The race tester kept the round: it replays as a test match of the same traces.
  std::shared_ptr<RaceMatch> replay = RaceTester::LastRecordedMatch();
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(replay->matchType, MatchType::Test);
  EXPECT_EQ(replay->roundsCount, 1);
  EXPECT_EQ(replay->GetCurrentRound()->testRaceTracesBank.traces.size(), match->players.size());
  ASSERT_TRUE(RaceTester::ReplayLastRecordedRace());
  runtime.RunFrames(3, kDt);
  ASSERT_EQ(Scene(), "Race");
  ASSERT_NE(Race()->MatchToPlay(), nullptr);
  EXPECT_EQ(Race()->MatchToPlay()->matchType, MatchType::Test);
  EXPECT_EQ(Race()->MatchToPlay(), gm->GetSubscribedMatch());
  ASSERT_TRUE(runtime.RunUntil([&] { return Race()->GetRaceState() == RaceState::Playing; }, kDt, 3000));
  PlayToTheEnd("Map");
}

TEST_F(MapRace, TheGameFlowsSinglePlayerStartOpensTheMapThroughItsTransition) {
  gm->StartSinglePlayerMode();
  ASSERT_TRUE(runtime.RunUntil([&] { return Map() && !Map()->slugs.empty(); }, kDt, 600));
  EXPECT_EQ(Scene(), "Map");
  EXPECT_EQ(gm->GetGameState(), GameState::SinglePlayerGame);
  runtime.RunFrames(120, kDt);
  EXPECT_FALSE(gm->TransitionShown()) << "the map ends the transition when it starts";
}

TEST_F(MapRace, LeavingAMapRaceGoesBackToTheMap) {
  const SinglePlayerRaceData race = Dojo()->raceData;
  Map()->StartRace(race, &Slug(2));
  runtime.RunFrames(3, kDt);
  ASSERT_EQ(Scene(), "Race");
  ASSERT_TRUE(runtime.RunUntil([&] { return Race() && Race()->DrawingPlayer(); }, kDt, 2000));
  Race()->AbortMatchAndReturnToWorldMap();
  ASSERT_TRUE(runtime.RunUntil([&] { return Scene() == "Map"; }, kDt, 600)) << "in " << Scene();
  runtime.RunFrames(2, kDt);
  EXPECT_EQ(Map()->slugs.size(), 4u);
}

}  // namespace
}  // namespace slugrace
