#include "engine/core/Routine.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// Resumption of a wait happens with this tolerance, so that float frame times that add up to
// the waited time (0.1 + 0.1 + 0.1 for 0.3) end the wait on that frame.
constexpr double kTimeTolerance = 1e-6;

struct Scheduler {
  std::vector<std::shared_ptr<detail::RoutineState>> routines;  // start order
  std::vector<Routine::Handle> graveyard;  // frames to free once nothing runs
  int depth = 0;                           // routines currently executing (nested resumes)
  bool inEndOfFrame = false;               // the end-of-frame pass runs
  std::uint64_t nextId = 1;
};
Scheduler& S() {
  static Scheduler s;
  return s;
}

void FlushGraveyard() {
  Scheduler& s = S();
  if (s.depth != 0) return;
  while (!s.graveyard.empty()) {
    // Freeing a frame runs destructors of its locals, which may stop further routines.
    auto frames = std::move(s.graveyard);
    s.graveyard.clear();
    for (auto h : frames) h.destroy();
  }
}

void FreeFrame(detail::RoutineState* st) {
  if (!st->handle) return;
  st->handle.promise().state = nullptr;
  S().graveyard.push_back(st->handle);
  st->handle = {};
  FlushGraveyard();
}

void Stop(detail::RoutineState* st) {
  if (st->ended()) return;
  st->stopped = true;
  st->predicate = nullptr;
  if (st->nested) {
    auto nested = st->nested;
    st->nested.reset();
    Stop(nested.get());
  }
  FreeFrame(st);
}

bool WaitOver(detail::RoutineState* st) {
  using detail::WaitKind;
  switch (st->wait) {
    case WaitKind::None: return true;
    case WaitKind::Frames: return Time::frameCount() >= st->frame;
    case WaitKind::ScaledSeconds: return Time::timeAsDouble() + kTimeTolerance >= st->until;
    case WaitKind::RealSeconds: return Time::realtimeSinceStartupAsDouble() + kTimeTolerance >= st->until;
    case WaitKind::Until: return !st->predicate || st->predicate();
    case WaitKind::While: return !st->predicate || !st->predicate();
    case WaitKind::Nested: return false;  // the nested routine's end resumes it
    case WaitKind::EndOfFrame: return false;  // only the end-of-frame pass resumes it
    case WaitKind::Other: {
      auto o = st->other.lock();
      return !o || o->ended();
    }
  }
  return true;
}

void Complete(detail::RoutineState* st);

// Runs `st` up to its next wait or its end.
void Resume(detail::RoutineState* st) {
  if (st->ended() || !st->handle) return;
  Scheduler& s = S();
  st->wait = detail::WaitKind::None;
  st->predicate = nullptr;
  auto h = st->handle;
  ++s.depth;
  h.resume();
  --s.depth;
  if (!st->stopped && st->handle && st->handle.done()) Complete(st);
  FlushGraveyard();
}

void Complete(detail::RoutineState* st) {
  st->done = true;
  FreeFrame(st);
  detail::RoutineState* parent = st->parent;
  st->parent = nullptr;
  if (parent && !parent->ended() && parent->wait == detail::WaitKind::Nested) {
    auto keep = parent->nested;  // keeps `st` alive while the parent goes on
    parent->nested.reset();
    Resume(parent);
  }
}

std::shared_ptr<detail::RoutineState> MakeState(Component* owner, Routine::Handle h) {
  auto st = std::make_shared<detail::RoutineState>();
  st->handle = h;
  st->owner = owner;
  st->id = S().nextId++;
  h.promise().state = st.get();
  S().routines.push_back(st);
  return st;
}

void Compact() {
  Scheduler& s = S();
  std::erase_if(s.routines, [](const auto& r) { return r->ended(); });
}

}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown exception");
  }
}

bool Routine::await_suspend(Handle parent) {
  detail::RoutineState* ps = parent.promise().state;
  Handle child = release();
  if (!ps) {  // the parent is being torn down; the child never runs
    child.destroy();
    return true;
  }
  auto cs = MakeState(ps->owner, child);
  cs->parent = ps;
  ps->nested = cs;
  ps->wait = detail::WaitKind::Nested;
  Scheduler& s = S();
  ++s.depth;
  child.resume();
  --s.depth;
  if (ps->stopped) return true;  // stopped meanwhile: stays suspended, its frame is freed
  if (!cs->ended() && cs->handle && cs->handle.done()) {
    // Finished without waiting: the parent goes straight on.
    cs->done = true;
    cs->parent = nullptr;
    FreeFrame(cs.get());
    ps->nested.reset();
    ps->wait = detail::WaitKind::None;
    return false;
  }
  return true;
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->ended();
}

namespace detail {

void SetWait(RoutineState* s, WaitKind kind) {
  if (s) s->wait = kind;
}
void SetWaitFrames(RoutineState* s, int frames) {
  if (!s) return;
  s->wait = WaitKind::Frames;
  s->frame = Time::frameCount() + (frames < 1 ? 1 : frames);
}
void SetWaitEndOfFrame(RoutineState* s) {
  if (!s) return;
  s->wait = WaitKind::EndOfFrame;
  const bool thisFrame = TimeDriver::InFrame() && !S().inEndOfFrame;
  s->frame = Time::frameCount() + (thisFrame ? 0 : 1);
}
void SetWaitSeconds(RoutineState* s, WaitKind kind, double seconds) {
  if (!s) return;
  // A wait of seconds always lasts at least one frame, even at 0 seconds.
  s->wait = kind;
  double now = kind == WaitKind::ScaledSeconds ? Time::timeAsDouble() : Time::realtimeSinceStartupAsDouble();
  s->until = now + seconds;
  s->frame = Time::frameCount() + 1;
}
void SetWaitPredicate(RoutineState* s, WaitKind kind, std::function<bool()> predicate) {
  if (!s) return;
  s->wait = kind;
  s->predicate = std::move(predicate);
}
void SetWaitOther(RoutineState* s, std::weak_ptr<RoutineState> other) {
  if (!s) return;
  s->wait = WaitKind::Other;
  s->other = std::move(other);
}

RoutineHandle StartRoutineFor(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  auto st = MakeState(owner, routine.release());
  Resume(st.get());
  return RoutineHandle(st);
}

void StopRoutinesOf(const Component* owner) {
  if (!owner) return;
  // Copy: stopping may free frames whose locals stop or start other routines.
  auto list = S().routines;
  for (auto& r : list) {
    if (r->owner == owner) Stop(r.get());
  }
}

void ResumeRoutines() {
  Scheduler& s = S();
  const std::size_t n = s.routines.size();
  for (std::size_t i = 0; i < n && i < s.routines.size(); ++i) {
    auto r = s.routines[i];
    if (r->ended()) continue;
    if (r->wait == WaitKind::Nested) continue;
    // A routine whose owner is being destroyed waits for the end of the frame, which stops it.
    if (r->owner && (r->owner->destroyRequested() || !r->owner->gameObject() ||
                     r->owner->gameObject()->destroyRequested()))
      continue;
    // Seconds waits last at least one frame.
    if ((r->wait == WaitKind::ScaledSeconds || r->wait == WaitKind::RealSeconds) && Time::frameCount() < r->frame)
      continue;
    if (WaitOver(r.get())) Resume(r.get());
  }
  Compact();
}

void ResumeEndOfFrameRoutines() {
  Scheduler& s = S();
  s.inEndOfFrame = true;
  const std::size_t n = s.routines.size();
  for (std::size_t i = 0; i < n && i < s.routines.size(); ++i) {
    auto r = s.routines[i];
    if (r->ended() || r->wait != WaitKind::EndOfFrame || r->frame > Time::frameCount()) continue;
    if (r->owner && (r->owner->destroyRequested() || !r->owner->gameObject() ||
                     r->owner->gameObject()->destroyRequested()))
      continue;
    Resume(r.get());
  }
  s.inEndOfFrame = false;
  Compact();
}

void StopAllRoutines() {
  auto list = S().routines;
  for (auto& r : list) Stop(r.get());
  Compact();
  FlushGraveyard();
}

std::size_t RunningRoutineCount() {
  std::size_t n = 0;
  for (auto& r : S().routines) n += r->ended() ? 0 : 1;
  return n;
}

}  // namespace detail

RoutineHandle StartRoutine(Routine routine) { return detail::StartRoutineFor(nullptr, std::move(routine)); }

void StopRoutine(const RoutineHandle& handle) {
  if (auto s = handle.state().lock()) {
    Stop(s.get());
  }
}

}  // namespace engine
