/*
 * Checks keyframe curves from evaluation to JSON. Evaluate finds the segment around a time and
 * blends the two values with the left key's out tangent and the right key's in tangent; outside
 * the keys it holds the end values, and an infinite tangent turns the segment into a step. The
 * JSON tests cover reading, sorting, writing and the refusal of malformed keys.
 */
#include "engine/math/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::AnimationCurve;
using engine::Keyframe;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// One row of the table: evaluating curve at t must give expected, and name labels a failure.
struct CurveCase {
  const char* name;
  AnimationCurve curve;
  float t;
  float expected;
};

// Left key's out tangent 2 and right key's in tangent -1 over a width of 2; the other two
// tangents are poison values that must never be read.
AnimationCurve Asymmetric() { return AnimationCurve({{0, 0, 100, 2}, {2, 1, -1, 100}}); }
}  // namespace

TEST(AnimationCurve, EvaluateTable) {
  // The slope is (30 - 10) / 4 = 5, so time 1 gives 15.
  const AnimationCurve linear = AnimationCurve::Linear(0, 10, 4, 30);
  const AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  // The second segment runs from 10 to 4 with flat tangents, so its middle at time 2 is 7.
  const AnimationCurve three({{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 4, 0, 0}});
  const AnimationCurve step({{0, 5, 0, kInf}, {1, 9, 0, 0}});
  // Here the infinity sits on the right key's in tangent; either side is enough to hold the left
  // value until the right key is reached.
  const AnimationCurve stepIn({{0, 5, 0, 0}, {1, 9, -kInf, 0}});
  const CurveCase cases[] = {
      {"no keys", AnimationCurve(), 3.0f, 0.0f},
      {"single key before", AnimationCurve::Constant(7.5f), -100.0f, 7.5f},
      {"single key after", AnimationCurve::Constant(7.5f), 100.0f, 7.5f},
      {"linear start", linear, 0.0f, 10.0f},
      {"linear quarter", linear, 1.0f, 15.0f},
      {"linear middle", linear, 2.0f, 20.0f},
      {"linear end", linear, 4.0f, 30.0f},
      {"clamped below", linear, -5.0f, 10.0f},
      {"clamped above", linear, 50.0f, 30.0f},
      {"flat tangents middle", flat, 0.5f, 0.5f},
      {"flat tangents quarter", flat, 0.25f, 0.15625f},  // 3u^2 - 2u^3
      {"asymmetric tangents", Asymmetric(), 1.0f, 1.25f},  // 0.125*4 + 0.5*1 - 0.125*(-2)
      {"three keys, at middle key", three, 1.0f, 10.0f},
      {"three keys, second segment", three, 2.0f, 7.0f},
      {"step holds left value", step, 0.999f, 5.0f},
      {"step reaches right key", step, 1.0f, 9.0f},
      {"infinite in tangent is a step too", stepIn, 0.5f, 5.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.curve.Evaluate(c.t), c.expected) << c.name;
  }
}

TEST(AnimationCurve, LinearIsExactAtIntegerPlacesAndFlatWhenZeroWidth) {
  // Points by place: exact values matter because they are rounded half to even afterwards.
  const AnimationCurve points = AnimationCurve::Linear(0, 100, 4, 20);
  // Compared without tolerance: place 3 must be exactly 40, since a tiny error could push a later
  // tie to the wrong side.
  for (int k = 0; k <= 4; ++k) EXPECT_EQ(points.Evaluate(static_cast<float>(k)), 100.0f - 20.0f * k) << k;
  // Both keys lie at time 2, where the slope would be 5 / 0; the tangent is set to 0 instead.
  // Earlier times give 3 and later ones 8.
  const AnimationCurve degenerate = AnimationCurve::Linear(2, 3, 2, 8);
  EXPECT_EQ(degenerate.keys[0].outTangent, 0.0f);
  EXPECT_EQ(degenerate.Evaluate(1.0f), 3.0f);
  EXPECT_EQ(degenerate.Evaluate(5.0f), 8.0f);
}

TEST(AnimationCurve, NaNTimeGivesTheFirstValue) {
  const AnimationCurve linear = AnimationCurve::Linear(0, 10, 4, 30);
  // Comparisons with NaN are false, so range checks alone would not settle which value to return.
  EXPECT_EQ(linear.Evaluate(std::nanf("")), 10.0f);
}

TEST(AnimationCurve, JsonRoundTripSortsAndAcceptsInfinityAndMissingTangents) {
  // The keys come out of order, and infinities are strings because JSON has no number for them.
  const auto j = nlohmann::json::parse(R"({"keys":[
      {"time":2,"value":1,"inTangent":-1,"outTangent":"Infinity"},
      {"time":0,"value":0,"outTangent":2},
      {"time":3,"value":4,"inTangent":"-Infinity","outTangent":0}]})");
  const AnimationCurve c = j.get<AnimationCurve>();
  ASSERT_EQ(c.keys.size(), 3u);
  // The key at time 0 moves to the front, and its missing inTangent reads as 0.
  EXPECT_EQ(c.keys[0], (Keyframe{0, 0, 0, 2}));
  EXPECT_EQ(c.keys[1], (Keyframe{2, 1, -1, kInf}));
  EXPECT_EQ(c.keys[2], (Keyframe{3, 4, -kInf, 0}));

  const nlohmann::json back = c;
  EXPECT_EQ(back["keys"][1]["outTangent"], "Infinity");
  EXPECT_EQ(back["keys"][2]["inTangent"], "-Infinity");
  EXPECT_EQ(back.get<AnimationCurve>(), c);

  const nlohmann::ordered_json ordered = c;
  // An ordered_json keeps insertion order, so this also fixes the order in which fields are
  // written; plain json would sort them by name.
  EXPECT_EQ(ordered.dump(),
            R"({"keys":[{"time":0.0,"value":0.0,"inTangent":0.0,"outTangent":2.0},)"
            R"({"time":2.0,"value":1.0,"inTangent":-1.0,"outTangent":"Infinity"},)"
            R"({"time":3.0,"value":4.0,"inTangent":"-Infinity","outTangent":0.0}]})");
  EXPECT_EQ(ordered.get<AnimationCurve>(), c);
}

TEST(AnimationCurve, JsonRejectsMalformedKeys) {
  // Tangents may be left out, but a key without a time is refused.
  EXPECT_ANY_THROW(nlohmann::json::parse(R"({"keys":[{"value":1}]})").get<AnimationCurve>());
  // A string is accepted as a tangent for the infinities, not for other words.
  EXPECT_ANY_THROW(nlohmann::json::parse(R"({"keys":[{"time":0,"value":1,"inTangent":"steep"}]})")
                       .get<AnimationCurve>());
  // The "keys" array itself is required.
  EXPECT_ANY_THROW(nlohmann::json::parse(R"({"points":[]})").get<AnimationCurve>());
}
