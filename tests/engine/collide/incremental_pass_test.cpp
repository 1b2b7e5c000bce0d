// The contact pass tests only what changed and keeps settled colliders in a fixed grid; it
// must report exactly what a pass over every pair would. Each step of a scripted scene is
// checked against a fresh world holding the same colliders as they are now, stepped once.
// And the run boxes of large outlines must answer like a walk over every edge.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"

namespace engine {
namespace {

constexpr int kGround = 3, kMover = 4, kPile = 5, kLoner = 6;

struct Body {
  ColliderDesc desc;
  bool live = true;
};

// Every contact of the world, as (lower id, higher id) by the scene's body index.
std::vector<std::pair<int, int>> Contacts(const PhysicsWorld2D& w, const std::vector<ColliderId>& ids) {
  std::vector<std::pair<int, int>> out;
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (std::size_t j = i + 1; j < ids.size(); ++j)
      if (ids[i] && ids[j] && w.IsTouching(ids[i], ids[j])) out.emplace_back(static_cast<int>(i), static_cast<int>(j));
  return out;
}

void Configure(PhysicsWorld2D& w) {
  w.SetLayersCollide(kPile, kPile, false);
  w.SetLayersCollide(kLoner, kGround, false);
}

std::vector<std::pair<int, int>> FreshContacts(const std::vector<Body>& bodies) {
  PhysicsWorld2D fresh;
  Configure(fresh);
  std::vector<ColliderId> ids;
  for (const Body& b : bodies) ids.push_back(b.live ? fresh.Add(b.desc) : 0);
  fresh.Step();
  return Contacts(fresh, ids);
}

Path Box(Vector2 c, float h) { return {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}}; }

TEST(IncrementalPass, AgreesWithAFullPassThroughMovesToggleLayersAndRemovals) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> at(-20.0f, 20.0f), small(-0.6f, 0.6f);
  std::vector<Body> bodies;
  // A big ground region (goes to the grid's big list), a pile of boxes in one place that
  // never meet each other, scattered static boxes and circles, and movers.
  {
    Body g;
    g.desc.shape = ColliderShape::Region({Box({0, 0}, 15.0f), Box({0, 0}, 5.0f)});
    g.desc.layer = kGround;
    bodies.push_back(g);
  }
  for (int i = 0; i < 120; ++i) {
    Body p;
    p.desc.shape = ColliderShape::Region({Box({6.0f + 0.01f * static_cast<float>(i % 7), 6.0f}, 0.5f)});
    p.desc.layer = kPile;
    bodies.push_back(p);
  }
  for (int i = 0; i < 60; ++i) {
    Body s;
    if (i % 2) s.desc.shape = ColliderShape::Circle(0.4f + 0.1f * static_cast<float>(i % 5));
    else s.desc.shape = ColliderShape::Box({0.8f, 1.3f});
    s.desc.transform = Affine2::Translation({at(rng), at(rng)});
    s.desc.layer = i % 3 == 0 ? kLoner : kGround;
    s.desc.isTrigger = i % 4 != 0;
    bodies.push_back(s);
  }
  const std::size_t firstMover = bodies.size();
  for (int i = 0; i < 12; ++i) {
    Body m;
    m.desc.shape = ColliderShape::Circle(0.5f);
    m.desc.transform = Affine2::Translation({at(rng), at(rng)});
    m.desc.layer = kMover;
    m.desc.isTrigger = i % 3 != 0;
    m.desc.group = i < 4 ? 7u : 0u;
    bodies.push_back(m);
  }

  PhysicsWorld2D world;
  Configure(world);
  std::vector<ColliderId> ids;
  for (const Body& b : bodies) ids.push_back(world.Add(b.desc));
  std::uniform_int_distribution<std::size_t> anyBody(1, bodies.size() - 1);
  int compared = 0, nonEmpty = 0;
  for (int step = 0; step < 200; ++step) {
    // Movers wander every step; now and then a settled collider moves, switches, turns
    // trigger, changes layer or group, leaves or comes back.
    for (std::size_t i = firstMover; i < bodies.size(); ++i) {
      Affine2& t = bodies[i].desc.transform;
      t = Affine2::Translation({std::clamp(t.tx + small(rng), -20.0f, 20.0f), std::clamp(t.ty + small(rng), -20.0f, 20.0f)});
      world.SetTransform(ids[i], t);
    }
    const std::size_t k = anyBody(rng);
    Body& b = bodies[k];
    switch (step % 7) {
      case 0:
        b.desc.transform = Affine2::Translation({at(rng), at(rng)});
        if (b.live) world.SetTransform(ids[k], b.desc.transform);
        break;
      case 1:
        b.desc.enabled = !b.desc.enabled;
        if (b.live) world.SetEnabled(ids[k], b.desc.enabled);
        break;
      case 2:
        b.desc.layer = b.desc.layer == kGround ? kLoner : kGround;
        if (b.live) world.SetLayer(ids[k], b.desc.layer);
        break;
      case 3:
        b.desc.isTrigger = !b.desc.isTrigger;
        if (b.live) world.SetTrigger(ids[k], b.desc.isTrigger);
        break;
      case 4:
        b.desc.group = b.desc.group ? 0u : 7u;
        if (b.live) world.SetGroup(ids[k], b.desc.group);
        break;
      case 5:
        if (b.live) {
          world.Remove(ids[k]);
          ids[k] = 0;
        } else {
          ids[k] = world.Add(b.desc);
        }
        b.live = !b.live;
        break;
      default:
        break;
    }
    world.Step();
    const auto got = Contacts(world, ids);
    ASSERT_EQ(got, FreshContacts(bodies)) << "step " << step;
    ++compared;
    nonEmpty += !got.empty();
  }
  EXPECT_EQ(compared, 200);
  EXPECT_GT(nonEmpty, 150) << "the scene must keep contacts to compare";
}

TEST(IncrementalPass, SettledCollidersPairedOnceStillEndAndBeginTheirContacts) {
  // Two static triggers that meet are reported once, stay touching without being told
  // again, and a move of either one long after they settled still ends the contact.
  PhysicsWorld2D world;
  int enters = 0, exits = 0;
  ColliderDesc a;
  a.shape = ColliderShape::Box({2, 2});
  a.handler.onTriggerEnter = [&](const Contact&) { ++enters; };
  a.handler.onTriggerExit = [&](const Contact&) { ++exits; };
  ColliderDesc b = a;
  b.transform = Affine2::Translation({1.5f, 0});
  const ColliderId ia = world.Add(a), ib = world.Add(b);
  for (int i = 0; i < 100; ++i) world.Step();
  EXPECT_EQ(enters, 2);
  EXPECT_TRUE(world.IsTouching(ia, ib));
  world.SetTransform(ib, Affine2::Translation({5, 0}));
  world.Step();
  EXPECT_EQ(exits, 2);
  EXPECT_FALSE(world.IsTouching(ia, ib));
  world.SetLayersCollide(0, 0, false);
  world.SetTransform(ib, Affine2::Translation({1, 0}));
  world.Step();
  EXPECT_FALSE(world.IsTouching(ia, ib)) << "the layer matrix counts for settled colliders too";
}

// Long outlines (hundreds of edges, so they get run boxes, and after many tests a raster)
// against circles and points all over them: the indexed answers equal a walk over every edge.
// One is a ribbon that loops over itself, the other a ribbon outline with a ring tacked on
// (not a ribbon: no pairs to lean on).
TEST(RunBoxes, LongOutlinesAnswerLikeEveryEdge) {
  auto ribbon = [](auto centre, int count) {
    Path left, right;
    for (int i = 0; i < count; ++i) {
      const Vector2 c = centre(i), n = centre(i + 1) - centre(i > 0 ? i - 1 : i);
      const Vector2 side = Vector2{-n.y, n.x}.normalized() * 0.15f;
      left.push_back(c + side);
      right.push_back(c - side);
    }
    Path outline(left.rbegin(), left.rend());
    outline.insert(outline.end(), right.begin(), right.end());
    return outline;
  };
  // A path that curls into loops as it goes, so the ribbon crosses itself.
  const Path looping = ribbon(
      [](int i) {
        const float t = 0.05f * static_cast<float>(i);
        return Vector2{2.0f * t + 1.5f * std::cos(t * 2.0f), 1.5f * std::sin(t * 2.0f)};
      },
      600);
  Path ringed = ribbon([](int i) { return Vector2{0.1f * static_cast<float>(i), 3.0f * std::sin(0.05f * static_cast<float>(i))}; }, 600);
  for (int i = 0; i < 40; ++i) ringed.push_back({30.0f + 0.5f * std::cos(0.157f * i), 0.5f * std::sin(0.157f * i)});
  // A wavy track with two holes, and an island in one of them: the raster's clear patches
  // inside and outside lie side by side with only edges between them.
  auto ring = [](Vector2 c, float radius, float wave, int count, bool clockwise) {
    Path path;
    for (int i = 0; i < count; ++i) {
      const float t = 6.2831853f * static_cast<float>(clockwise ? count - i : i) / static_cast<float>(count);
      const float r = radius * (1.0f + wave * std::sin(7.0f * t));
      path.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    return path;
  };
  const Paths holed = {ring({0, 0}, 12.0f, 0.1f, 600, false), ring({-5, 0}, 3.0f, 0.2f, 200, true),
                       ring({5, 1}, 3.5f, 0.15f, 200, true), ring({5, 1}, 1.5f, 0.1f, 100, false)};
  struct Case {
    const char* name;
    ColliderShape shape;
    Paths outline;
    FillRule fill;
  };
  const Case cases[] = {
      {"looping ribbon", ColliderShape::Ribbon(looping), {looping}, FillRule::NonZero},
      {"ringed outline", ColliderShape::Region({ringed}, FillRule::NonZero), {ringed}, FillRule::NonZero},
      {"track with holes and an island", ColliderShape::Region(holed, FillRule::EvenOdd), holed, FillRule::EvenOdd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldShape shape;
    shape.Build(c.shape, Affine2::Identity());
    ASSERT_GT(shape.edges().size(), 1000u);
    const Bounds2 b = shape.bounds();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(b.min.x - 1.0f, b.max.x + 1.0f), y(b.min.y - 1.0f, b.max.y + 1.0f),
        r(0.01f, 0.4f);
    int inside = 0, touching = 0;
    for (int i = 0; i < 4000; ++i) {
      const Vector2 p{x(rng), y(rng)};
      const float radius = r(rng);
      bool anyEdge = false;
      for (const Edge& e : shape.edges()) anyEdge = anyEdge || SegmentDistanceSquared(p, e.a, e.b) <= radius * radius;
      const bool contains = ContainsPoint(c.outline, p, c.fill);
      EXPECT_EQ(shape.ContainsPoint(p), contains) << p.x << "," << p.y;
      EXPECT_EQ(shape.OverlapsCircle(p, radius), anyEdge || contains) << p.x << "," << p.y << " r " << radius;
      inside += contains;
      touching += anyEdge;
    }
    EXPECT_GT(inside, 50);
    EXPECT_GT(touching, 200);
  }
}

}  // namespace
}  // namespace engine
