#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"

namespace engine {

enum class LoopType {
  Restart,      // every loop plays from the start value again
  Yoyo,         // every other loop plays backwards
  Incremental,  // every loop continues from where the last one ended
};

// One running interpolation. Tweens are made by a TweenManager (or the free functions of
// engine::tweens, which use the default manager), configured with the chainable setters right
// after, and advanced by the manager every frame. The start value is read when the delay ends,
// so a tween made now picks up whatever the target holds when it actually begins.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;

  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease ease);
  // A custom easing function of normalised time (for content curves).
  Tween& SetEase(std::function<float(float)> ease);
  Tween& SetDelay(float seconds);
  // loops: how many times to play; -1 (or any negative) plays for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: advanced by unscaled (real) time, so it keeps running at time scale 0.
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetId(std::string id);
  // An opaque key for TweenManager::Kill(target); usually the object the tween moves.
  Tween& SetTarget(const void* target);
  Tween& OnStart(Callback cb);
  Tween& OnUpdate(Callback cb);        // after every step that applied a value
  Tween& OnStepComplete(Callback cb);  // at the end of every loop
  Tween& OnComplete(Callback cb);      // once, when the last loop ends (or on Complete)
  Tween& OnKill(Callback cb);          // once, when the tween leaves its manager for any reason
  // Ties the tween to something that can go away (an engine object): once `alive` answers
  // false the tween is killed without completing, before it touches its target again.
  Tween& SetLink(std::function<bool()> alive);

  // Stops the tween. With complete it first jumps to the end value and runs OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end value, runs OnComplete and kills the tween. An endless tween ends at the
  // end of its first loop.
  void Complete();
  void Pause() { playing_ = false; }
  void Play() { playing_ = true; }

  // Advances by dt seconds of this tween's own clock (the manager picks scaled or unscaled).
  void Advance(float dt);

  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return playing_ && !killed_; }
  bool IsComplete() const { return complete_; }
  bool unscaled() const { return unscaled_; }
  float duration() const { return duration_; }
  float delay() const { return delay_; }
  int loops() const { return loops_; }
  // Seconds played since the delay ended, over all loops.
  float Elapsed() const { return static_cast<float>(position_); }
  int CompletedLoops() const { return completedLoops_; }
  const std::string& id() const { return id_; }
  const void* target() const { return target_; }

 protected:
  explicit Tween(float duration);
  // Called once when the delay has passed, before the first value is applied.
  virtual void Begin() {}
  // eased: the eased progress of the current loop (already reversed on yoyo's backward loops);
  // loop: index of the current loop (for incremental loops).
  virtual void Apply(float eased, int loop) = 0;

 private:
  void StartIfNeeded();
  void GotoPosition(double position);
  void ApplyLoop(int loop, float local);
  void Finish();
  void Run(const Callback& cb) { if (cb) cb(); }

  float duration_;
  float delay_ = 0.0f;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = kDefaultEase;
  std::function<float(float)> customEase_;
  bool unscaled_ = false;
  std::string id_;
  const void* target_ = nullptr;
  Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
  std::function<bool()> link_;

  double delayElapsed_ = 0.0;
  double position_ = 0.0;
  int completedLoops_ = 0;
  bool started_ = false;
  bool playing_ = true;
  bool complete_ = false;
  bool killed_ = false;
};

using TweenHandle = std::shared_ptr<Tween>;

namespace tween_detail {
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float Add(float a, float b) { return a + b; }
inline Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
inline Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline float Sub(float a, float b) { return a - b; }
inline Vector2 Sub(Vector2 a, Vector2 b) { return a - b; }
inline Vector3 Sub(Vector3 a, Vector3 b) { return a - b; }
inline Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline float Scale(float a, float s) { return a * s; }
inline Vector2 Scale(Vector2 a, float s) { return a * s; }
inline Vector3 Scale(Vector3 a, float s) { return a * s; }
inline Color Scale(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
}  // namespace tween_detail

// Tweens a value of type T (float, Vector2, Vector3, Color) through a getter and a setter.
template <class T>
class ValueTween : public Tween {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T end, float duration)
      : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(end), endArg_(end) {}

  // The end value is an offset from the start value.
  ValueTween& SetRelative(bool relative = true) { relative_ = relative; return *this; }
  T startValue() const { return start_; }
  T endValue() const { return end_; }

 protected:
  void Begin() override {
    start_ = get_();
    end_ = relative_ ? tween_detail::Add(start_, endArg_) : endArg_;
  }
  void Apply(float eased, int loop) override {
    T v = tween_detail::Lerp(start_, end_, eased);
    if (loop > 0) v = tween_detail::Add(v, tween_detail::Scale(tween_detail::Sub(end_, start_), static_cast<float>(loop)));
    set_(v);
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{};
  T end_;
  T endArg_;
  bool relative_ = false;
};

// Shaking of a position or a rotation: the value wanders around where it was and comes back to
// it at the end. The wander points come from a generator seeded with `seed`, so a shake is the
// same every time (and never disturbs the engine's global generator).
struct ShakeSettings {
  Vector3 strength{1.0f, 1.0f, 0.0f};
  int vibrato = 10;          // wander points per second
  float randomness = 90.0f;  // degrees of direction change allowed between points (0..180)
  bool fadeOut = true;       // the wander shrinks towards the end
  int seed = 0;
};

class ShakeTween : public Tween {
 public:
  ShakeTween(std::function<Vector3()> get, std::function<void(Vector3)> set, float duration,
             ShakeSettings settings);
  const std::vector<Vector3>& points() const { return points_; }

 protected:
  void Begin() override;
  void Apply(float eased, int loop) override;

 private:
  std::function<Vector3()> get_;
  std::function<void(Vector3)> set_;
  ShakeSettings settings_;
  Vector3 origin_{};
  std::vector<Vector3> points_;  // offsets from origin_; the last one is zero
};

}  // namespace engine
