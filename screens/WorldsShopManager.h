#pragma once
// Opens the buy panel of a locked world, one panel at a time, for the screens that offer
// worlds. The panel of each world is named in the content's buy panel catalogue.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "model/MData.h"
#include "screens/ShopPanelUI.h"

namespace engine {
class Widget;
}

namespace slugrace {

class WorldsShopManager : public engine::Component {
 public:
  static WorldsShopManager* Instance() { return instance_; }

  // Where panels go (an overlay canvas of the scene).
  engine::Widget* container = nullptr;
  // Builds the panel object a catalogue entry names under `parent` (the game's own look by default).
  std::function<ShopPanelUI*(engine::Widget& parent, const std::string& panelRef)> buildPanel;

  // Empty once the panel closes itself (bought or closed).
  engine::Ref<ShopPanelUI> currentWorldBuyPanel;

  void Awake() override;
  void OnDestroy() override;
  void ShowBuyWorldPanel(const GameWorldData& gameWorld);

 private:
  static inline WorldsShopManager* instance_ = nullptr;
};

// The game's buy panel: a shade over the screen and a card with the world, its price, buy and close.
ShopPanelUI* BuildShopPanel(engine::Widget& parent, const std::string& panelRef);

}  // namespace slugrace
