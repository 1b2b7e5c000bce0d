#pragma once
// A locked world's buy panel: its name, the coin price and the buy button. The service does
// the purchase; once it has taken the coins the world counts as bought on this device, even if
// a local step afterwards goes wrong, so the player is never asked to pay twice.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "model/MData.h"
#include "model/ServiceRecords.h"

namespace engine {
class Button;
class Image;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class ShopPanelUI : public engine::Component {
 public:
  static constexpr int kWorldCost = 5000;

  // What a purchase needs from the game (the profile, the REST client and the message box by
  // default; tests fake them).
  struct Services {
    std::function<int()> coins;
    std::function<void(int coins)> setCoins;
    std::function<void(int worldID, int cost, std::function<void(const BUser&)> onComplete,
                       std::function<void(const std::string& message)> onFail)>
        unlockWorld;
    std::function<void(const std::string& title, const std::string& message)> showBox;
  };
  Services services;

  // Raised with the world's id after the service confirmed a purchase.
  static inline engine::Event<int> OnWorldUnlocked;

  engine::Text* tileText = nullptr;
  engine::Text* gameMoneyPrice = nullptr;
  engine::Button* gameMoneyBuyButton = nullptr;
  engine::Image* eggImage = nullptr;
  // The widget that goes with the panel when it closes (the panel itself when none).
  engine::Widget* panelRoot = nullptr;

  std::optional<int> worldId;
  std::optional<int> worldCost = kWorldCost;
  std::optional<EggData> eggData;

  void InitPanel(const GameWorldData& world);
  void UI_Event_GameMoneyBuy();
  void UI_Event_CloseTab();
  void Event_BuyWorld(int coinsCost);
  bool Buying() const { return buying_; }
  // Removes the panel's widgets and its object.
  void Close();

 private:
  void ApplyPurchase(int worldID, const BUser& user);
  bool buying_ = false;
};

}  // namespace slugrace
