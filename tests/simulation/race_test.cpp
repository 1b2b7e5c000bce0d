#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/log/Log.h"
#include "SimFixture.h"
#include "simulation/BaseEnemy.h"
#include "simulation/Coin.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::Line;
using testing::ManualTrace;
using testing::Race;
using testing::AddBox;

// 1 unit per second of physics time at road speed 0.6: 0.006 units a tick.
PlayerTraceInput Straight(float speed = 1.0f, Vector2 from = {0, 0}, Vector2 to = {20, 0}, int points = 41) {
  return ManualTrace(Line(from, to, points), speed, testing::LevelOneSlug(), points - 6);
}

// A predator that grabs one slug at a given tick and eats it when its hold drains the stamina.
struct GrabbingPredator : PredatorEnemy {
  Race* race = nullptr;
  int victimClientId = 0;
  int grabTick = 0;
  int kills = 0;
  void InitEnemy(int) override {}
  void StartSimulation(float, std::optional<int>) override { Simulation_SendEvent(false, kStartEventId, std::nullopt); }
  void Sim_OnSimulationUpdate(int tick, bool) override {
    if (tick != grabTick) return;
    for (const auto& p : race->match.players)
      if (p->id_client == victimClientId) p->SimSlug()->HitByPredatorEnemy(this);
  }
  void Sim_KillSlug(SlugControllerSim& slug) override {
    ++kills;
    Simulation_SendEvent(false, 4, slug.PlayerClientID());
  }
};

TEST(Race, TwoSlugsFinishInOrderWithTheirRoundTable) {
  Race race;
  race.StraightTrack();
  race.AddPlayer(1, Straight(1.0f));
  race.AddPlayer(2, Straight(1.2f));
  ASSERT_TRUE(race.Run());
  const SimulationData& data = race.manager.GetSimulationData();

  ASSERT_EQ(race.manager.PlayersArriveOrder().size(), 2u);
  EXPECT_EQ(race.manager.PlayersArriveOrder()[0].id, 2);
  EXPECT_EQ(race.manager.PlayersArriveOrder()[1].id, 1);
  EXPECT_EQ(race.manager.RaceWinner(), 2);
  EXPECT_FLOAT_EQ(data.unscaledtimeToTicksConverter, 0.0005f);
  EXPECT_FLOAT_EQ(data.simulationUnscaledTime, 0.0005f * static_cast<float>(*race.TickOf(2, RaceEvent::TrackEnd)));

  // Each slug's first record is its start sample at tick 0; samples every tenth tick after.
  const auto& records = data.recordedPoints;
  EXPECT_EQ(records[0], SimulationRecord(1, 0, Vector2(0, 0), RaceEvent::None, std::nullopt));
  EXPECT_EQ(records[1], SimulationRecord(2, 0, Vector2(0, 0), RaceEvent::None, std::nullopt));
  for (const auto& r : records)
    if (r.RaceEvent() == RaceEvent::None && r.simTick > 0) {
      EXPECT_EQ(r.simTick % 10, 0);
    }

  // The head reaches the finish box (x >= 19 less the head's radius) at road speed.
  const int expectedTick = static_cast<int>(std::ceil((19.0f - 0.08f) / (1.2f * 0.6f * 0.01f)));
  EXPECT_NEAR(*race.TickOf(2, RaceEvent::TrackEnd), expectedTick, 2);

  // Places 1 and 2 on the points curve (10 down to 2 over places 1 to 5).
  ASSERT_EQ(data.metadata.size(), 2u);
  EXPECT_EQ(data.metadata[0].player_id, 1002);
  EXPECT_EQ(data.metadata[0].score, 10);
  EXPECT_EQ(data.metadata[1].score, 8);
  EXPECT_EQ(data.selectedSlugsDataWithIDs.size(), 2u);
}

TEST(Race, SameTickArrivalsKeepParticipantOrder) {
  Race race;
  race.StraightTrack();
  race.AddPlayer(5, Straight());
  race.AddPlayer(3, Straight());
  ASSERT_TRUE(race.Run());
  ASSERT_EQ(race.manager.PlayersArriveOrder().size(), 2u);
  EXPECT_EQ(race.manager.PlayersArriveOrder()[0].id, 5);
  EXPECT_EQ(race.manager.PlayersArriveOrder()[1].id, 3);
  EXPECT_EQ(race.manager.PlayersArriveOrder()[0].arriveTime, race.manager.PlayersArriveOrder()[1].arriveTime);
}

TEST(Race, LateArrivalsGetFiveSecondsAfterTheFirst) {
  Race race;
  race.StraightTrack();
  race.AddPlayer(1, Straight(2.0f));
  race.AddPlayer(2, Straight(1.9f));  // a little later: inside the window
  race.AddPlayer(3, Straight(0.2f));  // far too slow
  ASSERT_TRUE(race.Run());
  ASSERT_EQ(race.manager.PlayersArriveOrder().size(), 2u);
  const int first = *race.TickOf(1, RaceEvent::TrackEnd);
  // 5 s of game time at 0.01 s a tick.
  EXPECT_EQ(race.manager.CurrentTick(), first + 500);
  EXPECT_FALSE(race.TickOf(3, RaceEvent::TrackEnd).has_value());
}

TEST(Race, TwentyFiveArrivalsEndTheWaitAfterThreeSeconds) {
  Race race;
  race.StraightTrack();
  for (int id = 1; id <= 25; ++id) race.AddPlayer(id, Straight());
  race.AddPlayer(26, Straight(0.3f));
  ASSERT_TRUE(race.Run());
  EXPECT_EQ(race.manager.PlayersArriveOrder().size(), 25u);
  EXPECT_EQ(race.manager.CurrentTick(), *race.TickOf(1, RaceEvent::TrackEnd) + 300);
}

TEST(Race, ASurvivorFinishesAtTheDeathTickAndWins) {
  Race race;
  race.settings.staminaHighConsumeUnscaled = 100000.0f;  // the hold eats at once
  race.StraightTrack();
  race.AddPlayer(1, Straight(1.0f));
  race.AddPlayer(2, Straight(2.0f));
  GrabbingPredator predator;
  predator.race = &race;
  predator.victimClientId = 2;
  predator.grabTick = 50;
  predator.AssignID(100);
  ASSERT_TRUE(race.Run({&predator}));
  EXPECT_EQ(predator.kills, 1);
  const auto death = race.TickOf(2, RaceEvent::DeathByObstacle);
  ASSERT_TRUE(death.has_value());
  EXPECT_EQ(race.TickOf(1, RaceEvent::TrackEnd), death);
  EXPECT_EQ(race.manager.RaceWinner(), 1);
  EXPECT_EQ(race.manager.CurrentTick(), *death);  // no wait for late arrivals
  // The enemy's start event at tick 0 and the kill it reported.
  const auto& records = race.manager.GetSimulationData().recordedPoints;
  EXPECT_NE(std::find(records.begin(), records.end(), SimulationRecord(100, 0, std::nullopt, 254, std::nullopt)),
            records.end());
  EXPECT_NE(std::find(records.begin(), records.end(), SimulationRecord(100, *death, std::nullopt, 4, 2)),
            records.end());
}

TEST(Race, ALoneSlugThatIsEatenLeavesNoWinner) {
  Race race;
  race.settings.staminaHighConsumeUnscaled = 100000.0f;
  race.StraightTrack();
  race.AddPlayer(1, Straight());
  GrabbingPredator predator;
  predator.race = &race;
  predator.victimClientId = 1;
  predator.grabTick = 20;
  predator.AssignID(100);
  ASSERT_TRUE(race.Run({&predator}));
  EXPECT_FALSE(race.manager.RaceWinner().has_value());
  EXPECT_TRUE(race.manager.PlayersArriveOrder().empty());
  EXPECT_TRUE(race.manager.GetSimulationData().metadata.empty());
}

TEST(Race, ARaceWhereNoSlugCanReachTheFinishEnds) {
  Race race;
  race.StraightTrack();
  // The trace stops short of the finish box.
  race.AddPlayer(1, Straight(1.0f, {0, 0}, {5, 0}, 11));
  engine::LogCapture log;
  ASSERT_TRUE(race.Run());
  EXPECT_TRUE(race.manager.PlayersArriveOrder().empty());
  EXPECT_TRUE(log.Contains("SIMULATION ENDED: NO SLUG CAN REACH THE FINISH"));
  EXPECT_LT(race.manager.CurrentTick(), 1500);
}

TEST(Race, ASlugHeldForEverEndsAtTheTickLimit) {
  Race race;
  race.StraightTrack();
  AddBox(race.world, SimLayers::Get().RaceObstacle, {4, -2}, {5, 2});
  race.AddPlayer(1, Straight());
  engine::LogCapture log;
  ASSERT_TRUE(race.Run());
  EXPECT_EQ(race.manager.CurrentTick(), race.manager.MaxTicks());
  EXPECT_TRUE(race.TickOf(1, RaceEvent::StoppedByEnemy).has_value());
}

TEST(Race, ASetUpFailureRunsNoTickAndReportsIt) {
  Race race;
  race.settings.simulationSpeedDivisor = 0.0f;
  race.StraightTrack();
  race.AddPlayer(1, Straight());
  std::string reported;
  auto sub = SimulationManager::OnSimulationFailed.Subscribe([&](const std::string& m) { reported = m; });
  engine::LogCapture log;
  EXPECT_FALSE(race.Run());
  EXPECT_TRUE(race.manager.Failed());
  EXPECT_EQ(race.manager.CurrentTick(), 0);
  EXPECT_TRUE(race.manager.GetSimulationData().recordedPoints.empty());
  EXPECT_FALSE(reported.empty());
}

TEST(Race, AnOnlineRecordNoSimulationTextCanHoldFailsTheRaceAndIsReported) {
  // A track longer than a simulation text's +-32.767: the online record cannot be written.
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "local");
    Race race;
    race.match.matchType = online ? MatchType::Online : MatchType::Local;
    const SimLayers& l = SimLayers::Get();
    AddBox(race.world, l.Track, {-1.0f, -2.0f}, {41.0f, 2.0f});
    AddBox(race.world, l.EndArea, {39.0f, -2.0f}, {41.0f, 2.0f});
    race.AddPlayer(1, ManualTrace(Line({0, 0}, {40, 0}, 81), 3.0f, testing::LevelOneSlug(), 76));
    std::string reported;
    auto sub = SimulationManager::OnSimulationFailed.Subscribe([&](const std::string& m) { reported = m; });
    engine::LogCapture log;
    if (online) {
      EXPECT_FALSE(race.Run());
      EXPECT_TRUE(race.manager.Failed());
      EXPECT_NE(reported.find("outside what a simulation text can hold"), std::string::npos) << reported;
      EXPECT_TRUE(race.manager.SimulationText().empty());
    } else {
      // Nothing is sent from a local race: it plays back from the record itself.
      EXPECT_TRUE(race.Run());
      EXPECT_TRUE(reported.empty()) << reported;
    }
  }
}

TEST(Race, AnOnlineRaceKeepsTheTextItWillSend) {
  Race race;
  race.match.matchType = MatchType::Online;
  race.StraightTrack();
  race.AddPlayer(1, Straight());
  ASSERT_TRUE(race.Run());
  EXPECT_FALSE(race.manager.SimulationText().empty());
  EXPECT_EQ(race.manager.SimulationText(), race.manager.SerializeSimulation());
}

TEST(Race, ATraceThatCannotBeRacedIsLeftOut) {
  Race race;
  race.StraightTrack();
  race.AddPlayer(1, Straight());
  race.AddPlayer(2, ManualTrace({{0, 0}, {1, 0}}, 1.0f, testing::LevelOneSlug()));
  ASSERT_TRUE(race.Run());
  EXPECT_EQ(race.manager.GetSimulationData().selectedSlugsDataWithIDs.size(), 1u);
  EXPECT_TRUE(race.EventsOf(2).empty());
}

TEST(Race, TerrainAndTrailChangesAreRecorded) {
  Race race;
  const SimLayers& l = SimLayers::Get();
  // Track with an off-road gap at x 6..8 and a puddle at x 10..12.
  AddBox(race.world, l.Track, {-1, -2}, {6, 2});
  AddBox(race.world, l.Track, {8, -2}, {21, 2});
  AddBox(race.world, l.Water, {10, -2}, {12, 2});
  AddBox(race.world, l.EndArea, {19, -2}, {21, 2});
  race.AddPlayer(1, Straight(2.0f));
  ASSERT_TRUE(race.Run());
  std::vector<RaceEvent> terrain;
  for (const auto& r : race.EventsOf(1))
    if (r.RaceEvent() == RaceEvent::OffRoadTerrain || r.RaceEvent() == RaceEvent::InTrackTerrain ||
        r.RaceEvent() == RaceEvent::PuddleTerrain)
      terrain.push_back(r.RaceEvent());
  EXPECT_EQ(terrain, (std::vector<RaceEvent>{RaceEvent::OffRoadTerrain, RaceEvent::InTrackTerrain,
                                             RaceEvent::PuddleTerrain, RaceEvent::InTrackTerrain}));
}

TEST(Race, ASlugCrossingAnotherSlugsTrailIsSpedUp) {
  Race race;
  race.settings.trailLifeTimeInTracksRace = 600.0f;  // trails last the whole race
  race.StraightTrack();
  // Slug 1 runs along y = 0; slug 2 starts later behind it on the same line and catches
  // its trail; neither touches its own fresh trail.
  race.AddPlayer(1, Straight(1.0f));
  auto behind = ManualTrace(Line({-0.5f, 0}, {20, 0}, 42), 1.0f, testing::LevelOneSlug(), 36);
  behind.inputPoints[1].processedWaitTime = 2.0f;  // waits 2 s of physics time at the start
  race.AddPlayer(2, std::move(behind));
  ASSERT_TRUE(race.Run());
  EXPECT_FALSE(race.TickOf(1, RaceEvent::InTrail).has_value());
  EXPECT_TRUE(race.TickOf(2, RaceEvent::InTrail).has_value());
  EXPECT_LT(*race.TickOf(2, RaceEvent::TrackEnd), *race.TickOf(1, RaceEvent::TrackEnd) + 200 * 1.4);
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// The race's trails are colliders only: their outlines follow the slugs, and no triangle
// mesh is built for a picture nobody draws.
TEST(Race, SimulatedTrailsKeepAnOutlineAndBuildNoMesh) {
  testing::Race race;
  race.StraightTrack();
  race.AddPlayer(1, testing::ManualTrace(testing::Line({0, 0}, {20, 0}, 41), 1.0f, testing::LevelOneSlug(), 35));
  std::size_t longestOutline = 0, meshVertices = 0;
  race.manager.OnTickComputed.Add([&](int) {
    for (const auto& slug : race.manager.Slugs()) {
      const auto& trail = slug->Trail().trail();
      if (!trail) continue;
      // Laid: the outline is the collider's to work out; the trail says which pairs it holds.
      EXPECT_TRUE(trail->laid || trail->outlineHead == 0);
      longestOutline = std::max<std::size_t>(longestOutline, 2 * (trail->outlineHead - trail->outlineTail));
      meshVertices += trail->mesh.vertices.size() + trail->mesh.triangles.size();
    }
  });
  ASSERT_TRUE(race.Run());
  EXPECT_GE(longestOutline, 8u);
  EXPECT_EQ(meshVertices, 0u);
}

}  // namespace
}  // namespace slugrace
