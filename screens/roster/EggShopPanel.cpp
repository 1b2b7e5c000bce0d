/*
 * Ties the egg shop to the slug collection overlay. InstallEggShop sets the hook that adds this
 * component and calls Build, which fills the shop list and creates the hidden opening panel. While
 * the component is enabled, a purchase event opens that panel and a world unlock refreshes the
 * list. LateUpdate keeps the roster button out of the shop panel's way.
 */
#include "screens/roster/EggShopPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "screens/ShopPanelUI.h"
#include "screens/roster/EggOpeningPanelUI.h"
#include "screens/roster/EggShopUI.h"
#include "screens/roster/LootVerticalScrollSnapEggs.h"
#include "screens/roster/SlugSelectionUIManager.h"

namespace slugrace {

void EggShopPanel::Build(SlugSelectionUIManager& overlay, engine::Widget& shopPanelContent) {
  overlay_ = &overlay;
  lootVerticalScrollSnapEggs = shopPanelContent.Add<LootVerticalScrollSnapEggs>();
  lootVerticalScrollSnapEggs->Init();
  if (overlay.canvas) {
    eggOpeningPanelUI = overlay.canvas->Add<EggOpeningPanelUI>();
    eggOpeningPanelUI->hideWhileShown = overlay.shopPanel;
    eggOpeningPanelUI->SetActive(false);
  }
}

void EggShopPanel::OnEggBuy(const EggData& eggData, SlugDataRef newSlug, std::function<void()> ShopUpdate) {
  // An overlay without a canvas has no opening panel, so the purchase goes on without the
  // animation and the update callback is not run.
  if (!eggOpeningPanelUI) return;
  eggOpeningPanelUI->SetActive(true);
  eggOpeningPanelUI->SetAsLastSibling();
  eggOpeningPanelUI->InitOpeningAnimation(eggData, std::move(newSlug), std::move(ShopUpdate));
}

void EggShopPanel::OnWorldUnlocked(int) {
  if (lootVerticalScrollSnapEggs) lootVerticalScrollSnapEggs->UpdateUnlockedEggs();
}

void EggShopPanel::OnEnable() {
  eggBought_ = EggShopUI::OnEggBuy.Subscribe([this](const EggData& egg, SlugDataRef slug, std::function<void()> update) {
    OnEggBuy(egg, std::move(slug), std::move(update));
  });
  worldUnlocked_ = ShopPanelUI::OnWorldUnlocked.Subscribe([this](int id) { OnWorldUnlocked(id); });
}

void EggShopPanel::OnDisable() {
  // Assigning an empty subscription drops the old one, so a disabled overlay no longer reacts to
  // purchases.
  eggBought_ = {};
  worldUnlocked_ = {};
}

void EggShopPanel::LateUpdate() {
  // The roster button sits where the shop panel comes in: it goes while the panel covers it.
  if (!overlay_ || !overlay_->shopPanel || !overlay_->openRoasterButton) return;
  // The panel counts as covering once it is active and past the halfway mark of its slide: with an
  // out-of-view x of 800, from below 400.
  const bool covered = overlay_->shopPanel->activeInHierarchy() &&
                       overlay_->shopPanel->rect.anchoredPosition.x < overlay_->shopPanelOutOfViewXPos * 0.5f;
  if (covered && overlay_->openRoasterButton->activeSelf()) {
    overlay_->openRoasterButton->SetActive(false);
    // Remembers that the button was hidden here, so one hidden by something else is not switched
    // back on.
    hidRosterButton_ = true;
  } else if (!covered && hidRosterButton_) {
    hidRosterButton_ = false;
    if (overlay_->currentState != SlugSelectionUIManager::SlugSelectionUIState::CanvasOff)
      overlay_->openRoasterButton->SetActive(true);
  }
}

void InstallEggShop() {
  // The hook is given only the content widget, so the overlay it belongs to is found by comparing
  // shopPanelContent.
  SlugSelectionUIManager::fillShopPanel = [](engine::Widget& content) {
    for (SlugSelectionUIManager* overlay : engine::FindObjectsOfType<SlugSelectionUIManager>()) {
      if (overlay->shopPanelContent != &content) continue;
      overlay->gameObject()->AddComponent<EggShopPanel>()->Build(*overlay, content);
      return;
    }
  };
}

}  // namespace slugrace
