#pragma once
// Routines: multi-step flows written as C++20 coroutines and resumed once per frame, after the
// Update callbacks. A routine is started by a component (Component::StartCoroutine) and ends
// with it; starting one runs it at once up to its first wait.
//
//   engine::Routine Blink(Sprite* s) {
//     for (int i = 0; i < 3; ++i) {
//       s->Hide();
//       co_await engine::WaitForSeconds(0.2f);
//       s->Show();
//       co_await engine::NextFrame();
//     }
//   }
//
// co_await on another Routine runs it nested (at once, up to its first wait) and continues when
// it ends; co_await on a RoutineHandle waits for a routine started elsewhere.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Component;
class Routine;

namespace detail {
struct RoutineState;
}

// A running routine, as seen from outside: empty, running, or ended (finished or stopped).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  void reset() { state_.reset(); }
  const std::weak_ptr<detail::RoutineState>& state() const { return state_; }

  // Suspends the awaiting routine until this one has ended (checked once per frame).
  bool await_ready() const noexcept { return !IsRunning(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const;
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<detail::RoutineState> state_;
};

class Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  // A routine never started is freed here.
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

  // Awaiting a Routine runs it as a nested routine of the awaiting one.
  bool await_ready() const noexcept { return !h_; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

namespace detail {

enum class WaitKind { None, Frames, ScaledSeconds, RealSeconds, Until, While, Nested, Other, EndOfFrame };

struct RoutineState {
  Routine::Handle handle;
  Component* owner = nullptr;       // null for a routine without an owner; it stops them
  RoutineState* parent = nullptr;    // routine waiting for this nested one
  std::shared_ptr<RoutineState> nested;
  WaitKind wait = WaitKind::None;
  std::int64_t frame = 0;
  double until = 0.0;
  std::function<bool()> predicate;
  std::weak_ptr<RoutineState> other;
  bool done = false;
  bool stopped = false;
  std::uint64_t id = 0;
  bool ended() const { return done || stopped; }
};

// The scheduler's entry points (Routine.cpp).
void SetWait(RoutineState* s, WaitKind kind);
void SetWaitFrames(RoutineState* s, int frames);
void SetWaitEndOfFrame(RoutineState* s);
void SetWaitSeconds(RoutineState* s, WaitKind kind, double seconds);
void SetWaitPredicate(RoutineState* s, WaitKind kind, std::function<bool()> predicate);
void SetWaitOther(RoutineState* s, std::weak_ptr<RoutineState> other);

}  // namespace detail

template <class P>
void RoutineHandle::await_suspend(std::coroutine_handle<P> h) const {
  static_assert(std::is_same_v<P, Routine::promise_type>, "RoutineHandle is awaited inside a Routine");
  detail::SetWaitOther(h.promise().state, state_);
}

// --- Waits --------------------------------------------------------------------------------

namespace detail {
template <class F>
struct WaitAwaiter {
  F set;
  bool ready = false;
  bool await_ready() const noexcept { return ready; }
  void await_suspend(Routine::Handle h) { set(h.promise().state); }
  void await_resume() const noexcept {}
};
template <class F>
WaitAwaiter<F> MakeWait(F f, bool ready = false) {
  return WaitAwaiter<F>{std::move(f), ready};
}
}  // namespace detail

// Resumes at the next frame.
inline auto NextFrame() {
  return detail::MakeWait([](detail::RoutineState* s) { detail::SetWaitFrames(s, 1); });
}
// Resumes `frames` frames later; 0 or less continues at once.
inline auto WaitFrames(int frames) {
  return detail::MakeWait([frames](detail::RoutineState* s) { detail::SetWaitFrames(s, frames); }, frames <= 0);
}
// Resumes at the end of this frame, after LateUpdate and before the deferred destroys (from
// outside a frame, or from the end of a frame: at the end of the next one).
inline auto WaitForEndOfFrame() {
  return detail::MakeWait([](detail::RoutineState* s) { detail::SetWaitEndOfFrame(s); });
}
// Scaled seconds: resumes at the first frame whose scaled clock has reached the start time plus
// `seconds`. At time scale 0 it does not advance. Always waits at least one frame.
inline auto WaitForSeconds(float seconds) {
  return detail::MakeWait([seconds](detail::RoutineState* s) {
    detail::SetWaitSeconds(s, detail::WaitKind::ScaledSeconds, seconds);
  });
}
// Real seconds (unscaled): advances at any time scale. Always waits at least one frame.
inline auto WaitForSecondsRealtime(float seconds) {
  return detail::MakeWait([seconds](detail::RoutineState* s) {
    detail::SetWaitSeconds(s, detail::WaitKind::RealSeconds, seconds);
  });
}
// Checked at once, then once per frame: continues as soon as `predicate` is true.
inline auto WaitUntil(std::function<bool()> predicate) {
  // Decided before the predicate moves into the wait (argument order is unspecified).
  const bool ready = !predicate || predicate();
  return detail::MakeWait(
      [p = std::move(predicate)](detail::RoutineState* s) mutable {
        detail::SetWaitPredicate(s, detail::WaitKind::Until, std::move(p));
      },
      ready);
}
// Checked at once, then once per frame: continues as soon as `predicate` is false.
inline auto WaitWhile(std::function<bool()> predicate) {
  const bool ready = !predicate || !predicate();
  return detail::MakeWait(
      [p = std::move(predicate)](detail::RoutineState* s) mutable {
        detail::SetWaitPredicate(s, detail::WaitKind::While, std::move(p));
      },
      ready);
}

// A routine without an owner component; it runs until it ends or StopRoutine.
RoutineHandle StartRoutine(Routine routine);
void StopRoutine(const RoutineHandle& handle);

namespace detail {
// Start a routine owned by `owner` (null: no owner). Runs it to its first wait.
RoutineHandle StartRoutineFor(Component* owner, Routine routine);
void StopRoutinesOf(const Component* owner);
// Resumes every routine whose wait is over, in start order; routines started meanwhile wait
// for the next pass.
void ResumeRoutines();
// Resumes the routines waiting for the end of this frame.
void ResumeEndOfFrameRoutines();
void StopAllRoutines();
std::size_t RunningRoutineCount();
}  // namespace detail

}  // namespace engine
