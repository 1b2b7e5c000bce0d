/*
 * Checks the easing curves at both ends and at the mid-point against a table of hand-worked
 * values, then the clamping of time and the lookup between curves and names. The same table drives
 * the value loop and the name round trip, so a new row is covered by both, and a curve without a
 * row by neither.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/Ease.h"

namespace engine {
namespace {

struct EaseCase {
  Ease ease;
  float atHalf;
};

// Mid-point values worked out by hand from the published equations.
const EaseCase kCases[] = {
    {Ease::Linear, 0.5f},
    {Ease::InSine, 0.29289322f},     // 1 - cos(pi/4)
    {Ease::OutSine, 0.70710678f},    // sin(pi/4)
    {Ease::InOutSine, 0.5f},
    {Ease::InQuad, 0.25f},
    {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},
    {Ease::InCubic, 0.125f},
    {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},
    {Ease::InQuart, 0.0625f},
    {Ease::OutQuart, 0.9375f},
    {Ease::InQuint, 0.03125f},
    {Ease::OutQuint, 0.96875f},
    {Ease::InExpo, 0.03125f},        // 2^-5
    {Ease::OutExpo, 0.96875f},
    {Ease::InOutExpo, 0.5f},
    {Ease::InCirc, 0.13397460f},     // 1 - sqrt(3)/2
    {Ease::OutCirc, 0.86602540f},
    {Ease::InBack, -0.08769750f},    // 0.25 * (2.70158 * 0.5 - 1.70158)
    {Ease::OutBack, 1.08769750f},
    {Ease::InOutBack, 0.5f},
    {Ease::OutBounce, 0.765625f},    // 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75
    {Ease::InBounce, 0.234375f},
    {Ease::InOutBounce, 0.5f},
    {Ease::OutElastic, 1.015625f},   // 2^-5 * sin(0.425 * 2pi / 0.3) + 1, the sine is 0.5
    {Ease::InElastic, -0.015625f},
    {Ease::InOutElastic, 0.5f},
};

TEST(Ease, EndsAndMidpointFollowThePublishedEquations) {
  for (const auto& c : kCases) {
    // The loop shares its expectations between all rows, so the trace is what tells which curve
    // failed.
    SCOPED_TRACE(std::string(EaseName(c.ease)));
    EXPECT_NEAR(Evaluate(c.ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 2e-6f);
    EXPECT_NEAR(Evaluate(c.ease, 1.0f), 1.0f, 1e-6f);
  }
}

TEST(Ease, ClampsOutsideTheUnitRangeAndRejectsNaN) {
  EXPECT_EQ(Evaluate(Ease::OutBack, -3.0f), Evaluate(Ease::OutBack, 0.0f));
  EXPECT_EQ(Evaluate(Ease::OutBack, 7.0f), Evaluate(Ease::OutBack, 1.0f));
  // NaN fails every ordered comparison, so a plain range check can let it through; the expected
  // result is the start value.
  EXPECT_EQ(Evaluate(Ease::InQuad, std::nanf("")), 0.0f);
}

TEST(Ease, NamesRoundTrip) {
  // A failed lookup also fails here, since an empty optional never equals a curve.
  for (const auto& c : kCases) EXPECT_EQ(EaseFromName(EaseName(c.ease)), c.ease);
  EXPECT_FALSE(EaseFromName("outback").has_value());
  EXPECT_FALSE(EaseFromName("").has_value());
}

}  // namespace
}  // namespace engine
