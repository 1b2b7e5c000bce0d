#pragma once
// Level events timed by the scaled frame clock: a gate that closes and opens in a cycle, and
// a meteor shower. Their time mode is the race state they run in (simulating or playing),
// which stretches their times to the pace of that phase; nothing in a race starts them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "model/GameSettings.h"
#include "simulation/enemies/EnemyTime.h"

namespace slugrace {

// The race phase a level event runs in (the round's race state Simulating or Playing).
enum class LevelEventTimeMode { Other, Simulating, Playing };

class ILevelEvent {
 public:
  virtual ~ILevelEvent() = default;
  virtual void InitEvent(engine::Vector2 startingPos, engine::Vector2 direction, engine::Vector2 speed) = 0;
  virtual void DestroyEvent() = 0;
};

class BaseLevelEvent {
 public:
  virtual ~BaseLevelEvent() = default;
  virtual void Start() {}
  virtual void Update(float /*deltaTime*/) {}
};

enum class GateState : int { Closing = 0, Closed = 1, Opening = 2, Opened = 3 };

class ClosingDoor : public BaseLevelEvent {
 public:
  ClosingDoor(const GameSettings& settings, std::function<float()> clock);

  float openedYScale = 0.0f, closedYScale = 3.0f;
  float closingTimeRaw = 0.2f, closedTimeRaw = 0.4f, openingTimeRaw = 1.0f, openedTimeRaw = 0.5f;
  std::optional<float> randomNormalizedStartingTime = 0.0f;
  GateState startingState = GateState::Closing;
  GateState currentState = GateState::Closing;
  float startingStateTimer = 0.0f;
  float timeMultiplier = 1.0f;
  bool gateShown = false;

  void StartEvent(LevelEventTimeMode mode);
  void StopEvent();
  void NextState(float exceedTime);
  void StartNextState(GateState nextState, float excideedTime);
  void Update(float deltaTime) override { gateTween_.Advance(deltaTime); }
  float GateYScale() const { return gateTween_.value(); }

 private:
  const GameSettings& settings_;
  std::function<float()> clock_;
  EnemyTween gateTween_;
  float stateEndTime_ = 0.0f;
};

class MeteorShowerAmbientEvent;

class Meteor {
 public:
  explicit Meteor(const GameSettings& settings) : settings_(settings) {}

  engine::Color fallingColor{1, 0, 0, 1}, impactColor{1, 1, 1, 1};
  float fallingTimeRaw = 1.0f, despawnTimeRaw = 1.2f;
  float timer = 0.0f;
  float fallingTime = 1.0f, despawnTime = 0.15f;
  bool impacted = false;
  // Its look and placement.
  engine::Color color = fallingColor;
  float scale = 0.0f;
  engine::Vector2 position;
  bool impactColliderOn = false;
  bool inUse = false;  // out of its pool

  void Init(LevelEventTimeMode mode);
  void OnEnable();
  void Update(float deltaTime);

 private:
  const GameSettings& settings_;
};

class MeteorShowerAmbientEvent : public BaseLevelEvent {
 public:
  explicit MeteorShowerAmbientEvent(const GameSettings& settings) : settings_(settings) {}

  float minMeteorSpawnInterval = 1.0f, maxMeteorSpawnInterval = 2.0f;
  float levelHalfWorldSpaceWidth = 10.0f, levelHalfWorldSpaceHeight = 5.0f;
  static constexpr const char* PoolsCollectionName = "AmbientEvents";
  bool spawning = false;
  int currentRandomIndex = 0;
  int startingSeed = 0;
  float spawnIntervalDifference = 0.0f;
  float timer = 0.0f;
  bool timerTextShown = false;
  std::string timerText;

  // The first frame: the seed from the engine's generator, the pool.
  void Start() override;
  void OnEnable() { currentRandomIndex = 0; }
  void Update(float deltaTime) override;
  void StartAmbientEvent(LevelEventTimeMode mode);
  void StopAmbientEvent();
  int GetRandomInt(int min, int max);
  float GetRandomNormalizedFloat(int index) const;
  const std::vector<std::unique_ptr<Meteor>>& Pool() const { return pool_; }

 private:
  Meteor& Spawn(engine::Vector2 position);
  void SpawnNext();

  const GameSettings& settings_;
  std::optional<engine::SystemRandom> randomGenerator_;
  std::vector<std::unique_ptr<Meteor>> pool_;
  LevelEventTimeMode mode_ = LevelEventTimeMode::Other;
  float wait_ = 0.0f;
};

class MeteorEvent : public ILevelEvent {
 public:
  engine::Vector2 position;
  bool meteorTriggerOn = true;
  void InitEvent(engine::Vector2 startingPos, engine::Vector2 /*direction*/, engine::Vector2 /*speed*/) override {
    position = startingPos;
    meteorTriggerOn = false;
  }
  void DestroyEvent() override {}
};

}  // namespace slugrace
