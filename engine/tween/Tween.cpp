/*
 * Runs a tween through its delay, start, loops, easing, completion and kill, and implements the
 * shake variant. Advance turns elapsed time into a position; GotoPosition reports the loops
 * passed, writes the value through ApplyLoop and the virtual Apply, and calls Finish at the end.
 * User callbacks may kill the tween in the middle of this, so killed_ is read again after them.
 * That flag is set before the kill callback runs, which keeps the callback from running twice.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/Random.h"

namespace engine {

// The comparison also turns NaN into 0, and a zero duration takes the immediate branch in
// GotoPosition.
Tween::Tween(float duration) : duration_(duration > 0.0f ? duration : 0.0f) {}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  // ApplyLoop prefers a custom function, so one left in place would hide the named ease.
  customEase_ = nullptr;
  return *this;
}
Tween& Tween::SetEase(std::function<float(float)> ease) {
  customEase_ = std::move(ease);
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  delay_ = seconds > 0.0f ? seconds : 0.0f;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  // Any negative count means endless and 0 means one loop. loops_ is thus never 0, and loops_ > 0
  // can serve as the test for a finite tween.
  loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  loopType_ = type;
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) { unscaled_ = unscaledTime; return *this; }
Tween& Tween::SetId(std::string id) { id_ = std::move(id); return *this; }
Tween& Tween::SetTarget(const void* target) { target_ = target; return *this; }
Tween& Tween::OnStart(Callback cb) { onStart_ = std::move(cb); return *this; }
Tween& Tween::OnUpdate(Callback cb) { onUpdate_ = std::move(cb); return *this; }
Tween& Tween::OnStepComplete(Callback cb) { onStepComplete_ = std::move(cb); return *this; }
Tween& Tween::OnComplete(Callback cb) { onComplete_ = std::move(cb); return *this; }
Tween& Tween::OnKill(Callback cb) { onKill_ = std::move(cb); return *this; }
Tween& Tween::SetLink(std::function<bool()> alive) { link_ = std::move(alive); return *this; }

// Begin runs after the delay, so a shake takes its origin at that moment and not at creation. The
// flag is set first so that a Complete called from the start callback does not begin again.
void Tween::StartIfNeeded() {
  if (started_) return;
  started_ = true;
  Begin();
  Run(onStart_);
}

void Tween::Advance(float dt) {
  if (killed_ || complete_) return;
  // Tested before playing_, so a paused tween also ends when its link reports the object gone.
  if (link_ && !link_()) {
    Kill(false);
    return;
  }
  if (!playing_) return;
  // Keep this tween alive through callbacks that drop the last outside reference.
  auto self = weak_from_this().lock();
  double step = dt > 0.0f ? dt : 0.0;
  // Time beyond the delay is carried into the tween: with a delay of 0.5, 0.4 elapsed and a dt of
  // 0.2, a step of 0.1 remains.
  if (delayElapsed_ < delay_) {
    delayElapsed_ += step;
    if (delayElapsed_ < delay_) return;
    step = delayElapsed_ - delay_;
    delayElapsed_ = delay_;
  }
  StartIfNeeded();
  if (killed_) return;
  GotoPosition(position_ + step);
}

void Tween::ApplyLoop(int loop, float local) {
  float p = local;
  if (loopType_ == LoopType::Yoyo && (loop % 2) == 1) p = 1.0f - local;
  const float eased = customEase_ ? customEase_(p) : Evaluate(ease_, p);
  Apply(eased, loopType_ == LoopType::Incremental ? loop : 0);
}

// Position counts seconds over all loops, without the delay. With a duration of 2 and 3 loops,
// position 5 is loop 2 at 0.5, and completedLoops_ is brought up to 2.
void Tween::GotoPosition(double position) {
  position_ = position;
  const bool finite = loops_ > 0;
  if (duration_ <= 0.0f) {
    // Zero length: every loop ends at once.
    ApplyLoop(finite ? loops_ - 1 : 0, 1.0f);
    if (killed_) return;
    Run(onUpdate_);
    if (!finite || killed_) return;
    while (completedLoops_ < loops_ && !killed_) {
      ++completedLoops_;
      Run(onStepComplete_);
    }
    if (!killed_) Finish();
    return;
  }
  const double total = finite ? static_cast<double>(duration_) * loops_ : 0.0;
  int loop;
  float local;
  // At the very end the division would give one loop too many at progress 0, so the last loop is
  // pinned to progress 1 instead.
  if (finite && position_ >= total) {
    loop = loops_ - 1;
    local = 1.0f;
  } else {
    loop = static_cast<int>(std::floor(position_ / duration_));
    local = static_cast<float>((position_ - static_cast<double>(loop) * duration_) / duration_);
  }
  // Loops passed since the last step end first, so their callbacks see the loop boundary.
  const int ended = (finite && position_ >= total) ? loops_ : loop;
  // One long frame may cross several loops; the step callback then runs once for each.
  while (completedLoops_ < ended && !killed_) {
    ++completedLoops_;
    Run(onStepComplete_);
  }
  if (killed_) return;
  ApplyLoop(loop, local);
  if (killed_) return;
  Run(onUpdate_);
  if (killed_) return;
  if (finite && position_ >= total) Finish();
}

// complete_ is set first, so Advance or Complete called from the completion callback returns at
// once. If that callback calls Kill, the kill callback has already run and is skipped here.
void Tween::Finish() {
  complete_ = true;
  Run(onComplete_);
  if (!killed_) {
    killed_ = true;
    Run(onKill_);
  }
}

// Skips what is left of the delay and jumps to the end. An endless tween has no end, so it counts
// as one loop for this call, which lets GotoPosition reach Finish; the stored count is restored
// afterwards.
void Tween::Complete() {
  if (killed_ || complete_) return;
  if (link_ && !link_()) {
    Kill(false);
    return;
  }
  auto self = weak_from_this().lock();
  delayElapsed_ = delay_;
  StartIfNeeded();
  if (killed_) return;
  const int loops = loops_ > 0 ? loops_ : 1;
  const int saved = loops_;
  loops_ = loops;
  GotoPosition(static_cast<double>(duration_) * loops);
  loops_ = saved;
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) {
    Complete();
    // Complete normally ends in Finish, which has already run the kill callback. The code below
    // still serves a tween that was complete but not yet killed.
    if (killed_) return;
  }
  killed_ = true;
  Run(onKill_);
}

ShakeTween::ShakeTween(std::function<Vector3()> get, std::function<void(Vector3)> set, float duration,
                       ShakeSettings settings)
    : Tween(duration), get_(std::move(get)), set_(std::move(set)), settings_(settings) {
  // Keeps the shake points evenly spaced in time; fading is already part of the points.
  SetEase(Ease::Linear);
}

void ShakeTween::Begin() {
  origin_ = get_();
  points_.clear();
  SystemRandom rng(settings_.seed);
  // At least two points keep the divisor count - 1 above zero. A vibrato of 10 over 0.5 seconds
  // gives 5 points: four offsets, faded by 1, 0.75, 0.5 and 0.25, and the closing zero.
  const int count = std::max(2, static_cast<int>(static_cast<float>(settings_.vibrato) * duration()));
  const float randomness = std::clamp(settings_.randomness, 0.0f, 180.0f);
  constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
  float angle = static_cast<float>(rng.NextDouble()) * 360.0f;
  float angleZ = static_cast<float>(rng.NextDouble()) * 360.0f;
  for (int i = 0; i < count - 1; ++i) {
    const float fade = settings_.fadeOut ? static_cast<float>(count - 1 - i) / static_cast<float>(count - 1) : 1.0f;
    // Turn roughly around each time so the shake goes back and forth, not in one direction.
    angle += 180.0f + (static_cast<float>(rng.NextDouble()) * 2.0f - 1.0f) * randomness;
    // z follows its own angle, so it does not move in step with x and y. A randomness of 0 turns
    // exactly 180 degrees each time, 90 turns between 90 and 270.
    angleZ += 180.0f + (static_cast<float>(rng.NextDouble()) * 2.0f - 1.0f) * randomness;
    points_.push_back({settings_.strength.x * std::cos(angle * kDeg) * fade,
                       settings_.strength.y * std::sin(angle * kDeg) * fade,
                       settings_.strength.z * std::cos(angleZ * kDeg) * fade});
  }
  points_.push_back({0.0f, 0.0f, 0.0f});
}

// Needs the points from Begin. With 5 points, an eased value of 0.5 scales to 2.5, which is
// halfway from points_[1] to points_[2]; the first stretch starts from zero offset.
void ShakeTween::Apply(float eased, int /*loop*/) {
  const float scaled = std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(points_.size());
  const auto index = std::min(static_cast<std::size_t>(scaled), points_.size() - 1);
  const float frac = scaled - static_cast<float>(index);
  const Vector3 from = index == 0 ? Vector3{0.0f, 0.0f, 0.0f} : points_[index - 1];
  const Vector3 to = points_[index];
  Vector3 offset = tween_detail::Lerp(from, to, eased >= 1.0f ? 1.0f : frac);
  // Uses the stored zero point itself, so the value returns to the origin without rounding from
  // the interpolation.
  if (eased >= 1.0f) offset = points_.back();
  set_(origin_ + offset);
}

}  // namespace engine
