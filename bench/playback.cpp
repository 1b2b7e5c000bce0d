// One playback frame of a recorded race with 8 slugs, their trails and three moles: the race
// clock, slugs and enemies, trails rebuilt and copied to their meshes, body animators, camera,
// and the draw through the software renderer.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "simulation/enemies/Mole_Enemy.h"
#include "tests/race/PlaybackFixture.h"

namespace {

using namespace slugrace;
using engine::Vector2;

// Simulates a race once, then plays the recording back and times single frames of it, including
// the drawing. Setup runs in a fixed order: renderer, atlas, race with its players and moles,
// simulation, then the stage that replays the result. A failure in the renderer, atlas or
// simulation skips the benchmark with a message.
void BM_PlaybackFrame(benchmark::State& state) {
  engine::Log::SetDefaultSinkEnabled(false);
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(640, 360, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::optional<engine::SpriteAtlas> atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
  if (!atlas) {
    state.SkipWithError(error.c_str());
    return;
  }

  testing::Race race;
  race.GapAndPuddleTrack();
  const engine::Color colors[4] = {{0.9f, 0.2f, 0.15f, 1}, {0.15f, 0.3f, 0.95f, 1}, {0.2f, 0.8f, 0.2f, 1},
                                   {0.95f, 0.8f, 0.1f, 1}};
  for (int i = 0; i < 8; ++i) {
    // Starting heights run from -2 to 1.5 in steps of 0.5.
    const float y = -2.0f + 4.0f * static_cast<float>(i) / 8.0f;
    std::vector<Vector2> points;
    // 61 points from x = 0 to 20, zigzagging by up to 0.3 either way; adding i shifts the pattern
    // from slug to slug.
    for (int k = 0; k <= 60; ++k) points.push_back({k * (20.0f / 60.0f), y + 0.15f * static_cast<float>((k + i) % 5 - 2)});
    auto slug = testing::SkinnedSlug(colors[i % 4], i % 3 + 1);
    race.AddPlayer(i + 1, testing::ManualTrace(points, 0.7f + 0.02f * static_cast<float>(i % 4), slug, 54), slug);
  }
  // These own the moles, and enemies holds plain pointers to them. They are declared after the
  // race, whose world they use, and before the stage that plays them, so destruction goes in the
  // right order.
  std::vector<std::unique_ptr<Mole_Enemy>> moles;
  std::vector<BaseEnemy*> enemies;
  for (int i = 0; i < 3; ++i) {
    moles.push_back(std::make_unique<Mole_Enemy>(&race.world, engine::Affine2::Translation({4.0f + 5.0f * i, 0.5f}),
                                                 Mole_Enemy::Shape{}));
    moles.back()->AssignID(100 + i);
    enemies.push_back(moles.back().get());
  }
  if (!race.Run(enemies)) {
    state.SkipWithError("race failed");
    return;
  }

  testing::Stage stage(race.settings, &*atlas);
  engine::Screen::SetSize(640, 360);
  stage.Play(race.match.players, race.manager.GetSimulationData(), enemies);
  const float dt = 1.0f / 60.0f;
  stage.RunUntil([&] { return stage.stage->raceStarted; }, dt, 1000);
  stage.runtime.RunFrames(60, dt);  // trails laid, camera settled

  // Each pass advances the playback by the same 1/60 s, however long the frame really takes.
  for (auto _ : state) {
    stage.runtime.Frame(dt);
    engine::SceneRendering::RenderCameras(*renderer);
    if (stage.stage->raceTime > stage.stage->raceDuration) {
      state.SkipWithError("the race ended before the measurement");
      break;
    }
  }
  state.counters["race_time"] = stage.stage->raceTime;
}
// 400 frames are about 6.7 s of playback on top of the one-second warm-up; the fixed count keeps
// the library from choosing a longer run that would outlast the race.
BENCHMARK(BM_PlaybackFrame)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace
