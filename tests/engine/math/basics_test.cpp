/*
 * Pins down the small numeric building blocks: rounding and interpolation, vectors, colour bytes
 * and 2D affine transforms. The tests share no state and concentrate on edge cases such as ties,
 * zero-width ranges, vectors too short to normalize and transforms without an inverse. Exact
 * comparison is used where the result must match to the bit, and a tolerance where rotation brings
 * in rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Affine2.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

using engine::Affine2;
using engine::Color;
using engine::Vector2;
using engine::Vector3;
namespace Mathf = engine::Mathf;

TEST(Mathf, RoundHalfEvenTable) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {{0.5f, 0.0f}, {1.5f, 2.0f}, {2.5f, 2.0f}, {-0.5f, -0.0f}, {-1.5f, -2.0f},
                        {-2.5f, -2.0f}, {2.4999998f, 2.0f}, {2.5000002f, 3.0f}, {7.0f, 7.0f}};
  // -0.0f and 0.0f compare equal, so the sign of a zero result is not checked here.
  for (const auto& c : cases) EXPECT_EQ(Mathf::RoundHalfEven(c.in), c.out) << c.in;
  EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
  EXPECT_EQ(Mathf::RoundToInt(4.5f), 4);
  // A tie outside the 32-bit range: it goes to the even neighbour, -10000000000.
  EXPECT_EQ(Mathf::RoundToInt64(-1e10 - 0.5), -10000000000LL);
}

TEST(Mathf, ClampLerpAndInverseLerp) {
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
  // The factor 1.5 is clamped to 1; unclamped it gives 2 + 1.5 * 4 = 8.
  EXPECT_EQ(Mathf::Lerp(2.0f, 6.0f, 1.5f), 6.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 6.0f, 1.5f), 8.0f);
  EXPECT_EQ(Mathf::InverseLerp(2.0f, 6.0f, 3.0f), 0.25f);
  // A range of zero width gives 0 instead of a division by zero.
  EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::MoveTowards(1.0f, 10.0f, 2.0f), 3.0f);
  // Just 0.5 is left, less than the step of 2, so it stops at the target.
  EXPECT_EQ(Mathf::MoveTowards(9.5f, 10.0f, 2.0f), 10.0f);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(Vector, NormalizeMagnitudeAndCross) {
  EXPECT_EQ(Vector2(3, 4).magnitude(), 5.0f);
  EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
  EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2());  // too short to have a direction
  EXPECT_EQ(Vector2::Lerp({0, 0}, {10, 20}, 2.0f), Vector2(10, 20));
  EXPECT_EQ(Vector3::Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
  EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
}

TEST(Color, BytesRoundTripAndClamp) {
  EXPECT_EQ(Color::ToByte(-1.0f), 0);
  EXPECT_EQ(Color::ToByte(2.0f), 255);
  for (int v : {0, 1, 127, 128, 254, 255}) {
    const auto b = static_cast<std::uint8_t>(v);
    EXPECT_EQ(Color::ToByte(Color::FromBytes(b, 0, 0).r), b) << v;
  }
}

TEST(Affine2, ComposeInvertAndMirror) {
  // The rightmost factor is applied first.
  const Affine2 m = Affine2::Translation({5, -2}) * Affine2::RotationDegrees(90) * Affine2::Scale({2, 3});
  const Vector2 p = m.Apply({1, 1});  // scale (2,3), turn to (-3,2), move to (2,0)
  EXPECT_NEAR(p.x, 2.0f, 1e-5f);
  EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  Affine2 inv;
  ASSERT_TRUE(m.TryInverse(inv));
  const Vector2 back = inv.Apply(p);
  EXPECT_NEAR(back.x, 1.0f, 1e-5f);
  EXPECT_NEAR(back.y, 1.0f, 1e-5f);
  // The larger of the scales 2 and 3; rotation does not change it.
  EXPECT_NEAR(m.MaxAxisScale(), 3.0f, 1e-5f);

  const Affine2 mirror = Affine2::Scale({-1, 1});
  // A negative determinant marks a flip.
  EXPECT_LT(mirror.Determinant(), 0.0f);
  EXPECT_EQ(mirror.Apply({2, 3}), Vector2(-2, 3));

  Affine2 none;
  // Scaling x to 0 loses information, so there is no way back.
  EXPECT_FALSE(Affine2::Scale({0, 1}).TryInverse(none));
  EXPECT_FALSE(Affine2::Scale({std::numeric_limits<float>::infinity(), 1}).TryInverse(none));
}
