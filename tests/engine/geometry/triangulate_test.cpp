#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/geometry/Triangulate.h"

namespace engine {
namespace {

struct Outline {
  const char* name;
  Path points;
  std::size_t triangles;  // expected count
};

// The triangles must be counter-clockwise, lie inside the outline and add up to its area.
void ExpectCovers(const Outline& o) {
  SCOPED_TRACE(o.name);
  std::vector<std::uint32_t> tris = Triangulate(o.points);
  ASSERT_EQ(tris.size() % 3, 0u);
  EXPECT_EQ(tris.size() / 3, o.triangles);
  double sum = 0.0;
  for (std::size_t t = 0; t < tris.size(); t += 3) {
    ASSERT_LT(tris[t + 2], o.points.size());
    Path tri{o.points[tris[t]], o.points[tris[t + 1]], o.points[tris[t + 2]]};
    float a = SignedArea(tri);
    EXPECT_GT(a, 0.0f);
    sum += a;
    Vector2 centroid = (tri[0] + tri[1] + tri[2]) / 3.0f;
    EXPECT_TRUE(ContainsPoint(o.points, centroid)) << centroid.x << "," << centroid.y;
  }
  EXPECT_NEAR(sum, Area(o.points), 1e-4);
}

TEST(Triangulate, ConcaveOutlinesAreCoveredExactly) {
  Path comb{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  Path combCw(comb.rbegin(), comb.rend());
  Path star;
  for (int i = 0; i < 10; ++i) {
    float r = i % 2 == 0 ? 2.0f : 0.7f;
    float ang = 0.62831853f * static_cast<float>(i);
    star.push_back({r * std::cos(ang), r * std::sin(ang)});
  }
  const Outline cases[] = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 1},
      {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 4},
      {"comb", comb, 10},
      {"comb clockwise", combCw, 10},
      {"star", star, 8},
      // A spiral-like hook whose first ear candidates are blocked by reflex points.
      {"hook", {{0, 0}, {6, 0}, {6, 6}, {1, 6}, {1, 2}, {4, 2}, {4, 4}, {3, 4}, {3, 3}, {2, 3}, {2, 5}, {5, 5}, {5, 1}, {0, 1}}, 12},
      // Repeated points are dropped; a collinear one still serves as a fan corner.
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}, {0, 0}}, 3},
  };
  for (const Outline& o : cases) ExpectCovers(o);
}

TEST(Triangulate, RandomStarShapedOutlines) {
  // Star-shaped outlines (angles in order, radii at random) are simple but full of reflex
  // corners. The generator's raw output is fixed by the standard, so the cases are too.
  std::mt19937 gen(12345);
  auto unit = [&gen] { return static_cast<float>(gen() % 10000u) / 10000.0f; };
  for (int c = 0; c < 60; ++c) {
    const int n = 4 + static_cast<int>(gen() % 37u);
    Path star;
    for (int i = 0; i < n; ++i) {
      float ang = 6.2831853f * (static_cast<float>(i) + 0.8f * unit()) / static_cast<float>(n);
      float r = 0.2f + 2.0f * unit();
      star.push_back({r * std::cos(ang), r * std::sin(ang)});
    }
    if (c % 2) Reverse(star);
    ExpectCovers({"random star", star, static_cast<std::size_t>(n - 2)});
    if (HasFailure()) {
      ADD_FAILURE() << "case " << c;
      return;
    }
  }
}

TEST(Triangulate, OutlinesAtTheLevelLimitAreCoveredExactly) {
  // A comb of 256 points has 127 reflex corners that every ear test must see.
  Path comb{{0, 0}, {64, 0}};
  for (int t = 64; t > 0; --t) {
    const float x = static_cast<float>(t);
    comb.insert(comb.end(), {{x, 3}, {x - 0.5f, 3}, {x - 0.5f, 1}, {x - 1.0f, 1}});
  }
  comb.back() = {0, 3};
  comb.pop_back();
  comb.push_back({0, 3});
  ASSERT_LE(comb.size(), 260u);
  ExpectCovers({"comb at the limit", comb, comb.size() - 2});
  Path circle;
  for (int i = 0; i < 1024; ++i) {
    const double t = 6.283185307179586 * i / 1024;
    circle.push_back({static_cast<float>(4 * std::cos(t)), static_cast<float>(4 * std::sin(t))});
  }
  ExpectCovers({"circle of 1024", circle, 1022});
}

TEST(Triangulate, DegenerateOutlinesGiveNothing) {
  EXPECT_TRUE(Triangulate({}).empty());
  EXPECT_TRUE(Triangulate({{0, 0}, {1, 1}}).empty());
  EXPECT_TRUE(Triangulate({{0, 0}, {1, 1}, {2, 2}}).empty());
  EXPECT_TRUE(Triangulate({{0, 0}, {1, 0}, {1, 0}, {0, 0}}).empty());
}

TEST(Triangulate, SelfIntersectingOutlineTerminates) {
  // A bow tie: not simple; the result is best effort but must end and stay in range.
  Path bowtie{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  std::vector<std::uint32_t> tris = Triangulate(bowtie);
  EXPECT_LE(tris.size(), 6u);
  for (std::uint32_t i : tris) EXPECT_LT(i, bowtie.size());
}

}  // namespace
}  // namespace engine
