/*
 * Moves a bird between random targets, steps a pattern value on a timer and turns an outline into
 * a flat mesh. The bird draws its next target when it arrives, so its draws from the engine's
 * generator depend on frame times.
 */
#include "simulation/level/Decorations.h"

#include <algorithm>

#include "engine/geometry/Triangulate.h"
#include "engine/math/Random.h"

namespace slugrace {

void PigeonTest::Start() {
  PickTarget();
  started = true;
}

void PigeonTest::PickTarget() {
  const engine::Bounds2 b = bounds_ ? bounds_() : engine::Bounds2{};
  const float y = engine::Random::Range(b.min.y, b.max.y);
  const float x = engine::Random::Range(b.min.x, b.max.x);
  targetPosition = {x, y};
  from_ = position_;
  duration_ = speed > 0.0f ? (targetPosition - position_).magnitude() / speed : 0.0f;
  elapsed_ = 0.0f;
}

void PigeonTest::Update(float dt) {
  if (!started) return;
  elapsed_ += dt;
  const float t = duration_ > 0.0f ? std::min(elapsed_ / duration_, 1.0f) : 1.0f;
  // The ease starts fast and slows down: t = 0.5 already gives 0.75 of the way.
  const float eased = t * (2.0f - t);  // the tweens' default ease
  position_ = t >= 1.0f ? targetPosition : from_ + (targetPosition - from_) * eased;
  if (t >= 1.0f) PickTarget();
}

void PatternAnimation::Start() {
  running_ = !useBPM;
  frame_ = 0;
  wait_ = speed;
  if (running_) warpTiling = frameValues[0];
}

void PatternAnimation::Update(float dt) {
  if (!running_) return;
  wait_ -= dt;
  // A long frame may owe several steps: a wait of 0.1 less 0.25 takes two steps of 0.1.
  while (wait_ <= 0.0f) {
    frame_ = (frame_ + 1) % 4;
    warpTiling = frameValues[static_cast<std::size_t>(frame_)];
    wait_ += speed > 0.0f ? speed : 1.0f;
  }
}

OutlineMesh DrawCollider(const std::vector<engine::Vector2>& outline) {
  OutlineMesh mesh;
  mesh.vertices = outline;
  mesh.uvs = outline;
  mesh.triangles = engine::Triangulate(engine::Path(outline.begin(), outline.end()));
  return mesh;
}

}  // namespace slugrace
