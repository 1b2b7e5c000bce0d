#include <gtest/gtest.h>

#include <limits>

#include "engine/geometry/Clipping.h"

namespace engine {
namespace {

Path Square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
Path Cw(Path p) {
  Reverse(p);
  return p;
}

TEST(ClipperScaling, FloorsInFloatAndScalesBack) {
  ClipperLib::Path out;
  ASSERT_TRUE(ToClipperPath({{0.00005f, -0.00005f}, {1.25f, -3.5f}, {0.1f, -0.1f}}, out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], ClipperLib::IntPoint(0, -1));  // floor, not truncation
  EXPECT_EQ(out[1], ClipperLib::IntPoint(12500, -35000));
  // 0.1f × 1e4 in float is exactly 1000; the floor keeps it.
  EXPECT_EQ(out[2], ClipperLib::IntPoint(1000, -1000));
  Path back = FromClipperPath(out);
  EXPECT_EQ(back[0], (Vector2{0.0f, -0.0001f}));
  EXPECT_EQ(back[1], (Vector2{1.25f, -3.5f}));
}

TEST(ClipperScaling, RefusesPointsThatCannotBeConverted) {
  ClipperLib::Path out{{7, 7}};
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(ToClipperPath({{0, 0}, {std::nanf(""), 1}}, out));
  EXPECT_FALSE(ToClipperPath({{0, 0}, {inf, 1}}, out));
  EXPECT_FALSE(ToClipperPath({{0, 0}, {1e30f, 1}}, out));
  EXPECT_EQ(out.size(), 1u);  // left untouched
  std::string error;
  EXPECT_FALSE(Difference({Square(0, 0, 1, 1)}, {{{0, 0}, {inf, 0}, {0, 1}}}, &error));
  EXPECT_EQ(error, "clip path 0 has a point out of range");
  EXPECT_FALSE(Union({Square(0, 0, 1, 1), {{0, 0}, {1, std::nanf("")}, {0, 1}}}, &error));
  EXPECT_EQ(error, "subject path 1 has a point out of range");
}

TEST(ClipperDifference, HoledTrackMinusDirtKeepsHoleAndCutsPatch) {
  // A ring track (hole in the middle) with a dirt patch on the ring and another one
  // overlapping the hole's edge.
  const Paths track{Square(0, 0, 10, 10), Cw(Square(4, 4, 6, 6))};
  const Paths dirt{Square(1, 1, 2, 2), Square(5, 3, 7, 5)};
  std::optional<Paths> cut = Difference(track, dirt);
  ASSERT_TRUE(cut);
  // 100 − 4 (hole) − 1 (patch) − (4 − 1) (second patch, less its part inside the hole).
  EXPECT_NEAR(SignedArea(*cut), 92.0f, 1e-4f);
  EXPECT_EQ(CheckOrientation(*cut), std::nullopt);  // outers CCW, holes CW
  EXPECT_EQ(cut->size(), 3u);  // the outer, the patch hole, the merged hole
  struct Case {
    Vector2 p;
    bool onTrack;
  } cases[] = {{{0.5f, 0.5f}, true}, {{1.5f, 1.5f}, false}, {{5.0f, 5.0f}, false},
               {{6.5f, 3.5f}, false}, {{8.0f, 8.0f}, true},  {{3.5f, 5.0f}, true}};
  for (const Case& c : cases) EXPECT_EQ(ContainsPoint(*cut, c.p), c.onTrack) << c.p.x << "," << c.p.y;
}

TEST(ClipperDifference, ClockwiseClipCutsNothingUnderPositiveFill) {
  std::optional<Paths> cut = Difference({Square(0, 0, 4, 4)}, {Cw(Square(1, 1, 2, 2))});
  ASSERT_TRUE(cut);
  EXPECT_NEAR(SignedArea(*cut), 16.0f, 1e-4f);
  ASSERT_EQ(cut->size(), 1u);
}

TEST(ClipperUnion, OverlappingMergeDisjointStaySeparate) {
  struct Case {
    Paths puddles;
    std::size_t paths;
    float area;
  } cases[] = {
      {{Square(0, 0, 2, 2), Square(1, 1, 3, 3)}, 1, 7.0f},
      {{Square(0, 0, 2, 2), Square(5, 5, 6, 6)}, 2, 5.0f},
      {{Square(0, 0, 2, 2), Square(0.5f, 0.5f, 1, 1)}, 1, 4.0f},  // one inside the other
      {{Cw(Square(0, 0, 2, 2))}, 0, 0.0f},  // positive fill: a clockwise path is empty
      {{}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    std::optional<Paths> merged = Union(c.puddles);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->size(), c.paths);
    EXPECT_NEAR(SignedArea(*merged), c.area, 1e-4f);
    for (const Path& p : *merged) EXPECT_TRUE(IsCounterClockwise(p));
  }
}

TEST(ClipperUnion, ResultIsOnTheTenThousandthGrid) {
  std::optional<Paths> merged = Union({{{0.12345f, 0}, {1, 0}, {1, 1}}});
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->size(), 1u);
  bool found = false;
  for (Vector2 p : (*merged)[0]) found = found || p.x == 1234.0f / 10000.0f;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace engine
