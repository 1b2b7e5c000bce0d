/*
 * Checks how frame times become clocks and fixed physics steps. Frames are fed in by hand, and the
 * tests count steps, read the clocks during and after frames, and confirm that invalid settings
 * leave the old values in place. Time left over from one frame carries into the next, so the
 * counts are judged over runs of frames. The last test covers a virtual clock that turns one outer
 * frame into a batch of frames with one step each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace {

using engine::Runtime;
using engine::Time;

class TimeTest : public ::testing::Test {
 protected:
  Runtime runtime;
};

// The expected count is frames times frame time times scale, divided by the step: 1000 * 0.016 /
// 0.01 = 1600, and at half speed 100 * 0.01 * 0.5 / 0.01 = 50.
struct AccumulatorCase {
  float frameTime;
  float step;
  float timeScale;
  int frames;
  int expectedSteps;
};

class AccumulatorCount : public TimeTest, public ::testing::WithParamInterface<AccumulatorCase> {};

TEST_P(AccumulatorCount, RunsAsManyStepsAsTheScaledTimeHolds) {
  const auto& c = GetParam();
  Time::SetFixedDeltaTime(c.step);
  Time::SetTimeScale(c.timeScale);
  int hooked = 0;
  // Counts the steps a second way, so the runtime's own figure is compared with the hooks that
  // really ran.
  auto sub = Runtime::physicsStepHooks().Subscribe([&] { ++hooked; });
  int total = 0;
  for (int i = 0; i < c.frames; ++i) {
    runtime.Frame(c.frameTime);
    total += runtime.lastFrameSteps();
  }
  EXPECT_EQ(total, c.expectedSteps);
  EXPECT_EQ(hooked, c.expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(Cases, AccumulatorCount,
                         ::testing::Values(AccumulatorCase{0.016f, 0.01f, 1.0f, 1000, 1600},
                                           AccumulatorCase{0.016f, 0.01f, 1.0f, 5, 8},
                                           AccumulatorCase{0.005f, 0.01f, 1.0f, 10, 5},
                                           AccumulatorCase{0.03f, 0.01f, 1.0f, 10, 30},
                                           AccumulatorCase{0.01f, 0.01f, 0.5f, 100, 50},
                                           AccumulatorCase{0.01f, 0.01f, 0.0f, 100, 0}));

TEST_F(TimeTest, SixteenMillisecondFramesAlternateOneAndTwoSteps) {
  Time::SetFixedDeltaTime(0.01f);
  std::vector<int> steps;
  for (int i = 0; i < 5; ++i) {
    runtime.Frame(0.016f);
    steps.push_back(runtime.lastFrameSteps());
  }
  // In milliseconds, the time on hand is 16, 22, 18, 24 and 20. Taking out whole steps of 10
  // leaves 6, 2, 8, 4 and 0, which gives 1, 2, 1, 2 and 2 steps.
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 1, 2, 2}));
}

TEST_F(TimeTest, FrameTimeEqualToTheStepGivesExactlyOneStepPerFrameForEver) {
  for (float step : {0.01f, 0.02f, 1.0f / 60.0f, 0.0005f}) {
    Time::SetFixedDeltaTime(step);
    engine::FixedStepAccumulator acc;
    int wrong = 0;
    // Adds 1 for a frame that does not give exactly one step. Over a million frames, even a tiny
    // rounding drift would show up as a skipped or doubled step.
    for (int i = 0; i < 1000000; ++i) wrong += acc.Advance(step, step) != 1;
    EXPECT_EQ(wrong, 0) << step;
  }
  // And through the runtime's own frame function.
  Time::SetFixedDeltaTime(0.01f);
  int wrong = 0;
  for (int i = 0; i < 100000; ++i) {
    runtime.StepVirtualFrame();
    wrong += runtime.lastFrameSteps() != 1;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Time::frameCount(), 100000);
  EXPECT_NEAR(Time::fixedTimeAsDouble(), 1000.0, 1e-3);
  // Exact equality is intended: with one step per frame, the fixed clock and the frame clock must
  // not drift apart at all.
  EXPECT_EQ(Time::fixedTimeAsDouble(), Time::timeAsDouble());
}

TEST_F(TimeTest, ClocksFollowTheTimeScale) {
  runtime.Frame(0.1f);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  Time::SetTimeScale(0.3f);
  runtime.Frame(0.1f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f * 0.3f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  // The first frame adds 0.1 s and the second 0.1 * 0.3 = 0.03 s, while the unscaled clock gains
  // the full 0.1 s both times.
  EXPECT_NEAR(Time::time(), 0.13f, 1e-6f);
  EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-6f);
  EXPECT_EQ(Time::realtimeSinceStartup(), Time::unscaledTime());
  Time::SetTimeScale(0.0f);
  runtime.Frame(0.1f);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_NEAR(Time::time(), 0.13f, 1e-6f);
  EXPECT_NEAR(Time::unscaledTime(), 0.3f, 1e-6f);
  EXPECT_EQ(runtime.lastFrameSteps(), 0);
}

TEST_F(TimeTest, InsideAPhysicsStepTheFrameTimeIsTheStep) {
  Time::SetFixedDeltaTime(0.01f);
  std::vector<float> deltas;
  std::vector<double> times;
  auto sub = Runtime::physicsStepHooks().Subscribe([&] {
    EXPECT_TRUE(Time::inFixedTimeStep());
    deltas.push_back(Time::deltaTime());
    times.push_back(Time::timeAsDouble());
  });
  // 0.025 s holds two steps of 0.01 s and leaves 0.005 s over. Inside the steps the delta reads
  // 0.01, and after the frame it reads 0.025 again.
  runtime.Frame(0.025f);
  EXPECT_FALSE(Time::inFixedTimeStep());
  EXPECT_EQ(deltas, (std::vector<float>{0.01f, 0.01f}));
  ASSERT_EQ(times.size(), 2u);
  // The step is stored as a float, so the expected time is built from the float value; the double
  // 0.01 is a slightly different number.
  EXPECT_DOUBLE_EQ(times[1], 2.0 * static_cast<double>(0.01f));
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.025f);
}

TEST_F(TimeTest, InvalidScaleAndStepAreRefused) {
  engine::LogCapture log;
  Time::SetTimeScale(-1.0f);
  Time::SetFixedDeltaTime(0.0f);
  Time::SetFixedDeltaTime(-0.01f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
  // One entry for each refused setting. The scale and step checked above still have their
  // defaults.
  EXPECT_EQ(log.entries().size(), 3u);
  runtime.Frame(-5.0f);  // a clock going backwards counts as no time
  EXPECT_EQ(Time::unscaledTime(), 0.0f);
}

TEST_F(TimeTest, ScriptedFrameTimes) {
  const float script[] = {0.1f, 0.2f, 0.05f};
  runtime.RunFrames(script);
  EXPECT_EQ(Time::frameCount(), 3);
  EXPECT_NEAR(Time::unscaledTime(), 0.35f, 1e-6f);
  int frames = 0;
  // The condition is counted once per frame, so this call takes 4 frames. The next one uses up its
  // limit of 3, and with the 3 scripted frames the total is 10.
  EXPECT_TRUE(runtime.RunUntil([&] { return ++frames == 4; }, 0.1f, 10));
  EXPECT_FALSE(runtime.RunUntil([] { return false; }, 0.1f, 3));
  EXPECT_EQ(Time::frameCount(), 10);
}

}  // namespace

namespace {

// A driver inside the frame asks for the virtual clock and gets one tick per virtual frame.
class TickDriver : public engine::Component {
 public:
  int ticks = 0;
  int lastTick = 2500;

 protected:
  // From the next outer frame on, one call to Frame runs up to 1000 virtual frames.
  void Start() override { Runtime::BeginVirtualClock(1000); }
  void FixedUpdate() override {
    // Turning the clock off from within a step ends the current batch early instead of letting it
    // run to 1000.
    if (++ticks == lastTick) Runtime::EndVirtualClock();
  }
};

TEST_F(TimeTest, VirtualClockRunsBatchesOfOneStepFramesUntilTurnedOff) {
  Time::SetFixedDeltaTime(0.01f);
  int inputs = 0, renders = 0;
  auto in = Runtime::inputHooks().Subscribe([&] { ++inputs; });
  auto out = Runtime::renderHooks().Subscribe([&] { ++renders; });
  auto* driver = engine::GameObject::Create("driver")->AddComponent<TickDriver>();

  runtime.Frame(0.016f);  // a real frame: Start turns the clock on, one step
  EXPECT_EQ(driver->ticks, 1);
  runtime.Frame(0.016f);
  EXPECT_EQ(driver->ticks, 1001);
  EXPECT_EQ(Time::frameCount(), 1001);
  runtime.Frame(0.016f);
  runtime.Frame(0.016f);  // stops after the 2500th tick
  EXPECT_EQ(driver->ticks, 2500);
  EXPECT_FALSE(Runtime::virtualClockActive());
  // One real frame, two full batches, and a third cut short at tick 2500: 1 + 1000 + 1000 + 499 =
  // 2500 frames.
  EXPECT_EQ(Time::frameCount(), 1 + 1000 + 1000 + 499);
  EXPECT_NEAR(Time::fixedTimeAsDouble(), 25.0, 1e-4);
  // Input and render hooks run once per outer frame, not per virtual frame, hence 4 calls against
  // 2500 ticks.
  EXPECT_EQ(inputs, 4);
  EXPECT_EQ(renders, 4);

  runtime.Frame(0.016f);  // real frames again; the 0.006 s left from the first frame still counts
  EXPECT_EQ(Time::frameCount(), 2501);
  // 0.006 s + 0.016 s = 0.022 s, which holds two steps. The virtual frames in between left the
  // remainder untouched.
  EXPECT_EQ(driver->ticks, 2500 + 2);
}

}  // namespace
