// The level build of the busiest shipped track, and an 8-slug race on it with its enemies
// and coins, trails on, along the road routes the tests use.
#include <benchmark/benchmark.h>

#include "engine/log/Log.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "model/GameData.h"
#include "model/MData.h"
#include "simulation/level/LevelManager.h"
#include "tests/simulation/SimFixture.h"

namespace slugrace {
namespace {

// Times building one track's level, then simulating a full race on it. Both benchmarks share
// content that is loaded once, and both pass the same three numbers to BuildLevel. The build
// benchmark times everything from an empty physics world to its destruction, while the race
// benchmark pauses the clock for setup and teardown, leaving SimulateRace as the measured work.
constexpr const char* kTrack = "night_3";

// Loads everything in the constructor and throws on failure, so an existing Content is complete. A
// missing routes file also throws, from the JSON parser, and so does a track without a route, from
// at().
struct Content {
  std::shared_ptr<MData> data;
  MLevel level;
  std::vector<engine::Vector2> route;

  Content() {
    const std::string assets = GameData::AssetsDir();
    std::string error;
    data = MData::LoadFile(assets + "/GameData.json", assets, &error);
    if (!data) throw std::runtime_error(error);
    auto l = MLevel::LoadFile(assets + "/levels/" + kTrack + ".json", &error);
    if (!l) throw std::runtime_error(error);
    level = *l;
    std::ifstream in(assets + "/../tests/simulation/level/data/routes.json");
    const auto routes = nlohmann::json::parse(in);
    for (const auto& p : routes.at(kTrack)) route.push_back({p["x"].get<float>(), p["y"].get<float>()});
  }
};

// If loading throws, the static stays unbuilt and the next call tries again.
const Content& TheContent() {
  static const Content content;
  return content;
}

void BM_BuildBusiestTrack(benchmark::State& state) {
  const Content& c = TheContent();
  GameSettings settings;
  for (auto _ : state) {
    engine::PhysicsWorld2D world;
    SimLayers::ConfigureRaceWorld(world);
    // Declared after the world it refers to, so it is destroyed first.
    LevelManager level(world, settings, *c.data);
    level.BuildLevel(c.level, {303, 1234, 5678}, true);
    benchmark::DoNotOptimize(level.TrackPaths().size());
  }
}
BENCHMARK(BM_BuildBusiestTrack)->Unit(benchmark::kMillisecond);

void BM_EightSlugRaceOnBusiestTrack(benchmark::State& state) {
  engine::Log::SetDefaultSinkEnabled(false);  // a line per coin would swamp the report
  const Content& c = TheContent();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<testing::Race>();
    race->settings.trailLifeTimeInTracksRace = 6.0f;
    race->match.matchType = MatchType::Online;
    auto level = std::make_unique<LevelManager>(race->world, race->settings, *c.data);
    level->BuildLevel(c.level, {303, 1234, 5678}, true);
    level->StartSimulation();
    for (int i = 1; i <= 8; ++i) {
      std::vector<engine::Vector2> shifted;
      // Players 1 to 5 get offsets of -0.12, 0, 0.12, 0.24 and -0.24; players 6 to 8 repeat the
      // first three.
      const float lateral = 0.12f * static_cast<float>((i % 5) - 2);
      for (std::size_t k = 0; k < c.route.size(); ++k) {
        // The direction at a point is taken from its two neighbours; at either end the point
        // itself stands in for the missing one, as with route[0] and route[1] for k = 0.
        const engine::Vector2 a = c.route[k > 0 ? k - 1 : k], b = c.route[k + 1 < c.route.size() ? k + 1 : k];
        const engine::Vector2 d = (b - a).normalized();
        // (-d.y, d.x) is d turned a quarter to the left, so a positive offset shifts a route
        // running along +x towards +y.
        shifted.push_back(c.route[k] + engine::Vector2{-d.y, d.x} * lateral);
      }
      race->AddPlayer(i, testing::ManualTrace(shifted, 2.0f + 0.1f * static_cast<float>(i), testing::LevelOneSlug(),
                                              static_cast<int>(shifted.size()) - 4));
    }
    state.ResumeTiming();
    const bool ok = race->manager.SimulateRace(race->match, race->match.players, 5, level->GetEnemies(),
                                               level->Coins(), true, false);
    if (!ok) state.SkipWithError("race failed");
    ticks += race->manager.CurrentTick();
    state.PauseTiming();
    level.reset();  // its colliders live in the race's world
    race.reset();
    // The clock must run again before the pass ends, because the next pass begins by pausing it.
    state.ResumeTiming();
  }
  // The sum over all passes is divided by the number of iterations when reported.
  state.counters["ticks_per_race"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EightSlugRaceOnBusiestTrack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slugrace
