/*
 * Keeps a circle collider registered in the physics world for as long as the coin lives, and
 * forwards display changes to whichever view callbacks are set.
 */
#include "simulation/Coin.h"

#include "engine/math/Random.h"
#include "simulation/SimLayers.h"

namespace slugrace {

Coin::Coin(engine::PhysicsWorld2D& world, engine::Vector2 position, float radius, View view)
    : world_(world), position_(position), view_(std::move(view)) {
  engine::ColliderDesc desc;
  desc.shape = engine::ColliderShape::Circle(radius);
  desc.layer = SimLayers::Get().Collectables;
  desc.transform = engine::Affine2::Translation(position);
  desc.enabled = false;
  // CoinHelper casts this pointer back to a Coin after a ray hit.
  desc.user = this;
  collider_ = world_.Add(std::move(desc));
}

// The world is held by reference, so it must outlive the coin.
Coin::~Coin() { world_.Remove(collider_); }

void Coin::ActivateCollider(bool active) { world_.SetEnabled(collider_, active); }

void Coin::RandomizeRhytmOffset() {
  rhythmOffset_ = engine::Random::Range(0, 4);
  if (view_.setRhythmOffset) view_.setRhythmOffset(rhythmOffset_);
}

void Coin::ShowCoin() {
  if (view_.show) view_.show();
}

void Coin::CoinTake() {
  if (view_.take) view_.take();
}

}  // namespace slugrace
