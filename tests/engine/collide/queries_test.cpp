/*
 * Checks ray, point and box queries against a 2D collider world, then the placed shapes that such
 * queries rest on. World tests add colliders through two small helpers and query by layer mask;
 * shape tests build a WorldShape straight from a local shape and a map. Expected values are either
 * worked out by hand in case tables or computed by a plain scan over all the edges, which the
 * banded lookup must match. One rule runs through the tables: touching counts as contact, so edges
 * and rims are inside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/collide/PhysicsWorld2D.h"

namespace engine {
namespace {

// These are layer indices, as ColliderDesc::layer takes them. Queries take bit masks, so an index
// has to go through LayerBit first.
constexpr int kTrack = 8, kCollectables = 15, kSlug = 11;

// Corners run counter-clockwise with y up, and the last one isn't repeated because paths close
// themselves. Nested squares therefore wind the same way, and the inner one is a hole only under a
// fill rule that alternates, not under NonZero.
Path Square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The circle sits at the local origin and the transform alone places it, so a later SetTransform
// moves the centre to exactly the new translation.
ColliderId AddCircle(PhysicsWorld2D& w, Vector2 at, float r, int layer) {
  ColliderDesc d;
  d.shape = ColliderShape::Circle(r);
  d.transform = Affine2::Translation(at);
  d.layer = layer;
  return w.Add(std::move(d));
}

// No transform is set, so the path coordinates serve directly as world coordinates.
ColliderId AddRegion(PhysicsWorld2D& w, Paths paths, int layer) {
  ColliderDesc d;
  d.shape = ColliderShape::Region(std::move(paths));
  d.layer = layer;
  return w.Add(std::move(d));
}

TEST(Raycast, CircleCases) {
  PhysicsWorld2D w;
  ColliderId near = AddCircle(w, {5, 1}, 1.0f, kCollectables);  // tangent to the x axis at x = 5
  ColliderId far = AddCircle(w, {8, 0}, 1.0f, kCollectables);
  ColliderId other = AddCircle(w, {2, 0}, 0.5f, kSlug);  // not in the mask
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Vector2 origin, dir;
    // The limit is in world units along the ray, whatever the length of dir: {4, 0} with limit 10
    // still reports 7.134. A start inside a circle gives 0 even with limit 0, but a zero direction
    // hits nothing, even from inside.
    float max;
    // Zero stands for an expected miss, which relies on real colliders having non-zero ids.
    ColliderId hit;
    float distance;
  } cases[] = {
      {"tangent hit", {0, 0}, {1, 0}, 10, near, 5.0f},
      {"nearest of two", {0, 0.5f}, {1, 0}, 10, near, 5.0f - std::sqrt(0.75f)},
      {"start inside", {5, 1.5f}, {1, 0}, 10, near, 0.0f},
      {"start on the edge", {5, 0}, {0, -1}, 10, near, 0.0f},
      {"inside, zero length", {8, 0.5f}, {1, 0}, 0, far, 0.0f},
      {"second behind first", {0, -0.5f}, {1, 0}, 10, far, 8.0f - std::sqrt(0.75f)},
      {"endless ray", {0, -0.5f}, {1, 0}, inf, far, 8.0f - std::sqrt(0.75f)},
      {"unnormalised direction", {0, -0.5f}, {4, 0}, 10, far, 8.0f - std::sqrt(0.75f)},
      {"miss above", {0, 2.5f}, {1, 0}, 10, 0, 0},
      {"pointing away", {0, 0}, {-1, 0}, 10, 0, 0},
      {"too short", {0, 0}, {1, 0}, 4.9f, 0, 0},
      {"zero direction", {8, 0}, {0, 0}, 10, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<RaycastHit> hit = w.Raycast(c.origin, c.dir, c.max, LayerBit(kCollectables));
    if (c.hit == 0) {
      EXPECT_FALSE(hit) << c.name;
      continue;
    }
    // An assertion, not an expectation, because the next lines dereference the optional.
    ASSERT_TRUE(hit) << c.name;
    EXPECT_EQ(hit->collider, c.hit) << c.name;
    EXPECT_NEAR(hit->distance, c.distance, 1e-5f) << c.name;
  }
  // The same ray through every layer meets the slug circle first.
  std::vector<RaycastHit> all = w.RaycastAll({0, 0}, {1, 0}, 10);
  // Hits come sorted by distance: the slug circle at 2 - 0.5 = 1.5, the tangent one at 5 and the
  // far one at 8 - 1 = 7. The size must be certain before the elements are indexed.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider, other);
  EXPECT_FLOAT_EQ(all[0].distance, 1.5f);
  EXPECT_EQ(all[0].point, (Vector2{1.5f, 0}));
  EXPECT_EQ(all[1].collider, near);
  EXPECT_EQ(all[2].collider, far);
}

// Both circles touch the x axis at x = 3, one from above and one from below, so the distances tie
// at 3 and the id has to decide. Without that rule the answer could depend on storage order.
TEST(Raycast, EqualDistancesGoToTheLowerIdAndDisabledAreSkipped) {
  PhysicsWorld2D w;
  ColliderId a = AddCircle(w, {3, 1}, 1.0f, kCollectables);
  ColliderId b = AddCircle(w, {3, -1}, 1.0f, kCollectables);
  std::optional<RaycastHit> hit = w.Raycast({0, 0}, {1, 0}, 10, LayerBit(kCollectables));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, a);
  w.SetEnabled(a, false);
  hit = w.Raycast({0, 0}, {1, 0}, 10, LayerBit(kCollectables));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, b);
  // A moved collider is seen by the next query without a step.
  w.SetTransform(b, Affine2::Translation({3, 5}));
  // The centre of b is now 5 above the ray and its radius is 1, while a is still disabled, so
  // nothing is left to hit.
  EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, 10, LayerBit(kCollectables)));
}

// A ray reports the first point that belongs to the filled area, so a start in the ring gives 0
// while a start in the hole has to travel to the hole's edge: from x = 5 to x = 6 is 1. The ray
// along y = 0 lies on an edge and still counts from the corner at x = 0.
TEST(Raycast, HoledRegion) {
  PhysicsWorld2D w;
  AddRegion(w, {Square(0, 0, 10, 10), Square(4, 4, 6, 6)}, kTrack);
  struct Case {
    Vector2 origin, dir;
    std::optional<float> distance;
  } cases[] = {
      {{-2, 5}, {1, 0}, 2.0f},   // from outside to the outer edge
      {{5, 5}, {1, 0}, 1.0f},    // from inside the hole to its edge
      {{2, 5}, {1, 0}, 0.0f},    // inside the ring
      {{-2, 12}, {1, 0}, std::nullopt},
      {{-2, 0}, {1, 0}, 2.0f},   // along the bottom edge
  };
  for (const Case& c : cases) {
    std::optional<RaycastHit> hit = w.Raycast(c.origin, c.dir, 20, LayerBit(kTrack));
    // Compares hit or miss first, so that dereferencing both optionals below is valid.
    ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.origin.x << "," << c.origin.y;
    if (hit) {
      EXPECT_NEAR(hit->distance, *c.distance, 1e-5f);
    }
  }
}

TEST(OverlapPoint, HoledRegionAndMasks) {
  PhysicsWorld2D w;
  ColliderId track = AddRegion(w, {Square(0, 0, 10, 10), Square(4, 4, 6, 6)}, kTrack);
  ColliderId start = AddRegion(w, {Square(1, 1, 3, 3)}, kSlug);
  ColliderId coin = AddCircle(w, {8, 8}, 0.5f, kCollectables);
  struct Case {
    Vector2 p;
    LayerBits mask;
    // Ids are listed in the order the colliders were added. The vectors are compared element by
    // element, so the order of the answer is part of what is checked.
    std::vector<ColliderId> ids;
  } cases[] = {
      {{5, 5}, kAllLayers, {}},                    // in the hole
      {{4, 5}, kAllLayers, {track}},               // on the hole's edge
      {{2, 2}, kAllLayers, {track, start}},
      {{2, 2}, LayerBit(kSlug), {start}},
      {{8, 8.5f}, kAllLayers, {track, coin}},      // on the coin's rim
      {{8, 8.6f}, LayerBit(kCollectables), {}},
      {{11, 5}, kAllLayers, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(w.OverlapPoint(c.p, c.mask), c.ids) << c.p.x << "," << c.p.y;
  // A collider's own point test ignores masks and the enabled flag.
  w.SetEnabled(start, false);
  // The query without a mask covers all the layers, so start is missing here just because it is
  // disabled.
  EXPECT_EQ(w.OverlapPoint({2, 2}), std::vector<ColliderId>{track});
  EXPECT_TRUE(w.ContainsPoint(start, {2, 2}));
  EXPECT_FALSE(w.ContainsPoint(track, {5, 5}));
  // An id that was not handed out by this world gives false instead of failing.
  EXPECT_FALSE(w.ContainsPoint(999, {5, 5}));
}

// This query looks at bounding boxes, not outlines. The coin's box spans 7.5 to 8.5 on both axes,
// so a box starting at 8.5 touches it and one starting at 8.51 doesn't.
TEST(AnyBoundsMeet, BoxesMasksAndSwitchingLayers) {
  PhysicsWorld2D w;
  ColliderId coin = AddCircle(w, {8, 8}, 0.5f, kCollectables);
  AddCircle(w, {2, 2}, 0.5f, kSlug);
  int switching = kTrack;
  ColliderDesc d;
  d.shape = ColliderShape::Circle(0.5f);
  d.transform = Affine2::Translation({2, 8});
  // The layer is read through a callback, so changing the local variable changes the collider's
  // layer without telling the world. It is on kTrack while the table runs, yet the box query
  // counts it for kCollectables too.
  d.layerSource = [&] { return switching; };
  w.Add(std::move(d));
  const auto box = [](float x0, float y0, float x1, float y1) { return Bounds2{{x0, y0}, {x1, y1}}; };
  struct Case {
    const char* name;
    Bounds2 box;
    LayerBits mask;
    bool meets;
  } cases[] = {
      {"over the coin", box(7, 7, 9, 9), LayerBit(kCollectables), true},
      {"touching the coin's box", box(8.5f, 8, 9, 9), LayerBit(kCollectables), true},
      {"just past it", box(8.51f, 8, 9, 9), LayerBit(kCollectables), false},
      {"over the slug, coins asked", box(1, 1, 3, 3), LayerBit(kCollectables), false},
      {"over the slug, slugs asked", box(1, 1, 3, 3), LayerBit(kSlug), true},
      {"empty box", Bounds2{}, kAllLayers, false},
      // A collider with a layer source counts whatever it is on now.
      {"over the switching one", box(1, 7, 3, 9), LayerBit(kCollectables), true},
  };
  for (const Case& c : cases) EXPECT_EQ(w.AnyBoundsMeet(c.box, c.mask), c.meets) << c.name;
  w.SetEnabled(coin, false);
  EXPECT_FALSE(w.AnyBoundsMeet(box(7, 7, 9, 9), LayerBit(kCollectables)));
  // Whatever a ray inside the box hits, the box meets; rows past both circles meet nothing.
  w.SetEnabled(coin, true);
  // Puts the second circle on the asked layer, so that the rays below can hit it as well as the
  // coin.
  switching = kCollectables;
  int hits = 0, empty = 0;
  // Both circles are centred on y = 8 with radius 0.5, so rows from 7.5 to 8.5 give hits and the
  // others pass them by. The step of 0.25 is exact in binary, so no rounding builds up.
  for (float y = 6.0f; y <= 10.0f; y += 0.25f) {
    const bool meets = w.AnyBoundsMeet(box(0, y - 0.01f, 10, y + 0.01f), LayerBit(kCollectables));
    const bool hit = w.Raycast({0, y}, {1, 0}, 10.0f, LayerBit(kCollectables)).has_value();
    // The implication goes one way: a hit requires meeting boxes, but boxes may meet where the ray
    // misses the outline. A box test used to skip rays may err only in that direction.
    EXPECT_TRUE(meets || !hit) << y;
    hits += hit;
    empty += !meets;
  }
  // The implication would also hold if nothing ever hit or if the boxes always met, so both kinds
  // of row must have occurred.
  EXPECT_GT(hits, 0);
  EXPECT_GT(empty, 0);
}

// One WorldShape is built twice and has to end up equal to one built once. The first builds differ
// in scale, mirroring, radius, kind or validity, so anything left over from them would show.
TEST(WorldShape, RebuildingAsAMovedCircleEqualsAFreshBuild) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The centre is off the local origin, so a rebuild has to map the offset too: (0.5, 0) moved by
  // (3, 1) gives (3.5, 1).
  const ColliderShape circle = ColliderShape::Circle(-0.75f, {0.5f, 0});
  const ColliderShape ring = ColliderShape::Region({Square(-1, -1, 1, 1)});
  const Affine2 moved = Affine2::Translation({3, 1});
  struct Case {
    const char* name;
    ColliderShape before;
    Affine2 beforeMap;
    ColliderShape after;
  } cases[] = {
      {"moved circle", circle, Affine2::Translation({-2, 4}), circle},
      {"scaled before", circle, Affine2::Scale({2, 2}), circle},
      {"mirrored before", circle, Affine2::Scale({-1, 1}), circle},
      {"placed nowhere before", circle, Affine2::Translation({nan, 0}), circle},
      {"a region before", ring, Affine2::Identity(), circle},
      {"another radius", ColliderShape::Circle(2.0f), moved, circle},
  };
  for (const Case& c : cases) {
    WorldShape again;
    again.Build(c.before, c.beforeMap);
    // The answer is ignored. The call makes the shape serve a query between the builds, so that
    // anything it keeps from answering would have to be renewed by the second build.
    again.OverlapsCircle({0, 0}, 1.0f);
    again.Build(c.after, moved);
    WorldShape fresh;
    fresh.Build(c.after, moved);
    EXPECT_TRUE(again.isCircle()) << c.name;
    // Exact comparison is meant here: both shapes get the same input, so even a rounding
    // difference would mean that they took different paths.
    EXPECT_EQ(again.center().x, fresh.center().x) << c.name;
    EXPECT_EQ(again.center().y, fresh.center().y) << c.name;
    EXPECT_EQ(again.radius(), fresh.radius()) << c.name;
    EXPECT_EQ(again.bounds().min.x, fresh.bounds().min.x) << c.name;
    EXPECT_EQ(again.bounds().max.y, fresh.bounds().max.y) << c.name;
    // The points run from the centre at (3.5, 1) outwards to one far away, so that answers near
    // the rim are compared as well as the clear ones.
    for (const Vector2 p : {Vector2{3.5f, 1}, Vector2{4.3f, 1}, Vector2{4.2f, 1.6f}, Vector2{9, 9}}) {
      EXPECT_EQ(again.ContainsPoint(p), fresh.ContainsPoint(p)) << c.name;
      EXPECT_EQ(again.OverlapsCircle(p, 0.1f), fresh.OverlapsCircle(p, 0.1f)) << c.name;
      EXPECT_EQ(again.Overlaps(fresh), true) << c.name;
    }
  }
  // Moved to a point that is not a number, it touches nothing, as a fresh build there.
  WorldShape lost;
  // A valid build comes first, so that bounds or a centre kept from it would make the checks below
  // fail. The query circle is placed on that old centre for the same reason.
  lost.Build(circle, moved);
  lost.Build(circle, Affine2::Translation({nan, 1}));
  EXPECT_TRUE(lost.bounds().empty());
  EXPECT_FALSE(lost.OverlapsCircle({3.5f, 1}, 5.0f));
}

TEST(WorldShape, PlacementScalesAndMirrors) {
  WorldShape circle;
  // Radius follows the largest axis scale; a mirrored map keeps the disc.
  circle.Build(ColliderShape::Circle(0.5f, {1, 0}), Affine2::Translation({2, 0}) * Affine2::Scale({-2, 0.5f}));
  // The scale applies before the translation: the local centre (1, 0) becomes (-2, 0) and then (0,
  // 0). The radius is 0.5 times the larger scale size, 2, which gives 1.
  EXPECT_EQ(circle.center(), (Vector2{0, 0}));
  EXPECT_FLOAT_EQ(circle.radius(), 1.0f);
  WorldShape box;
  // The box has sides of 2, so its corners lie 1.414 from the centre. After the turn, (0, 1.4) is
  // just inside the top corner, while (0.9, 0.9), inside the unturned box, falls outside.
  box.Build(ColliderShape::Box({2, 2}), Affine2::RotationDegrees(45));
  EXPECT_TRUE(box.ContainsPoint({0, 1.4f}));   // the rotated corner points up
  EXPECT_FALSE(box.ContainsPoint({0.9f, 0.9f}));
  // Positive fill counts windings as the local shape has them, even when mirrored.
  WorldShape positive;
  // Mirroring turns the counter-clockwise square clockwise. Counting windings on the placed points
  // as they stand would give -1, and Positive would then reject the whole square.
  positive.Build(ColliderShape::Region({Square(0, 0, 1, 1)}, FillRule::Positive), Affine2::Scale({-1, 1}));
  EXPECT_TRUE(positive.ContainsPoint({-0.5f, 0.5f}));
  WorldShape flat;  // a zero scale on one axis leaves a segment that touches, never encloses
  // The box collapses to the segment from (-1, 0) to (1, 0). A circle of radius 0.1 centred 0.1
  // above it just touches, and at 0.2 it leaves a gap.
  flat.Build(ColliderShape::Box({2, 2}), Affine2::Scale({1, 0}));
  EXPECT_TRUE(flat.OverlapsCircle({0, 0.1f}, 0.1f));
  EXPECT_FALSE(flat.OverlapsCircle({0, 0.2f}, 0.1f));
}

TEST(WorldShape, PairOverlaps) {
  auto region = [](Paths p) {
    WorldShape s;
    s.Build(ColliderShape::Region(std::move(p)), Affine2::Identity());
    return s;
  };
  auto circle = [](Vector2 c, float r) {
    WorldShape s;
    s.Build(ColliderShape::Circle(r, c), Affine2::Identity());
    return s;
  };
  // The hole reaches 1 from its centre (5, 5) to each side, so a circle there stays clear with
  // radius 0.9 and touches with radius 1.
  const WorldShape ring = region({Square(0, 0, 10, 10), Square(4, 4, 6, 6)});
  struct Case {
    const char* name;
    WorldShape other;
    bool overlaps;
  } cases[] = {
      {"box inside the hole", region({Square(4.5f, 4.5f, 5.5f, 5.5f)}), false},
      {"box across the hole's edge", region({Square(3.5f, 4.5f, 4.5f, 5.5f)}), true},
      {"box inside the ring, no edge crossed", region({Square(1, 1, 2, 2)}), true},
      {"box around everything", region({Square(-1, -1, 11, 11)}), true},
      {"box sharing an outer edge", region({Square(10, 2, 12, 3)}), true},
      {"box apart", region({Square(11, 2, 12, 3)}), false},
      {"circle in the hole", circle({5, 5}, 0.9f), false},
      {"circle touching the hole's edge", circle({5, 5}, 1.0f), true},
      {"circle in the ring", circle({2, 2}, 0.1f), true},
      {"circle touching the outside", circle({11, 5}, 1.0f), true},
      {"circle outside", circle({11.01f, 5}, 1.0f), false},
  };
  // Each pair is asked both ways round, because the two sides differ: one has to notice lying
  // inside the other, the other has to notice enclosing it.
  for (const Case& c : cases) {
    EXPECT_EQ(ring.Overlaps(c.other), c.overlaps) << c.name;
    EXPECT_EQ(c.other.Overlaps(ring), c.overlaps) << c.name << " (swapped)";
  }
  EXPECT_TRUE(circle({0, 0}, 1).Overlaps(circle({2, 0}, 1)));
  EXPECT_FALSE(circle({0, 0}, 1).Overlaps(circle({2.01f, 0}, 1)));
}

TEST(WorldShape, BandedRegionAgreesWithPlainScanOnBoxes) {
  // A 120-edge star (banded) against small boxes all over it, checked against edge-by-edge
  // crossing and vertex containment over the whole outline.
  Path star;
  // Radii alternate between 3 and 1, which gives long thin spikes. Many edges then span a wide
  // range of y, so an edge can belong to several bands.
  for (int i = 0; i < 120; ++i) {
    float ang = 6.2831853f * static_cast<float>(i) / 120.0f;
    float r = i % 2 ? 1.0f : 3.0f;
    star.push_back({r * std::cos(ang), r * std::sin(ang)});
  }
  WorldShape banded;
  banded.Build(ColliderShape::Region({star}), Affine2::Identity());
  ASSERT_GT(banded.edges().size(), 100u);
  for (float x = -3.5f; x <= 3.5f; x += 0.13f) {
    for (float y = -3.5f; y <= 3.5f; y += 0.17f) {
      const Path box = Square(x, y, x + 0.05f, y + 0.05f);
      WorldShape b;
      b.Build(ColliderShape::Region({box}), Affine2::Identity());
      // One vertex each way is enough: if no edges cross, an outline lies either wholly inside the
      // other or wholly outside it. Crossings are searched for next, up to 120 times 4 edge pairs
      // per box.
      bool expected = ContainsPoint(star, box[0]) || ContainsPoint(box, star[0]);
      for (std::size_t i = 0; i < star.size() && !expected; ++i)
        for (std::size_t k = 0; k < box.size() && !expected; ++k)
          expected = SegmentsIntersect(star[i], star[(i + 1) % star.size()], box[k], box[(k + 1) % 4]);
      ASSERT_EQ(banded.Overlaps(b), expected) << x << "," << y;
    }
  }
}

// A trail that loops over itself: the ribbon outline crosses itself, covers the fold twice
// and leaves the middle of the loop open.
Path LoopRibbon(int points) {
  Path left, right;
  for (int i = 0; i < points; ++i) {
    float t = 7.5f * static_cast<float>(i) / static_cast<float>(points - 1);  // ~1.2 turns
    // The radius grows by about 0.09 per turn, far less than the ribbon's width of 0.5, so the
    // second pass lies over the first instead of beside it.
    float radius = 2.0f + 0.015f * t;
    Vector2 c{radius * std::cos(t), radius * std::sin(t)};
    Vector2 n{std::cos(t), std::sin(t)};  // outwards
    left.push_back(c - n * 0.25f);
    right.push_back(c + n * 0.25f);
  }
  Path outline(left.rbegin(), left.rend());  // left newest → oldest, right oldest → newest
  // The right side continues where the reversed left side ends, at the oldest point, so the
  // outline runs round the strip once. It has two vertices per trail point, and closing it joins
  // the two newest ends.
  outline.insert(outline.end(), right.begin(), right.end());
  return outline;
}

TEST(WorldShape, SelfCrossingRibbonUsesNonZero) {
  const Path outline = LoopRibbon(80);
  WorldShape ribbon, evenOdd;
  // The same outline is built under two fill rules. At the fold it winds round twice, which
  // NonZero fills and EvenOdd leaves open.
  ribbon.Build(ColliderShape::Ribbon(outline), Affine2::Identity());
  evenOdd.Build(ColliderShape::Region({outline}), Affine2::Identity());
  const Vector2 fold{2.05f, 0.1f};   // covered by the start and the end of the loop
  const Vector2 once{-2.05f, 0.0f};  // covered once
  const Vector2 middle{0.0f, 0.0f};
  EXPECT_TRUE(ribbon.ContainsPoint(fold));
  EXPECT_FALSE(evenOdd.ContainsPoint(fold));  // what EvenOdd would get wrong
  EXPECT_TRUE(ribbon.ContainsPoint(once));
  EXPECT_FALSE(ribbon.ContainsPoint(middle));
  // The inner side of the ribbon stays about 1.75 from the origin, so a circle of radius 0.5 there
  // reaches nothing.
  EXPECT_FALSE(ribbon.OverlapsCircle(middle, 0.5f));
  EXPECT_TRUE(ribbon.OverlapsCircle(fold, 0.01f));
  // The outline is big enough to use the edge bands; the answers match a plain scan.
  ASSERT_GT(ribbon.edges().size(), 100u);
  for (float x = -3; x <= 3; x += 0.037f) {
    for (float y = -3; y <= 3; y += 0.041f) {
      const Vector2 p{x, y};
      const bool inside = ContainsPoint(outline, p, FillRule::NonZero);
      bool near = false;
      // The limit is squared: 0.01 is the square of the 0.1 radius passed to OverlapsCircle below.
      // A circle overlaps if its centre is inside or if some edge lies within its radius.
      for (const Edge& e : ribbon.edges()) near = near || SegmentDistanceSquared(p, e.a, e.b) <= 0.01f;
      ASSERT_EQ(ribbon.ContainsPoint(p), inside) << x << "," << y;
      ASSERT_EQ(ribbon.OverlapsCircle(p, 0.1f), inside || near) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace engine
