// A laid ribbon must answer every test exactly as its outline would, written out point by
// point and placed as an ordinary ribbon: the race's results depend on it bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/collide/Ribbon.h"
#include "engine/collide/WorldShape.h"

namespace engine {
namespace {

// A trail laid along a path that loops over itself, a pair every `step` seconds, made as the
// game's trail makes its pairs (centre, unit directions, points at the start width).
std::vector<RibbonPair> LoopingTrail(int count, float step, float startWidth) {
  std::vector<RibbonPair> pairs;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) * 0.07f;
    const Vector2 c{1.5f * t + 2.0f * std::cos(2.3f * t), 2.0f * std::sin(2.3f * t)};
    const Vector2 next{1.5f * (t + 0.07f) + 2.0f * std::cos(2.3f * (t + 0.07f)), 2.0f * std::sin(2.3f * (t + 0.07f))};
    const Vector2 d = (next - c).normalized();
    const Vector2 s{d.y, -d.x};
    RibbonPair p;
    p.centre = c;
    p.left = c + s * (-startWidth * 0.5f);
    p.right = c + s * (startWidth * 0.5f);
    p.leftDir = (p.left - c).normalized();
    p.rightDir = (p.right - c).normalized();
    p.born = static_cast<float>(i) * step;
    pairs.push_back(p);
  }
  return pairs;
}

// The outline as the trail writes it: the left side newest to oldest, the right side back.
Path OutlineOf(const std::vector<RibbonPair>& pairs, std::uint64_t tail, std::uint64_t head, const RibbonWidths& w,
               float at) {
  const std::size_t m = head - tail;
  Path outline(2 * m);
  for (std::size_t i = 0; i < m; ++i) RibbonPoints(pairs[head - 1 - i], w, at, outline[i], outline[2 * m - 1 - i]);
  return outline;
}

struct Window {
  const char* name;
  std::uint64_t tail, head;
  float at;
  bool narrows;
};

// Every test of a laid ribbon against the same ribbon placed from its written-out outline,
// over a grid of probes, as the trail slides along, narrows and loops over itself.
TEST(LaidRibbon, AnswersAsItsWrittenOutOutline) {
  const std::vector<RibbonPair> pairs = LoopingTrail(400, 0.05f, 0.3f);
  const RibbonWidths narrowing{true, 0.3f, 0.12f, 0.5f, 16.0f};
  const Window windows[] = {
      {"young, nothing narrowed yet", 0, 9, 0.42f, true},
      {"two pairs", 5, 7, 0.4f, true},
      {"a few runs, the old half narrowed", 0, 60, 3.0f, true},
      {"slid on, dropped pairs at the old end", 37, 118, 5.85f, true},
      {"long and looping", 100, 400, 19.9f, true},
      {"never narrows", 40, 300, 14.9f, false},
      {"holding a pair past its life", 0, 400, 19.96f, true},
  };
  RibbonStore store;
  for (const Window& win : windows) {
    SCOPED_TRACE(win.name);
    RibbonWidths w = narrowing;
    w.narrows = win.narrows;
    store.Update(win.tail, win.head, w, [&](std::uint64_t s) -> const RibbonPair& { return pairs[s]; });
    WorldShape laid, plain;
    laid.BuildRibbon(store, win.at, Affine2::Identity());
    plain.Build(ColliderShape::Ribbon(OutlineOf(pairs, win.tail, win.head, w, win.at)), Affine2::Identity());
    ASSERT_FALSE(laid.bounds().empty());
    EXPECT_TRUE(laid.bounds().Contains(plain.bounds().min) && laid.bounds().Contains(plain.bounds().max));
    Path square{{-1.0f, -0.3f}, {-0.4f, -0.3f}, {-0.4f, 0.3f}, {-1.0f, 0.3f}};
    int inside = 0, touching = 0, probes = 0;
    auto probeAll = [&](bool rebuildOften) {
      for (float x = -3.0f; x <= 30.0f; x += 0.113f) {
        for (float y = -3.0f; y <= 3.0f; y += 0.097f) {
          // Built again before it has been asked enough to be placed as an outline, so these
          // answers come from the laid pairs.
          if (rebuildOften && ++probes % 100 == 0) laid.BuildRibbon(store, win.at, Affine2::Identity());
          const Vector2 p{x, y};
          ASSERT_EQ(laid.ContainsPoint(p), plain.ContainsPoint(p)) << x << "," << y;
          for (const float r : {0.05f, 0.21f})
            ASSERT_EQ(laid.OverlapsCircle(p, r), plain.OverlapsCircle(p, r)) << x << "," << y;
          inside += plain.ContainsPoint(p);
          touching += plain.OverlapsCircle(p, 0.21f);
        }
      }
    };
    probeAll(true);
    // Asked many times without a change (a finished slug's trail), it is placed and rastered.
    probeAll(false);
    for (float x = -3.0f; x <= 30.0f; x += 1.7f) {
      const auto a = laid.Raycast({x, -3.0f}, Vector2{0.3f, 1.0f}.normalized(), 8.0f);
      const auto b = plain.Raycast({x, -3.0f}, Vector2{0.3f, 1.0f}.normalized(), 8.0f);
      ASSERT_EQ(a.has_value(), b.has_value()) << x;
      if (a) {
        ASSERT_EQ(*a, *b) << x;
      }
    }
    WorldShape box;
    box.Build(ColliderShape::Region({square}), Affine2::Translation({static_cast<float>(win.tail) * 0.1f, 0.0f}));
    EXPECT_EQ(laid.Overlaps(box), plain.Overlaps(box));
    EXPECT_GT(touching, 0);
    if (win.head - win.tail > 2) {
      EXPECT_GT(inside, 0);
    }
  }
}

// The answers hold whether the laid ribbon is asked a few questions after each change (a trail
// sliding every few frames) or many: a fresh laid build per window, probed near the new end.
TEST(LaidRibbon, EachUpdateSeesOnlyItsPairsAndItsNarrowing) {
  const std::vector<RibbonPair> pairs = LoopingTrail(300, 0.05f, 0.3f);
  const RibbonWidths w{true, 0.3f, 0.1f, 0.5f, 3.0f};
  RibbonStore store;
  WorldShape laid;
  for (std::uint64_t head = 2; head < pairs.size(); head += 3) {
    const float at = pairs[head - 1].born;
    std::uint64_t tail = 0;
    while (at - pairs[tail].born > w.lifeTime) ++tail;
    store.Update(tail, head, w, [&](std::uint64_t s) -> const RibbonPair& { return pairs[s]; });
    laid.BuildRibbon(store, at, Affine2::Identity());
    WorldShape plain;
    plain.Build(ColliderShape::Ribbon(OutlineOf(pairs, tail, head, w, at)), Affine2::Identity());
    for (std::uint64_t k = tail; k < head; k += 7) {
      const Vector2 c = pairs[k].centre;
      for (const Vector2 off : {Vector2{0.0f, 0.0f}, Vector2{0.11f, -0.04f}, Vector2{-0.2f, 0.17f}}) {
        ASSERT_EQ(laid.OverlapsCircle(c + off, 0.02f), plain.OverlapsCircle(c + off, 0.02f)) << head << " " << k;
        ASSERT_EQ(laid.ContainsPoint(c + off), plain.ContainsPoint(c + off)) << head << " " << k;
      }
    }
  }
}

// Points that are not numbers, and mirroring maps, go through the written-out outline.
TEST(LaidRibbon, OddPairsAndMapsAnswerAsTheOutline) {
  std::vector<RibbonPair> pairs = LoopingTrail(60, 0.05f, 0.3f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const RibbonWidths w{true, 0.3f, 0.1f, 0.5f, 3.0f};
  struct Case {
    const char* name;
    int nanPair;
    Affine2 map;
  };
  const Case cases[] = {
      {"a pair that is not a number", 30, Affine2::Identity()},
      {"the newest pair not a number", 59, Affine2::Identity()},
      {"mirrored", -1, Affine2::Scale({-1.0f, 1.0f})},
      {"moved", -1, Affine2::Translation({0.5f, 0.25f})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RibbonPair> these = pairs;
    if (c.nanPair >= 0) these[c.nanPair].left.x = nan;
    RibbonStore store;
    store.Update(0, these.size(), w, [&](std::uint64_t s) -> const RibbonPair& { return these[s]; });
    WorldShape laid, plain;
    laid.BuildRibbon(store, 2.9f, c.map);
    plain.Build(ColliderShape::Ribbon(OutlineOf(these, 0, these.size(), w, 2.9f)), c.map);
    for (float x = -4.0f; x <= 8.0f; x += 0.21f)
      for (float y = -3.0f; y <= 3.0f; y += 0.19f) {
        ASSERT_EQ(laid.ContainsPoint({x, y}), plain.ContainsPoint({x, y})) << x << "," << y;
        ASSERT_EQ(laid.OverlapsCircle({x, y}, 0.1f), plain.OverlapsCircle({x, y}, 0.1f)) << x << "," << y;
      }
  }
}

// The boxes are made once per pair and must hold it at every width of its life.
TEST(RibbonStore, BoxesHoldEveryPointAPairTakes) {
  const std::vector<RibbonPair> pairs = LoopingTrail(200, 0.05f, 0.4f);
  const RibbonWidths w{true, 0.4f, 0.05f, 0.3f, 2.0f};
  RibbonStore store;
  store.Update(0, 120, w, [&](std::uint64_t s) -> const RibbonPair& { return pairs[s]; });
  store.Update(41, 200, w, [&](std::uint64_t s) -> const RibbonPair& { return pairs[s]; });
  EXPECT_EQ(store.tail(), 41u);
  EXPECT_EQ(store.head(), 200u);
  EXPECT_EQ(store.firstRun(), 41u / RibbonStore::kRunPairs);
  for (std::uint64_t s = 41; s < 200; ++s) {
    const RibbonPair& p = store.Pair(s);
    EXPECT_EQ(p.born, pairs[s].born);
    for (float age = 0.0f; age <= w.lifeTime; age += 0.05f) {
      Vector2 l, r;
      RibbonPoints(p, w, p.born + age, l, r);
      const std::uint64_t run = s / RibbonStore::kRunPairs;
      const Bounds2& box = store.Run(run);
      ASSERT_TRUE(box.Contains(l) && box.Contains(r)) << s << " " << age;
      ASSERT_TRUE(store.Group(run / RibbonStore::kGroupRuns).Contains(l));
      // The first pair of a run also closes the run before it.
      if (s % RibbonStore::kRunPairs == 0 && run > store.firstRun()) {
        ASSERT_TRUE(store.Run(run - 1).Contains(l));
      }
    }
  }
  // Jumping past everything held starts afresh.
  store.Update(250, 250, w, [&](std::uint64_t s) -> const RibbonPair& { return pairs[s]; });
  EXPECT_EQ(store.firstRun(), store.endRun());
}

}  // namespace
}  // namespace engine
