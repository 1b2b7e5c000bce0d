#pragma once
// The predator of the game: it watches an outer zone, charges when a slug enters its attack
// zone, shoots its tongue and holds what the tongue catches; once a slug is caught the tongue
// stops other slugs like a race obstacle. The tongue moves by eased tweens of its length:
// on the simulation's virtual frames while simulating, on playback frames otherwise.
#include <optional>
#include <string>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/events/Event.h"
#include "engine/math/Affine2.h"
#include "simulation/BaseEnemy.h"
#include "simulation/enemies/EnemyTime.h"

namespace slugrace {

// The inner zone: a slug body entering it is passed on to whoever subscribed.
class PredatorAttackTrigger {
 public:
  engine::Event<SlugControllerSim&> OnSlugSimActivatedPredatorTrigger;
  void OnTriggerEnter(const engine::Contact& c);
};

class Chameleon_Enemy;

// The tongue's contact handler: a slug body touching it is offered to the chameleon.
class CamaleonesTongueCollider {
 public:
  explicit CamaleonesTongueCollider(Chameleon_Enemy& chameleon) : chameleonScript(chameleon) {}
  void OnTriggerEnter(const engine::Contact& c);

 private:
  Chameleon_Enemy& chameleonScript;
};

class Chameleon_Enemy : public PredatorEnemy {
 public:
  struct Shape {
    float alertRadius = 2.2f;        // the outer zone, about the chameleon
    float attackRadius = 0.9f;       // the attack zone, in front of it
    float attackZoneDistance = 1.1f;
    float mouthDistance = 0.35f;     // where the tongue starts, in front of the body
    float tongueUnitLength = 0.5f;   // tongue length at scale 1
    float tongueWidth = 0.5f;
  };

  // Colliders go into world at the chameleon's placement (it faces its local +y).
  Chameleon_Enemy(engine::PhysicsWorld2D* world, const engine::Affine2& placement, Shape shape,
                  float parentScaleX = 1.0f);
  Chameleon_Enemy() : Chameleon_Enemy(nullptr, engine::Affine2::Identity(), Shape{}) {}
  ~Chameleon_Enemy() override;
  Chameleon_Enemy(const Chameleon_Enemy&) = delete;
  Chameleon_Enemy& operator=(const Chameleon_Enemy&) = delete;

  float tongueAnimationUnscaledTime = 0.06f;
  float closedTongueYScale = 0.2f;
  float openedTongueYScale = 3.0f;
  std::string captureLayerName = "PredatorHit";
  std::string obstacleLayerName = "RaceObstacle";
  // The time divisors of the two faces (settings simulationSpeedDivisor and raceSpeedDivisor).
  float simulationSpeedDivisor = 20.0f;
  float raceSpeedDivisor = 6.0f;

  void InitEnemy(int randomSeed) override;
  void StartSimulation(float unscaledtimeToTicksConverter, std::optional<int> initEventRefID) override;
  void Sim_OnVirtualFrame(float gameTime) override;
  void StartRace(float delayTime, float unscaledtimeToTicksConverter) override;
  void Stage_OnFrame(float deltaTime) override;
  void SaveReplayState() override;
  void LoadReplayState() override;

  void OnPredatorAlerted() override;
  void OnPredatorIdle() override;
  void OnAttackTriggered() override;
  void OnAttack() override;
  void OnAttackEndNoKill(bool relaseSlugs) override;
  void OnSlugHit(SlugControllerSim& slug) override;
  void OnSlugKill() override;
  void OnRecover() override;
  void Stage_KillSlug(SlugControllerBase& slug) override;

  // What it shows: which body and head objects are active, the tongue and its tip.
  std::string activeBody = "idleBody";
  std::string activeHead = "idleHead";
  bool tipShown = false;
  bool isAttacking = false;
  float tongueAnimationTime = 0.0f;
  float TongueYScale() const { return tongue_.value(); }
  engine::Vector2 TongueTipPosition() const;
  engine::ColliderId TongueCollider() const { return tongueCollider_; }
  engine::ColliderId AlertZone() const { return alertZone_; }
  engine::ColliderId AttackZone() const { return attackZone_; }
  bool TongueColliderOn() const;
  int TongueColliderLayer() const;

 private:
  void SetLook(const char* body, const char* head);
  void SetTongueCollider(bool on);
  void SetTongueLayer(int layer);
  void CloseTongue(std::function<void()> onComplete);

  engine::PhysicsWorld2D* world_;
  engine::Affine2 placement_;
  Shape shape_;
  float parentScaleX_;
  PredatorAttackTrigger predatorAttackTrigger_;
  CamaleonesTongueCollider tongueHandler_{*this};
  engine::EventSubscription attackSubscription_;
  engine::ColliderId alertZone_ = 0, attackZone_ = 0, tongueCollider_ = 0;
  bool tongueOn_ = false;
  int tongueLayer_ = 0;
  EnemyTween tongue_;
  float lastFrameTime_ = 0.0f;
  engine::Vector2 hitPosition;
  engine::Vector2 slugHitPosition;
};

}  // namespace slugrace
