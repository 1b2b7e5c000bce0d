/*
 * Runs a predator with three colliders: an outer alert zone, an attack zone ahead of it and a
 * tongue whose length follows a tween. Contacts are narrowed to slug bodies and passed to the
 * PredatorEnemy base or to its overrides here, which set the look, the tongue and its collider.
 * The tongue's layer doubles as state: on the capture layer it can catch a slug, and after a catch
 * it becomes an obstacle. Steps that must wait for the tongue are given as tween completions, and
 * killing the tween discards them.
 */
#include "simulation/enemies/Chameleon_Enemy.h"

#include "engine/core/Layers.h"
#include "engine/log/Log.h"
#include "simulation/SimLayers.h"
#include "simulation/enemies/EnemyContacts.h"

namespace slugrace {

using engine::Affine2;
using engine::Vector2;

void PredatorAttackTrigger::OnTriggerEnter(const engine::Contact& c) {
  // StartSimulation subscribes and StartRace unsubscribes, so during a race the attack zone stops
  // here before looking up a slug.
  if (OnSlugSimActivatedPredatorTrigger.empty()) return;
  if (SlugControllerSim* slug = SimSlugOfBody(c)) OnSlugSimActivatedPredatorTrigger.Invoke(*slug);
}

void CamaleonesTongueCollider::OnTriggerEnter(const engine::Contact& c) {
  if (SlugControllerSim* slug = SimSlugOfBody(c)) chameleonScript.OnSlugHit(*slug);
}

Chameleon_Enemy::Chameleon_Enemy(engine::PhysicsWorld2D* world, const Affine2& placement, Shape shape,
                                 float parentScaleX)
    : world_(world), placement_(placement), shape_(shape), parentScaleX_(parentScaleX) {
  const SimLayers& l = SimLayers::Get();
  tongueLayer_ = l.PredatorHit;
  // Without a world the ids stay 0 and the tongue state is still tracked, which is why the setters
  // test world_ again.
  if (!world_) return;
  engine::ColliderDesc alert;
  alert.shape = engine::ColliderShape::Circle(shape_.alertRadius);
  alert.layer = l.Trigger;
  alert.transform = placement_;
  alert.user = this;
  alert.handler.onTriggerEnter = [this](const engine::Contact& c) {
    if (SlugControllerSim* slug = SimSlugOfBody(c)) SlugEnteredAlertZone(*slug);
  };
  alert.handler.onTriggerExit = [this](const engine::Contact& c) {
    if (SlugControllerSim* slug = SimSlugOfBody(c)) SlugLeftAlertZone(*slug);
  };
  alertZone_ = world_->Add(std::move(alert));

  engine::ColliderDesc attack;
  // With the default shape the circle covers 0.2 to 2.0 ahead of the chameleon, close to the reach
  // of the open tongue at 1.85.
  attack.shape = engine::ColliderShape::Circle(shape_.attackRadius, {0.0f, shape_.attackZoneDistance});
  attack.layer = l.Trigger;
  attack.transform = placement_;
  attack.user = this;
  attack.handler.onTriggerEnter = [this](const engine::Contact& c) { predatorAttackTrigger_.OnTriggerEnter(c); };
  attackZone_ = world_->Add(std::move(attack));

  engine::ColliderDesc tongue;
  tongue.shape = engine::ColliderShape::Box({shape_.tongueWidth, shape_.tongueUnitLength},
                                            {0.0f, shape_.tongueUnitLength * 0.5f});
  tongue.layer = tongueLayer_;
  tongue.enabled = false;
  tongue.user = this;
  // The tongue grows from the mouth along the chameleon's facing; its collider is scaled with it.
  tongue.transformSource = [this] {
    // Read from right to left: scale the box by the tween value, move it to the mouth, then place
    // it in the world. Scaling before the move keeps the root of the tongue at the mouth.
    return placement_ * Affine2::Translation({0.0f, shape_.mouthDistance}) *
           Affine2::Scale({parentScaleX_, tongue_.value()});
  };
  tongue.handler.onTriggerEnter = [this](const engine::Contact& c) { tongueHandler_.OnTriggerEnter(c); };
  tongueCollider_ = world_->Add(std::move(tongue));
}

Chameleon_Enemy::~Chameleon_Enemy() {
  attackSubscription_.Reset();
  if (world_) {
    // The handlers and the transform source capture this object, so they must leave the world
    // before it goes. The world therefore has to outlive the chameleon.
    world_->Remove(alertZone_);
    world_->Remove(attackZone_);
    world_->Remove(tongueCollider_);
  }
}

Vector2 Chameleon_Enemy::TongueTipPosition() const {
  // At scale 3 with the default shape the tip is 0.35 + 0.5 * 3 = 1.85 ahead; at the closed scale
  // 0.2 it is 0.45.
  return placement_.Apply({0.0f, shape_.mouthDistance + shape_.tongueUnitLength * tongue_.value()});
}

bool Chameleon_Enemy::TongueColliderOn() const { return tongueOn_; }
int Chameleon_Enemy::TongueColliderLayer() const { return tongueLayer_; }

void Chameleon_Enemy::SetTongueCollider(bool on) {
  tongueOn_ = on;
  if (world_) world_->SetEnabled(tongueCollider_, on);
}

void Chameleon_Enemy::SetTongueLayer(int layer) {
  tongueLayer_ = layer;
  if (world_) world_->SetLayer(tongueCollider_, layer);
}

void Chameleon_Enemy::SetLook(const char* body, const char* head) {
  activeBody = body;
  activeHead = head;
}

void Chameleon_Enemy::InitEnemy(int seed) {
  PredatorEnemy::InitEnemy(seed);
  tongue_.Kill();
  tongue_.set_value(0.0f);
  tipShown = false;
  SetTongueCollider(false);
  // Undoes the obstacle layer left by an earlier catch; otherwise OnSlugHit would turn every slug
  // away.
  SetTongueLayer(engine::LayerMask::NameToLayer(captureLayerName));
}

void Chameleon_Enemy::StartSimulation(float converter, std::optional<int> initEventRefID) {
  PredatorEnemy::StartSimulation(converter, initEventRefID);
  attackSubscription_ = predatorAttackTrigger_.OnSlugSimActivatedPredatorTrigger.Subscribe(
      [this](SlugControllerSim& slug) { OnSlugSimActivatedPredatorTrigger(slug); });
  // The default 0.06 becomes 1.2 with the simulation divisor 20, and 0.36 with the race divisor 6.
  tongueAnimationTime = tongueAnimationUnscaledTime * simulationSpeedDivisor;
  lastFrameTime_ = 0.0f;
}

void Chameleon_Enemy::StartRace(float delayTime, float converter) {
  attackSubscription_.Reset();
  PredatorEnemy::StartRace(delayTime, converter);
  tongueAnimationTime = tongueAnimationUnscaledTime * raceSpeedDivisor;
}

void Chameleon_Enemy::Sim_OnVirtualFrame(float gameTime) {
  PredatorEnemy::Sim_OnVirtualFrame(gameTime);
  // gameTime is a running total while the tween wants a step. The first step is measured from the
  // 0 set in StartSimulation.
  const float dt = gameTime - lastFrameTime_;
  lastFrameTime_ = gameTime;
  tongue_.Advance(dt);
}

void Chameleon_Enemy::Stage_OnFrame(float deltaTime) { tongue_.Advance(deltaTime); }

void Chameleon_Enemy::OnPredatorIdle() {
  SetLook("idleBody", "idleHead");
  // Kill drops a pending completion without running it, so a closing that was under way cannot
  // finish its recovery after this reset.
  tongue_.Kill();
  tongue_.set_value(closedTongueYScale);
  tipShown = false;
  SetTongueCollider(false);
}

void Chameleon_Enemy::OnPredatorAlerted() {
  SetLook("alertedBody", "alertedHead");
  tongue_.Kill();
  tongue_.set_value(closedTongueYScale);
  tipShown = false;
  SetTongueCollider(false);
}

void Chameleon_Enemy::OnAttackTriggered() { SetLook("attackingBody", "attackingHead"); }

void Chameleon_Enemy::OnAttack() {
  tongue_.Kill();
  tongue_.set_value(closedTongueYScale);
  tipShown = true;
  if (isSimulating) {
    SetTongueCollider(false);
    SetTongueLayer(engine::LayerMask::NameToLayer(captureLayerName));
  }
  isAttacking = true;
  // The collider comes on only when the tongue is fully out, so a slug is not caught while it is
  // still growing.
  tongue_.Start(closedTongueYScale, openedTongueYScale, tongueAnimationTime, [this] { SetTongueCollider(true); });
}

void Chameleon_Enemy::OnSlugHit(SlugControllerSim& slug) {
  // Only the first slug is caught: the layer change below makes later contacts return here until
  // the capture layer is set again.
  if (tongueLayer_ != engine::LayerMask::NameToLayer(captureLayerName)) return;
  engine::Log::Info("PREDATOR HIT SLUG" + std::to_string(slug.PlayerClientID()));
  PredatorEnemy::OnSlugHit(slug);
  // Caught: whatever touches the tongue from now on is stopped as by an obstacle.
  SetTongueLayer(engine::LayerMask::NameToLayer(obstacleLayerName));
}

void Chameleon_Enemy::CloseTongue(std::function<void()> onComplete) {
  tongue_.Kill();
  // Starts from the present length, so a tongue stopped halfway does not jump. The tween's
  // onUpdate survives both Kill and Start, which Stage_KillSlug relies on.
  tongue_.Start(tongue_.value(), closedTongueYScale, tongueAnimationTime, std::move(onComplete));
}

void Chameleon_Enemy::OnAttackEndNoKill(bool /*relaseSlugs*/) {
  // Switched off before the release, so the freed slugs do not meet an active tongue. The
  // parameter is ignored: slugs are let go at once, and the base step follows when the tongue has
  // closed.
  SetTongueCollider(false);
  RelaseSlugs();
  isAttacking = false;
  CloseTongue([this] { PredatorEnemy::OnAttackEndNoKill(false); });
}

void Chameleon_Enemy::OnSlugKill() { PredatorEnemy::OnSlugKill(); }

void Chameleon_Enemy::OnRecover() {
  SetTongueCollider(false);
  isAttacking = false;
  CloseTongue([this] {
    PredatorEnemy::OnRecover();
    // Set after the base call so that the recovery look is the one that remains.
    SetLook("idleBody", "recoveryHead");
  });
}

void Chameleon_Enemy::Stage_KillSlug(SlugControllerBase& slug) {
  PredatorEnemy::Stage_KillSlug(slug);
  if (stage_.setOnTopOfOthersSlugs) stage_.setOnTopOfOthersSlugs(slug);
  if (stage_.stopTrail) stage_.stopTrail(slug);
  hitPosition = TongueTipPosition();
  slugHitPosition = slug.SlugTargetPosition();
  SlugControllerBase* pulled = &slug;
  tongue_.onUpdate = [this, pulled](float) {
    // The slug moves by as much as the tip has moved since the hit, keeping its offset from it.
    // Closing from scale 3 to 0.2 draws it 1.4 towards the mouth. The slug must stay alive until
    // the tween ends.
    pulled->ForceFreezeSpritePosition(slugHitPosition + (TongueTipPosition() - hitPosition));
  };
  CloseTongue([this, pulled] {
    tongue_.onUpdate = nullptr;
    if (stage_.hideDeadSlug) stage_.hideDeadSlug(*pulled);
    tipShown = false;
    // Starts a second closing from the already closed length, so the base recovery comes one more
    // tongueAnimationTime later.
    OnRecover();
    SetTongueCollider(false);
  });
}

void Chameleon_Enemy::SaveReplayState() { PredatorEnemy::SaveReplayState(); }

void Chameleon_Enemy::LoadReplayState() {
  // The callback holds a slug pointer and Kill does not clear it, so it is removed before the
  // state is restored.
  tongue_.onUpdate = nullptr;
  PredatorEnemy::LoadReplayState();
}

}  // namespace slugrace
