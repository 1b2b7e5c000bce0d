/*
 * Runs a state machine over clip time. Update turns seconds into cycles of the current state,
 * fires the events passed on the way, stores the new time and then looks for a transition; time
 * left past an exit point feeds the next round of the same loop. Play, SetController and
 * transitions all switch state through Enter. Parameters of every type share one map of floats,
 * which conditions and the speed factor read. Event handlers may switch state in the middle of an
 * update, so the code compares state_ after calling them.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {
// A frame of several seconds on a short loop must not spin here for ever: events of cycles
// beyond this many are skipped.
constexpr int kMaxCyclesPerUpdate = 64;
// Two states with exit time 0 that lead to each other would hand on the whole remainder for ever.
// The cap ends that, and the time still left is dropped.
constexpr int kMaxTransitionsPerUpdate = 8;
}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  // The state belonged to the old controller, so it is cleared even when the new one is null;
  // Update then does nothing.
  state_ = nullptr;
  time_ = 0.0f;
  if (!controller_) return;
  for (const auto& p : controller_->parameters) values_[p.name] = p.defaultValue;
  if (const auto* s = controller_->DefaultState()) Enter(s, 0.0f);
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
  const AnimatorState* s = controller_ ? controller_->FindState(stateName) : nullptr;
  if (!s) {
    Log::Warning("Animator: no state named \"" + std::string(stateName) + "\"");
    return false;
  }
  Enter(s, normalizedTime);
  return true;
}

void Animator::Enter(const AnimatorState* state, float normalizedTime) {
  state_ = state;
  time_ = state->loop ? std::max(normalizedTime, 0.0f) : std::clamp(normalizedTime, 0.0f, 1.0f);
  // Lets the next FireEvents include an event exactly at the entry time, such as one at 0. It is
  // set before the listeners run, because they may call Play themselves.
  justEntered_ = true;
  OnStateEnter.Invoke(state->name);
}

std::string_view Animator::currentStateName() const { return state_ ? std::string_view(state_->name) : std::string_view(); }

bool Animator::IsInState(std::string_view stateName) const { return state_ && state_->name == stateName; }

int Animator::currentCell() const {
  if (!state_ || !state_->clip || state_->clip->frames.empty()) return -1;
  const auto& frames = state_->clip->frames;
  // With 4 frames, a looping time of 2.25 becomes 0.25 and picks frame 1. A finished non-looping
  // state has time 1, which gives index 4, so the index is capped at 3.
  const float cycle = state_->loop ? time_ - std::floor(time_) : time_;
  const auto n = frames.size();
  const auto i = std::min(n - 1, static_cast<std::size_t>(std::max(0.0f, cycle) * static_cast<float>(n)));
  return frames[i];
}

float Animator::Rate() const {
  if (!state_) return 0.0f;
  float r = speed * state_->speed;
  // An undeclared parameter reads as 0 and so freezes the state.
  if (!state_->speedParameter.empty()) r *= GetFloat(state_->speedParameter);
  return r;
}

void Animator::Update(float dt) {
  // Written as a negation so that a NaN is rejected along with negative steps.
  if (!state_ || !(dt >= 0.0f)) return;
  float remaining = dt;
  for (int hop = 0; hop < kMaxTransitionsPerUpdate && state_; ++hop) {
    const float rate = Rate();
    const float length = state_->CycleLength();
    const float previous = time_;
    float next = previous;
    if (length > 0.0f) {
      // With 0.5 s left, rate 2 and length 4 s, the time moves by 0.25 cycles.
      next = previous + remaining * rate / length;
    } else if (rate != 0.0f && remaining > 0.0f) {
      next = rate > 0.0f ? 1.0f : 0.0f;  // a state without length is over at once
    }
    // Kept from before the clamp, because TryTransition needs the overshoot to work out the
    // leftover seconds.
    const float unclamped = next;
    if (!state_->loop) next = std::clamp(next, 0.0f, 1.0f);
    if (state_->loop && next < 0.0f) next = 0.0f;
    const AnimatorState* before = state_;
    FireEvents(previous, next, justEntered_);
    justEntered_ = false;
    // Enter has already set the new state's time; storing next would overwrite it.
    if (state_ != before) return;  // an event handler played another state
    time_ = next;
    float leftover = 0.0f;
    if (!TryTransition(unclamped, leftover)) return;
    if (!(leftover > 0.0f)) return;
    remaining = leftover;
  }
}

// The range excludes from and includes to, so an event on the border of two updates fires once.
// Going from 0.4 to 2.6 in a loop, an event at 0.5 fires at 0.5, 1.5 and 2.5.
void Animator::FireEvents(float from, float to, bool includeFrom) {
  if (!state_ || state_->events.empty()) return;
  if (to == from && !includeFrom) return;
  const AnimatorState* current = state_;
  // Collect first: handlers may change the state or the controller.
  std::vector<std::string> due;
  const bool forward = to >= from;
  const float lo = std::min(from, to), hi = std::max(from, to);
  const int firstCycle = current->loop ? static_cast<int>(std::floor(lo)) : 0;
  const int lastCycle = current->loop ? std::min(static_cast<int>(std::floor(hi)), firstCycle + kMaxCyclesPerUpdate) : 0;
  std::vector<std::pair<float, const std::string*>> hits;
  for (int k = firstCycle; k <= lastCycle; ++k) {
    for (const auto& e : current->events) {
      const float t = static_cast<float>(k) + e.normalizedTime;
      const bool atFrom = t == from;
      const bool inside = forward ? (t > from && t <= to) : (t < from && t >= to);
      if (inside || (atFrom && includeFrom)) hits.emplace_back(t, &e.function);
    }
  }
  // Events need not be listed in time order, and reverse play needs them descending. The stable
  // sort keeps the listed order for equal times.
  std::stable_sort(hits.begin(), hits.end(), [forward](const auto& a, const auto& b) {
    return forward ? a.first < b.first : a.first > b.first;
  });
  for (const auto& h : hits) due.push_back(*h.second);
  for (const auto& name : due) {
    OnAnimationEvent.Invoke(name);
    if (state_ != current) return;
  }
}

// All conditions must hold; an empty list passes, which lets a transition depend on exit time
// alone.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const float v = GetFloat(c.parameter);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v != 0.0f; break;
      case ConditionMode::IfNot: ok = v == 0.0f; break;
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const auto& c : t.conditions) {
    const auto* p = controller_->FindParameter(c.parameter);
    if (p && p->type == AnimatorParameterType::Trigger) values_[p->name] = 0.0f;
  }
}

bool Animator::TryTransition(float unclampedTime, float& leftoverSeconds) {
  leftoverSeconds = 0.0f;
  if (!controller_ || !state_) return false;
  const float rate = Rate();
  const float length = state_->CycleLength();
  auto take = [&](const AnimatorTransition& t, bool fromAnyState) {
    // Without this, an any-state transition would restart its own destination on each update while
    // its conditions hold.
    if (fromAnyState && t.destination == state_->name) return false;
    if (!ConditionsHold(t)) return false;
    if (t.hasExitTime && (rate <= 0.0f || time_ < t.exitTime)) return false;
    const AnimatorState* dest = controller_->FindState(t.destination);
    if (!dest) return false;
    // With exit time 1, length 2 s and rate 1, an unclamped time of 1.25 leaves 0.5 s.
    if (t.hasExitTime && length > 0.0f) leftoverSeconds = (unclampedTime - t.exitTime) * length / rate;
    // Runs only once the destination is found, so a failed attempt keeps its triggers. It comes
    // before Enter so that a trigger set by a listener survives.
    ConsumeTriggers(t);
    Enter(dest, 0.0f);
    return true;
  };
  // Any-state transitions take precedence; within each list the first that is due wins.
  for (const auto& t : controller_->anyStateTransitions)
    if (take(t, true)) return true;
  for (const auto& t : state_->transitions)
    if (take(t, false)) return true;
  return false;
}

void Animator::SetFloat(std::string_view name, float value) {
  // Undeclared names are ignored silently, so the map holds declared parameters only.
  if (!controller_ || !controller_->FindParameter(name)) return;
  values_[std::string(name)] = value;
}

float Animator::GetFloat(std::string_view name) const {
  const auto it = values_.find(std::string(name));
  return it == values_.end() ? 0.0f : it->second;
}

// Stored as a float, so integers are exact only up to 16,777,216 in size.
void Animator::SetInteger(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
void Animator::SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }
// Stays set across updates until a transition consumes it or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) { SetFloat(name, 1.0f); }
void Animator::ResetTrigger(std::string_view name) { SetFloat(name, 0.0f); }

}  // namespace engine
