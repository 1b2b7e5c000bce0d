// Drawn traces: simplification of raw samples, per-point speeds and the stepping operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "engine/math/Curve.h"
#include "model/GameSettings.h"
#include "model/PlayerTraceInput.h"

using namespace slugrace;
using engine::Vector2;

namespace {

// The curve returns its input for speeds from 0 to 1000, so the expected speeds in the tests show
// only the distance, the time and the power factor.
GameSettings IdentityCurveSettings() {
  GameSettings s;
  s.slugTraceSpeedModifierCurve = engine::AnimationCurve::Linear(0, 0, 1000, 1000);
  return s;
}

// skipped counts the samples dropped directly before this point, so a rest is recorded on the
// point that ends it.
struct Kept {
  Vector2 at;
  int skipped;
};

// fraction is the length of the last segment in sample intervals, where 1 is a whole one; dropped
// is the total over the trace.
struct SimplifyCase {
  const char* name;
  std::vector<Vector2> raw;
  float fraction;
  std::vector<Kept> kept;
  int dropped;
};

class Simplify : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(Simplify, DropsRestingSamples) {
  const auto& c = GetParam();
  // Starts at a value no count can have, so the test fails if the function does not write it.
  int dropped = -1;
  auto out = PlayerTraceInput::SimplifyRawPoints(c.raw, c.fraction, 0.01f, dropped);
  EXPECT_EQ(dropped, c.dropped);
  ASSERT_EQ(out.size(), c.kept.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].targetPosition, c.kept[i].at) << "point " << i;
    EXPECT_EQ(out[i].ticksSkipped, c.kept[i].skipped) << "point " << i;
  }
}

// The first and last samples are kept even when they coincide. In restInTheMiddle the samples at
// index 2 and 3 lie on the one at index 1 and are dropped, and (2, 0) carries the 2. In
// driftFromAnchor each step is only 0.004, below the 0.01 limit; measured from the previous sample
// the whole drift would vanish, but 1.012 is 0.012 from the anchor at 1 and so is kept.
INSTANTIATE_TEST_SUITE_P(
    Trace, Simplify,
    ::testing::Values(
        SimplifyCase{"twoSamples", {{0, 0}, {0, 0}}, 1.0f, {{{0, 0}, 0}, {{0, 0}, 0}}, 0},
        SimplifyCase{"allAtOnePlace", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, 1.0f, {{{1, 1}, 0}, {{1, 1}, 3}}, 3},
        // With a partial last segment the last two samples stay even at rest.
        SimplifyCase{"partialLastSegmentKeepsTwo",
                     {{0, 0}, {1, 0}, {1, 0}, {1, 0}},
                     0.5f,
                     {{{0, 0}, 0}, {{1, 0}, 0}, {{1, 0}, 0}, {{1, 0}, 0}},
                     0},
        // A rest is measured from the last kept sample, so a slow drift is dropped as a whole
        // until it leaves the anchor's reach.
        SimplifyCase{"driftFromAnchor",
                     {{0, 0}, {1, 0}, {1.004f, 0}, {1.008f, 0}, {1.012f, 0}, {2, 0}},
                     1.0f,
                     {{{0, 0}, 0}, {{1, 0}, 0}, {{1.012f, 0}, 2}, {{2, 0}, 0}},
                     2},
        SimplifyCase{"restInTheMiddle",
                     {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}},
                     1.0f,
                     {{{0, 0}, 0}, {{1, 0}, 0}, {{2, 0}, 2}, {{3, 0}, 0}},
                     2}),
    [](const auto& info) { return std::string(info.param.name); });

// The counter holds at most 65535, the largest unsigned 16-bit value. Samples 1 to 65535 are
// dropped, sample 65536 has to be kept to carry the full count, two more are dropped, and the last
// is kept: 3 kept and 65537 dropped make 65540.
TEST(TraceSimplify, LongRestIsCutAtTheCounterLimit) {
  std::vector<Vector2> raw(65540, Vector2{2, 2});
  int dropped = 0;
  auto out = PlayerTraceInput::SimplifyRawPoints(raw, 1.0f, 0.01f, dropped);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].ticksSkipped, 65535);
  EXPECT_EQ(out[2].ticksSkipped, 2);
  EXPECT_EQ(dropped, 65537);
}

TEST(TraceFromSamples, TimingNearFinishAndSpeeds) {
  engine::LogCapture log;
  GameSettings s = IdentityCurveSettings();
  // 0 -> 0.5 (10 units/s), a rest of 3 samples, then 0.5 further in a half-length last segment.
  std::vector<Vector2> raw{{0, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {1.0f, 0}, {1.5f, 0}};
  PlayerTraceInput t(raw, 5, 0.5f, 0.05f, nullptr, s);
  // The time is 0.025 + 0.3 = 0.325 s. It follows from the seven raw samples, not from the four
  // points left after simplification.
  EXPECT_FLOAT_EQ(t.finishTime, 0.5f * 0.05f + 6 * 0.05f);
  bool logged = false;
  // The prefix "TOTAL INPUT TIME:" is 17 characters long, so the number starts at position 17. It
  // is compared exactly, so the log must print enough digits to give back the same float.
  for (const auto& e : log.entries())
    if (e.text.rfind("TOTAL INPUT TIME:", 0) == 0) logged = std::stof(e.text.substr(17)) == t.finishTime;
  EXPECT_TRUE(logged);
  // L = n - 2 = 5: samples 2, 3, 4 are dropped.
  ASSERT_EQ(t.inputPoints.size(), 4u);
  // The index was given as raw sample 5. Three samples before it are dropped, so it must move to 2
  // to go on naming the same point.
  EXPECT_EQ(t.nearFinishLineIndex, 2);
  EXPECT_EQ(t.inputPoints[2].ticksSkipped, 3);

  // No slug: power level 1, factor 0.8.
  EXPECT_EQ(t.inputPoints[0].traceSpeed, 0.0f);
  // The segment is 0.5 long and takes 0.05 s, so 10 units/s, times 0.8 gives 8.
  EXPECT_FLOAT_EQ(t.inputPoints[1].traceSpeed, 8.0f);
  // This is the trace speed divided by 20: 8 / 20 = 0.4. PowerScalesTheDrawnSpeed shows the same
  // divisor with a sample time of 0.1.
  EXPECT_FLOAT_EQ(t.inputPoints[1].processedSpeed, 0.4f);
  EXPECT_EQ(t.inputPoints[1].processedWaitTime, 0.0f);
  // At a sample time of 0.05 the three skipped samples make a wait of 3.
  EXPECT_FLOAT_EQ(t.inputPoints[2].processedWaitTime, 3.0f);
  // The last segment takes half a sample interval: 0.5 / 0.025 = 20 units/s.
  EXPECT_FLOAT_EQ(t.inputPoints[3].traceSpeed, 16.0f);
  EXPECT_TRUE(t.IsValid());
}

TEST(TraceSpeeds, PowerScalesTheDrawnSpeed) {
  GameSettings s = IdentityCurveSettings();
  auto slug = std::make_shared<SlugData>();
  // At the maximum power level the factor is 1.2, against 0.8 at level 1, so the drawn speed of 1
  // / 0.1 = 10 becomes 12.
  slug->powerLevel = s.maxStatLevel;
  PlayerTraceInput t({{0, 0}, {1, 0}, {2, 0}}, 0, 1.0f, 0.1f, slug, s);
  EXPECT_FLOAT_EQ(t.inputPoints[1].traceSpeed, 12.0f);

  s.traceSpeedMobileMultiplier = 2.0f;
  // This curve gives a tenth of its input. The drawn 10 units/s with multiplier 2, curve and power
  // factor 1.2 come to 10 * 2 * 0.1 * 1.2 = 2.4.
  s.slugTraceSpeedModifierCurve = engine::AnimationCurve::Linear(0, 0, 100, 10);
  PlayerTraceInput scaled({{0, 0}, {1, 0}, {2, 0}}, 0, 1.0f, 0.1f, slug, s);
  EXPECT_FLOAT_EQ(scaled.inputPoints[1].traceSpeed, 2.4f);
  // The divisor stays 20 although the sample time is now 0.1, so it does not follow the interval
  // at which the trace was drawn.
  EXPECT_FLOAT_EQ(scaled.inputPoints[1].processedSpeed, 2.4f / 20.0f);
}

// Fills the points directly, without the sample constructor, so no simplification or speed
// calculation touches them. Point i lies at x = i, which lets a test tell from a position which
// point it got.
PlayerTraceInput Steps(int count) {
  PlayerTraceInput t;
  t.tickTime = 0.05f;
  for (int i = 0; i < count; ++i) t.inputPoints.emplace_back(Vector2{static_cast<float>(i), 0}, 0);
  return t;
}

TEST(TraceStepping, NextTargetAndFinalFlag) {
  auto t = Steps(3);
  EXPECT_EQ(t.GetStartingPosition(), (Vector2{0, 0}));
  // The direction is not normalised: its length here is the distance from the first point to the
  // third.
  EXPECT_EQ(t.GetStartingDirection(), (Vector2{2, 0}));
  bool final = false;
  // Each call moves on by one point. A new trace aims at point 0, so three points allow two calls,
  // and the second one sets the final flag.
  ASSERT_NE(t.Sim_GetNextTarget(final), nullptr);
  EXPECT_FALSE(final);
  PlayerInputPoint* last = t.Sim_GetNextTarget(final);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(final);
  EXPECT_EQ(last->targetPosition, (Vector2{2, 0}));
  EXPECT_EQ(t.Sim_GetNextTarget(final), nullptr);  // past the end: no point, no crash
}

TEST(TraceStepping, FinishLineIsTheLastFourPoints) {
  auto shortTrace = Steps(4);
  EXPECT_TRUE(shortTrace.VerifyFinishLine());
  auto t = Steps(10);
  // With ten points the last four are 6 to 9, so 5 is just outside and 6 just inside. A trace of
  // four points is within the range from its start.
  t.targetPoint_Index = 5;
  EXPECT_FALSE(t.VerifyFinishLine());
  t.targetPoint_Index = 6;
  EXPECT_TRUE(t.VerifyFinishLine());
  // This check compares with the stored index, not with the number of points, and the index itself
  // counts as near.
  t.nearFinishLineIndex = 6;
  EXPECT_TRUE(t.IsNearFinishLine());
  t.targetPoint_Index = 5;
  EXPECT_FALSE(t.IsNearFinishLine());
}

TEST(TraceStepping, SleepConsumesTheWait) {
  auto t = Steps(3);
  t.targetPoint_Index = 1;
  // The wait belongs to the point now aimed at. It goes from 3 to 2, then to 0, and the third call
  // finds nothing left and hands its whole 0.5 back as excess.
  t.inputPoints[1].processedWaitTime = 3.0f;
  float excess = -1.0f;
  EXPECT_TRUE(t.Sleep(1.0f, excess));
  EXPECT_EQ(excess, 0.0f);
  EXPECT_TRUE(t.Sleep(2.0f, excess));  // exactly used up still counts as resting
  EXPECT_EQ(excess, 0.0f);
  EXPECT_FALSE(t.Sleep(0.5f, excess));
  EXPECT_EQ(excess, 0.5f);
}

struct InvalidCase {
  const char* name;
  int points;
  float tickTime;
};

class InvalidTraces : public ::testing::TestWithParam<InvalidCase> {};

// Fewer than three points, or a tick time that is not positive and finite, make a trace invalid.
// It must still hold finite numbers, and its operations must still be callable, even with no
// points at all.
TEST_P(InvalidTraces, AreReportedAndNeverCrash) {
  const auto& c = GetParam();
  GameSettings s = IdentityCurveSettings();
  std::vector<Vector2> raw;
  for (int i = 0; i < c.points; ++i) raw.push_back({static_cast<float>(i), 0});
  engine::LogCapture log;
  PlayerTraceInput t(raw, 0, 1.0f, c.tickTime, nullptr, s);
  EXPECT_FALSE(t.IsValid());
  for (const auto& p : t.inputPoints) {
    EXPECT_TRUE(std::isfinite(p.traceSpeed));
    EXPECT_TRUE(std::isfinite(p.processedSpeed));
    EXPECT_TRUE(std::isfinite(p.processedWaitTime));
  }
  (void)t.GetStartingPosition();
  (void)t.GetStartingDirection();
  bool final = false;
  float excess = 0;
  // The results are ignored here; what matters is that the calls return.
  t.Sim_GetNextTarget(final);
  t.Sleep(0.1f, excess);
  EXPECT_TRUE(std::isfinite(t.GetCappedSimSpeed()));
}

// NaN and infinity need cases of their own: a comparison with NaN is false, so a test such as
// tickTime <= 0 would let it through, and infinity is greater than 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Trace, InvalidTraces,
                         ::testing::Values(InvalidCase{"noPoints", 0, 0.05f}, InvalidCase{"onePoint", 1, 0.05f},
                                           InvalidCase{"twoPoints", 2, 0.05f}, InvalidCase{"zeroTick", 5, 0.0f},
                                           InvalidCase{"negativeTick", 5, -0.05f}, InvalidCase{"nanTick", 5, kNaN},
                                           InvalidCase{"infiniteTick", 5, kInf}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TraceFromDecoded, FailedDecodeHasNoPoints) {
  engine::LogCapture log;
  auto t = PlayerTraceInput::FromDecoded(false, DecodedTrace{}, IdentityCurveSettings());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ERROR: INVALID TRACE STRING"));
  EXPECT_TRUE(t.inputPoints.empty());
  EXPECT_FALSE(t.IsValid());

  DecodedTrace d;
  d.tickTime = 0.05f;
  // Decoded points already carry their skipped counts, so the 2 on the last one becomes a wait of
  // 2.
  d.inputPoints = {PlayerInputPoint({0, 0}, 0), PlayerInputPoint({0.5f, 0}, 0), PlayerInputPoint({1, 0}, 2)};
  auto ok = PlayerTraceInput::FromDecoded(true, d, IdentityCurveSettings());
  EXPECT_TRUE(log.Contains("VALID TRACE PARSED"));
  EXPECT_TRUE(ok.IsValid());
  EXPECT_FLOAT_EQ(ok.inputPoints[2].processedWaitTime, 2.0f);
  // This way of building a trace sets no finish time, so it stays 0.
  EXPECT_EQ(ok.finishTime, 0.0f);
}

}  // namespace
