/*
 * Steps a single slug outside any race, one OnMove call per 0.01 s step, and checks where it ends
 * up and which trace point it is heading for. LoneSlug builds the world, player, sim and trace in
 * the order the sim needs, then collects the events the sim raises. The contact tests leave
 * physics out: they call the body collider's enter and exit handlers directly and compare the
 * collected events with an expected list. Stepping tests read progress back through the trace,
 * which the sim advances in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/log/Log.h"
#include "SimFixture.h"
#include "simulation/BaseEnemy.h"
#include "simulation/SlugControllerSim.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::LevelOneSlug;
using testing::ManualTrace;

// One simulation slug outside any race, stepped by hand; its events are collected.
// The road multiplier is 1 so that a slug moves at its trace's speed.
inline GameSettings UnitRoadSettings() {
  // The minimum and maximum are set to the same value, so a slug's level no longer affects its
  // road speed. A trace speed of 1 then means 0.01 units a step.
  GameSettings s = testing::TestSettings();
  s.roadMinSpeedMultiplier = s.roadMaxSpeedMultiplier = 1.0f;
  return s;
}

// Member order matters here: settings, template, world and batches come before sim because its
// initialiser uses them. The clock lambda captures this, so a copied or moved fixture would still
// read the clock of the object it came from.
struct LoneSlug {
  GameSettings settings;
  SlugTemplate slugTemplate;
  engine::PhysicsWorld2D world;
  TrailBatches batches{3};
  float clock = 0.0f;
  SlugDataRef slug = LevelOneSlug();
  PlayerDataRef player = std::make_shared<PlayerData>(3, 3, "ME", 1, 0, false);
  SlugControllerSim sim{settings, slugTemplate, world, batches, [this] { return clock; }};
  PlayerTraceInput trace;
  std::vector<RaceEvent> events;

  explicit LoneSlug(PlayerTraceInput t, GameSettings s = UnitRoadSettings())
      : settings(std::move(s)), trace(std::move(t)) {
    SimLayers::ConfigureRaceWorld(world);
    player->InitMatch();
    player->AssignSlugData(slug);
    sim.InitSimSlug(player, true);
    // Subscribed before the sim is made ready, so events raised by that call are collected too.
    // Tests that compare the list exactly clear it first.
    sim.OnSlugSimulationEvent.Add(
        [this](int, std::optional<Vector2>, RaceEvent e, std::optional<int>) { events.push_back(e); });
    // The address of the member is passed, not a temporary, because the sim writes its progress
    // into this object and tests later read targetPoint_Index and targetReached from it.
    sim.Simulation_GetReadyForSimulation(&trace);
  }
};

TEST(SlugStepping, OneStepCrossesSeveralPointsAndCarriesTheBudget) {
  // Speed 1 unit/s over a 0.01 s step: 0.01 units, across points 0.001 apart.
  LoneSlug s(ManualTrace(testing::Line({0, 0}, {0.1f, 0}, 101), 1.0f, LevelOneSlug()));
  s.sim.OnMove();
  EXPECT_NEAR(s.sim.SlugTargetPosition().x, 0.01f, 1e-5f);
  EXPECT_EQ(s.trace.targetPoint_Index, 10);
}

TEST(SlugStepping, FiftyPassesAtMostThenTheRestOfTheStepIsLost) {
  // Points all at the start: each pass jumps for free, so only the pass limit ends the step.
  engine::LogCapture log;
  // 120 points leave plenty beyond the fiftieth, so running out of path cannot be what ends the
  // step.
  LoneSlug s(ManualTrace(std::vector<Vector2>(120, Vector2{0, 0}), 1.0f, LevelOneSlug()));
  s.sim.OnMove();
  EXPECT_EQ(s.trace.targetPoint_Index, 50);
  EXPECT_TRUE(log.Contains("SLUG UPDATE FORCED BREAK! INFINITE LOOP"));
}

// The first step's time counts towards the rest: three steps give 0.03 s, less the 0.025 s wait
// leaves 0.005 s, which at speed 1 is 0.005 units.
TEST(SlugStepping, ASleepLongerThanAStepSpendsWholeStepsThenTheExcessMoves) {
  // The first two points coincide, so reaching the resting point costs no travel time and the sums
  // stay exact.
  auto trace = ManualTrace({{0, 0}, {0, 0}, {1, 0}, {2, 0}}, 1.0f, LevelOneSlug());
  trace.inputPoints[1].processedWaitTime = 0.025f;
  LoneSlug s(std::move(trace));
  // Step 1 reaches point 1 at once and starts resting; steps 2 and 3 rest; the
  // third step's excess of 0.005 s moves on.
  s.sim.OnMove();
  EXPECT_TRUE(s.sim.sleeping);
  EXPECT_FLOAT_EQ(s.sim.SlugTargetPosition().x, 0.0f);
  s.sim.OnMove();
  EXPECT_FLOAT_EQ(s.sim.SlugTargetPosition().x, 0.0f);
  s.sim.OnMove();
  EXPECT_FALSE(s.sim.sleeping);
  EXPECT_NEAR(s.sim.SlugTargetPosition().x, 0.005f, 1e-6f);
}

TEST(SlugStepping, ZeroSpeedMovesNothingAndReachesNothing) {
  LoneSlug s(ManualTrace({{0, 0}, {1, 0}, {2, 0}}, 0.0f, LevelOneSlug()));
  for (int i = 0; i < 5; ++i) s.sim.OnMove();
  // Exact equality also catches a NaN from a division by the zero speed, since NaN compares
  // unequal to everything.
  EXPECT_EQ(s.sim.SlugTargetPosition(), Vector2(0, 0));
  EXPECT_EQ(s.trace.targetPoint_Index, 1);
  EXPECT_FALSE(s.trace.inputPoints[1].targetReached);
}

// The path is 0.002 units long and a step covers 0.01, so the slug must stop on the last point and
// drop the unused 0.008 instead of overshooting.
TEST(SlugStepping, TheLastPointEndsThePath) {
  LoneSlug s(ManualTrace({{0, 0}, {0.001f, 0}, {0.002f, 0}}, 1.0f, LevelOneSlug()));
  s.sim.OnMove();
  EXPECT_TRUE(s.sim.pathFollow_endPointReached);
  EXPECT_FALSE(s.sim.running);
  EXPECT_FLOAT_EQ(s.sim.SlugTargetPosition().x, 0.002f);
}

TEST(SlugInit, StatMultipliersAndMaximumStaminaFollowTheLevels) {
  struct Case {
    int level;
    float road, offroad, trail;
    int maxStamina;
  };
  // Values rise linearly from level 1 to level 8, and stamina is rounded. Level 2 is one seventh
  // of the way: road 0.6 + 0.2 / 7 = 0.628571, stamina 80 + 40 / 7 = 85.7, so 86.
  const Case cases[] = {{1, 0.6f, 0.4f, 1.4f, 80}, {2, 0.628571f, 0.428571f, 1.428571f, 86},
                        {5, 0.714286f, 0.514286f, 1.514286f, 103}, {8, 0.8f, 0.6f, 1.6f, 120}};
  for (const Case& c : cases) {
    auto slug = LevelOneSlug();
    slug->speedLevel = slug->vigorLevel = slug->willLevel = slug->enduranceLevel = c.level;
    // Plain test settings are passed because the fixture's default would pin the road multiplier
    // to 1.
    LoneSlug s(ManualTrace({{0, 0}, {1, 0}, {2, 0}}, 1.0f, slug), testing::TestSettings());
    // The constructor has already initialised the sim with the fixture's own slug, so the levelled
    // one is assigned and then the sim is initialised a second time, in that order.
    s.player->AssignSlugData(slug);
    s.sim.InitSimSlug(s.player, true);
    EXPECT_NEAR(s.sim.roadSpeedMultiplier, c.road, 1e-5f) << c.level;
    EXPECT_NEAR(s.sim.offroadSpeedMultiplier, c.offroad, 1e-5f) << c.level;
    EXPECT_NEAR(s.sim.trailSpeedMultiplier, c.trail, 1e-5f) << c.level;
    EXPECT_EQ(s.sim.maxStamina, c.maxStamina) << c.level;
    // The slug starts on the track, at its road speed.
    EXPECT_FLOAT_EQ(s.sim.GetSpeedModifiers(), s.sim.roadSpeedMultiplier) << c.level;
  }
}

// Contacts by layer, fed to the body's handler in order: the records they give.
TEST(SlugContacts, CountersTurnContactSequencesIntoEvents) {
  // Layer numbers are looked up at run time, which is why the case table is built inside the test.
  const SimLayers& l = SimLayers::Get();
  struct Step {
    bool enter;
    int layer;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<RaceEvent> expected;
  };
  const Case cases[] = {
      {"two overlapping puddles, leave one",
       {{true, l.Water}, {true, l.Water}, {false, l.Water}},
       {RaceEvent::PuddleTerrain}},
      {"both puddles left, back on track", {{true, l.Water}, {true, l.Water}, {false, l.Water}, {false, l.Water}},
       {RaceEvent::PuddleTerrain, RaceEvent::InTrackTerrain}},
      {"leaving one of two track colliders is off-road",
       {{true, l.Track}, {true, l.Track}, {false, l.Track}},
       {RaceEvent::OffRoadTerrain}},
      {"two trails give one in and one out",
       {{true, l.SlugTrail}, {true, l.SlugTrail}, {false, l.SlugTrail}, {false, l.SlugTrail}},
       {RaceEvent::InTrail, RaceEvent::OutOfTrail}},
      {"a release at count zero does nothing", {{false, l.RaceObstacle}}, {}},
      {"race obstacle stops and releases",
       {{true, l.RaceObstacle}, {true, l.RaceObstacle}, {false, l.RaceObstacle}, {false, l.RaceObstacle}},
       {RaceEvent::StoppedByEnemy, RaceEvent::ReleasedByEnemy}},
      {"triggers do nothing", {{true, l.Trigger}, {false, l.Trigger}}, {}},
  };
  for (const Case& c : cases) {
    LoneSlug s(ManualTrace({{0, 0}, {1, 0}, {2, 0}}, 1.0f, LevelOneSlug()));
    // Drops whatever the set-up raised, so the comparison covers the contact steps alone.
    s.events.clear();
    // BodyContacts gives a const reference, while the handlers change the collider's state; the
    // cast lets the test play the part of the physics world.
    SlugCollider& body = const_cast<SlugCollider&>(s.sim.BodyContacts());
    for (const Step& step : c.steps) step.enter ? body.OnTriggerEnter(step.layer) : body.OnTriggerExit(step.layer);
    EXPECT_EQ(s.events, c.expected) << c.name;
  }
}

// The hooks do nothing by themselves, so holds and releases happen just when the test calls the
// slug directly.
struct HoldingPredator : PredatorEnemy {
  int killed = 0;
  void InitEnemy(int) override {}
  void StartSimulation(float, std::optional<int>) override {}
  void Sim_OnSimulationUpdate(int, bool) override {}
  void Sim_KillSlug(SlugControllerSim&) override { ++killed; }
};

TEST(SlugContacts, AnObstacleAndAPredatorHoldTheSlugUntilBothLetGo) {
  LoneSlug s(ManualTrace({{0, 0}, {1, 0}, {2, 0}}, 1.0f, LevelOneSlug()));
  SlugCollider& body = const_cast<SlugCollider&>(s.sim.BodyContacts());
  HoldingPredator predator;
  s.events.clear();
  s.sim.HitByPredatorEnemy(&predator);
  body.OnTriggerEnter(SimLayers::Get().RaceObstacle);
  EXPECT_TRUE(s.sim.stoppedByEnemy);
  s.sim.ReleasedByPredatorEnemy(&predator);
  EXPECT_TRUE(s.sim.stoppedByEnemy);
  // The hit position belongs to the predator's hold: it is cleared with that release even though
  // the obstacle still keeps the slug stopped.
  EXPECT_FALSE(s.sim.hitPosition.has_value());
  body.OnTriggerExit(SimLayers::Get().RaceObstacle);
  EXPECT_FALSE(s.sim.stoppedByEnemy);
  // Each source stops the slug on its own (two stop records); one release when both let go.
  EXPECT_EQ(s.events, (std::vector<RaceEvent>{RaceEvent::StoppedByEnemy, RaceEvent::StoppedByEnemy,
                                              RaceEvent::ReleasedByEnemy}));
  // With no predator holding it the freeze does nothing.
  s.sim.ForceFreezeSpritePosition({5, 5});
  EXPECT_EQ(s.sim.SlugTargetPosition(), Vector2(0, 0));
}

}  // namespace
}  // namespace slugrace
