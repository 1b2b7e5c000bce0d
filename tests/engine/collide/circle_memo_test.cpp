// A circle's notes on the regions near it must answer exactly as the test would, however the
// circle creeps, grazes an edge, grows or shrinks, and whenever a region is built again; and
// the contact pass that uses them must still report what the shapes say.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/collide/CircleMemo.h"
#include "engine/collide/PhysicsWorld2D.h"

namespace engine {
namespace {

Path Box(Vector2 c, float h) { return {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}}; }

// A wavy ring of many edges: run boxes, and a raster once it has been tested often.
Path Ring(Vector2 c, float radius, int count, bool clockwise) {
  Path path;
  for (int i = 0; i < count; ++i) {
    const float t = 6.2831853f * static_cast<float>(clockwise ? count - i : i) / static_cast<float>(count);
    const float r = radius * (1.0f + 0.15f * std::sin(5.0f * t));
    path.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return path;
}

WorldShape Placed(const ColliderShape& shape, Vector2 at = {}) {
  WorldShape w;
  w.Build(shape, Affine2::Translation(at));
  return w;
}

TEST(CircleMemo, AnswersAsTheTestDoesAlongCreepingWalks) {
  // Ground with a hole, a wavy ring with a hole and a small box; circles creep over them in
  // steps far shorter than their radius, now and then grow, shrink or jump.
  std::vector<WorldShape> regions;
  regions.push_back(Placed(ColliderShape::Region({Box({0, 0}, 6.0f), Box({0, 0}, 2.0f)})));
  regions.push_back(Placed(ColliderShape::Region({Ring({1, 1}, 4.0f, 300, false), Ring({1, 1}, 1.5f, 120, true)})));
  regions.push_back(Placed(ColliderShape::Box({0.6f, 0.6f}), {3.0f, -3.0f}));
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> step(-0.03f, 0.03f), unit(0.0f, 1.0f), at(-7.0f, 7.0f);
  int hits = 0, misses = 0;
  std::uint64_t fromNotes = 0, asked = 0;
  for (int walk = 0; walk < 6; ++walk) {
    CircleMemo memo;
    Vector2 c{at(rng), at(rng)};
    float r = 0.2f + 0.1f * static_cast<float>(walk);
    for (int s = 1; s <= 2000; ++s) {
      c += Vector2{step(rng), step(rng)};
      const float roll = unit(rng);
      if (roll < 0.01f) c = Vector2{at(rng), at(rng)};
      else if (roll < 0.03f) r *= 0.9f;
      else if (roll < 0.05f) r *= 1.1f;
      for (std::size_t k = 0; k < regions.size(); ++k) {
        const bool want = regions[k].OverlapsCircle(c, r);
        ASSERT_EQ(memo.Overlaps(static_cast<std::uint32_t>(k + 1), regions[k], c, r, s), want)
            << "walk " << walk << " step " << s << " region " << k << " at (" << c.x << ", " << c.y << ") r " << r;
        want ? ++hits : ++misses;
        ++asked;
      }
    }
    fromNotes += memo.fromNotes();
  }
  EXPECT_GT(hits, 5000);
  EXPECT_GT(misses, 5000);
  EXPECT_GT(fromNotes, asked / 2) << "creeping circles must be answered from notes mostly";
}

TEST(CircleMemo, GrazingAnEdgeAndRebuildsStillAnswerAsTheTest) {
  struct Case {
    const char* name;
    float gap;  // distance from the circle's rim to the edge along the walk
  };
  // Touching counts: a rim exactly on the edge hits, one a hair outside misses.
  const Case cases[] = {{"rim on the edge", 0.0f}, {"a hair outside", 2e-6f}, {"a hair inside", -2e-6f},
                        {"just outside the margin", 0.126f}};
  const ColliderShape box = ColliderShape::Box({4.0f, 4.0f});  // edge at x = 2
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorldShape region = Placed(box);
    CircleMemo memo;
    const float r = 0.25f;
    for (int s = 1; s <= 400; ++s) {
      // Up and down along the edge, with a tiny wobble across it.
      const float y = -1.5f + 0.0075f * static_cast<float>(s % 400);
      const Vector2 c{2.0f + r + k.gap + ((s % 3) - 1) * 1e-7f, y};
      // Built again off the walk and back, as the world does with one shape object.
      if (s == 200) region.Build(box, Affine2::Translation({-0.5f, 0.0f}));
      if (s == 300) region.Build(box, Affine2{});
      ASSERT_EQ(memo.Overlaps(1, region, c, r, s), region.OverlapsCircle(c, r)) << "step " << s;
    }
  }
}

TEST(CircleMemo, ACircleGrowingOrShrinkingInPlaceIsAnsweredAsTheTest) {
  // Still beside an edge, then over it: growing into the region and shrinking off it flip the
  // answer where the test flips it, though the centre never moves.
  WorldShape region = Placed(ColliderShape::Box({4.0f, 4.0f}));  // edge at x = 2
  struct Case {
    const char* name;
    Vector2 from;  // where it was last asked: a hit there makes a hit the first guess
    Vector2 c;
    float r0, factor;
  };
  const Case cases[] = {{"grows into it", {2.4f, 0.0f}, {2.4f, 0.0f}, 0.2f, 1.02f},
                        {"shrinks off it", {0.0f, 0.0f}, {2.4f, 0.0f}, 1.0f, 0.98f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CircleMemo memo;
    float r = k.r0;
    ASSERT_EQ(memo.Overlaps(1, region, k.from, r, 0), region.OverlapsCircle(k.from, r));
    int flips = 0;
    bool last = region.OverlapsCircle(k.c, r);
    for (int s = 1; s <= 120; ++s, r *= k.factor) {
      const bool want = region.OverlapsCircle(k.c, r);
      flips += want != last;
      last = want;
      ASSERT_EQ(memo.Overlaps(1, region, k.c, r, s), want) << "step " << s << " r " << r;
    }
    EXPECT_EQ(flips, 1);
  }
}

TEST(CircleMemo, ManyRegionsKeepAFewNotesAndOddDiscsAreTestedAsTheyCome) {
  // A row of more small boxes than the memo keeps notes for, crossed back and forth.
  std::vector<WorldShape> regions;
  for (int i = 0; i < 40; ++i) regions.push_back(Placed(ColliderShape::Box({0.3f, 0.3f}), {0.5f * static_cast<float>(i), 0.0f}));
  CircleMemo memo;
  for (int s = 1; s <= 4000; ++s) {
    const float t = static_cast<float>(s % 2000);
    const Vector2 c{t < 1000.0f ? 0.02f * t : 0.02f * (2000.0f - t), 0.1f};
    for (std::size_t k = 0; k < regions.size(); ++k)
      ASSERT_EQ(memo.Overlaps(static_cast<std::uint32_t>(k + 1), regions[k], c, 0.2f, s), regions[k].OverlapsCircle(c, 0.2f))
          << "step " << s << " region " << k;
  }
  EXPECT_LE(memo.size(), CircleMemo::kNotes);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& [c, r] : std::vector<std::pair<Vector2, float>>{{{0, 0}, 0.0f}, {{0.1f, 0.0f}, -1.0f}, {{nan, 0}, 0.2f}, {{0, 0}, nan}})
    EXPECT_EQ(memo.Overlaps(1, regions[0], c, r, 5000), regions[0].OverlapsCircle(c, r));
}

TEST(CircleMemo, ASettledRegionMovedUnderACreepingCircleEndsAndBeginsItsContact) {
  // The ground settles into the grid, where the circle's notes answer; moving the ground away
  // and back while the circle creeps over it must end and begin the contact on those steps.
  PhysicsWorld2D world;
  ColliderDesc ground;
  ground.shape = ColliderShape::Region({Box({0, 0}, 3.0f)});
  ColliderDesc slug;
  slug.shape = ColliderShape::Circle(0.3f);
  Vector2 at{-4.0f, 0.5f};
  slug.transformSource = [&at] { return Affine2::Translation(at); };
  int enters = 0, exits = 0;
  slug.handler.onTriggerEnter = [&](const Contact&) { ++enters; };
  slug.handler.onTriggerExit = [&](const Contact&) { ++exits; };
  const ColliderId g = world.Add(ground), s = world.Add(slug);
  // 40 more quiet colliders, so the grid is worth building.
  for (int i = 0; i < 40; ++i) {
    ColliderDesc dot;
    dot.shape = ColliderShape::Circle(0.1f);
    dot.transform = Affine2::Translation({20.0f + static_cast<float>(i), 20.0f});
    world.Add(dot);
  }
  for (int step = 0; step < 800; ++step) {
    at.x += 0.01f;
    if (step == 400) world.SetTransform(g, Affine2::Translation({0.0f, 10.0f}));
    if (step == 500) world.SetTransform(g, Affine2::Translation({0.0f, 0.0f}));
    world.Step();
    const WorldShape& a = *world.World(s);
    ASSERT_EQ(world.IsTouching(g, s), world.World(g)->OverlapsCircle(a.center(), a.radius())) << "step " << step;
  }
  // In at about x = -3.3, away at step 400, back at step 500, out at about x = 3.3.
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(exits, 2);
}

}  // namespace
}  // namespace engine
