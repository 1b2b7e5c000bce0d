/*
 * Runs the purchase of a locked world from the buy button to the unlocked world. InitPanel stores
 * the id and price, a press checks them and the player's coins, and the request then goes out
 * through `services`. The answer may come after the panel is gone, so the callbacks hold a checked
 * reference and their own copy of the id. `buying_` lets one request run at a time, and a
 * confirmed purchase ends by raising OnWorldUnlocked.
 */
#include "screens/ShopPanelUI.h"

#include <cctype>
#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "online/Server.h"
#include "screens/ScreenArt.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

namespace {

PlayerManager* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->playerManager : nullptr;
}

// Only empty slots are filled, so functions set beforehand stay in place and calling this again
// changes nothing.
void FillGameServices(ShopPanelUI::Services& s) {
  if (!s.coins)
    s.coins = [] {
      PlayerManager* pm = Profile();
      // No profile counts as 0 coins, so at the panel's price the purchase stops at the coin
      // check.
      return pm ? pm->Coins() : 0;
    };
  if (!s.setCoins)
    s.setCoins = [](int coins) {
      PlayerManager* pm = Profile();
      // Thrown rather than ignored: ApplyPurchase catches it, logs it and goes on with its next
      // step.
      if (!pm) throw std::runtime_error("no player profile");
      pm->SetCoins(coins);
    };
  if (!s.unlockWorld)
    s.unlockWorld = [](int worldID, int cost, std::function<void(const BUser&)> onComplete,
                       std::function<void(const std::string&)> onFail) {
      Server* server = Server::Instance();
      if (!server) {
        if (onFail) onFail("No connection to the game service");
        return;
      }
      // The client drops a second request of a kind without a word; the panel must hear of it.
      if (server->IsRequestActive(RequestEnum::UnlockWorld)) {
        if (onFail) onFail("A purchase is already on its way, try again in a moment");
        return;
      }
      server->POST_UnlockWorld(worldID, cost, true, std::move(onComplete), [onFail](const HandledError<>& e) {
        if (onFail) onFail(e.message);
      });
    };
  if (!s.showBox)
    s.showBox = [](const std::string& title, const std::string& message) {
      if (GameManager* gm = GameManager::Instance())
        gm->ShowGlobalErrorBox(title, message, {TextBoxButton{"CONTINUE", nullptr}}, false);
    };
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Widget pointers may be null and are then skipped, but the id and the cost are stored either way,
// as the purchase depends on them.
void ShopPanelUI::InitPanel(const GameWorldData& world) {
  if (tileText) tileText->text = Upper(world.name);
  if (!world.eggs.empty()) {
    eggData = world.eggs.front();
    if (eggImage && !eggData->eggFrames.empty()) eggImage->sprite = ScreenArt::FromRef(eggData->eggFrames.front());
  }
  worldId = world.id;
  worldCost = kWorldCost;
  if (gameMoneyPrice) gameMoneyPrice->text = std::to_string(*worldCost);
}

// Event_BuyWorld reads `worldId` without a test of its own, so the missing values are caught here.
void ShopPanelUI::UI_Event_GameMoneyBuy() {
  if (!worldCost || !worldId) {
    engine::Log::Error("BUY WORLD ERROR: Invalid world ID or Cost");
    return;
  }
  Event_BuyWorld(*worldCost);
}

void ShopPanelUI::UI_Event_CloseTab() { Close(); }

void ShopPanelUI::Close() {
  if (panelRoot) panelRoot->Destroy();
  // Cleared so that another call does not destroy the same widget again.
  panelRoot = nullptr;
  engine::Destroy(gameObject());
}

void ShopPanelUI::Event_BuyWorld(int coinsCost) {
  FillGameServices(services);
  // A second press while the first request runs would ask to be charged again.
  if (buying_) return;
  // Having exactly the price is enough: at a cost of 5000, 4999 coins bring up the box and 5000
  // send the request.
  if (services.coins() < coinsCost) {
    services.showBox("NOT ENOUGH MONEY", "You need " + std::to_string(coinsCost) + " coins to buy the world");
    engine::Log::Error("BUY WORLD ERROR: Not enough coins");
    return;
  }
  // Set before the request, because the default service can call the failure callback before it
  // returns. Set afterwards, the flag would stay true and block every later press.
  buying_ = true;
  const int id = *worldId;
  engine::Ref<ShopPanelUI> self(this);
  // The REST routine may report one failed request twice (refusal, then abort): one answer counts.
  auto answered = std::make_shared<bool>(false);
  services.unlockWorld(
      id, coinsCost,
      [self, id, answered](const BUser& user) {
        if (*answered) return;
        *answered = true;
        if (ShopPanelUI* p = self.get()) {
          p->ApplyPurchase(id, user);
        } else {
          // The panel went while the request ran: the purchase still holds.
          engine::Log::Info("WORLD BOUGHT");
          for (GameWorldData& w : GameData::GetAllWorlds())
            if (w.id == id) {
              w.isUnlocked = true;
              break;
            }
          // Raised here too, so listeners learn of the purchase without the panel.
          OnWorldUnlocked.Invoke(id);
        }
      },
      [self, answered](const std::string& message) {
        if (*answered) return;
        *answered = true;
        // Opens the panel for another try. The message box belongs to the panel's services, so
        // without the panel the failure is only logged.
        if (ShopPanelUI* p = self.get()) p->buying_ = false;
        engine::Log::Error("WORLD BUY KO");
        engine::Log::Error("Cannot buy world" + message);
        if (ShopPanelUI* p = self.get()) p->services.showBox("CAN NOT BUY WORLD", message);
      });
}

void ShopPanelUI::ApplyPurchase(int worldID, const BUser& user) {
  engine::Log::Info("WORLD BOUGHT");
  // The service has taken the coins: every local step runs even if one before it fails, and
  // the purchase is reported as done either way.
  auto step = [](const char* what, const std::function<void()>& run) {
    try {
      run();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("World bought, but could not ") + what + ": " + e.what());
    }
  };
  step("update the coins", [&] {
    // The balance is the one the service sent, not the local count less the price.
    services.setCoins(user.profile.coins);
  });
  step("mark the world unlocked", [&] {
    for (GameWorldData& w : GameData::GetAllWorlds())
      if (w.id == worldID) {
        w.isUnlocked = true;
        // Leaves only this step's lambda; the steps below still run.
        return;
      }
    throw std::runtime_error("world " + std::to_string(worldID) + " is not in the world list");
  });
  // Comes after the world is marked, so a listener that checks `isUnlocked` finds it already set.
  step("tell the screens", [&] { OnWorldUnlocked.Invoke(worldID); });
  // The flag is cleared before Close, which destroys the panel's object; nothing may touch the
  // members after that.
  buying_ = false;
  Close();
}

}  // namespace slugrace
