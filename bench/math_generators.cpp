// Costs of the pieces that the level build and the simulation call in their inner loops:
// curve evaluation per trace point, and the two seeded generators (the subtractive one is
// built afresh per enemy and per meteor index, so its seeding is measured too).
#include <benchmark/benchmark.h>

#include "engine/math/Curve.h"
#include "engine/math/Random.h"

namespace {

engine::AnimationCurve EightKeys() {
  engine::AnimationCurve c;
  for (int i = 0; i < 8; ++i) {
    float t = static_cast<float>(i) * 125.0f;
    c.keys.push_back({t, t * 0.007f, 0.5f, 0.25f});
  }
  return c;
}

void BM_CurveEvaluate(benchmark::State& state) {
  const engine::AnimationCurve curve = EightKeys();
  float t = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curve.Evaluate(t));
    t += 0.37f;
    if (t > 1000.0f) t = 0.0f;
  }
}
BENCHMARK(BM_CurveEvaluate);

void BM_XorShiftRange(benchmark::State& state) {
  engine::XorShift128 g(42);
  for (auto _ : state) benchmark::DoNotOptimize(g.Range(0, 9999));
}
BENCHMARK(BM_XorShiftRange);

void BM_SystemRandomSeedAndFirstDouble(benchmark::State& state) {
  int seed = 0;
  for (auto _ : state) {
    engine::SystemRandom r(seed++);
    benchmark::DoNotOptimize(r.NextDouble());
  }
}
BENCHMARK(BM_SystemRandomSeedAndFirstDouble);

void BM_SystemRandomNextRange(benchmark::State& state) {
  engine::SystemRandom r(7);
  for (auto _ : state) benchmark::DoNotOptimize(r.Next(-100, 100));
}
BENCHMARK(BM_SystemRandomNextRange);

}  // namespace
