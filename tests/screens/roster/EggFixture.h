#pragma once
// An egg card on a canvas with the game-flow object and a profile, a small content of three
// worlds with one egg each, and a fake game service that answers when the test says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../model/ContentFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/StoredSettings.h"
#include "engine/ui/Canvas.h"
#include "model/SavesDataManager.h"
#include "screens/roster/EggShopUI.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"
#include "tests/service/StandInService.h"

namespace slugrace::testing {

inline EggData Egg(int cost, std::vector<int> heads) {
  EggData e;
  e.eggFrames = {"art/eggs/egg_1.png#idle1", "art/eggs/egg_1.png#idle2", "art/eggs/egg_1.png#idle3",
                 "art/eggs/egg_1.png#idle4", "art/eggs/egg_1.png#crack1", "art/eggs/egg_1.png#crack2",
                 "art/eggs/egg_1.png#crack3", "art/eggs/egg_1.png#open", "art/eggs/egg_1.png#ray"};
  e.cost = cost;
  e.eggHeads = std::move(heads);
  e.eggOpenRunitmeAnimatorController = "Eggs/EggOpen";
  return e;
}

inline std::shared_ptr<MData> EggContent() {
  auto d = MakeContent();
  GameWorldData garden, desert, night;
  garden.id = 1, garden.name = "Garden", garden.isUnlocked = true, garden.eggs = {Egg(300, {1, 2})};
  desert.id = 2, desert.name = "Desert", desert.isUnlocked = false, desert.eggs = {Egg(600, {2, 3})};
  night.id = 3, night.name = "Night", night.isUnlocked = false, night.eggs = {Egg(900, {3, 1})};
  d->gameWorlds = {garden, desert, night};
  return d;
}

struct EggWorld {
  TempDir data;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<ContentScope> content;
  engine::Canvas canvas;
  GameManager* gm = nullptr;
  PlayerManager* player = nullptr;

  // With shippedContent the game's own content file (its worlds, eggs and skins) is used.
  explicit EggWorld(bool shippedContent = false) {
    // The saves go to a folder of this test's own.
    setenv("SLUGRACE_DATA_DIR", data.path().c_str(), 1);
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
    runtime = std::make_unique<engine::Runtime>();
    if (shippedContent) GameData::SetData(nullptr);
    else content = std::make_unique<ContentScope>(EggContent());
    auto* flow = engine::GameObject::Create("Flow");
    gm = flow->AddComponent<GameManager>();
    player = flow->AddComponent<PlayerManager>();
    gm->playerManager = player;
    gm->SetLoginState(LoginState::ConnectedAnonymously);
  }
  ~EggWorld() {
    canvas.DestroyChildren();
    canvas.Layout();
    runtime.reset();
    content.reset();
    GameData::SetData(nullptr);
    unsetenv("SLUGRACE_DATA_DIR");
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
  }
  // Frames of 0.05 s (the scaled clock the buy guard reads).
  void Advance(float seconds) { runtime->RunFrames(static_cast<int>(seconds / 0.05f + 0.5f), 0.05f); }
  const GameWorldData& World(int id) {
    for (const GameWorldData& w : GameData::GetAllWorlds())
      if (w.id == id) return w;
    throw std::runtime_error("no world " + std::to_string(id));
  }
  SlugDataRef GiveSlug(int head, int serverID) {
    auto s = std::make_shared<SlugData>(head, 1, 1, "", nullptr);
    s->serverID = serverID;
    player->AddSlugToRoaster(s);
    return s;
  }
};

// The card with its service faked: requests are kept and answered by the test.
struct FakeShop {
  struct Box {
    std::string title, message;
    std::vector<TextBoxButton> buttons;
  };
  std::vector<int> requests;
  std::function<void(const BEggContent&)> ok;
  std::function<void(const HandledError<>&)> fail;
  std::vector<Box> boxes;
  int logins = 0;
  bool addSlugThrows = false;

  void Attach(EggShopUI& card) {
    card.services.buyEgg = [this](int id, std::function<void(const BEggContent&)> onOk,
                                  std::function<void(const HandledError<>&)> onFail) {
      requests.push_back(id);
      ok = std::move(onOk);
      fail = std::move(onFail);
    };
    card.services.showBox = [this](const std::string& t, const std::string& m, std::vector<TextBoxButton> b) {
      boxes.push_back({t, m, std::move(b)});
    };
    card.services.goToLogin = [this] { ++logins; };
    if (addSlugThrows)
      card.services.addSlug = [](SlugDataRef) { throw std::runtime_error("the save file is gone"); };
  }
  static BEggContent Hatched(const std::string& seed, int id, int totCoins) {
    BEggContent c;
    c.slug.id = id;
    c.slug.seed = seed;
    c.slug.meta_data = "";
    c.tot_coins = totCoins;
    return c;
  }
};

}  // namespace slugrace::testing
