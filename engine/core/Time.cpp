/*
 * Keeps the game clocks in one shared Clocks value, which the static getters read and TimeDriver
 * advances. A frame start moves the unscaled and the scaled clock; the physics clock moves on its
 * own, one fixed step at a time. While a step is open, the delta and scaled-time getters answer
 * with physics values, so each BeginFixedStep needs its EndFixedStep before frame code reads them
 * again.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <string>

#include "engine/log/Log.h"

namespace engine {

int FixedStepAccumulator::Advance(double scaledDeltaTime, double step) {
  // Written as a negation so that NaN is refused too; a zero step would keep the loop below
  // running for ever.
  if (!(step > 0.0)) return 0;
  if (scaledDeltaTime > 0.0) accumulated_ += scaledDeltaTime;
  int steps = 0;
  // With a step of 0.02, a frame of 0.05 gives 2 steps and leaves about 0.01 for the next call.
  while (accumulated_ >= step) {
    accumulated_ -= step;
    ++steps;
  }
  return steps;
}

namespace {
struct Clocks {
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  double time = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  std::int64_t frameCount = 0;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  bool inFixedStep = false;
  bool inFrame = false;
  double (*realtime)() = nullptr;
  FixedStepAccumulator accumulator;
};
Clocks& C() {
  // Built on first use, so static initialisers in other files can already read the clocks.
  static Clocks c;
  return c;
}
}  // namespace

float Time::deltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
double Time::unscaledTimeAsDouble() { return C().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() { return C().realtime ? C().realtime() : C().unscaledTime; }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
double Time::fixedTimeAsDouble() { return C().fixedTime; }
std::int64_t Time::frameCount() { return C().frameCount; }
bool Time::inFixedTimeStep() { return C().inFixedStep; }
float Time::timeScale() { return C().timeScale; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }

void Time::SetTimeScale(float scale) {
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    Log::Error("Time scale must be a finite value of 0 or more; got " + std::to_string(scale));
    return;
  }
  C().timeScale = scale;
}

void Time::SetFixedDeltaTime(float step) {
  if (!(step > 0.0f) || !std::isfinite(step)) {
    Log::Error("Physics step must be positive and finite; got " + std::to_string(step));
    return;
  }
  C().fixedDeltaTime = step;
}

void Time::SetRealtimeSource(double (*source)()) { C().realtime = source; }

void Time::Reset() {
  double (*realtime)() = C().realtime;  // the loop's wall clock outlives runtimes
  // This also drops the accumulator's remainder and the inFrame and inFixedStep flags.
  C() = Clocks{};
  C().realtime = realtime;
}

namespace detail {

void TimeDriver::BeginFrame(float unscaledDeltaTime) {
  Clocks& c = C();
  // A bad delta becomes a frame of no length: it is still counted, but the clocks stand still.
  if (!(unscaledDeltaTime >= 0.0f) || !std::isfinite(unscaledDeltaTime)) unscaledDeltaTime = 0.0f;
  ++c.frameCount;
  c.unscaledDeltaTime = unscaledDeltaTime;
  // The scale is read only here, so a SetTimeScale during a frame shows in deltaTime from the next
  // one.
  c.deltaTime = unscaledDeltaTime * c.timeScale;
  c.unscaledTime += unscaledDeltaTime;
  c.time += c.deltaTime;
}

void TimeDriver::BeginFixedStep() {
  Clocks& c = C();
  // Moved before the callbacks run, so the first step of 0.02 already reads 0.02.
  c.fixedTime += c.fixedDeltaTime;
  c.inFixedStep = true;
}

void TimeDriver::EndFixedStep() { C().inFixedStep = false; }
void TimeDriver::SetInFrame(bool inFrame) { C().inFrame = inFrame; }
bool TimeDriver::InFrame() { return C().inFrame; }
FixedStepAccumulator& TimeDriver::Accumulator() { return C().accumulator; }

}  // namespace detail

}  // namespace engine
