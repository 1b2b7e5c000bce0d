#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

// Owns the running tweens and advances them once per frame. Tweens made during an update (for
// example from a completion callback) start advancing on the next update; tweens killed during
// an update are not advanced again.
class TweenManager {
 public:
  // The process-wide manager, ticked by the runtime's frame.
  static TweenManager& Default();

  template <class T>
  std::shared_ptr<ValueTween<T>> To(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    auto t = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, duration);
    Add(t);
    return t;
  }
  // Fades the alpha of a colour, keeping whatever red, green and blue it holds at each step.
  std::shared_ptr<ValueTween<float>> Fade(std::function<Color()> get, std::function<void(Color)> set,
                                          float endAlpha, float duration);
  std::shared_ptr<ShakeTween> Shake(std::function<Vector3()> get, std::function<void(Vector3)> set,
                                    float duration, ShakeSettings settings = {});
  // A timer: OnComplete after `seconds` (a delayed call).
  TweenHandle DelayedCall(float seconds, std::function<void()> callback);

  void Add(TweenHandle tween);
  void Update(float scaledDeltaTime, float unscaledDeltaTime);

  // Each returns how many tweens it stopped.
  int KillAll(bool complete = false);
  int Kill(const void* target, bool complete = false);
  int KillById(std::string_view id, bool complete = false);
  bool IsTweening(const void* target) const;
  std::size_t ActiveCount() const;

 private:
  std::vector<TweenHandle> tweens_;
  std::vector<TweenHandle> pending_;
  bool updating_ = false;
};

// Shorthands on the default manager.
namespace tweens {
template <class T>
std::shared_ptr<ValueTween<T>> To(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
  return TweenManager::Default().To<T>(std::move(get), std::move(set), end, duration);
}
inline int Kill(const void* target, bool complete = false) { return TweenManager::Default().Kill(target, complete); }
inline int KillAll(bool complete = false) { return TweenManager::Default().KillAll(complete); }
}  // namespace tweens

}  // namespace engine
