/*
 * Checks a request to buy a world, swaps the panel on show for a new one and gives it the world.
 * ShowBuyWorldPanel looks the world up in the catalogue, hands the panel reference to buildPanel
 * or, when that is not set, to BuildShopPanel, then calls InitPanel on the result. BuildShopPanel
 * leaves the title and price labels blank, so a panel has to go through InitPanel before it is of
 * use.
 */
#include "screens/WorldsShopManager.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "screens/ScreenArt.h"
#include "screens/ShopPanelUI.h"

namespace slugrace {

namespace kit = screenkit;

void WorldsShopManager::Awake() {
  // A second manager destroys its own game object and leaves the first one registered, so Instance
  // keeps returning the same object.
  if (instance_ && instance_ != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void WorldsShopManager::OnDestroy() {
  // A duplicate ends here too, and without this test its end would clear the pointer to the
  // manager still in use.
  if (instance_ == this) instance_ = nullptr;
}

void WorldsShopManager::ShowBuyWorldPanel(const GameWorldData& gameWorld) {
  if (gameWorld.isUnlocked) {
    engine::Log::Error("ERROR: World is already unlocked");
    return;
  }
  const WorldBuyPanelAssetCatalog* entry =
      GameData::IsLoaded() ? GameData::WorldsBuyPanelsCatalog().GetWorldBuyPanelData(gameWorld.id) : nullptr;
  if (!entry || entry->shopPanelUIObj.empty() || !container) {
    engine::Log::Error("ERROR: This world has not a buy description panel");
    return;
  }
  // The old panel is closed after the checks above, so a refused request leaves it open. If the
  // builder then returns null, the old panel is closed and currentWorldBuyPanel stays empty.
  if (ShopPanelUI* shown = currentWorldBuyPanel.get()) shown->Close();
  currentWorldBuyPanel = nullptr;
  ShopPanelUI* panel = buildPanel ? buildPanel(*container, entry->shopPanelUIObj)
                                  : BuildShopPanel(*container, entry->shopPanelUIObj);
  if (!panel) {
    engine::Log::Error("ERROR: This world has not a buy description panel");
    return;
  }
  panel->gameObject()->transform()->SetParent(transform());
  panel->InitPanel(gameWorld);
  currentWorldBuyPanel = engine::Ref<ShopPanelUI>(panel);
}

ShopPanelUI* BuildShopPanel(engine::Widget& parent, const std::string& panelRef) {
  engine::GameObject* obj = engine::GameObject::Create(panelRef.c_str());
  auto* ui = obj->AddComponent<ShopPanelUI>();
  auto* shade = parent.Add<engine::Image>("WorldBuyPanel");
  shade->rect.Stretch();
  shade->color = kit::kInk.withAlpha(0.6f);
  ui->panelRoot = shade;
  auto* card = kit::AddPanel(*shade, "Panel", {0.5f, 0.5f}, {0, 0}, {640, 760});
  ui->tileText = kit::AddLabel(*card, "Title", "", {0.5f, 1}, {0, -70}, {560, 70}, 44, kit::kInk);
  ui->tileText->style.shadow = false;
  auto* text = kit::AddLabel(*card, "Text", "UNLOCK THIS WORLD TO RACE ON ITS TRACKS AND HATCH ITS EGGS",
                             {0.5f, 1}, {0, -165}, {540, 100}, 26, kit::kInk);
  text->style.shadow = false;
  text->style.wrap = true;
  ui->eggImage = kit::AddIcon(*card, "Egg", "lock", {0.5f, 0.5f}, {0, 20}, 200);
  ui->eggImage->preserveAspect = true;
  auto* pill = kit::AddPill(*card, "PricePill", {0.5f, 0}, {0, 220}, {300, 74});
  kit::AddIcon(*pill, "Coin", "coin", {0, 0.5f}, {44, 0}, 54);
  ui->gameMoneyPrice = kit::AddLabel(*pill, "Price", "", {0.5f, 0.5f}, {26, 2}, {200, 60}, 36);
  ui->gameMoneyBuyButton = kit::AddButton(*card, "Buy", "BUY", {0.5f, 0}, {-110, 90}, {260, 100}, 36, "coin");
  auto* close = kit::AddButton(*card, "Close", "CLOSE", {0.5f, 0}, {160, 90}, {220, 100}, 32, "close");
  // The buttons hold a Ref instead of the bare pointer, so a click that comes after the panel is
  // gone finds null and does nothing.
  engine::Ref<ShopPanelUI> self(ui);
  ui->gameMoneyBuyButton->onClick.Add([self] {
    if (ShopPanelUI* p = self.get()) p->UI_Event_GameMoneyBuy();
  });
  close->onClick.Add([self] {
    if (ShopPanelUI* p = self.get()) p->UI_Event_CloseTab();
  });
  return ui;
}

}  // namespace slugrace
