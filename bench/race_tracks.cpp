// Whole races as players meet them, with the content's GameData settings (trails that live
// 25 s of race time, so most outlive the drawing):
//  - 8 slugs on every shipped track;
//  - 2 to 16 slugs on the busiest track (the cost per slug should stay flat);
//  - a long drawing whose trails never age out, at 1, 2 and 4 times the length (the cost per
//    unit of drawing should stay flat);
//  - a track with 3,000 static colliders piled in one place next to the same track without.
// Each reports the ticks of a race and ticks per second; the level build is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/log/Log.h"
#include "tests/simulation/level/ShippedRace.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::ShippedContent;
using testing::ShippedRace;

// The slowest of the shipped tracks with the shipped settings (by instruction count, 8 slugs).
constexpr const char* kBusiest = "night_3";

void RaceOn(benchmark::State& state, const std::string& track, int slugs) {
  engine::Log::SetDefaultSinkEnabled(false);  // a line per coin would swamp the report
  const ShippedContent& c = ShippedContent::Get();
  const MLevel level = c.Level(track);
  const auto route = c.Route(track);
  std::int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<ShippedRace>(level, route, slugs);
    state.ResumeTiming();
    if (!race->Run()) state.SkipWithError("race failed");
    ticks += race->race->manager.CurrentTick();
    state.PauseTiming();
    race.reset();
    state.ResumeTiming();
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["slug_ticks_per_s"] =
      benchmark::Counter(static_cast<double>(ticks) * slugs, benchmark::Counter::kIsRate);
}

void BM_EightSlugRaceOnTrack(benchmark::State& state, const char* track) { RaceOn(state, track, 8); }

void BM_SlugsOnBusiestTrack(benchmark::State& state) { RaceOn(state, kBusiest, static_cast<int>(state.range(0))); }
BENCHMARK(BM_SlugsOnBusiestTrack)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// A straight track `length` long, 8 slugs weaving across each other's lanes along all of it.
void BM_LongTrailRace(benchmark::State& state) {
  engine::Log::SetDefaultSinkEnabled(false);
  const float length = static_cast<float>(state.range(0));
  std::int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<testing::Race>();
    race->settings = ShippedContent::Get().settings;
    race->settings.trailLifeTimeInTracksRace = 1000.0f;  // nothing ages out
    const SimLayers& l = SimLayers::Get();
    testing::AddBox(race->world, l.Track, {-1.0f, -3.0f}, {length + 1.0f, 3.0f});
    testing::AddBox(race->world, l.EndArea, {length - 1.0f, -3.0f}, {length + 1.0f, 3.0f});
    const int points = static_cast<int>(length * 4.0f);
    for (int i = 0; i < 8; ++i) {
      std::vector<Vector2> path;
      for (int k = 0; k <= points; ++k) {
        const float x = length * static_cast<float>(k) / static_cast<float>(points);
        path.push_back({x, -2.0f + 0.5f * static_cast<float>(i) + 0.8f * std::sin(0.7f * x + static_cast<float>(i))});
      }
      race->AddPlayer(i + 1, testing::ManualTrace(path, 2.0f + 0.1f * static_cast<float>(i), testing::LevelOneSlug(),
                                                  points - 4));
    }
    state.ResumeTiming();
    if (!race->Run()) state.SkipWithError("race failed");
    ticks += race->manager.CurrentTick();
    state.PauseTiming();
    race.reset();
    state.ResumeTiming();
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  // Units of drawing raced per second: flat when the cost is linear in the drawing's length.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LongTrailRace)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

// garden_2 with `extra` copies of its checkpoint in one place. For the piled level the
// counter plain_ratio is its race time over the plain level's, timed in the same run.
void BM_StaticCollidersRace(benchmark::State& state) {
  engine::Log::SetDefaultSinkEnabled(false);
  const ShippedContent& c = ShippedContent::Get();
  const int extra = static_cast<int>(state.range(0));
  const MLevel plain = c.Level("garden_2");
  MLevel piled = plain;
  for (int i = 0; i < extra; ++i) {
    MSerializedTransform t = plain.checkpoints.at(0);
    t.position.x += 0.001f * static_cast<float>(i % 10);
    piled.checkpoints.push_back(t);
  }
  const auto route = c.Route("garden_2");
  using Clock = std::chrono::steady_clock;
  auto timeOne = [&](const MLevel& level, std::int64_t& ticks) {
    auto race = std::make_unique<ShippedRace>(level, route, 8);
    const auto t0 = Clock::now();
    if (!race->Run()) state.SkipWithError("race failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ticks += race->race->manager.CurrentTick();
    return seconds;
  };
  std::int64_t ticks = 0, plainTicks = 0;
  double piledTime = 0.0, plainTime = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<ShippedRace>(piled, route, 8);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    if (!race->Run()) state.SkipWithError("race failed");
    piledTime += std::chrono::duration<double>(Clock::now() - t0).count();
    ticks += race->race->manager.CurrentTick();
    state.PauseTiming();
    race.reset();
    if (extra > 0) plainTime += timeOne(plain, plainTicks);
    state.ResumeTiming();
  }
  state.counters["colliders_added"] = extra;
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  if (extra > 0 && plainTime > 0.0) state.counters["plain_ratio"] = piledTime / plainTime;
}
BENCHMARK(BM_StaticCollidersRace)->Arg(0)->Arg(3000)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const char* track : testing::kShippedTracks)
    benchmark::RegisterBenchmark((std::string("BM_EightSlugRaceOnTrack/") + track).c_str(), BM_EightSlugRaceOnTrack,
                                 track)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace slugrace
