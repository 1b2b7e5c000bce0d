/*
 * Keeps two circles at one spot: a solid one parked on the "HiddenObstacle" layer and a trigger
 * waiting for a "MapDiscover" contact. Awake builds both with the picture, and Start hides the
 * picture unless isVisible is already set. The contact leads to Discover, which moves the solid
 * circle to "Obstacle", shows the picture and turns the trigger off.
 */
#include "screens/map/MapHiddenElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "race/SlugRaceView.h"

namespace slugrace {

MapHiddenElement::MapHiddenElement(MapWorldRef world, const MapHiddenElementContent& content)
    : world_(std::move(world)), content_(content) {}

// The trigger's handler captures this object, so its circle must not outlive it.
MapHiddenElement::~MapHiddenElement() {
  if (obstacleCollider_) world_->physics.Remove(obstacleCollider_);
  if (discoverCollider_) world_->physics.Remove(discoverCollider_);
}

void MapHiddenElement::Awake() {
  transform()->SetPosition({content_.position.x, content_.position.y, 0.0f});
  auto* r = gameObject()->AddComponent<engine::SpriteRenderer>();
  r->sprite = ResolveSprite(world_->atlas, content_.picture);
  r->sortingOrder = 5;
  spriteRenderer_ = r;

  engine::ColliderDesc obstacle;
  obstacle.shape = engine::ColliderShape::Circle(content_.obstacleRadius);
  obstacle.layer = engine::LayerMask::NameToLayer("HiddenObstacle");
  obstacle.isTrigger = false;
  obstacle.transform = engine::Affine2::Translation(content_.position);
  obstacleCollider_ = world_->physics.Add(std::move(obstacle));

  engine::ColliderDesc discover;
  discover.shape = engine::ColliderShape::Circle(content_.discoverRadius);
  discover.layer = engine::LayerMask::NameToLayer("Default");
  discover.isTrigger = true;
  discover.transform = engine::Affine2::Translation(content_.position);
  discover.handler.onTriggerEnter = [this](const engine::Contact& c) {
    if (c.otherLayer == engine::LayerMask::NameToLayer("MapDiscover")) Discover();
  };
  discoverCollider_ = world_->physics.Add(std::move(discover));
}

void MapHiddenElement::Start() {
  if (isVisible) return;
  world_->physics.SetLayer(obstacleCollider_, engine::LayerMask::NameToLayer("HiddenObstacle"));
  if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->SetEnabled(false);
  world_->physics.SetEnabled(discoverCollider_, true);
}

// The pop-up tween works on this transform and may still be running.
void MapHiddenElement::OnDestroy() { engine::tweens::Kill(transform()); }

void MapHiddenElement::Discover() {
  if (isVisible) return;
  // Set first, so a further contact returns above without restarting the pop-up.
  isVisible = true;
  world_->physics.SetLayer(obstacleCollider_, engine::LayerMask::NameToLayer("Obstacle"));
  if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->SetEnabled(true);
  const float s = content_.pictureScale;
  // It starts narrow and flat: at a picture scale of 2 it grows from (0.8, 0) to (2, 2),
  // overshooting slightly on the way.
  transform()->SetLocalScale({0.4f * s, 0.0f, 1.0f});
  engine::tweens::Scale(transform(), engine::Vector3{s, s, 1.0f}, 0.3f)->SetEase(engine::Ease::OutBack);
  world_->physics.SetEnabled(discoverCollider_, false);
}

}  // namespace slugrace
