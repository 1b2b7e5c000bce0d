#pragma once
// The egg shop inside the slug collection: the overlay's shop panel gets the list of egg cards,
// and the overlay the panel where a bought egg is held open. While the overlay is enabled it
// opens that panel for every purchase and unlocks the cards of a world the player buys.
#include <functional>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "model/MData.h"
#include "model/SlugData.h"

namespace engine {
class Widget;
}

namespace slugrace {

class EggOpeningPanelUI;
class LootVerticalScrollSnapEggs;
class SlugSelectionUIManager;

class EggShopPanel : public engine::Component {
 public:
  LootVerticalScrollSnapEggs* lootVerticalScrollSnapEggs = nullptr;
  EggOpeningPanelUI* eggOpeningPanelUI = nullptr;

  // Fills the shop panel's content and puts the (hidden) opening panel over the overlay.
  void Build(SlugSelectionUIManager& overlay, engine::Widget& shopPanelContent);
  void OnEggBuy(const EggData& eggData, SlugDataRef newSlug, std::function<void()> ShopUpdate);
  void OnWorldUnlocked(int worldID);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  SlugSelectionUIManager* overlay_ = nullptr;
  bool hidRosterButton_ = false;
  engine::EventSubscription eggBought_, worldUnlocked_;
};

// Every slug collection made from now on sells eggs.
void InstallEggShop();

}  // namespace slugrace
