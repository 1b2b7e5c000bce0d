// The contact pass of one physics step on a race-sized scene: moving slug circles against
// a holed track region, slime-trail ribbons and obstacles; plus the coin ray casts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"

namespace {

using namespace engine;

constexpr int kTrack = 8, kTrail = 10, kSlug = 11, kObstacle = 12, kRaceObstacle = 13,
              kCollectables = 15;
constexpr float kTwoPi = 6.28318531f;

Path Circle(float r, int n, bool ccw, Vector2 at = {}) {
  Path p;
  for (int i = 0; i < n; ++i) {
    float t = kTwoPi * static_cast<float>(ccw ? i : n - i) / static_cast<float>(n);
    // A little wobble so the outline is not a regular polygon.
    float rr = r * (1.0f + 0.03f * std::sin(7.0f * t));
    p.push_back({at.x + rr * std::cos(t), at.y + rr * std::sin(t)});
  }
  return p;
}

// The lane a slug follows around the ring, at angle t.
Vector2 Lane(int slug, float t) {
  float r = 13.0f + 0.4f * static_cast<float>(slug);
  return {r * std::cos(t), r * std::sin(t)};
}

// A ribbon outline of `pairs` edge pairs behind the slug, 0.1 apart: left newest → oldest,
// then right oldest → newest.
Path Ribbon(int slug, float headAngle, int pairs) {
  Path left, right;
  const float r = 13.0f + 0.4f * static_cast<float>(slug);
  for (int i = pairs - 1; i >= 0; --i) {  // oldest first
    float t = headAngle - 0.1f / r * static_cast<float>(i) - 0.6f / r;
    Vector2 c = Lane(slug, t), n{std::cos(t), std::sin(t)};
    left.push_back(c - n * 0.15f);
    right.push_back(c + n * 0.15f);
  }
  Path out(left.rbegin(), left.rend());
  out.insert(out.end(), right.begin(), right.end());
  return out;
}

struct Scene {
  PhysicsWorld2D world;
  std::vector<ColliderId> slugs, trails;
  int contacts = 0;
  int slugCount;

  explicit Scene(int slugCount_) : slugCount(slugCount_) {
    for (int a = 0; a < kLayerCount; ++a)
      for (int b = 0; b < kLayerCount; ++b) world.SetLayersCollide(a, b, false);
    for (int l : {kTrack, kTrail, kObstacle, kRaceObstacle}) world.SetLayersCollide(kSlug, l, true);
    ContactHandler counter;
    counter.onTriggerEnter = [this](const Contact&) { ++contacts; };
    counter.onTriggerExit = [this](const Contact&) { ++contacts; };
    counter.onSolidBegin = [this](const Contact&) { ++contacts; };

    ColliderDesc track;  // ~400 vertices: an outer wobbly circle, a hole, a dirt cut
    track.shape = ColliderShape::Region({Circle(20, 240, true), Circle(10, 120, false),
                                         Circle(1.5f, 40, false, {0, 16})});
    track.layer = kTrack;
    world.Add(track);
    for (int i = 0; i < 20; ++i) {
      ColliderDesc o;
      float t = kTwoPi * static_cast<float>(i) / 20.0f;
      o.shape = ColliderShape::Region({Circle(0.4f, 6, true)});
      o.transform = Affine2::Translation({16.5f * std::cos(t), 16.5f * std::sin(t)});
      o.layer = i % 4 == 0 ? kObstacle : kRaceObstacle;
      o.isTrigger = i % 4 != 0;
      o.handler = counter;
      world.Add(o);
    }
    for (int s = 0; s < slugCount; ++s) {
      ColliderDesc t;
      t.shape = ColliderShape::Ribbon(Ribbon(s, 0.0f, 150));
      t.layer = kTrail;
      trails.push_back(world.Add(t));
      ColliderDesc c;
      c.shape = ColliderShape::Circle(0.25f);
      c.transform = Affine2::Translation(Lane(s, 0.0f));
      c.layer = kSlug;
      c.isTrigger = false;
      c.handler = counter;
      slugs.push_back(world.Add(c));
    }
    world.Step();
  }

  void Move(int tick) {
    for (int s = 0; s < slugCount; ++s) {
      float t = 0.0005f * static_cast<float>(tick) * (1.0f + 0.05f * static_cast<float>(s));
      world.SetTransform(slugs[s], Affine2::Translation(Lane(s, t)));
    }
  }
};

// One step with every slug moved; trails unchanged (most ticks).
void BM_ContactStep(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  int tick = 0;
  for (auto _ : state) {
    scene.Move(++tick);
    scene.world.Step();
  }
  benchmark::DoNotOptimize(scene.contacts);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContactStep)->Arg(8)->Arg(16);

// One step plus the rebuild of one batch of 3 trails, as a virtual frame per tick does.
void BM_ContactStepWithTrailRebuilds(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  // Outlines made ahead, so the loop times the collider side of a rebuild only.
  constexpr int kVariants = 32;
  std::vector<std::vector<Path>> outlines(scene.slugCount);
  for (int s = 0; s < scene.slugCount; ++s)
    for (int v = 0; v < kVariants; ++v) outlines[s].push_back(Ribbon(s, 0.01f * static_cast<float>(v), 150));
  int tick = 0, next = 0;
  for (auto _ : state) {
    scene.Move(++tick);
    for (int k = 0; k < 3; ++k, next = (next + 1) % scene.slugCount)
      scene.world.SetPaths(scene.trails[next], {outlines[next][tick % kVariants]});
    scene.world.Step();
  }
  benchmark::DoNotOptimize(scene.contacts);
}
BENCHMARK(BM_ContactStepWithTrailRebuilds)->Arg(8)->Arg(16);

// The coin attribution's three rays per recorded segment against ten coins.
void BM_CoinRays(benchmark::State& state) {
  PhysicsWorld2D world;
  for (int i = 0; i < 10; ++i) {
    ColliderDesc c;
    c.shape = ColliderShape::Circle(0.3f);
    c.transform = Affine2::Translation(Lane(i % 8, 0.6f * static_cast<float>(i)));
    c.layer = kCollectables;
    world.Add(c);
  }
  int k = 0, hits = 0;
  for (auto _ : state) {
    float t = 0.001f * static_cast<float>(k++ % 6000);
    Vector2 p = Lane(k % 8, t), n = Lane(k % 8, t + 0.004f);
    Vector2 d = (n - p).normalized(), s{-d.y, d.x};
    float len = (n - p).magnitude();
    for (Vector2 o : {p + d * 0.3f, p + d * 0.3f + s * 0.2f, p + d * 0.3f - s * 0.2f})
      hits += world.Raycast(o, d, len, LayerBit(kCollectables)).has_value();
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_CoinRays);

}  // namespace
