#pragma once
// The results scene drawn with the game's art on the software renderer: a match of slugs with
// real heads, the service answered by fakes, and helpers to write and read key frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "engine/ui/LayoutCheck.h"
#include "model/GameData.h"
#include "model/SlugData.h"
#include "race/results/ResultManager.h"
#include "shell/GameManager.h"
#include "tests/race/results/ResultMatch.h"

namespace slugrace::testing {

struct ResultScreen {
  static constexpr float kDt = 1.0f / 60.0f;
  engine::LogCapture quiet;
  engine::Runtime runtime;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  GameManager* gm = nullptr;
  std::shared_ptr<RaceMatch> match;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_results_frames";

  ResultScreen(int width, int height) {
    std::string error;
    renderer = engine::Renderer::CreateHeadless(width, height, &error);
    EXPECT_TRUE(renderer) << error;
    if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    EXPECT_TRUE(atlas.has_value()) << error;
    engine::Screen::SetSize(width, height);
    engine::TweenRunner::Ensure();
    std::filesystem::create_directories(folder);
    const engine::SpriteAtlas* art = atlas ? &*atlas : nullptr;
    RegisterResultScene([this, art](ResultManager& r) {
      r.atlas = art;
      r.services.notifyRoundViewed = [](int, std::function<void()> ok, ResultServices::Fail) { ok(); };
      r.services.localCoins = [] { return 100; };
      r.services.localPlayer = [this] { return match->players[0]; };
    });
    for (const char* name : {"Race", "WorldMap"}) engine::SceneManager::Register(name, [](engine::Scene) {});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  }
  ~ResultScreen() { engine::SceneManager::ClearRegistry(); }

  // Players "PLAYER 1".. with ids 11.., each on a slug with head ((i - 1) mod 4) + 1 in palette
  // colour ((i - 1) mod 4) + 1, as a local match gives them.
  void MakeMatch(MatchType type, int players, int rounds) {
    match = ResultTestMatch(type, players, rounds, "PLAYER ", true);
    gm->SetLocalMatchAndPlay(match);
    runtime.Frame(kDt);
  }
  void SetTotal(int i, int total) {
    match->players[static_cast<std::size_t>(i)]->MatchRankingHandler()->SetTotalMatchScore(total);
  }
  // Every player scores; player i finishes i-th with points n - i + 1 and that total.
  std::vector<BRoundMetaData> ArrivalTable() {
    std::vector<BRoundMetaData> table;
    const int n = static_cast<int>(match->players.size());
    for (int i = 0; i < n; ++i) {
      SetTotal(i, n - i);
      table.push_back(ResultRecord(11 + i, n - i, n - i));
    }
    return table;
  }
  void ShowRound(std::vector<BRoundMetaData> table) {
    match->SetCurrentRoundResults(std::move(table));
    gm->ChangeSceneNoTransition("Result");
    runtime.Frame(kDt);
  }
  ResultManager* Result() const { return engine::FindObjectOfType<ResultManager>(); }
  bool RunUntil(std::function<bool()> done, int frames = 60 * 40) { return runtime.RunUntil(done, kDt, frames); }
  void RunSeconds(float s) { runtime.RunFrames(static_cast<int>(s / kDt + 0.5f), kDt); }

  // Draws the frame as the window would, writes it as <name>.png and checks that every text
  // on it is inside the screen and its own box and clear of the others.
  void Draw(const std::string& name) {
    engine::DrawFrame(*renderer);
    std::string error;
    const std::filesystem::path file = folder / (name + ".png");
    ASSERT_TRUE(renderer->SavePNG(file, &error)) << error;
    const auto problems =
        engine::CheckLayout(*renderer, engine::UIEventSystem::Main(),
                            {0, 0, static_cast<float>(renderer->width()), static_cast<float>(renderer->height())});
    EXPECT_TRUE(problems.empty()) << name << " (" << file.string() << "):\n" << engine::Describe(problems);
  }

  // A widget's box on the screen, in pixels (lower-left origin, as pixel reads take it).
  engine::Rect ScreenBox(engine::Widget& w) {
    engine::Canvas* canvas = Result()->canvas();
    const engine::Rect r = w.canvasRect();
    const engine::Vector2 a = canvas->CanvasToScreen(r.min());
    const engine::Vector2 b = canvas->CanvasToScreen(r.max());
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }

  // How much of a box shows the colour `tint` (each channel within `tolerance`), sampling a
  // 12 x 12 grid.
  float ShareOfColour(const engine::Rect& box, engine::Color tint, float tolerance = 0.16f) {
    int hits = 0;
    for (int gy = 0; gy < 12; ++gy)
      for (int gx = 0; gx < 12; ++gx) {
        const int x = static_cast<int>(box.x + box.width * (static_cast<float>(gx) + 0.5f) / 12.0f);
        const int y = static_cast<int>(box.y + box.height * (static_cast<float>(gy) + 0.5f) / 12.0f);
        const engine::Color c = renderer->ReadPixel(x, y);
        if (std::abs(c.r - tint.r) < tolerance && std::abs(c.g - tint.g) < tolerance &&
            std::abs(c.b - tint.b) < tolerance)
          ++hits;
      }
    return static_cast<float>(hits) / 144.0f;
  }
};

}  // namespace slugrace::testing
