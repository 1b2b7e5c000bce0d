// The real race scene as a player sees it, on the software renderer at 720×1280: a local
// match of two on a shipped track (the track picture, level objects, slugs, trails, the race
// overlay), both players draw through the same input as a finger, the race is computed, and
// the playback runs with the race camera held at its closest zoom. One iteration is one
// frame: the runtime's frame and the whole picture drawn. The counters give the median, the
// 99th percentile and the worst frame in milliseconds, and which frame was the worst: a worst
// frame that moves from run to run is the machine, one that stays is work of ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "model/GameData.h"
#include "race/RaceCamera.h"
#include "race/StageManager.h"
#include "race/round/InputManager.h"
#include "race/round/LocalMatchLauncher.h"
#include "race/round/RaceManager.h"

namespace slugrace {
namespace {

constexpr float kDt = 1.0f / 60.0f;
using engine::Vector2;

std::vector<Vector2> Stroke(const char* track) {
  std::ifstream in(GameData::AssetsDir() + "/../tests/race/round/data/strokes.json");
  const auto j = nlohmann::json::parse(in);
  std::vector<Vector2> out;
  for (const auto& p : j.at(track)) out.push_back({p["x"].get<float>(), p["y"].get<float>()});
  return out;
}

struct Scene {
  engine::Runtime runtime;
  engine::FrameInputHook inputHook;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::string error;

  bool Frame() {
    runtime.Frame(kDt);
    engine::DrawFrame(*renderer);
    renderer->Present();
    return true;
  }
  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }

  // Until a player other than `previous` may draw; that player is returned (none on time-out).
  const PlayerData* WaitForDrawing(const PlayerData* previous) {
    for (int i = 0; i < 2000; ++i) {
      RaceManager* r = Race();
      if (r && r->DrawingPlayer() && r->DrawingPlayer().get() != previous &&
          Input()->inputState == drawing::InputState::Ready)
        return r->DrawingPlayer().get();
      Frame();
    }
    return nullptr;
  }
  // The finger runs along the world polyline at a steady pace, through the main camera.
  void Draw(const std::vector<Vector2>& route, float seconds) {
    auto toScreen = [](Vector2 w) {
      auto* cam = engine::CameraComponent::main();
      if (!cam) return w;
      cam->SyncFromTransform();
      return cam->camera.WorldToScreen(w);
    };
    float length = 0;
    for (std::size_t i = 1; i < route.size(); ++i) length += (route[i] - route[i - 1]).magnitude();
    auto& in = engine::Input::Main();
    in.PointerDown(0, toScreen(route[0]));
    Frame();
    const float step = length / (seconds / kDt);
    float along = 0;
    std::size_t seg = 1;
    while (seg < route.size()) {
      along += step;
      while (seg < route.size() && along > (route[seg] - route[seg - 1]).magnitude()) {
        along -= (route[seg] - route[seg - 1]).magnitude();
        ++seg;
      }
      if (seg >= route.size()) break;
      const Vector2 d = route[seg] - route[seg - 1];
      in.PointerMove(0, toScreen(route[seg - 1] + d * (along / d.magnitude())));
      Frame();
    }
    in.PointerMove(0, toScreen(route.back()));
    Frame();
    in.PointerUp(0, toScreen(route.back()));
    Frame();
  }

  // Up to the playback with the camera close in; false with `error` set when it fails.
  bool Start() {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::Random::InitState(20261226);  // the same slugs and seeds every run
    engine::AudioOutput::Open(engine::AudioBackend::Null);
    engine::Screen::SetSize(720, 1280);
    renderer = engine::Renderer::CreateHeadless(720, 1280, &error);
    if (!renderer) return false;
    atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    if (!atlas) return false;
    LocalMatchOptions o;
    o.players = 2;
    o.track = 2;
    o.attempts = 0;
    if (!StartLocalMatch(o, &*atlas, renderer.get(), &error)) return false;
    Frame();
    const auto stroke = Stroke("garden_2");
    const PlayerData* previous = nullptr;
    for (int player = 1; player <= 2; ++player) {
      previous = WaitForDrawing(previous);
      if (!previous) return (error = "no drawing turn"), false;
      Draw(stroke, 2.2f + 0.1f * static_cast<float>(player));
    }
    StageManager* stage = nullptr;
    for (int i = 0; i < 4000 && !(stage && stage->raceStarted); ++i) {
      Frame();
      stage = engine::FindObjectOfType<StageManager>();
    }
    if (!stage || !stage->raceStarted) return (error = "the playback did not start"), false;
    if (RaceCamera* cam = stage->raceCamera) cam->maxZoom = cam->minZoom;  // hold the closest zoom
    for (int i = 0; i < 60; ++i) Frame();
    return true;
  }
  ~Scene() {
    engine::SceneManager::ClearRegistry();
    engine::AudioOutput::Close();
  }
};

void BM_RaceSceneFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.Start()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    scene.Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  if (!ms.empty()) {
    const auto worst = std::max_element(ms.begin(), ms.end());
    state.counters["worst_frame"] = static_cast<double>(worst - ms.begin());
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    // Every frame stays in: the 99th percentile sits beside the worst, it does not replace it.
    state.counters["p99_ms"] = sorted[(sorted.size() * 99 + 99) / 100 - 1];
    state.counters["worst_ms"] = sorted.back();
  }
  if (RaceCamera* cam = engine::FindObjectOfType<RaceCamera>())
    state.counters["camera_size"] = cam->size();
  // SLUGRACE_BENCH_PNG=file keeps the last frame, to see what was measured.
  if (const char* png = std::getenv("SLUGRACE_BENCH_PNG")) scene.renderer->SavePNG(png, nullptr);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The playback lasts a few seconds of frames: 240 frames stay inside the race.
BENCHMARK(BM_RaceSceneFrame)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slugrace
