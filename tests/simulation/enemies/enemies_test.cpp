// Tick-driven enemies: the mole's start phases and blocking, the chameleon's catch and hold,
// the attack spacing, and the playback faces replaying what the simulation recorded.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/math/Affine2.h"
#include "simulation/SimLayers.h"
#include "simulation/enemies/Chameleon_Enemy.h"
#include "simulation/enemies/Mole_Enemy.h"
#include "simulation/SimFixture.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::Race;

constexpr float kConverter = 0.0005f;

// A start value fixed after the seeded draw, so a test picks the phase.
template <class Enemy>
struct Phased : Enemy {
  using Enemy::Enemy;
  float forcedStart = 0.5f;
  void InitEnemy(int seed) override {
    Enemy::InitEnemy(seed);
    this->normalizedRandomStartingValue = forcedStart;
  }
};

PlayerTraceInput Straight(float speed, Vector2 from, Vector2 to, int points = 41) {
  return testing::ManualTrace(testing::Line(from, to, points), speed, testing::LevelOneSlug(), points - 6);
}

ProcessedEnemyRaceData RaceDataOf(const SimulationData& data, int enemyId) {
  ProcessedEnemyRaceData out;
  for (const auto& r : data.recordedPoints)
    if (r.playerID_client == enemyId) out.processedEnemyEvents.push_back({r.simTick, r.raceEvent, r.refID});
  return out;
}

std::vector<std::pair<int, int>> EnemyEvents(const SimulationData& data, int enemyId) {
  std::vector<std::pair<int, int>> out;
  for (const auto& r : data.recordedPoints)
    if (r.playerID_client == enemyId) out.emplace_back(r.simTick, r.raceEvent);
  return out;
}

TEST(Mole, StartPhaseFromTheStartValue) {
  struct Case {
    float start;
    MoleState state;
    int ticksToGo;
    bool obstacleOn;
  };
  for (const Case& c : {Case{0.5f, MoleState::In, 250, false}, Case{0.9f, MoleState::Out, 150, true},
                        Case{0.0f, MoleState::In, 1000, false}, Case{1.0f, MoleState::Out, 0, true}}) {
    engine::PhysicsWorld2D world;
    Phased<Mole_Enemy> mole(&world, engine::Affine2::Identity(), Mole_Enemy::Shape{});
    mole.AssignID(100);
    mole.forcedStart = c.start;
    mole.InitEnemy(1);
    mole.StartSimulation(kConverter, std::nullopt);
    EXPECT_EQ(mole.hiddenTicks, 1000);
    EXPECT_EQ(mole.outsideTicks, 500);
    EXPECT_EQ(mole.currentMoleState, c.state) << c.start;
    EXPECT_EQ(mole.nextTickTarget, c.ticksToGo) << c.start;
    EXPECT_EQ(mole.ObstacleOn(), c.obstacleOn) << c.start;
  }
}

TEST(Mole, StartValueComesFromTheSeedTheSameInBothFaces) {
  Mole_Enemy sim, stage;
  sim.AssignID(100);
  stage.AssignID(100);
  sim.InitEnemy(123456);
  stage.InitEnemy(123456);
  EXPECT_EQ(sim.NormalizedRandomStartingValue(), stage.NormalizedRandomStartingValue());
  EXPECT_GT(sim.NormalizedRandomStartingValue(), 0.0f);
  EXPECT_LT(sim.NormalizedRandomStartingValue(), 1.0f);
  sim.StartSimulation(kConverter, std::nullopt);
  stage.StartRace(0.0f, kConverter);
  EXPECT_EQ(sim.currentMoleState, stage.currentMoleState);
  EXPECT_EQ(sim.nextTickTarget, stage.nextTickTarget);
}

// A mole at x = 5 that should come out at tick 250 while a slug crosses its zone.
struct MoleRace {
  Race race;
  std::unique_ptr<Phased<Mole_Enemy>> mole;
  std::map<int, MoleState> simStates;  // tick -> state after the tick, at changes

  explicit MoleRace(Vector2 slugFrom) {
    race.StraightTrack();
    race.AddPlayer(1, Straight(1.0f, slugFrom, {20, 0}));
    mole = std::make_unique<Phased<Mole_Enemy>>(&race.world, engine::Affine2::Translation({5.0f, 0.0f}),
                                                Mole_Enemy::Shape{});
    mole->AssignID(100);
    mole->forcedStart = 0.5f;
    MoleState last = MoleState::Out;
    bool first = true;
    race.manager.OnTickComputed.Add([this, last, first](int tick) mutable {
      if (first || mole->currentMoleState != last) simStates[tick] = mole->currentMoleState;
      last = mole->currentMoleState;
      first = false;
    });
  }
};

TEST(Mole, ASlugOnTheHoleHoldsItInUntilItLeaves) {
  MoleRace r({3.0f, 0.0f});
  ASSERT_TRUE(r.race.Run({r.mole.get()}));
  const auto events = EnemyEvents(r.race.manager.GetSimulationData(), 100);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], std::make_pair(0, BaseEnemy::kStartEventId));
  // Due out at tick 250 with the slug in the zone: blocked, recorded one tick early.
  EXPECT_EQ(events[1], std::make_pair(249, static_cast<int>(MoleEvents::BlockedIn)));
  EXPECT_EQ(events[2].second, static_cast<int>(MoleEvents::UnBlocked));
  const int unblocked = events[2].first;
  EXPECT_GT(unblocked, 400);
  // Out at once with a full outside period, then in again.
  EXPECT_EQ(r.simStates.at(unblocked), MoleState::Out);
  EXPECT_EQ(r.simStates.at(unblocked + 500), MoleState::In);
  // The slug was never stopped: the mole stayed in while it crossed.
  EXPECT_FALSE(r.race.TickOf(1, RaceEvent::StoppedByEnemy).has_value());
}

TEST(Mole, OutMoleBlocksTheSlugUntilItHides) {
  // From x = 0 the slug reaches the mole while it is out (ticks 250 to 750).
  MoleRace r({0.0f, 0.0f});
  ASSERT_TRUE(r.race.Run({r.mole.get()}));
  const auto stopped = r.race.TickOf(1, RaceEvent::StoppedByEnemy);
  const auto released = r.race.TickOf(1, RaceEvent::ReleasedByEnemy);
  ASSERT_TRUE(stopped && released);
  EXPECT_LT(*stopped, 750);
  EXPECT_EQ(*released, 750);
  EXPECT_TRUE(r.race.manager.RaceWinner().has_value());
}

TEST(Mole, StageFaceReplaysTheSimulatedStates) {
  MoleRace r({3.0f, 0.0f});
  ASSERT_TRUE(r.race.Run({r.mole.get()}));
  const SimulationData& data = r.race.manager.GetSimulationData();
  const int lastTick = r.race.manager.CurrentTick();

  Phased<Mole_Enemy> stage;
  stage.AssignID(100);
  stage.forcedStart = 0.5f;
  stage.InitEnemy(r.mole->RandomSeed());
  stage.StartRace(0.0f, data.unscaledtimeToTicksConverter);
  stage.Stage_SetEnemyRaceData(RaceDataOf(data, 100));
  std::map<int, MoleState> stageStates;
  MoleState last = stage.currentMoleState;
  stageStates[0] = last;
  for (int tick = 1; tick <= lastTick; ++tick) {
    stage.OnRaceUpdateTick(tick);
    if (stage.currentMoleState != last) stageStates[tick] = stage.currentMoleState;
    last = stage.currentMoleState;
  }
  // The same states in the same order; the block shows one tick early (it is recorded so)
  // and the playback counts the outside period from the last blocked tick.
  ASSERT_EQ(stageStates.size(), r.simStates.size());
  for (auto s = r.simStates.begin(), p = stageStates.begin(); s != r.simStates.end(); ++s, ++p) {
    EXPECT_EQ(p->second, s->second) << "at sim tick " << s->first;
    EXPECT_LE(std::abs(p->first - s->first), 1) << "at sim tick " << s->first;
  }
}

// A chameleon above the track at x = 10 facing down onto the slugs' line y = 0.
struct ChameleonRace {
  Race race;
  std::unique_ptr<Chameleon_Enemy> chameleon;
  std::vector<std::pair<int, PredatorState>> simStates;

  explicit ChameleonRace(float tongueTime, float highConsume = 20.0f) {
    race.settings.staminaHighConsumeUnscaled = highConsume;
    race.StraightTrack();
    race.AddPlayer(1, Straight(1.0f, {6.0f, 0.0f}, {20, 0}));
    engine::Affine2 placement = engine::Affine2::Translation({10.0f, 1.5f});
    placement.a = -1.0f;  // turned half round: facing -y
    placement.d = -1.0f;
    chameleon = std::make_unique<Chameleon_Enemy>(&race.world, placement, Chameleon_Enemy::Shape{});
    chameleon->AssignID(100);
    chameleon->tongueAnimationUnscaledTime = tongueTime;
    chameleon->simulationSpeedDivisor = race.settings.simulationSpeedDivisor;
    race.manager.OnTickComputed.Add([this](int tick) {
      if (simStates.empty() || simStates.back().second != chameleon->currentPredatorState)
        simStates.emplace_back(tick, chameleon->currentPredatorState);
    });
  }
  std::vector<int> Events() const {
    std::vector<int> out;
    for (auto [tick, e] : EnemyEvents(race.manager.GetSimulationData(), 100)) out.push_back(e);
    return out;
  }
};

TEST(Chameleon, CatchesOnlyWhenTheTongueOpensInsideTheAttackWindow) {
  struct Case {
    float tongueTime;
    bool catches;
  };
  // 0.06 s opens in 120 ticks against a 100-tick window: it never catches.
  for (const Case& c : {Case{0.06f, false}, Case{0.02f, true}}) {
    ChameleonRace r(c.tongueTime);
    ASSERT_TRUE(r.race.Run({r.chameleon.get()}));
    const auto events = r.Events();
    const bool hit = std::find(events.begin(), events.end(), static_cast<int>(PredatorEvents::HitSlug)) != events.end();
    EXPECT_EQ(hit, c.catches) << c.tongueTime;
    EXPECT_NE(std::find(events.begin(), events.end(), static_cast<int>(PredatorEvents::Attacking)), events.end());
  }
}

TEST(Chameleon, HoldReleasesWhenStaminaLastsAndEatsWhenItDoesNot) {
  {
    ChameleonRace r(0.02f);  // 600 ticks drain 6 of 80
    ASSERT_TRUE(r.race.Run({r.chameleon.get()}));
    const auto stopped = r.race.TickOf(1, RaceEvent::StoppedByEnemy);
    const auto released = r.race.TickOf(1, RaceEvent::ReleasedByEnemy);
    ASSERT_TRUE(stopped && released);
    EXPECT_EQ(*released - *stopped, 600);
    EXPECT_FALSE(r.race.TickOf(1, RaceEvent::DeathByObstacle).has_value());
    EXPECT_EQ(r.race.manager.RaceWinner(), 1);
  }
  {
    ChameleonRace r(0.02f, 400.0f);  // 0.2 a tick: 80 in 400 ticks
    ASSERT_TRUE(r.race.Run({r.chameleon.get()}));
    const auto events = r.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), static_cast<int>(PredatorEvents::KillSlug)), events.end());
    const auto death = r.race.TickOf(1, RaceEvent::DeathByObstacle);
    const auto stopped = r.race.TickOf(1, RaceEvent::StoppedByEnemy);
    ASSERT_TRUE(death && stopped);
    // Eaten when the stamina left after the run up (a little under 80) is gone, well before
    // the hold would have ended, by this predator.
    EXPECT_GT(*death - *stopped, 350);
    EXPECT_LE(*death - *stopped, 400);
    for (const auto& rec : r.race.EventsOf(1)) {
      if (rec.RaceEvent() == RaceEvent::DeathByObstacle) {
        EXPECT_EQ(rec.refID, 100);
      }
    }
    EXPECT_FALSE(r.race.manager.RaceWinner().has_value());
  }
}

TEST(Chameleon, CaughtTongueBecomesAnObstacle) {
  ChameleonRace r(0.02f);
  bool sawObstacleLayer = false;
  r.race.manager.OnTickComputed.Add([&](int) {
    if (r.chameleon->currentPredatorState == PredatorState::AttackHit)
      sawObstacleLayer = sawObstacleLayer || r.chameleon->TongueColliderLayer() == SimLayers::Get().RaceObstacle;
  });
  ASSERT_TRUE(r.race.Run({r.chameleon.get()}));
  EXPECT_TRUE(sawObstacleLayer);
}

// The tongue turns into an obstacle when it catches; the slug it caught is told of the
// contact first, so it is held by the predator only and moves again when the hold ends.
TEST(Chameleon, CaughtSlugIsNotAlsoStoppedAsByTheObstacle) {
  ChameleonRace r(0.02f);
  int mostObstacleSources = 0;
  r.race.manager.OnTickComputed.Add([&](int) {
    if (r.race.manager.Slugs().empty()) return;
    mostObstacleSources =
        std::max(mostObstacleSources, r.race.manager.Slugs()[0]->stoppedByRaceObstacleSourcesCount);
  });
  ASSERT_TRUE(r.race.Run({r.chameleon.get()}));
  std::optional<int> caught;
  for (auto [tick, e] : EnemyEvents(r.race.manager.GetSimulationData(), 100))
    if (e == static_cast<int>(PredatorEvents::HitSlug) && !caught) caught = tick;
  ASSERT_TRUE(caught.has_value());
  // Pinned: the tongue reaches the slug at this tick of this race.
  EXPECT_EQ(*caught, 592);
  std::vector<int> stops, releases;
  for (const auto& rec : r.race.EventsOf(1)) {
    if (rec.RaceEvent() == RaceEvent::StoppedByEnemy) stops.push_back(rec.simTick);
    if (rec.RaceEvent() == RaceEvent::ReleasedByEnemy) releases.push_back(rec.simTick);
  }
  EXPECT_EQ(stops, std::vector<int>{*caught});
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases[0] - *caught, 600) << "released when the hold ends, not when the tongue goes";
  EXPECT_EQ(mostObstacleSources, 0);
  EXPECT_EQ(r.race.manager.RaceWinner(), 1);
}

TEST(Chameleon, StageFaceReplaysTheAttackStates) {
  ChameleonRace r(0.02f);
  ASSERT_TRUE(r.race.Run({r.chameleon.get()}));
  const SimulationData& data = r.race.manager.GetSimulationData();

  engine::PhysicsWorld2D stageWorld;
  Chameleon_Enemy stage(&stageWorld, engine::Affine2::Identity(), Chameleon_Enemy::Shape{});
  stage.AssignID(100);
  stage.InitEnemy(r.chameleon->RandomSeed());
  stage.StartRace(0.0f, data.unscaledtimeToTicksConverter);
  stage.Stage_SetEnemyRaceData(RaceDataOf(data, 100));
  // The race slug the hold and release act on.
  SlugTemplate slugTemplate;
  TrailBatches batches(3);
  SlugControllerBase raceSlug(r.race.settings, slugTemplate, stageWorld, batches, [] { return 0.0f; });
  raceSlug.player = r.race.match.players.front();
  stage.SetStage({[&](int id) { return id == 1 ? &raceSlug : nullptr; }, {}, {}, {}});

  auto attackStates = [](const std::vector<std::pair<int, PredatorState>>& states) {
    std::vector<std::pair<int, PredatorState>> out;
    for (const auto& s : states)
      if (s.second != PredatorState::Idle && s.second != PredatorState::Alert) out.push_back(s);
    return out;
  };
  std::vector<std::pair<int, PredatorState>> stageStates;
  bool stageHeld = false;
  for (int tick = 1; tick <= r.race.manager.CurrentTick(); ++tick) {
    stage.OnRaceUpdateTick(tick);
    if (stageStates.empty() || stageStates.back().second != stage.currentPredatorState)
      stageStates.emplace_back(tick, stage.currentPredatorState);
    stageHeld = stageHeld || raceSlug.isHitByPredator();
  }
  const auto simAttack = attackStates(r.simStates);
  const auto stageAttack = attackStates(stageStates);
  ASSERT_FALSE(simAttack.empty());
  EXPECT_EQ(stageAttack, simAttack);
  EXPECT_TRUE(stageHeld);
  EXPECT_FALSE(raceSlug.isHitByPredator());  // released when the hold ended
}

// A simulation slug that only stands for the one entering a zone.
struct ZoneSlug {
  GameSettings settings;
  SlugTemplate slugTemplate;
  engine::PhysicsWorld2D world;
  TrailBatches batches{3};
  SlugControllerSim slug{settings, slugTemplate, world, batches, [] { return 0.0f; }};
};

TEST(Chameleon, StageFaceEatsTheRaceSlugAndPullsItIn) {
  ChameleonRace r(0.02f, 400.0f);
  ASSERT_TRUE(r.race.Run({r.chameleon.get()}));
  const SimulationData& data = r.race.manager.GetSimulationData();

  engine::PhysicsWorld2D stageWorld;
  engine::Affine2 placement = engine::Affine2::Translation({10.0f, 1.5f});
  placement.a = -1.0f;
  placement.d = -1.0f;
  Chameleon_Enemy stage(&stageWorld, placement, Chameleon_Enemy::Shape{});
  stage.AssignID(100);
  stage.tongueAnimationUnscaledTime = 0.02f;
  stage.InitEnemy(r.chameleon->RandomSeed());
  stage.StartRace(0.0f, data.unscaledtimeToTicksConverter);
  stage.Stage_SetEnemyRaceData(RaceDataOf(data, 100));
  SlugTemplate slugTemplate;
  TrailBatches batches(3);
  SlugControllerBase raceSlug(r.race.settings, slugTemplate, stageWorld, batches, [] { return 0.0f; });
  raceSlug.player = r.race.match.players.front();
  int onTop = 0, trailStopped = 0, hidden = 0;
  stage.SetStage({[&](int id) { return id == 1 ? &raceSlug : nullptr; },
                  [&](SlugControllerBase&) { ++onTop; }, [&](SlugControllerBase&) { ++trailStopped; },
                  [&](SlugControllerBase&) { ++hidden; }});
  std::optional<float> firstPull;
  for (int tick = 1; tick <= r.race.manager.CurrentTick(); ++tick) {
    stage.OnRaceUpdateTick(tick);
    stage.Stage_OnFrame(0.01f);
    if (raceSlug.isDead && !firstPull) firstPull = raceSlug.SlugTargetPosition().y;
  }
  // The race ends with the kill; playback frames go on while the tongue closes.
  for (int frame = 0; frame < 100; ++frame) stage.Stage_OnFrame(0.01f);
  EXPECT_TRUE(raceSlug.isDead);
  EXPECT_EQ(onTop, 1);
  EXPECT_EQ(trailStopped, 1);
  EXPECT_EQ(hidden, 1);
  // Pulled towards the chameleon (up, as the tongue closes) before it is hidden.
  ASSERT_TRUE(firstPull.has_value());
  EXPECT_GT(raceSlug.SlugTargetPosition().y, 0.5f);
  EXPECT_EQ(stage.activeHead, "recoveryHead");
}

TEST(Predator, AttackWithinTheSpacingWaitsForIt) {
  // Spacing 0.2 s of game time = 20 ticks of 0.01 s.
  Chameleon_Enemy predator;
  predator.AssignID(100);
  predator.InitEnemy(1);
  predator.StartSimulation(kConverter, std::nullopt);
  predator.currentPredatorState = PredatorState::Alert;
  predator.lastAttackTime = 1.0f;
  predator.Sim_OnSimulationUpdate(105, false);  // game time 1.05
  ZoneSlug z;
  predator.OnSlugSimActivatedPredatorTrigger(z.slug);
  EXPECT_EQ(predator.currentPredatorState, PredatorState::Alert);
  predator.Sim_OnVirtualFrame(1.15f);
  EXPECT_EQ(predator.currentPredatorState, PredatorState::Alert);
  predator.Sim_OnVirtualFrame(1.2f);
  EXPECT_EQ(predator.currentPredatorState, PredatorState::AttackCharge);
  EXPECT_EQ(predator.nextTickTarget, predator.attackChargeTicks);
}

TEST(Predator, PostponedAttackIsDroppedWhenNoLongerAlerted) {
  Chameleon_Enemy predator;
  predator.AssignID(100);
  predator.InitEnemy(1);
  predator.StartSimulation(kConverter, std::nullopt);
  predator.currentPredatorState = PredatorState::Alert;
  predator.lastAttackTime = 1.0f;
  predator.Sim_OnSimulationUpdate(110, false);
  ZoneSlug z;
  predator.OnSlugSimActivatedPredatorTrigger(z.slug);
  predator.currentPredatorState = PredatorState::Idle;
  predator.Sim_OnVirtualFrame(1.3f);
  EXPECT_EQ(predator.currentPredatorState, PredatorState::Idle);
}

}  // namespace
}  // namespace slugrace
