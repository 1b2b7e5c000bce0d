#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "screens/LevelsSelectionUI.h"
#include "screens/MenuManager.h"
#include "screens/MenuScenes.h"
#include "screens/ScreenArt.h"
#include "screens/WorldMapScene.h"
#include "screens/WorldMapUIManager.h"
#include "shell/GameManager.h"

namespace slugrace {
namespace {

// Each screen drawn by the software renderer into a PNG, with the art; every text that is
// shown must lie inside the screen.
struct KeyFrames {
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_front_door_frames";
  engine::Runtime runtime;
  GameManager* gm = nullptr;

  explicit KeyFrames(LoginState login) {
    std::string error;
    renderer = engine::Renderer::CreateHeadless(720, 1280, &error);
    EXPECT_TRUE(renderer) << error;
    if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    EXPECT_TRUE(atlas.has_value()) << error;
    ScreenArt::Use(atlas ? &*atlas : nullptr, renderer.get());
    std::filesystem::create_directories(folder);
    engine::Screen::SetSize(720, 1280);
    GameData::SetData(nullptr);  // the shipped content
    engine::GameObject* flow = engine::GameObject::Create("Flow");
    engine::DontDestroyOnLoad(flow);
    gm = flow->AddComponent<GameManager>();
    gm->SetLoginState(login);
    RegisterMenuScenes();
    RegisterWorldMapScene();
  }
  ~KeyFrames() { ScreenArt::Use(nullptr); }

  void Run(float seconds) { runtime.RunFrames(static_cast<int>(seconds * 30.0f + 0.5f), 1.0f / 30.0f); }

  // A shown text is either wholly on the screen or wholly off it (a panel slid away); texts
  // in scrolling content are clipped by their view and are left to it.
  static void TextsInside(engine::Widget& w, const engine::Rect& screen, const std::string& shot) {
    if (!w.activeSelf() || dynamic_cast<engine::ScrollView*>(&w)) return;
    if (auto* t = dynamic_cast<engine::Text*>(&w); t && !t->text.empty()) {
      const engine::Rect r = t->canvasRect();
      const bool off = r.xMax() <= screen.x || r.x >= screen.xMax() || r.yMax() <= screen.y || r.y >= screen.yMax();
      if (!off) {
        EXPECT_GE(r.x, screen.x - 0.5f) << shot << ": " << t->text;
        EXPECT_LE(r.xMax(), screen.xMax() + 0.5f) << shot << ": " << t->text;
        EXPECT_GE(r.y, screen.y - 0.5f) << shot << ": " << t->text;
        EXPECT_LE(r.yMax(), screen.yMax() + 0.5f) << shot << ": " << t->text;
      }
    }
    for (const auto& c : w.children()) TextsInside(*c, screen, shot);
  }

  void Shot(const std::string& name) {
    ASSERT_TRUE(renderer);
    engine::DrawFrame(*renderer);
    std::string error;
    ASSERT_TRUE(renderer->SavePNG(folder / (name + ".png"), &error)) << error;
    for (engine::CanvasComponent* c : engine::FindObjectsOfType<engine::CanvasComponent>()) {
      const engine::Rect screen{0, 0, c->canvas.referenceResolution.x, c->canvas.referenceResolution.y};
      TextsInside(c->canvas, screen, name);
    }
  }
};

TEST(FrontDoorFrames, TitleScreenZipperButtonsAndCredits) {
  KeyFrames k(LoginState::PlayingOffline);
  MenuManager::ShowZipIntro = true;
  engine::SceneManager::LoadScene("Menu");
  k.Run(1.5f);
  k.Shot("menu_zipper");
  MenuManager::ShowZipIntro = false;
  engine::SceneManager::LoadScene("Menu");
  k.Run(5.5f);
  MenuManager* menu = engine::FindObjectOfType<MenuManager>();
  ASSERT_TRUE(menu && menu->MenuButtonsShown());
  k.Shot("menu_buttons");
  menu->UI_Event_ShowCredits();
  k.Run(3.0f);
  k.Shot("credits");
}

TEST(FrontDoorFrames, WorldMapHubOnline) {
  KeyFrames k(LoginState::ConnectedAnonymously);
  engine::SceneManager::LoadScene("WorldMap");
  k.Run(3.5f);
  auto* hub = engine::FindObjectOfType<WorldMapUIManager>();
  auto* panel = engine::FindObjectOfType<LevelsSelectionUI>();
  ASSERT_TRUE(hub && panel);
  k.Shot("hub_home");
  panel->worldsTabUI[0].button->onClick.Invoke();
  k.Run(2.0f);
  k.Shot("hub_tournament");
  hub->UI_Event_OnlineMatch_Create();
  k.Run(2.0f);
  panel->worldsTabUI[1].button->onClick.Invoke();  // the desert is locked
  k.Run(2.0f);
  k.Shot("hub_locked_world");
  panel->worldsTabUI[0].button->onClick.Invoke();
  k.Run(2.0f);
  panel->currentTrackUIList[0]->onClick.Invoke();
  hub->UI_Event_ShowMatch_Settings();
  k.Run(2.0f);
  k.Shot("hub_online_settings");
  hub->UI_Event_JoinMatch();
  k.Run(2.0f);
  k.Shot("hub_join");
}

TEST(FrontDoorFrames, WorldMapHubOffline) {
  KeyFrames k(LoginState::PlayingOffline);
  engine::SceneManager::LoadScene("WorldMap");
  k.Run(3.5f);
  k.Shot("hub_offline");
  auto* panel = engine::FindObjectOfType<LevelsSelectionUI>();
  panel->worldsTabUI[0].button->onClick.Invoke();
  k.Run(1.5f);
  panel->currentTrackUIList[0]->onClick.Invoke();
  panel->currentTrackUIList[2]->onClick.Invoke();
  k.Run(0.5f);
  k.Shot("hub_tracks");
  engine::FindObjectOfType<WorldMapUIManager>()->UI_Event_ShowMatch_Settings();
  k.Run(1.5f);
  k.Shot("hub_local_settings");
  engine::FindObjectOfType<WorldMapUIManager>()->UIEvent_ShowFriendlyCompetitiveInfo();
  k.Run(0.2f);
  k.Shot("hub_competitive_info");
}

}  // namespace
}  // namespace slugrace
