/*
 * Runs the world frame by frame and resets it whenever a runtime is made or destroyed. Frame
 * decides between one frame of the given length and a batch of virtual ones; RunFrame does the
 * work of both. The current runtime and the batch size are process-wide, so the clock can be
 * switched by code that holds no Runtime. The in-frame flag stays up for the whole of RunFrame: it
 * turns away nested Frame calls and makes scene requests wait in the queue.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Application.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;
int g_virtualFramesPerCall = 0;  // 0: the virtual clock is off

void ResetAll() {
  g_virtualFramesPerCall = 0;
  detail::ResetWorld();
  Time::Reset();
  Application::Reset();
}
}  // namespace

Runtime::Runtime() {
  // A nested runtime starts from a clean world too; the outer one is current again after it.
  previous_ = g_current;
  ResetAll();
  g_current = this;
}

Runtime::~Runtime() {
  detail::TimeDriver::SetInFrame(false);
  ResetAll();
  // Cleared after the reset, so handlers added while the last objects are destroyed go too.
  SceneManager::activeSceneChanged().Clear();
  SceneManager::sceneLoaded().Clear();
  SceneManager::sceneUnloaded().Clear();
  Application::quitting().Clear();
  if (g_current == this) g_current = previous_;
}

Runtime* Runtime::Current() { return g_current; }

Event<>& Runtime::inputHooks() {
  static Event<> e;
  return e;
}
Event<>& Runtime::physicsStepHooks() {
  static Event<> e;
  return e;
}
Event<>& Runtime::renderHooks() {
  static Event<> e;
  return e;
}

// Values below 1 become 1, since 0 means off.
void Runtime::BeginVirtualClock(int framesPerCall) { g_virtualFramesPerCall = framesPerCall < 1 ? 1 : framesPerCall; }
void Runtime::EndVirtualClock() { g_virtualFramesPerCall = 0; }
bool Runtime::virtualClockActive() { return g_virtualFramesPerCall > 0; }

void Runtime::Frame(float unscaledDeltaTime) {
  if (detail::TimeDriver::InFrame()) {
    Log::Error("Runtime::Frame called from inside a frame");
    return;
  }
  if (detail::GetWorld().quitDone) return;
  if (g_virtualFramesPerCall > 0) {
    const int batch = g_virtualFramesPerCall;
    // The batch size is fixed on entry, but the clock and the quit flag are read again before each
    // frame. With 100 frames per call and EndVirtualClock called in the third, 3 frames run, then
    // the render hooks once.
    for (int i = 0; i < batch && g_virtualFramesPerCall > 0 && !detail::GetWorld().quitDone; ++i) {
      RunFrame(Time::fixedDeltaTime(), i == 0);
    }
  } else {
    RunFrame(unscaledDeltaTime, true);
  }
  renderHooks().Invoke();
}

void Runtime::RunFrame(float unscaledDeltaTime, bool input) {
  using detail::Lifecycle;
  detail::World& w = detail::GetWorld();
  detail::TimeDriver::SetInFrame(true);
  detail::TimeDriver::BeginFrame(unscaledDeltaTime);

  if (input) inputHooks().Invoke();

  Lifecycle::RunStarts();
  Lifecycle::UpdatePass();
  detail::ResumeRoutines();

  lastFrameSteps_ = detail::TimeDriver::Accumulator().Advance(Time::deltaTime(), Time::fixedDeltaTime());
  for (int i = 0; i < lastFrameSteps_; ++i) {
    detail::TimeDriver::BeginFixedStep();
    Lifecycle::RunStarts();
    Lifecycle::FixedUpdatePass();
    physicsStepHooks().Invoke();
    detail::TimeDriver::EndFixedStep();
  }

  Lifecycle::LateUpdatePass();
  detail::ResumeEndOfFrameRoutines();

  Lifecycle::ProcessDestroys();
  Lifecycle::Compact();
  detail::ProcessSceneOps();
  // Set before the notices, so they go out once and later Frame calls return early.
  if (w.quitRequested && !w.quitDone) {
    w.quitDone = true;
    Lifecycle::SendQuit();
    Application::quitting().Invoke();
  }
  detail::TimeDriver::SetInFrame(false);
}

void Runtime::RunFrames(int count, float unscaledDeltaTime) {
  for (int i = 0; i < count; ++i) Frame(unscaledDeltaTime);
}

void Runtime::RunFrames(std::span<const float> frameTimes) {
  for (float dt : frameTimes) Frame(dt);
}

void Runtime::SetApplicationPaused(bool paused) {
  detail::World& w = detail::GetWorld();
  if (w.paused == paused) return;
  w.paused = paused;
  detail::Lifecycle::SendPause(paused);
}

bool Runtime::quitRequested() const { return detail::GetWorld().quitRequested; }

}  // namespace engine
