// Polygon work a level build does once per object: the simple-outline check and the
// ear clipping of obstacle outlines, on outlines at the level file's point limits.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/geometry/Simplicity.h"
#include "engine/geometry/Triangulate.h"

namespace {

// Times ear clipping and the self-contact search on generated outlines of 64 to about 1024 points,
// doubling each time, so the library can fit a growth order to the results. The comb is full of
// concave corners, while the circle is convex. Outlines are built before the timed loop.
engine::Path Comb(int teeth) {
  engine::Path p{{0, 0}, {static_cast<float>(teeth), 0}};
  for (int t = teeth; t > 0; --t) {
    const float x = static_cast<float>(t);
    p.insert(p.end(), {{x, 3}, {x - 0.5f, 3}, {x - 0.5f, 1}, {x - 1.0f, 1}});
  }
  // The loop ends on (0, 1); moving that point up to (0, 3) closes the last gap with a slanted
  // edge.
  p.back() = {0, 3};
  return p;
}

engine::Path Circle(int n) {
  engine::Path p;
  for (int i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * i / n;
    p.push_back({static_cast<float>(4 * std::cos(t)), static_cast<float>(4 * std::sin(t))});
  }
  return p;
}

void BM_TriangulateComb(benchmark::State& state) {
  const auto comb = Comb(static_cast<int>(state.range(0)) / 4);
  for (auto _ : state) benchmark::DoNotOptimize(engine::Triangulate(comb));
  // The real count is 2 + 4 * teeth, so an argument of 64 gives 66 points.
  state.SetComplexityN(static_cast<benchmark::IterationCount>(comb.size()));
}
BENCHMARK(BM_TriangulateComb)->RangeMultiplier(2)->Range(64, 1024)->Complexity();

void BM_TriangulateCircle(benchmark::State& state) {
  const auto circle = Circle(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine::Triangulate(circle));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TriangulateCircle)->RangeMultiplier(2)->Range(64, 1024)->Complexity();

// A circle doesn't touch itself, so the search can't end early on a hit.
void BM_SelfContactCircle(benchmark::State& state) {
  const auto circle = Circle(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine::FindSelfContact(circle));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelfContactCircle)->RangeMultiplier(2)->Range(64, 1024)->Complexity();

}  // namespace
