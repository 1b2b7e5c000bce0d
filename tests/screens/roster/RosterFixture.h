/*
 * Brings up the roster overlay in a running scene, so that a test can press its widgets, step time
 * with Run, read state() and, when built with art, save and check pictures with Shot. The
 * constructor goes from the saves folder and screen size through art, content and runtime to the
 * flow object, and loads the WorldMap scene last, once roster and coins are in place. Settings,
 * saves, screen size, selection and art are shared by the whole process, so the destructor resets
 * them for the next test.
 */
#pragma once
// The world map with the slug collection over it, headless, with the shipped content and art:
// the game-flow object, a player with a roster, and the software renderer for key frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/StoredSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "engine/ui/LayoutCheck.h"
#include "model/GameData.h"
#include "model/SavesDataManager.h"
#include "screens/ScreenArt.h"
#include "screens/SlugSelectorButtonUI.h"
#include "screens/WorldMapScene.h"
#include "screens/roster/SlugSelectionDetailPanel.h"
#include "screens/roster/SlugSelectionUIManager.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"
#include "tests/service/StandInService.h"

namespace slugrace::testing {

// The level is followed by six zeros: RosterSlug(2, 1, 11) passes "2:1:1" and "0:0:0:0:0:0:0" with
// server id 11.
inline SlugDataRef RosterSlug(int head, int body, int serverID, int level = 0, int colour = 1) {
  auto s = std::make_shared<SlugData>(std::to_string(head) + ":" + std::to_string(body) + ":1",
                                      std::to_string(level) + ":0:0:0:0:0:0", serverID);
  // Looked up in the content current at the call; for a slug built in RosterWorld's argument list
  // that is before the constructor body runs.
  s->slugColor = GameData::GetColor(colour);
  return s;
}

struct RosterWorld {
  TempDir data;
  std::unique_ptr<engine::Renderer> renderer;
  // Declared after the renderer it is loaded with, so it is destroyed first.
  std::optional<engine::SpriteAtlas> atlas;
  std::unique_ptr<engine::Runtime> runtime;
  engine::FrameInputHook input;  // canvases tick (animations, the hold) as in the game
  GameManager* gm = nullptr;
  PlayerManager* player = nullptr;
  SlugSelectionUIManager* overlay = nullptr;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_roster_frames";

  // `art`: load the pictures (for key frames); the logic works without them.
  RosterWorld(LoginState login, std::vector<SlugDataRef> roster, int coins, bool art = false, int width = 720,
              int height = 1280) {
    setenv("SLUGRACE_DATA_DIR", data.path().c_str(), 1);
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
    engine::Screen::SetSize(width, height);
    if (art) {
      std::string error;
      renderer = engine::Renderer::CreateHeadless(width, height, &error);
      // A constructor cannot use ASSERT, so a failure is recorded and setup goes on without art;
      // Shot then stops at its own check.
      EXPECT_TRUE(renderer) << error;
      if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
      EXPECT_TRUE(atlas.has_value()) << error;
      ScreenArt::Use(atlas ? &*atlas : nullptr, renderer.get());
      std::filesystem::create_directories(folder);
    }
    GameData::SetData(nullptr);  // the shipped content
    runtime = std::make_unique<engine::Runtime>();
    engine::GameObject* flow = engine::GameObject::Create("Flow");
    // Keeps the managers alive when the WorldMap scene is loaded below.
    engine::DontDestroyOnLoad(flow);
    gm = flow->AddComponent<GameManager>();
    gm->SetLoginState(login);
    player = flow->AddComponent<PlayerManager>();
    gm->playerManager = player;
    for (auto& s : roster) player->SlugsRoasterRef()->push_back(s);
    player->SetCoins(coins);
    RegisterWorldMapScene();
    RegisterSlugSelectionScene();
    engine::SceneManager::LoadScene("WorldMap");
    // Thirty frames pass before the overlay is looked up; details() and state() need it non-null,
    // so tests assert it first.
    Run(1.0f);
    overlay = engine::FindObjectOfType<SlugSelectionUIManager>();
  }
  ~RosterWorld() {
    SlugSelectorButtonUI::Static_DeselectSlug();
    runtime.reset();
    // Clears the pointers while atlas and renderer still exist, as members are destroyed only
    // after this body.
    ScreenArt::Use(nullptr);
    unsetenv("SLUGRACE_DATA_DIR");
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
    engine::Screen::SetSize(720, 1280);
  }

  void Run(float seconds, float step = 1.0f / 30.0f) {
    // Adding 0.5 rounds to the nearest frame: 2.5 s at the default step is 75 frames, and less
    // than half a step runs none.
    runtime->RunFrames(static_cast<int>(seconds / step + 0.5f), step);
  }
  SlugSelectionDetailPanel& details() { return *overlay->slugSelectionDetailPanel; }
  using State = SlugSelectionUIManager::SlugSelectionUIState;
  State state() const { return overlay->currentState; }

  // Draws the frame into the folder and checks the canvases' texts; `only`: that canvas alone.
  void Shot(const std::string& name, bool onlyOverlay = false) {
    ASSERT_TRUE(renderer);
    engine::DrawFrame(*renderer);
    std::string error;
    const auto file = folder / (name + ".png");
    ASSERT_TRUE(renderer->SavePNG(file, &error)) << error;
    const engine::Rect screen{0, 0, static_cast<float>(renderer->width()), static_cast<float>(renderer->height())};
    // The flag narrows only the text check; the picture always shows the whole frame.
    const auto problems =
        onlyOverlay ? engine::CheckLayout(*renderer, std::vector<engine::Canvas*>{overlay->canvas}, screen)
                    : engine::CheckLayout(*renderer, engine::UIEventSystem::Main(), screen);
    EXPECT_TRUE(problems.empty()) << file << ":\n" << engine::Describe(problems);
  }
};

}  // namespace slugrace::testing
