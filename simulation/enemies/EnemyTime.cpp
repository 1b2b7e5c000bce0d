/*
 * Moves a value from one end to the other along a sine curve, reporting each step and running a
 * completion at the end.
 */
#include "simulation/enemies/EnemyTime.h"

#include <cmath>

namespace slugrace {

void EnemyTween::Start(float from, float to, float duration, std::function<void()> onComplete) {
  from_ = from;
  to_ = to;
  duration_ = duration;
  elapsed_ = 0.0f;
  value_ = from;
  running_ = true;
  onComplete_ = std::move(onComplete);
  // A zero or negative duration finishes inside Start, completion included.
  if (duration_ <= 0.0f) Advance(0.0f);
}

void EnemyTween::Advance(float dt) {
  if (!running_) return;
  elapsed_ += dt;
  const float t = duration_ > 0.0f ? std::fmin(elapsed_ / duration_, 1.0f) : 1.0f;
  // InSine: 1 - cos(t * pi / 2).
  const float eased = 1.0f - std::cos(t * engine::Mathf::PI * 0.5f);
  value_ = t >= 1.0f ? to_ : from_ + (to_ - from_) * eased;
  if (onUpdate) onUpdate(value_);
  if (t >= 1.0f) {
    running_ = false;
    // Moved out first, so the completion may call Start again without its new callback being lost.
    auto done = std::move(onComplete_);
    onComplete_ = nullptr;
    if (done) done();
  }
}

}  // namespace slugrace
