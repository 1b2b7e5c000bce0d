#pragma once
// The enemies' two faces. In the simulation an enemy runs a state machine counted in ticks,
// acts on the simulation slugs and reports its transitions as events the driver records; in
// playback the same object replays those events on the stage's tick clock, filling the time
// between them with its own tick-counted timers, and acts on the race slugs.
//
// Ids come from the level build (100 up in spawn order); the start phase comes from a
// generator seeded per enemy, the same in both faces.
#include <functional>
#include <optional>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Vector.h"

namespace slugrace {

class SlugControllerBase;
class SlugControllerSim;

// One recorded enemy event as playback reads it: the tick, the enemy's own event id, the
// reference (a slug's client id for the predator's hits and kills).
struct ProcessedEnemyEvents {
  int triggerTick = 0;
  int raceEvent = 0;
  std::optional<int> refID;
  bool operator==(const ProcessedEnemyEvents&) const = default;
};

struct ProcessedEnemyRaceData {
  std::optional<int> startData;
  std::vector<ProcessedEnemyEvents> processedEnemyEvents;
};

// What playback gives the enemies: the race slugs by client id and the race-only things a
// predator does to them. A race slug is a slug controller; the hooks may be left empty.
struct EnemyStage {
  std::function<SlugControllerBase*(int clientId)> findSlug;
  std::function<void(SlugControllerBase&)> setOnTopOfOthersSlugs;
  std::function<void(SlugControllerBase&)> stopTrail;
  std::function<void(SlugControllerBase&)> hideDeadSlug;
};

class BaseEnemy {
 public:
  virtual ~BaseEnemy() = default;

  // (anticipateTick, enemyID, eventID, refID)
  using EnemySimulationEvent = engine::Event<bool, int, int, std::optional<int>>;
  EnemySimulationEvent OnEnemySimulationEvent;

  static constexpr int kStartEventId = 254;

  int ID() const { return enemyID; }
  void AssignID(int id) { enemyID = id; }

  // Keeps the seed and draws the start value in [0.001, 0.999] from it.
  virtual void InitEnemy(int randomSeed);
  virtual void Stage_SetEnemyRaceData(const ProcessedEnemyRaceData& data) {
    processedEnemyRaceData = data;
    nextRaceDataIndex = 0;
  }
  // Records the start event at the current tick; the driver then ticks the enemy.
  virtual void StartSimulation(float unscaledtimeToTicksConverter, std::optional<int> initEventRefID);
  virtual void Sim_OnSimulationUpdate(int currentTick, bool recordPathPointThisFrame) = 0;
  // Frame-timed work (postponed attacks, tweens) on the simulation's virtual frames.
  virtual void Sim_OnVirtualFrame(float /*gameTime*/) {}

  // Playback: the stage calls OnRaceUpdateTick once per tick change and Stage_OnFrame with
  // every frame's scaled time for what runs on frame time there (tweens).
  virtual void StartRace(float delayTime, float unscaledtimeToTicksConverter);
  virtual void OnRaceUpdateTick(int currentTick);
  virtual void Stage_OnFrame(float /*deltaTime*/) {}
  virtual void SaveReplayState() { replayNextDataIndex = nextRaceDataIndex; }
  virtual void LoadReplayState() { nextRaceDataIndex = replayNextDataIndex; }
  virtual void ShowReplay() { LoadReplayState(); }
  virtual void Stage_ReceiveEvent(int /*eventID*/, std::optional<int> /*refID*/) {}

  void Simulation_SendEvent(bool anticipateTick, int eventID, std::optional<int> refID) {
    OnEnemySimulationEvent.Invoke(anticipateTick, enemyID, eventID, refID);
  }

  int RandomSeed() const { return randomSeed; }
  float NormalizedRandomStartingValue() const { return normalizedRandomStartingValue; }
  bool IsSimulating() const { return isSimulating; }
  void SetStage(EnemyStage stage) { stage_ = std::move(stage); }

 protected:
  int enemyID = 0;
  int randomSeed = 0;
  float normalizedRandomStartingValue = 0.0f;
  bool isSimulating = false;
  std::optional<ProcessedEnemyRaceData> processedEnemyRaceData;
  int nextRaceDataIndex = 0;
  int replayNextDataIndex = 0;
  EnemyStage stage_;
};

enum class PredatorEvents : int { Alerted = 0, Idle = 1, Attacking = 2, HitSlug = 3, KillSlug = 4 };
enum class PredatorState : int {
  Idle = 0, Alert = 1, AttackCharge = 2, Attack = 3, AttackEndNoKill = 4, AttackHit = 5, Kill = 6, Recover = 7
};

// A creature that watches a zone, charges, attacks, holds and eats slugs. The zone contacts
// come in through SlugEnteredAlertZone / SlugLeftAlertZone / OnSlugSimActivatedPredatorTrigger.
class PredatorEnemy : public BaseEnemy {
 public:
  // Unscaled seconds, turned into ticks at the start of either face.
  float attackChargeUnscaledTime = 0.01f;
  float attackHitUnscaledTime = 0.3f;
  float attackMissUnscaledTime = 0.05f;
  float recoverUnscaledTime = 0.1f;
  // Seconds of game time between the end of one attack and the next.
  float minSimTimeBetweenAttacks = 0.2f;
  // Seconds of game time one simulation tick stands for (the physics step).
  float simulationTickGameTime = 0.01f;

  void InitEnemy(int randomSeed) override;
  void StartSimulation(float unscaledtimeToTicksConverter, std::optional<int> initEventRefID) override;
  void Sim_OnSimulationUpdate(int currentTick, bool recordPathPointThisFrame) override;
  void Sim_OnVirtualFrame(float gameTime) override;
  void StartRace(float delayTime, float unscaledtimeToTicksConverter) override;
  void OnRaceUpdateTick(int currentTick) override;
  void SaveReplayState() override;
  void LoadReplayState() override;
  void Stage_ReceiveEvent(int eventID, std::optional<int> refID) override;

  virtual void OnPredatorAlerted() {}
  virtual void OnPredatorIdle() {}
  virtual void OnAttackTriggered() {}
  virtual void OnAttack() {}
  virtual void RelaseSlugs();
  virtual void OnAttackEndNoKill(bool relaseSlugs);
  virtual void OnSlugHit(SlugControllerSim& slug);
  virtual void OnSlugKill() { RelaseSlugs(); }
  virtual void OnRecover() {}
  virtual void Sim_KillSlug(SlugControllerSim& slug);
  virtual void Stage_KillSlug(SlugControllerBase& slug);

  // The outer zone's and the attack zone's contacts (simulation only).
  void SlugEnteredAlertZone(SlugControllerSim& slug);
  void SlugLeftAlertZone(SlugControllerSim& slug);
  void OnSlugSimActivatedPredatorTrigger(SlugControllerSim& slug);

  PredatorState currentPredatorState = PredatorState::Idle;
  int attackChargeTicks = 0, attackHitTicks = 0, attackMissTicks = 0, recoverTicks = 0;
  float lastAttackTime = -1.0e9f;
  std::vector<SlugControllerSim*> sim_HittingSlugs;
  std::vector<SlugControllerBase*> stage_HittingSlugs;
  bool stageIsAlerted = false;
  std::vector<SlugControllerSim*> slugsInAlertZone;
  int nextTickTarget = 0;
  int prevTick = 0;

 protected:
  float SimGameTime() const { return static_cast<float>(simTick_) * simulationTickGameTime; }
  bool predatorSimulating = false;

 private:
  void ActivatePredator(float converter);
  void StartAttack();

  PredatorState replayPredatorState = PredatorState::Idle;
  int replayNextTickTarget = 0;
  bool replayStageIsAlerted = false;
  int simTick_ = 0;
  std::optional<float> postponedAttackAt_;
};

}  // namespace slugrace
