// A whole race: N slugs with 3 s drawings along a 20-unit track with an off-road gap and a
// puddle, trails on. Reports the time per race and the ticks per second.
#include <benchmark/benchmark.h>

#include "engine/log/Log.h"
#include "tests/simulation/SimFixture.h"

namespace {

using namespace slugrace;
using engine::Vector2;

void BM_Race(benchmark::State& state) {
  const int slugs = static_cast<int>(state.range(0));
  engine::Log::SetDefaultSinkEnabled(false);
  long ticks = 0;
  for (auto _ : state) {
    testing::Race race;
    race.GapAndPuddleTrack();
    for (int i = 0; i < slugs; ++i) {
      // 3 s drawings sampled every 0.05 s, a little apart and a little different in pace.
      const float y = -2.0f + 4.0f * static_cast<float>(i) / static_cast<float>(slugs);
      std::vector<Vector2> points;
      for (int k = 0; k <= 60; ++k)
        points.push_back({k * (20.0f / 60.0f), y + 0.3f * static_cast<float>((k + i) % 5 - 2) / 2.0f});
      race.AddPlayer(i + 1, testing::ManualTrace(points, 0.26f + 0.01f * static_cast<float>(i % 4), testing::LevelOneSlug(), 54));
    }
    if (!race.Run()) state.SkipWithError("race failed");
    ticks += race.manager.CurrentTick();
    benchmark::DoNotOptimize(race.manager.GetSimulationData().recordedPoints.size());
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(state.iterations()));
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Race)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
