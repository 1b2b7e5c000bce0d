// The egg shop and the opening panel with the game's own content and pictures, drawn headless on
// a phone and on a wide window: the list, a locked card, the egg half held open and the new slug
// out of its egg. Every text must be readable and inside the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"
#include "model/GameData.h"
#include "screens/ScreenArt.h"
#include "screens/roster/EggOpeningPanelUI.h"
#include "screens/roster/EggShopUI.h"
#include "screens/roster/LootVerticalScrollSnapEggs.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"
#include "tests/service/StandInService.h"
#include "tests/screens/ArtWindow.h"

namespace slugrace {
namespace {

TEST(EggScreens, KeyFramesAreReadable) {
  slugrace::testing::TempDir data;
  setenv("SLUGRACE_DATA_DIR", data.path().c_str(), 1);
  GameData::SetData(nullptr);  // the shipped content
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    testing::ArtWindow window(w, h);
    ASSERT_TRUE(window.Ready());
    {
      engine::Runtime runtime;
      auto* flow = engine::GameObject::Create("Flow");
      auto* gm = flow->AddComponent<GameManager>();
      auto* player = flow->AddComponent<PlayerManager>();
      gm->playerManager = player;
      gm->SetLoginState(LoginState::ConnectedAnonymously);
      player->AddSlugToRoaster(std::make_shared<SlugData>(1, 1, 1, "", nullptr));
      player->SetCoins(1250);

      auto* ui = engine::GameObject::Create("Shop")->AddComponent<engine::CanvasComponent>();
      engine::Canvas& canvas = ui->canvas;
      canvas.matchWidthOrHeight = w > h ? 1.0f : 0.0f;
      canvas.SetScreenSize(w, h);
      auto* panel = screenkit::AddPanel(canvas, "ShopPanel", {0.5f, 0.5f}, {0, 0}, {680, 1180});
      screenkit::AddLabel(*panel, "Title", "EGG SHOP", {0.5f, 1}, {0, -28}, {600, 70}, 52, screenkit::kInk)
          ->style.shadow = false;
      auto* listArea = panel->Add<engine::Widget>("ListArea");
      listArea->rect.Stretch();
      listArea->rect.sizeDelta = {-20, -140};
      listArea->rect.anchoredPosition = {0, -50};
      auto* list = listArea->Add<LootVerticalScrollSnapEggs>();
      list->Init();
      auto* opening = canvas.Add<EggOpeningPanelUI>();
      opening->SetActive(false);
      opening->hideWhileShown = panel;

      auto shot = [&](const std::string& name) {
        runtime.Frame(1.0f / 60.0f);
        window.Shot("eggs_" + name);
      };
      ASSERT_EQ(list->eggsShopUI.size(), 3u);
      shot("list");
      // The desert's card: a locked world offers to unlock it.
      list->scrollRect->content->rect.anchoredPosition.y = list->scrollPositions[1].y;
      list->currentSelectedIndex = 1;
      ASSERT_TRUE(list->eggsShopUI[1]->IsLocked());
      shot("locked");

      SlugDataRef hatched = std::make_shared<SlugData>(2, 1, 2, "", nullptr);
      hatched->slugColor = GameData::GetColor(3);
      opening->SetActive(true);
      opening->InitOpeningAnimation(GameData::GetAllWorlds()[0].eggs[0], hatched, nullptr);
      opening->UI_Event_OpenButtonStartHold();
      for (int i = 0; i < 10; ++i) opening->Step(0.25f);
      shot("opening");
      for (int i = 0; i < 10; ++i) opening->Step(0.25f);
      ASSERT_TRUE(opening->isEggOpen());
      for (int i = 0; i < 6; ++i) opening->Step(0.125f);
      ASSERT_TRUE(opening->tapToCloseObejct->activeSelf());
      shot("open");
    }
  }
  GameData::SetData(nullptr);
  unsetenv("SLUGRACE_DATA_DIR");
}

}  // namespace
}  // namespace slugrace
