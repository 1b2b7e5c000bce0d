#pragma once
// Tick counts of the enemies' unscaled durations, and the small eased scale tween that
// carries the chameleon's tongue on the simulation's virtual frames and on playback frames.
#include <functional>

#include "engine/math/Mathf.h"

namespace slugrace {

// round-half-to-even(d / converter).
inline int DurationToTicks(float unscaledSeconds, float converter) {
  return static_cast<int>(engine::Mathf::RoundHalfEven(unscaledSeconds / converter));
}

// A value eased from one end to the other over a duration (ease InSine), advanced by
// frame time; the completion runs once, after the value has reached its end.
class EnemyTween {
 public:
  void Start(float from, float to, float duration, std::function<void()> onComplete = {});
  void Kill() { running_ = false; onComplete_ = nullptr; }
  // Advances by dt; returns the current value (the end value once done).
  void Advance(float dt);
  bool running() const { return running_; }
  float value() const { return value_; }
  void set_value(float v) { value_ = v; }
  // Called with each new value while running (the tongue tip follows it).
  std::function<void(float)> onUpdate;

 private:
  bool running_ = false;
  float from_ = 0.0f, to_ = 0.0f, duration_ = 0.0f, elapsed_ = 0.0f, value_ = 0.0f;
  std::function<void()> onComplete_;
};

}  // namespace slugrace
