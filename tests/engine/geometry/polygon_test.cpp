#include <gtest/gtest.h>

#include "engine/geometry/Polygon.h"

namespace engine {
namespace {

Path Square(float x0, float y0, float x1, float y1) {  // counter-clockwise
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
Path Cw(Path p) {
  Reverse(p);
  return p;
}

TEST(PolygonArea, SignedAreaFollowsOrientation) {
  struct Case {
    Path path;
    float area;
  } cases[] = {
      {Square(0, 0, 2, 3), 6.0f},
      {Cw(Square(0, 0, 2, 3)), -6.0f},
      {{{0, 0}, {4, 0}, {0, 3}}, 6.0f},
      {{{0, 0}, {4, 0}}, 0.0f},                  // fewer than 3 points
      {{{0, 0}, {1, 1}, {2, 2}}, 0.0f},          // collinear
      {{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, 10.0f},  // concave
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(SignedArea(c.path), c.area);
    EXPECT_FLOAT_EQ(Area(c.path), c.area < 0 ? -c.area : c.area);
    EXPECT_EQ(IsCounterClockwise(c.path), c.area > 0);
  }
  // Outer counter-clockwise with a clockwise hole: the covered area.
  EXPECT_FLOAT_EQ(SignedArea(Paths{Square(0, 0, 4, 4), Cw(Square(1, 1, 3, 3))}), 12.0f);
}

TEST(PolygonBounds, CoversAllPathsAndStartsEmpty) {
  EXPECT_TRUE(Bounds(Paths{}).empty());
  Bounds2 b = Bounds(Paths{Square(0, 1, 2, 3), {{-1, 5}, {0, 6}, {1, 5}}});
  EXPECT_EQ(b.min, (Vector2{-1, 1}));
  EXPECT_EQ(b.max, (Vector2{2, 6}));
  EXPECT_TRUE(b.Overlaps(Bounds(Square(2, 6, 3, 7))));  // touching corners overlap
  EXPECT_FALSE(b.Overlaps(Bounds(Square(2.5f, 0, 3, 1))));
  EXPECT_FALSE(b.Overlaps(Bounds2{}));
}

TEST(PolygonContains, HoledRegionIsClosed) {
  const Paths region{Square(0, 0, 4, 4), Cw(Square(1, 1, 3, 3))};
  struct Case {
    Vector2 p;
    bool inside;
  } cases[] = {
      {{0.5f, 0.5f}, true},   // in the ring
      {{3.5f, 2.0f}, true},
      {{2.0f, 2.0f}, false},  // in the hole
      {{5.0f, 2.0f}, false},  // outside
      {{-0.5f, 0.0f}, false},  // on the line of the bottom edge, outside
      {{0.0f, 2.0f}, true},   // on the outer edge
      {{4.0f, 4.0f}, true},   // outer vertex
      {{1.0f, 2.0f}, true},   // on the hole's edge: still part of the closed ring
      {{2.0f, 0.0f}, true},   // bottom edge, where the ray runs along nothing
  };
  for (const Case& c : cases) {
    for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero, FillRule::Positive}) {
      EXPECT_EQ(ContainsPoint(region, c.p, rule), c.inside)
          << c.p.x << "," << c.p.y << " rule " << static_cast<int>(rule);
    }
  }
}

TEST(PolygonContains, FillRulesDifferOnOverlapAndOrientation) {
  // A path that runs twice around the same square: winding 2 inside.
  Path twice = Square(0, 0, 2, 2);
  Path again = Square(0, 0, 2, 2);
  twice.insert(twice.end(), again.begin(), again.end());
  // A figure eight: left lobe counter-clockwise (+1), right lobe clockwise (−1).
  Path eight{{0, 0}, {4, 2}, {4, 0}, {0, 2}};
  struct Case {
    Path path;
    Vector2 p;
    int winding;
    bool evenOdd, nonZero, positive;
  } cases[] = {
      {twice, {1, 1}, 2, false, true, true},
      {eight, {0.5f, 1}, 1, true, true, true},
      {eight, {3.5f, 1}, -1, true, true, false},
      {Cw(Square(0, 0, 2, 2)), {1, 1}, -1, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindingNumber({c.path}, c.p), c.winding);
    EXPECT_EQ(ContainsPoint(c.path, c.p, FillRule::EvenOdd), c.evenOdd);
    EXPECT_EQ(ContainsPoint(c.path, c.p, FillRule::NonZero), c.nonZero);
    EXPECT_EQ(ContainsPoint(c.path, c.p, FillRule::Positive), c.positive);
  }
}

TEST(PolygonContains, RayThroughVerticesCountsOnce) {
  // Diamond: a horizontal ray from the centre passes exactly through the right vertex.
  Path diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  EXPECT_EQ(WindingNumber({diamond}, {0, 0}), 1);
  EXPECT_EQ(WindingNumber({diamond}, {-2, 0}), 0);  // through two vertices, from outside
  // A notch whose two vertices lie on the ray's line.
  Path notch{{0, 0}, {4, 0}, {4, 4}, {3, 2}, {2, 4}, {1, 2}, {0, 4}};
  EXPECT_TRUE(ContainsPoint(notch, {0.5f, 2.0f}));
  EXPECT_TRUE(ContainsPoint(notch, {2.0f, 2.0f}));
  EXPECT_FALSE(ContainsPoint(notch, {-1.0f, 2.0f}));
  EXPECT_FALSE(ContainsPoint(notch, {3.0f, 3.5f}));  // in a notch
}

TEST(PolygonOrientation, NormalisesByNestingAndCheckNamesTheFirstFault) {
  // Outer clockwise, hole counter-clockwise, an island in the hole clockwise: all wrong.
  Paths track{Cw(Square(0, 0, 10, 10)), Square(2, 2, 8, 8), Cw(Square(4, 4, 6, 6)),
              Cw(Square(20, 0, 22, 2))};
  EXPECT_EQ(NestingDepths(track), (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(CheckOrientation(track), "path 0 is an outer path but runs clockwise");
  NormaliseOrientation(track);
  EXPECT_EQ(CheckOrientation(track), std::nullopt);
  EXPECT_TRUE(IsCounterClockwise(track[0]));
  EXPECT_FALSE(IsCounterClockwise(track[1]));
  EXPECT_TRUE(IsCounterClockwise(track[2]));
  EXPECT_TRUE(IsCounterClockwise(track[3]));
  EXPECT_FLOAT_EQ(SignedArea(track), 100.0f - 36.0f + 4.0f + 4.0f);

  EXPECT_EQ(CheckOrientation({Square(0, 0, 4, 4), Square(1, 1, 2, 2)}),
            "path 1 is a hole but runs counter-clockwise");
  EXPECT_EQ(CheckOrientation({Square(0, 0, 4, 4), {{0, 0}, {1, 1}}}),
            "path 1 has fewer than 3 points");
  EXPECT_EQ(CheckOrientation({{{0, 0}, {1, 1}, {2, 2}}}), "path 0 encloses no area");
}

TEST(PolygonOrientation, HoleTouchingItsOuterStillNests) {
  // The hole shares a vertex with the outer path; its other vertices decide the nesting.
  Paths region{Square(0, 0, 4, 4), Square(0, 0, 2, 2)};
  EXPECT_EQ(NestingDepths(region)[1], 1);
  NormaliseOrientation(region);
  EXPECT_FALSE(IsCounterClockwise(region[1]));
}

}  // namespace
}  // namespace engine
