// Simulation text of a long 8-slug race: decoding (what every guest does) and encoding (the host).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"
#include "model/GameData.h"
#include "model/MData.h"
#include "model/codec/SimulationText.h"

namespace {

using namespace slugrace;

// Times both directions of the simulation text codec on one made-up race. The race and its text
// are function-local statics, so the first benchmark that asks for them pays for building them
// before its timed loop, and later ones reuse the same objects. Three benchmarks read that text:
// the plain decode, the decode through the logging entry point, and the Base64 step alone; the
// fourth writes the race back to text. Rates are given in bytes of encoded text throughout, so the
// results compare directly.
constexpr int kSlugs = 8;
constexpr int kTicks = 60000;  // 30 s of race at 0.5 ms per tick

// The static's initializer runs on the first call only; later calls just read a flag, so several
// benchmarks can call this without replacing the shared data.
void InitContent() {
  static const bool done = [] {
    engine::Log::SetDefaultSinkEnabled(false);
    auto data = std::make_shared<MData>();
    // Ids 1 to 4 match the range of the last FromPack argument in LongRace: slug 3 gives 1 + 3 = 4
    // and slug 8 gives 1 + 0 = 1.
    for (int id = 1; id <= 4; ++id) {
      GameColor c;
      c.id = id;
      c.color = engine::Color{0.25f * static_cast<float>(id), 0.5f, 0.5f, 1.0f};
      data->gameColors.push_back(c);
    }
    auto head = std::make_shared<SlugHeadData>();
    head->headId = 1;
    data->headsDatabase.push_back(head);
    GameData::SetData(data);
    return true;
  }();
  (void)done;
}

// Every slug logs its position every tick, with terrain, trail and stamina events now and then.
const SimulationData& LongRace() {
  static const SimulationData race = [] {
    SimulationData data;
    data.unscaledtimeToTicksConverter = 0.0005f;
    data.simulationUnscaledTime = static_cast<float>(kTicks) * 0.0005f;
    data.enemiesRandSeed = 1234;
    // Room for 528,000 points. The loops add 480,000 positions and 480 events, so the vector
    // doesn't reallocate while it fills.
    data.recordedPoints.reserve(static_cast<std::size_t>(kTicks * kSlugs * 11 / 10));
    for (int tick = 0; tick < kTicks; ++tick) {
      for (int slug = 1; slug <= kSlugs; ++slug) {
        const float t = static_cast<float>(tick) * 0.0005f;
        const engine::Vector2 p{-20.0f + t * 1.3f + 0.1f * static_cast<float>(slug),
                                std::sin(t * 0.7f + static_cast<float>(slug)) * 8.0f};
        data.recordedPoints.emplace_back(slug, tick, p, 0, std::nullopt);
        // The factor 97 spreads the events over different ticks: slug 1 has its first at tick 903,
        // slug 8 at tick 224. Each slug gets one per 1000 ticks, 60 in all, and such a point
        // carries no position.
        if ((tick + slug * 97) % 1000 == 0) data.recordedPoints.emplace_back(slug, tick, std::nullopt, 4, 3);
      }
    }
    for (int slug = 1; slug <= kSlugs; ++slug) {
      // The ids 101 to 108 are repeated in selectedSlugsDataWithIDs below, so both lists name the
      // same slugs. The second value runs from 8 down to 1.
      data.metadata.emplace_back(100 + slug, 9 - slug, 20, 0, 3, 10, 28.5f + static_cast<float>(slug));
      auto s = std::make_shared<SlugData>(SlugData::FromPack(1, 1, 1, 1 + slug % 4));
      data.selectedSlugsDataWithIDs.emplace_back(100 + slug, slug, s);
    }
    return data;
  }();
  return race;
}

const std::string& LongRaceText() {
  static const std::string text = SimulatorSerializerHelper::SerializeSimulation(LongRace());
  return text;
}

void BM_DecodeSimulationText(benchmark::State& state) {
  InitContent();
  const std::string& text = LongRaceText();
  for (auto _ : state) benchmark::DoNotOptimize(SimulatorSerializerHelper::DecodeSimulationText(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeSimulationText)->Unit(benchmark::kMillisecond);

// The same, with the indented-JSON log line of the decoded record that the guest's reader writes.
void BM_DeserializeSimulationWithLog(benchmark::State& state) {
  InitContent();
  const std::string& text = LongRaceText();
  for (auto _ : state) benchmark::DoNotOptimize(SimulatorSerializerHelper::DeserializeSimulation(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DeserializeSimulationWithLog)->Unit(benchmark::kMillisecond);

// Same text and same byte count as the full decode, so the difference in time is what the steps
// beyond Base64 cost.
void BM_Base64DecodeOnly(benchmark::State& state) {
  const std::string& text = LongRaceText();
  for (auto _ : state) benchmark::DoNotOptimize(engine::Base64Decode(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Base64DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_EncodeSimulationText(benchmark::State& state) {
  InitContent();
  const SimulationData& race = LongRace();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = SimulatorSerializerHelper::SerializeSimulation(race);
    // The length is known only once a text exists, so it is taken inside the loop; the race
    // doesn't change, and the last value serves for the byte rate.
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_EncodeSimulationText)->Unit(benchmark::kMillisecond);

}  // namespace
