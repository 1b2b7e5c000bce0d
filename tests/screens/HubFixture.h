#pragma once
// The world map scene in a headless runtime with a small content of three worlds.
#include <string>
#include <vector>

#include "../model/ContentFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Widgets.h"
#include "model/MLevel.h"
#include "screens/LevelsSelectionUI.h"
#include "screens/WorldMapScene.h"
#include "screens/WorldMapUIManager.h"
#include "shell/GameManager.h"

namespace slugrace::testing {

inline GameWorldData World(int id, const char* name, bool unlocked, int maps) {
  GameWorldData w;
  w.id = id;
  w.name = name;
  w.isUnlocked = unlocked;
  for (int i = 1; i <= maps; ++i) {
    auto level = std::make_shared<MLevel>();
    w.maps.emplace_back(id * 100 + i, std::string(name) + " " + std::to_string(i), level);
  }
  return w;
}

inline std::shared_ptr<MData> HubContent() {
  auto d = MakeContent();
  d->gameSettings.maxLevelInMultiplayer = 3;
  d->gameWorlds = {World(1, "Garden", true, 3), World(2, "Desert", false, 4), World(3, "Night", true, 5)};
  return d;
}

struct HubFixture {
  engine::Runtime runtime;
  ContentScope content{HubContent()};
  GameManager* gm = nullptr;
  WorldMapUIManager* hub = nullptr;
  LevelsSelectionUI* panel = nullptr;
  std::vector<std::string> scenes;  // scenes loaded after the hub

  explicit HubFixture(LoginState login, std::vector<GameWorldData> serviceWorlds = {}) {
    engine::Screen::SetSize(720, 1280);
    engine::GameObject* flow = engine::GameObject::Create("Flow");
    engine::DontDestroyOnLoad(flow);
    gm = flow->AddComponent<GameManager>();
    gm->SetLoginState(login);
    RegisterWorldMapScene();
    for (const char* name : {"Race", "Menu", "Lobby"}) {
      std::string n = name;
      engine::SceneManager::Register(name, [this, n](engine::Scene) { scenes.push_back(n); });
    }
    engine::SceneManager::LoadScene("WorldMap");
    hub = engine::FindObjectOfType<WorldMapUIManager>();
    panel = engine::FindObjectOfType<LevelsSelectionUI>();
    // Worlds the service sent since the scene was made, read at the panel's first frame.
    if (!serviceWorlds.empty()) GameData::SetWorlds(std::move(serviceWorlds));
    Run(3.5f);
  }

  void Run(float seconds) { runtime.RunFrames(static_cast<int>(seconds / 0.05f + 0.5f), 0.05f); }
  static bool Shown(const engine::Widget* w) { return w && w->activeInHierarchy(); }
  std::string Title() const { return hub->matchHeaderText ? hub->matchHeaderText->text : std::string(); }
  // Presses a world tab of the panel (the stadium too, when it is listed).
  void PressTab(int index) {
    panel->worldsTabUI.at(static_cast<std::size_t>(index)).button->onClick.Invoke();
  }
};

}  // namespace slugrace::testing
