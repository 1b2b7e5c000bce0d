#pragma once
// The frame function and the headless runtime. One Runtime owns the world while it lives:
// making one starts from a clean state (time, scenes, objects, routines), destroying it
// destroys every object.
//
// Frame(dt), in order:
//   1. clocks advance (frame count, unscaled and scaled time);
//   2. input hooks;
//   3. pending Starts, then Update of every active and enabled component (creation order);
//   4. routines whose wait is over (start order);
//   5. as many physics steps as the scaled time holds, each: pending Starts, FixedUpdate of
//      every component, then the physics-step hooks (the contact pass registers there);
//   6. LateUpdate, then routines waiting for the end of the frame;
//   7. deferred destroys, then scene loads and unloads requested during the frame, then quit;
//   8. render hooks.
//
// A virtual clock is the same function with a chosen dt: StepVirtualFrame() is one frame of
// exactly one physics step (at time scale 1), so a simulation can run thousands of ticks back
// to back and every frame-timed piece still sees its frames. Game code that runs inside a frame
// (a simulation driver) cannot call Frame itself; it asks for the virtual clock instead
// (BeginVirtualClock), and every Frame call then runs a batch of virtual frames.
#include <span>

#include "engine/core/Time.h"
#include "engine/events/Event.h"

namespace engine {

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime alive, if any.
  static Runtime* Current();

  void Frame(float unscaledDeltaTime);
  // One frame of dt = fixedDeltaTime: exactly one physics step when the time scale is 1.
  void StepVirtualFrame() { Frame(Time::fixedDeltaTime()); }
  void RunFrames(int count, float unscaledDeltaTime);
  // One frame per listed frame time.
  void RunFrames(std::span<const float> frameTimes);
  // Frames of dt until `done` is true after a frame, at most maxFrames; whether it came true.
  template <class Pred>
  bool RunUntil(Pred done, float unscaledDeltaTime, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      Frame(unscaledDeltaTime);
      if (done()) return true;
    }
    return false;
  }

  // While on, every Frame(dt) call ignores dt and runs up to `framesPerCall` virtual frames
  // of fixedDeltaTime each (input hooks before the first, render hooks after the last), ending
  // the batch early when the clock is turned off. For a computation (a race) that must see
  // thousands of frames without waiting for the wall clock.
  static void BeginVirtualClock(int framesPerCall);
  static void EndVirtualClock();
  static bool virtualClockActive();

  // Pause or resume (the platform reports the app going to the background and back).
  void SetApplicationPaused(bool paused);
  // Application::Quit went through; a real loop stops.
  bool quitRequested() const;
  // Physics steps run by the last frame.
  int lastFrameSteps() const { return lastFrameSteps_; }

  // Process-wide hooks (handlers stay until their owner removes them).
  static Event<>& inputHooks();
  static Event<>& physicsStepHooks();
  static Event<>& renderHooks();

 private:
  void RunFrame(float unscaledDeltaTime, bool input);
  int lastFrameSteps_ = 0;
  Runtime* previous_ = nullptr;
};

}  // namespace engine
