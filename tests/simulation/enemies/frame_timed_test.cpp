// Frame-timed creatures and level events, on their own with their time modes.
#include <gtest/gtest.h>

#include "engine/math/Random.h"
#include "simulation/SlugControllerBase.h"
#include "simulation/enemies/FrameTimedEnemies.h"
#include "simulation/enemies/LevelEvents.h"

namespace slugrace {
namespace {

// Time moved by hand. The function from fn() reads now through a pointer to this object, so the
// clock must outlive the components that hold it and must not be moved.
struct Clock {
  float now = 0.0f;
  std::function<float()> fn() {
    return [this] { return now; };
  }
};

// Steps a component with a fixed frame time, the clock first.
template <class T>
void Step(T& component, Clock& clock, float seconds, float dt = 0.01f) {
  // The clock moves before the update, so the component reads a time that includes the current
  // frame. Since t is a sum of floats, the frame count can be one off, and the tests leave room
  // for that.
  for (float t = 0.0f; t < seconds; t += dt) {
    clock.now += dt;
    component.Update(dt);
  }
}

// Five seconds is longer than a full 1.6 s cycle, so a creature that ran without being started
// would show it here.
TEST(Camaleones, NeverStartedItStaysInertWithItsRestingLook) {
  GameSettings settings;
  Clock clock;
  Camaleones c(settings, clock.fn());
  Step(c, clock, 5.0f);
  EXPECT_EQ(c.currentState, CamaleonState::Idle);
  EXPECT_EQ(c.head, "idleHead");
  EXPECT_FALSE(c.TongueColliderOn());
  EXPECT_FALSE(c.gateShown);
}

TEST(Camaleones, SimulationCycleIdlePreparationAttack) {
  GameSettings settings;
  Clock clock;
  Camaleones c(settings, clock.fn());
  // The starting phase is drawn at random, so the generator is seeded first to make the run
  // repeatable.
  engine::Random::InitState(3);
  c.InitEnemy(200);
  c.StartSimulation();
  EXPECT_EQ(c.GetId(), 200);
  EXPECT_GE(c.randomizedStartingStateTime, 0.0f);
  EXPECT_LE(c.randomizedStartingStateTime, 1.6f);
  // Force the phase to the start of the cycle.
  c.stateTimer = 0.0f;
  std::vector<CamaleonState> seen{c.currentState};
  bool tongueOn = false;
  // 170 frames are 1.7 s, enough to pass through the cycle once and enter the next idle phase,
  // which is the fourth state expected.
  for (int f = 0; f < 170; ++f) {
    clock.now += 0.01f;
    c.Update(0.01f);
    if (c.currentState != seen.back()) seen.push_back(c.currentState);
    // Remembers that the tongue was on in some frame, since it may be off again when the loop
    // ends.
    tongueOn = tongueOn || c.TongueColliderOn();
  }
  EXPECT_EQ(seen, (std::vector<CamaleonState>{CamaleonState::Idle, CamaleonState::Preparation, CamaleonState::Attacking,
                                              CamaleonState::Idle}));
  EXPECT_TRUE(tongueOn);
  // Preparation ended 0.04 s early in the simulation: attacking from 1.46 s.
  EXPECT_FLOAT_EQ(c.preparationTimeComposite, 1.46f);
}

// With the multiplier at 1 / 0.015, one second of idling becomes about 66.7 s, so the test does
// not wait for the attack but reports a hit directly.
TEST(Camaleones, PlaybackStretchesTheCycleAndCatchesARaceSlug) {
  GameSettings settings;  // race speed multiplier 0.015: playback times × 66.7
  Clock clock;
  Camaleones c(settings, clock.fn());
  c.InitEnemy(201);
  c.StartRace(-0.01f);
  EXPECT_FLOAT_EQ(c.timeMultiplier, 1.0f / 0.015f);
  EXPECT_FLOAT_EQ(c.idleTimeComposite, 1.0f / 0.015f);

  engine::PhysicsWorld2D world;
  SlugTemplate slugTemplate;
  TrailBatches batches(3);
  SlugControllerBase slug(settings, slugTemplate, world, batches, [] { return 0.0f; });
  bool hidden = false;
  c.hideDeadSlug = [&](SlugControllerBase&) { hidden = true; };
  // The hit puts the creature straight into its attack from idle. One second of frames is then
  // enough for the slug to be hidden and the chewing to begin.
  c.HitSlug(slug);
  EXPECT_EQ(c.currentState, CamaleonState::Attacking);
  Step(c, clock, 1.0f);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(slug.stoppedByEnemy);
  EXPECT_EQ(c.currentState, CamaleonState::Chewing);
}

TEST(Burrower, SimulationRecordsItsTripsAndPlaybackReplaysThemStretched) {
  GameSettings settings;
  Clock clock;
  Enemy_Burrower b(settings, clock.fn());
  b.InitEnemy(202);
  engine::Random::InitState(11);
  b.StartSimulation();
  // Overrides the random phase; the timer and both flags are set together so that they describe
  // one state, hidden with its full wait ahead.
  b.stateTimer = 0.0f;  // from the start of its hidden time
  b.isHidden = true;
  b.wantsToBeHidden = true;
  // With 3 s hidden and 1 s out, the changes fall at 3, 4, 7 and 8 s, so 8.5 s yields the four
  // records needed below.
  Step(b, clock, 8.5f);
  ASSERT_GE(b.burrowerRecords.size(), 4u);
  // Out after 3 s hidden, in after 1 s out, and so on.
  EXPECT_FALSE(b.burrowerRecords[0].hidden);
  EXPECT_NEAR(b.burrowerRecords[0].eventTime, 3.0f, 0.02f);
  EXPECT_TRUE(b.burrowerRecords[1].hidden);
  EXPECT_NEAR(b.burrowerRecords[1].eventTime, 4.0f, 0.02f);
  // A copy is needed because StartRace stretches the stored times in place: an event at 3 s moves
  // to about 200 s.
  const auto simRecords = b.burrowerRecords;

  b.StartRace(-0.01f);
  const float m = 1.0f / 0.015f;
  EXPECT_NEAR(b.burrowerRecords[0].eventTime, simRecords[0].eventTime * m, 0.01f);
  std::vector<bool> outside;
  // The loop ends when the replay runs out of records. The last one, at 8 s, is stretched to about
  // 533 s, so the limit of 800 s just guards against a replay that does not end.
  for (int f = 0; f < 40000 && b.reproducing; ++f) {
    clock.now += 0.02f;
    b.Update(0.02f);
    // Notes changes rather than frames. Four records give in, out, in, out, in, which is five
    // entries.
    if (outside.empty() || outside.back() != !b.isHidden) outside.push_back(!b.isHidden);
  }
  EXPECT_FALSE(b.reproducing);
  EXPECT_EQ(outside.size(), simRecords.size() + 1);  // the start and one change per record
}

TEST(Burrower, ASlugInTheHoleHoldsItIn) {
  GameSettings settings;
  Clock clock;
  engine::PhysicsWorld2D world;
  Enemy_Burrower b(settings, clock.fn(), &world);
  b.randomStartingTime = 0.0f;
  b.InitEnemy(203);
  engine::Random::InitState(1);
  b.StartSimulation();
  // Puts the burrower 0.1 s before its 3 s of hiding are over, so the half second stepped below
  // runs past the moment it is due out.
  b.stateTimer = 2.9f;
  b.isHidden = true;
  b.wantsToBeHidden = true;
  SlugTemplate slugTemplate;
  TrailBatches batches(3);
  SlugControllerBase slug(settings, slugTemplate, world, batches, [] { return 0.0f; });
  b.TriggerEvent_OnHoleTriggerEntered(&slug);
  Step(b, clock, 0.5f);
  EXPECT_TRUE(b.isHidden);
  EXPECT_FALSE(b.ColliderOn());
  b.TriggerEvent_OnHoleTriggerExit(&slug);
  // The wait was already over while the slug blocked the hole, so a few frames after it leaves are
  // enough to come out; a new hidden period would take far longer.
  Step(b, clock, 0.05f);
  EXPECT_FALSE(b.isHidden);
  EXPECT_TRUE(b.ColliderOn());
}

TEST(ClosingDoor, TwoGatesStartedTogetherCycleInStep) {
  GameSettings settings;
  Clock clock;
  ClosingDoor a(settings, clock.fn()), b(settings, clock.fn());
  a.StartEvent(LevelEventTimeMode::Simulating);
  b.StartEvent(LevelEventTimeMode::Simulating);
  EXPECT_EQ(a.currentState, GateState::Closing);
  EXPECT_FLOAT_EQ(a.timeMultiplier, 20.0f);
  std::vector<GateState> states{a.currentState};
  // 45 s of frames cover the full 42 s cycle and reach the second closing, the last state
  // expected.
  for (int f = 0; f < 4500; ++f) {
    clock.now += 0.01f;
    a.Update(0.01f);
    b.Update(0.01f);
    // Both gates get identical steps, so even the float scale must match exactly. A mismatch stops
    // the test at once instead of failing again in each later frame.
    ASSERT_EQ(a.currentState, b.currentState);
    ASSERT_EQ(a.GateYScale(), b.GateYScale());
    if (a.currentState != states.back()) states.push_back(a.currentState);
  }
  // 4 s of closing, 8 s closed, 20 s opening, 10 s open at × 20.
  EXPECT_EQ(states, (std::vector<GateState>{GateState::Closing, GateState::Closed, GateState::Opening,
                                            GateState::Opened, GateState::Closing}));
  a.StopEvent();
  EXPECT_FALSE(a.gateShown);
}

// The value depends on the index and the seed, not on how often it was asked for, so asking twice
// must give the same number.
TEST(MeteorShower, NormalizedFloatsRepeatForAnIndexAndSeed) {
  GameSettings settings;
  engine::Random::InitState(42);
  MeteorShowerAmbientEvent shower(settings);
  shower.Start();
  EXPECT_GE(shower.startingSeed, 1);
  EXPECT_LT(shower.startingSeed, 999);
  for (int i : {0, 1, 7, 100}) {
    const float v = shower.GetRandomNormalizedFloat(i);
    EXPECT_EQ(v, shower.GetRandomNormalizedFloat(i));
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
  // Two indices could in principle share a value; the fixed seed keeps this comparison repeatable.
  EXPECT_NE(shower.GetRandomNormalizedFloat(0), shower.GetRandomNormalizedFloat(1));
}

TEST(MeteorShower, APooledMeteorFallsForItsScaledTimeEachUse) {
  GameSettings settings;
  engine::Random::InitState(42);
  MeteorShowerAmbientEvent shower(settings);
  shower.Start();
  shower.StartAmbientEvent(LevelEventTimeMode::Simulating);
  ASSERT_EQ(shower.Pool().size(), 1u);
  // The pool holds pointers, so this reference follows the meteor object itself through landing
  // and reuse.
  Meteor& first = *shower.Pool().front();
  EXPECT_FLOAT_EQ(first.fallingTime, 20.0f);
  shower.StopAmbientEvent();  // no more spawns; the meteor keeps falling
  // Let it fall, land and go back to the pool; the next meteor takes the same object.
  float fell = 0.0f;
  while (!first.impacted) {
    shower.Update(0.05f);
    fell += 0.05f;
  }
  // Time moves in steps of 0.05 s, so the landing can be seen up to one step late; the tolerance
  // allows that and a little rounding.
  EXPECT_NEAR(fell, 20.0f, 0.06f);
  while (first.inUse) shower.Update(0.05f);
  shower.StartAmbientEvent(LevelEventTimeMode::Simulating);
  // Still one object in the pool shows that the landed meteor was taken again rather than a second
  // one made.
  EXPECT_EQ(shower.Pool().size(), 1u);
  EXPECT_TRUE(first.inUse);
  // Scaling the already scaled time on reuse would give more than 20 here. The landed flag and the
  // size must also be back at their starting values.
  EXPECT_FLOAT_EQ(first.fallingTime, 20.0f);
  EXPECT_FALSE(first.impacted);
  EXPECT_EQ(first.scale, 0.0f);
}

}  // namespace
}  // namespace slugrace
