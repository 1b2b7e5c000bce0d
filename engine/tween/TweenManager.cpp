/*
 * Keeps the list of live tweens, advances them once a frame and sweeps out the dead ones. While
 * Update walks tweens_, new tweens wait in pending_ and nothing is erased, so callbacks can start
 * or kill tweens without disturbing the loop. A killed tween can stay listed until a sweep, so
 * kills and queries look through both lists and skip inactive entries.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine {

TweenManager& TweenManager::Default() {
  static TweenManager manager;
  return manager;
}

std::shared_ptr<ValueTween<float>> TweenManager::Fade(std::function<Color()> get, std::function<void(Color)> set,
                                                      float endAlpha, float duration) {
  auto getAlpha = [get]() { return get().a; };
  auto setAlpha = [get, set](float a) { set(get().withAlpha(a)); };
  return To<float>(getAlpha, setAlpha, endAlpha, duration);
}

std::shared_ptr<ShakeTween> TweenManager::Shake(std::function<Vector3()> get, std::function<void(Vector3)> set,
                                                float duration, ShakeSettings settings) {
  auto t = std::make_shared<ShakeTween>(std::move(get), std::move(set), duration, settings);
  Add(t);
  return t;
}

TweenHandle TweenManager::DelayedCall(float seconds, std::function<void()> callback) {
  // The wait is the duration of a 0-to-0 tween with an empty setter, so pausing the handle holds
  // the timer and killing it uncompleted drops the callback.
  auto t = To<float>([] { return 0.0f; }, [](float) {}, 0.0f, seconds);
  t->SetEase(Ease::Linear).OnComplete(std::move(callback));
  return t;
}

void TweenManager::Add(TweenHandle tween) {
  if (!tween) return;
  (updating_ ? pending_ : tweens_).push_back(std::move(tween));
}

void TweenManager::Update(float scaledDeltaTime, float unscaledDeltaTime) {
  updating_ = true;
  // Index loop: callbacks may append to pending_, never to tweens_, so indices stay valid.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    // The local handle keeps the tween alive through its own callbacks; the active check skips one
    // killed earlier in this pass.
    TweenHandle t = tweens_[i];
    if (t->IsActive()) t->Advance(t->unscaled() ? unscaledDeltaTime : scaledDeltaTime);
  }
  updating_ = false;
  std::erase_if(tweens_, [](const TweenHandle& t) { return !t->IsActive(); });
  for (auto& t : pending_) tweens_.push_back(std::move(t));
  pending_.clear();
}

namespace {
template <class Pred>
int KillWhere(std::vector<TweenHandle>& a, std::vector<TweenHandle>& b, bool complete, Pred pred) {
  // Copy first: a kill's callbacks may make or kill other tweens.
  std::vector<TweenHandle> victims;
  for (auto* list : {&a, &b})
    for (auto& t : *list)
      if (t->IsActive() && pred(*t)) victims.push_back(t);
  for (auto& t : victims) t->Kill(complete);
  // Counts the matches found up front, even one that another victim's callback killed first.
  return static_cast<int>(victims.size());
}
}  // namespace

int TweenManager::KillAll(bool complete) {
  const int n = KillWhere(tweens_, pending_, complete, [](const Tween&) { return true; });
  // Erasing during an Update would shift entries under its index loop; the sweep at its end
  // removes them instead.
  if (!updating_) {
    std::erase_if(tweens_, [](const TweenHandle& t) { return !t->IsActive(); });
  }
  return n;
}

int TweenManager::Kill(const void* target, bool complete) {
  // Null is what target() holds when SetTarget was not called, so matching it would stop every
  // untargeted tween.
  if (target == nullptr) return 0;
  return KillWhere(tweens_, pending_, complete, [target](const Tween& t) { return t.target() == target; });
}

int TweenManager::KillById(std::string_view id, bool complete) {
  return KillWhere(tweens_, pending_, complete, [id](const Tween& t) { return t.id() == id; });
}

bool TweenManager::IsTweening(const void* target) const {
  for (const auto* list : {&tweens_, &pending_})
    for (const auto& t : *list)
      if (t->IsActive() && t->target() == target) return true;
  return false;
}

std::size_t TweenManager::ActiveCount() const {
  std::size_t n = 0;
  for (const auto* list : {&tweens_, &pending_})
    for (const auto& t : *list)
      if (t->IsActive()) ++n;
  return n;
}

}  // namespace engine
