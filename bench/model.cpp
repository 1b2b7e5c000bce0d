// Costs of the model's per-round work: building a trace from a drawing, reading a match reply,
// writing the save file's text, and loading the content.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/log/Log.h"
#include "engine/math/Curve.h"
#include "model/GameData.h"
#include "model/GameSettings.h"
#include "model/MData.h"
#include "model/PlayerTraceInput.h"
#include "model/SavesDataManager.h"
#include "model/ServiceRecords.h"

using namespace slugrace;

namespace {

// Times four pieces of model work, each on input of growing size except the content load, which
// reads the shipped files. Apart from that load, inputs are made in memory before the timed loop:
// a synthetic stroke for the trace, a reply written by the same JSON code that then reads it, and
// a roster of named slugs for the save text.
std::vector<engine::Vector2> Drawing(int samples) {
  std::vector<engine::Vector2> raw;
  for (int i = 0; i < samples; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(samples);
    // A curve with rests every so often, as a finger would draw it.
    bool rest = (i / 20) % 3 == 2;
    // Samples 40 to 59 repeat sample 39, then sample 60 jumps ahead, since t keeps growing during
    // a rest. The first 40 samples always move, so back() is never called on an empty vector.
    raw.push_back(rest ? raw.back() : engine::Vector2{-8.0f + 16.0f * t, 3.0f * std::sin(6.0f * t)});
  }
  return raw;
}

void BM_TraceFromSamples(benchmark::State& state) {
  engine::Log::SetDefaultSinkEnabled(false);
  GameSettings settings;
  // A straight line from (0, 0) to (1000, 1000) gives back its input within that range.
  settings.slugTraceSpeedModifierCurve = engine::AnimationCurve::Linear(0, 0, 1000, 1000);
  const auto raw = Drawing(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The cast comes before the subtraction, which keeps it signed; 60 samples give 55.
    PlayerTraceInput trace(raw, static_cast<int>(raw.size()) - 5, 0.5f, 0.05f, nullptr, settings);
    benchmark::DoNotOptimize(trace.inputPoints.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TraceFromSamples)->Arg(60)->Arg(600)->Arg(6000);

// Each round holds one metadata entry per player, so that part grows with the square: 16 entries
// for 4 players, 256 for 16.
std::string MatchReply(int players) {
  BMatch m;
  m.id = 1;
  for (int i = 0; i < players; ++i) {
    BUser u;
    u.id = i;
    u.profile.name = "player " + std::to_string(i);
    m.players.push_back(u);
    MRound r;
    r.map_id = i;
    r.metadata.resize(static_cast<std::size_t>(players));
    m.rounds.push_back(r);
  }
  ServerMessage<MMatchContainer> msg;
  msg.status = "OK";
  msg.payload.match = m;
  return json_io::ToJsonText(msg);
}

void BM_ReadMatchReply(benchmark::State& state) {
  const std::string text = MatchReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The parsed message is also destroyed inside the loop, so freeing it is part of the time.
    auto msg = json_io::FromJsonText<ServerMessage<MMatchContainer>>(text);
    benchmark::DoNotOptimize(msg);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadMatchReply)->Arg(4)->Arg(16);

void BM_SaveFileText(benchmark::State& state) {
  SavesData data;
  for (int i = 0; i < state.range(0); ++i) {
    auto slug = std::make_shared<SlugData>();
    slug->slugName = "SLUG " + std::to_string(i);
    data.slugsRoaster->push_back(slug);
  }
  for (auto _ : state) benchmark::DoNotOptimize(SavesDataManager::ToJsonText(data));
}
BENCHMARK(BM_SaveFileText)->Arg(10)->Arg(100);

void BM_LoadContent(benchmark::State& state) {
  engine::Log::SetDefaultSinkEnabled(false);
  const std::string assets = GameData::AssetsDir();
  for (auto _ : state) {
    // Every pass goes back to the files, so the result includes disk access and depends on the
    // system's file cache.
    auto data = MData::LoadFile(assets + "/GameData.json", assets);
    if (!data) state.SkipWithError("content did not load");
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_LoadContent);

}  // namespace
