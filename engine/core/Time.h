#pragma once
// Game time. The clocks are kept in double so that long runs do not drift; the float getters
// are what game code reads. Frame values are set by Runtime::Frame.
#include <cstdint>

namespace engine {

// Counts physics steps out of scaled frame time. With a frame time equal to the step it gives
// exactly one step per frame for ever: the remainder is subtracted, never re-derived.
class FixedStepAccumulator {
 public:
  // Adds `scaledDeltaTime` and returns how many steps of `step` seconds it now holds.
  int Advance(double scaledDeltaTime, double step);
  double remainder() const { return accumulated_; }
  void Reset() { accumulated_ = 0.0; }

 private:
  double accumulated_ = 0.0;
};

class Time {
 public:
  // Scaled frame time; inside a physics step it is the step (fixedDeltaTime).
  static float deltaTime();
  static float unscaledDeltaTime();
  // Scaled clock; inside a physics step it is fixedTime.
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  // Real time since start. Headless it is the unscaled clock; a real loop may install a wall
  // clock with SetRealtimeSource.
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  // Scaled time of the physics steps run so far.
  static float fixedTime();
  static double fixedTimeAsDouble();
  // Number of the current frame: 1 during the first frame, then counted up at every frame start.
  static std::int64_t frameCount();
  // True while the FixedUpdate callbacks and physics-step hooks of one step run.
  static bool inFixedTimeStep();

  static float timeScale();
  // 0 is allowed (nothing scaled advances); a negative or non-finite scale is refused.
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  // Must be positive and finite; anything else is refused and logged.
  static void SetFixedDeltaTime(float step);

  static void SetRealtimeSource(double (*source)());

  // Back to the start state: clocks 0, scale 1, step 0.02, frame 0 (a realtime source stays).
  // The runtime calls it.
  static void Reset();
};

namespace detail {
// The runtime's side of the clocks.
struct TimeDriver {
  static void BeginFrame(float unscaledDeltaTime);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void SetInFrame(bool inFrame);
  static bool InFrame();
  static FixedStepAccumulator& Accumulator();
};
}  // namespace detail

}  // namespace engine
