#pragma once
// An older family of creatures timed by the scaled frame clock rather than by ticks: a
// chameleon that shoots its tongue in a fixed cycle and a creature that hides in a hole and
// comes out. They are complete, but nothing in a race starts them (the level's list of them
// stays empty): left alone they keep their resting look and their frame step does nothing.
//
// Each takes the scaled game clock and is stepped with the frame time (Update); the tweens
// and waits that the engine's routines would carry run inside that step.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/math/Affine2.h"
#include "model/GameSettings.h"
#include "simulation/enemies/EnemyTime.h"
#include "simulation/enemies/IEnemyCharacter.h"

namespace slugrace {

class SlugControllerBase;

// What a race slug needs from these creatures besides the slug controller: its hiding as dead.
using HideDeadSlug = std::function<void(SlugControllerBase&)>;

enum class CamaleonState : int { Idle = 0, Preparation = 1, Attacking = 2, Chewing = 3 };

class Camaleones : public IEnemyCharacter {
 public:
  Camaleones(const GameSettings& settings, std::function<float()> clock, engine::PhysicsWorld2D* world = nullptr,
             engine::Affine2 placement = {}, float parentScaleX = 1.0f);
  ~Camaleones() override;
  Camaleones(const Camaleones&) = delete;
  Camaleones& operator=(const Camaleones&) = delete;

  float closedYScale = 0.0f;
  float openedYScale = 3.0f;
  float idleTimeRaw = 1.0f, preparationTimeRaw = 0.5f, attackingTimeRaw = 0.1f;
  float idleTimeComposite = 0.0f, preparationTimeComposite = 0.0f, attackingTimeComposite = 0.0f;
  std::optional<int> enemyID;
  float totalCycleTimeRaw = 0.0f;
  CamaleonState startingState = CamaleonState::Idle;
  CamaleonState currentState = CamaleonState::Idle;
  float randomizedStartingStateTime = 0.0f;
  float stateTimer = 0.0f;
  bool camaleonesIsActive = false;
  float timeMultiplier = 1.0f;
  bool isSimulating = false;
  bool isEatingSlug = false;
  float gateUnitLength = 0.5f;  // the tongue gate's length at scale 1
  HideDeadSlug hideDeadSlug;

  void InitEnemy(int ID) override { enemyID = ID; }
  void StartSimulation() override;
  void StartRace(float delayTime) override;
  int GetId() const override { return enemyID.value_or(0); }
  void HitSlug(SlugControllerBase& slug) override;
  void SlugHitDuringSimulation(SlugControllerBase& slug);
  void Update(float deltaTime);

  // The look: which head and body are shown, the gate and tongue sprite.
  std::string head = "idleHead", body = "idleBody";
  bool gateShown = false, tongueSpriteShown = false;
  float GateYScale() const { return gate_.value(); }
  bool TongueColliderOn() const { return tongueOn_; }
  engine::Vector2 TongueColliderPosition() const;

 private:
  void Activate();
  void UpdateLook();
  void SetTongueCollider(bool on);

  const GameSettings& settings_;
  std::function<float()> clock_;
  engine::PhysicsWorld2D* world_;
  engine::Affine2 placement_;
  float parentScaleX_;
  engine::ColliderId tongueCollider_ = 0;
  bool tongueOn_ = false;
  EnemyTween gate_;
  // The attack: open, hold for attackingTimeRaw, close.
  enum class Attack { None, Opening, Holding, Closing } attack_ = Attack::None;
  float attackHold_ = 0.0f;
  // The playback catch: open, then close pulling the slug.
  enum class Catch { None, Opening, Closing } catch_ = Catch::None;
  SlugControllerBase* eaten_ = nullptr;
  engine::Vector2 hitPosition, slugHitPosition;
};

struct sBurrowerRecord {
  float eventTime = 0.0f;
  bool hidden = true;
  bool operator==(const sBurrowerRecord&) const = default;
};

class Enemy_Burrower : public IEnemyCharacter {
 public:
  Enemy_Burrower(const GameSettings& settings, std::function<float()> clock, engine::PhysicsWorld2D* world = nullptr,
                 engine::Affine2 placement = {}, float radius = 0.4f);
  ~Enemy_Burrower() override;
  Enemy_Burrower(const Enemy_Burrower&) = delete;
  Enemy_Burrower& operator=(const Enemy_Burrower&) = delete;

  float hiddenTimeRaw = 3.0f, outsideTimeRaw = 1.0f;
  float stateTimer = 0.0f;
  float hiddenTime = 0.0f, outsideTime = 0.0f, totalTime = 0.0f;
  float frameTime = 0.2f;
  float timeMultiplier = 1.0f;
  bool isSimulating = false;
  std::optional<float> randomStartingTime;
  bool isHidden = true, wantsToBeHidden = true;
  std::vector<SlugControllerBase*> collidingSlugs, waitingSlugs;
  int enemyID = 0;
  float simulationStartTime = 0.0f, raceStartTime = 0.0f;
  std::vector<sBurrowerRecord> burrowerRecords;
  std::size_t burrowerRecordIndex = 0;
  bool active = false;
  bool reproducing = true;

  void InitEnemy(int ID) override { enemyID = ID; }
  void StartSimulation() override;
  void StartRace(float delayTime) override;
  int GetId() const override { return enemyID; }
  void HitSlug(SlugControllerBase&) override {}
  void Update(float deltaTime);
  void TriggerEvent_OnHoleTriggerEntered(SlugControllerBase* slug);
  void TriggerEvent_OnHoleTriggerExit(SlugControllerBase* slug);

  // The look: the closed soil or the creature's sprites at a frame (1 to 3).
  bool soilShown = true;
  bool spritesShown = false;
  int spriteFrame = 3;
  bool ColliderOn() const { return colliderOn_; }

 private:
  void Activate();
  void ComeOut();
  void GoIn();
  void SetCollider(bool on);

  const GameSettings& settings_;
  std::function<float()> clock_;
  engine::PhysicsWorld2D* world_;
  engine::ColliderId collider_ = 0;
  bool colliderOn_ = false;
  // The running routine: waiting to come out, or the frames of playback.
  enum class Routine { None, WaitingToComeOut, FramesOut, FramesIn } routine_ = Routine::None;
  int routineStep_ = 0;
  float routineWait_ = 0.0f;
};

}  // namespace slugrace
