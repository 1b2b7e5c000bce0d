#pragma once
// A whole local match started the way the command line starts it (the race scene with its level
// view, overlays, stage and beat clock), drawn headless at a chosen window size: the players draw
// the shipped route with scripted touches, and the test steps the race to its key frames, draws
// them as the window would and writes them as PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutCheck.h"
#include "race/RaceCamera.h"
#include "race/StageManager.h"
#include "race/round/InputManager.h"
#include "race/round/LocalMatchLauncher.h"
#include "race/round/RaceManager.h"
#include "model/GameData.h"
#include "shell/GameManager.h"
#include "tests/FrameShot.h"

namespace slugrace::testing {

// The road of every shipped track (tests/simulation/level/data/routes.json), or the drawing
// strokes of the first two (tests/race/round/data/strokes.json).
inline std::vector<engine::Vector2> ShippedRoute(const std::string& track, bool everyTrack = false) {
  std::ifstream in(std::string(SLUGRACE_SOURCE_DIR) + (everyTrack ? "/tests/simulation/level/data/routes.json"
                                                                  : "/tests/race/round/data/strokes.json"));
  const auto j = nlohmann::json::parse(in);
  std::vector<engine::Vector2> out;
  for (const auto& p : j.at(track)) out.push_back({p["x"].get<float>(), p["y"].get<float>()});
  return out;
}

struct StageFrames {
  static constexpr float kDt = 1.0f / 60.0f;
  int width, height;
  engine::Runtime runtime;
  engine::FrameInputHook inputHook;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_stage_frames";

  StageFrames(int w, int h) : width(w), height(h) {
    engine::Input::Main().Reset();
    engine::Random::InitState(20261226);
    engine::Screen::SetSize(w, h);
    engine::AudioOutput::Open(engine::AudioBackend::Null);
    std::string error;
    renderer = engine::Renderer::CreateHeadless(w, h, &error);
    EXPECT_TRUE(renderer) << error;
    if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    EXPECT_TRUE(atlas.has_value()) << error;
    std::filesystem::create_directories(folder);
  }
  ~StageFrames() {
    engine::SceneManager::ClearRegistry();
    engine::AudioOutput::Close();
  }

  bool Start(int players, int world, int track) {
    LocalMatchOptions o;
    o.players = players;
    o.world = world;
    o.track = track;
    std::string error;
    const bool ok = StartLocalMatch(o, atlas ? &*atlas : nullptr, renderer.get(), &error);
    EXPECT_TRUE(ok) << error;
    runtime.Frame(kDt);
    return ok;
  }

  // The race scene with a test match of two recorded traces along the route (a match with
  // coins, played without drawing).
  // `spread` puts the four traces apart across the road and in pace.
  bool StartTestMatch(int mapId, const std::string& track, std::shared_ptr<RaceMatch>& out, int players = 2,
                      bool everyTrack = false, bool spread = false,
                      const std::function<void(RaceMatch&)>& beforePlay = {}) {
    if (!Start(2, 1, 1)) return false;
    const auto road = ShippedRoute(track, everyTrack);
    auto m = std::make_shared<RaceMatch>();
    m->matchType = MatchType::Test;
    m->roundsCount = 1;
    m->roundsData.emplace_back(MapInfo(mapId, 5, 6), RoundResultData{}, std::vector<BContenders>{});
    const char* names[4] = {"ANNA", "BORIS", "CLEO", "DUKE"};
    const float sides[4] = {0.0f, spread ? 0.5f : 0.2f, spread ? -0.5f : -0.2f, 0.1f};
    const float pace[4] = {2.0f, spread ? 3.0f : 2.3f, spread ? 4.0f : 2.15f, spread ? 5.0f : 2.6f};
    for (int i = 0; i < players; ++i) {
      auto p = std::make_shared<PlayerData>(i + 1, 0, names[i], 0, 0, false);
      p->racePlayerID = 500 + i;
      p->InitMatch();
      m->players.push_back(p);
      std::vector<engine::Vector2> route;
      for (std::size_t k = 0; k < road.size(); ++k) {
        const engine::Vector2 a = road[k > 0 ? k - 1 : 0], b = road[k + 1 < road.size() ? k + 1 : k];
        engine::Vector2 d = b - a;
        d = d.magnitude() > 0 ? d / d.magnitude() : engine::Vector2{0, 1};
        route.push_back(road[k] + engine::Vector2{-d.y, d.x} * sides[i]);
      }
      const float seconds = pace[i];
      // A random slug of the catalogue, so it shows with its head and body.
      PlayerTraceInput t(route, static_cast<int>(route.size()) - 4, 1.0f, seconds / static_cast<float>(route.size()),
                         std::make_shared<SlugData>(true), GameData::Settings());
      MTrace trace;
      trace.player_id = 500 + i;
      trace.trace = t.SerializePlayerInput(false);
      m->roundsData[0].testRaceTracesBank.traces.push_back(trace);
    }
    if (beforePlay) beforePlay(*m);
    GameManager::Instance()->SetTestMatchAndPlay(m);
    out = m;
    return runtime.RunUntil([&] { return Stage() && Stage()->raceStarted; }, kDt, 4000);
  }

  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  StageManager* Stage() const { return engine::FindObjectOfType<StageManager>(); }
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }
  engine::Camera* MainCamera() const {
    engine::CameraComponent* c = engine::CameraComponent::main();
    return c ? &c->camera : nullptr;
  }

  bool WaitForDrawing(int clientId) {
    return runtime.RunUntil(
        [&] {
          RaceManager* r = Race();
          return r && r->DrawingPlayer() && r->DrawingPlayer()->id_client == clientId && Input() &&
                 Input()->inputState == drawing::InputState::Ready;
        },
        kDt, 2000);
  }

  engine::Vector2 ToScreen(engine::Vector2 world) const {
    engine::Camera* c = MainCamera();
    c->SetScreenSize(width, height);
    return c->WorldToScreen(world);
  }

  // The finger runs along the route (world points, shifted sideways by `side`) in `seconds`.
  void Draw(const std::vector<engine::Vector2>& route, float side, float seconds) {
    std::vector<engine::Vector2> pts;
    for (std::size_t i = 0; i < route.size(); ++i) {
      const engine::Vector2 a = route[i > 0 ? i - 1 : 0], b = route[i + 1 < route.size() ? i + 1 : i];
      engine::Vector2 d = b - a;
      const float m = d.magnitude();
      d = m > 0 ? d / m : engine::Vector2{0, 1};
      pts.push_back(route[i] + engine::Vector2{-d.y, d.x} * side);
    }
    float length = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) length += (pts[i] - pts[i - 1]).magnitude();
    auto& in = engine::Input::Main();
    in.PointerDown(0, ToScreen(pts[0]));
    runtime.Frame(kDt);
    const float step = length / (seconds / kDt);
    float along = 0;
    std::size_t seg = 1;
    while (seg < pts.size()) {
      along += step;
      while (seg < pts.size() && along > (pts[seg] - pts[seg - 1]).magnitude()) {
        along -= (pts[seg] - pts[seg - 1]).magnitude();
        ++seg;
      }
      if (seg >= pts.size()) break;
      const engine::Vector2 d = pts[seg] - pts[seg - 1];
      in.PointerMove(0, ToScreen(pts[seg - 1] + d * (along / d.magnitude())));
      runtime.Frame(kDt);
    }
    in.PointerMove(0, ToScreen(pts.back()));
    runtime.Frame(kDt);
    in.PointerUp(0, ToScreen(pts.back()));
    runtime.Frame(kDt);
  }

  // Every player draws the track's route, each a little to the side and at their own pace; the
  // race is then being computed.
  bool DrawAll(int players, const std::string& track) {
    const auto route = ShippedRoute(track);
    const float sides[4] = {0.0f, 0.18f, -0.18f, 0.09f};
    const float seconds[4] = {2.2f, 2.5f, 2.35f, 2.8f};
    for (int i = 0; i < players; ++i) {
      if (!WaitForDrawing(i)) return false;  // command-line players are numbered from 0, as the hub numbers them
      Draw(route, sides[i], seconds[i]);
    }
    return true;
  }
  // The same, then true once the playback runs.
  bool DrawAllAndPlay(int players, const std::string& track) {
    return DrawAll(players, track) && runtime.RunUntil([&] { return Stage() && Stage()->raceStarted; }, kDt, 4000);
  }

  bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
    return runtime.RunUntil(done, kDt, maxFrames);
  }

  // Draws the frame as the window does, writes it and checks its layout: every visible text
  // inside the screen and its own box, none covering another.
  void Snap(const std::string& name) { ShotAndCheck(*renderer, folder, name); }
};

}  // namespace slugrace::testing
