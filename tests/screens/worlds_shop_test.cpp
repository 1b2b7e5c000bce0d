#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasComponent.h"
#include "screens/ShopPanelUI.h"
#include "screens/WorldsShopManager.h"

namespace slugrace {
namespace {

using testing::HubFixture;

// The hub with buy panels for the desert and the night, and a fake service and profile.
struct ShopFixture : HubFixture {
  int coins = 0;
  std::vector<int> coinsSet;
  std::vector<std::pair<int, int>> requests;  // (world, cost)
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<int> unlockedEvents;
  engine::EventSubscription listen;
  // The pending answer of the last request: true answers with success, false with a refusal.
  std::function<void(bool)> answer;
  int answerCoins = 0;
  bool setCoinsThrows = false;

  ShopFixture() : HubFixture(LoginState::ConnectedAnonymously) {
    content.data().worldsBuyPanelsCatalogue.buyPanelAsset = {{2, "UI/WorldBuyPanel2"}, {3, "UI/WorldBuyPanel3"}};
    listen = ShopPanelUI::OnWorldUnlocked.Subscribe([this](int id) { unlockedEvents.push_back(id); });
  }

  WorldsShopManager* Shop() { return WorldsShopManager::Instance(); }
  ShopPanelUI* Panel() { return Shop() ? Shop()->currentWorldBuyPanel.get() : nullptr; }

  // Opens the desert from its tab's UNLOCK button, as a player does.
  ShopPanelUI* OpenDesert() {
    PressTab(1);
    Run(2.0f);
    engine::Button* unlock = panel->lockedWorldPanelObject->FindAs<engine::Button>("Unlock");
    EXPECT_TRUE(unlock && Shown(unlock));
    if (!unlock) return nullptr;
    unlock->onClick.Invoke();
    ShopPanelUI* p = Panel();
    EXPECT_TRUE(p);
    if (p) Fake(*p);
    return p;
  }

  void Fake(ShopPanelUI& p) {
    p.services.coins = [this] { return coins; };
    p.services.setCoins = [this](int c) {
      if (setCoinsThrows) throw std::runtime_error("profile gone");
      coinsSet.push_back(c);
    };
    p.services.unlockWorld = [this](int world, int cost, std::function<void(const BUser&)> ok,
                                    std::function<void(const std::string&)> fail) {
      requests.emplace_back(world, cost);
      answer = [this, ok, fail](bool success) {
        if (success) {
          BUser u;
          u.profile.coins = answerCoins;
          ok(u);
        } else {
          fail("World already owned");
        }
      };
    };
    p.services.showBox = [this](const std::string& t, const std::string& m) { boxes.emplace_back(t, m); };
  }

  // Widgets go at the canvas's next layout.
  engine::Widget* Container() {
    static_cast<engine::Canvas*>(Shop()->container)->Layout();
    return Shop()->container;
  }

  bool DesertUnlocked() {
    for (const GameWorldData& w : GameData::GetAllWorlds())
      if (w.id == 2) return w.isUnlocked;
    return false;
  }
};

TEST(WorldsShop, PanelShowsTheWorldAndItsPrice) {
  ShopFixture f;
  ShopPanelUI* p = f.OpenDesert();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->tileText->text, "DESERT");
  EXPECT_EQ(p->gameMoneyPrice->text, "5000");
  EXPECT_EQ(p->worldId, 2);
  EXPECT_EQ(p->worldCost, 5000);
  EXPECT_TRUE(ShopFixture::Shown(p->gameMoneyBuyButton));
}

TEST(WorldsShop, BuysOnlyWithEnoughCoins) {
  struct Case {
    int coins;
    bool sent;
  };
  for (const Case c : {Case{4999, false}, Case{5000, true}, Case{12000, true}}) {
    SCOPED_TRACE(c.coins);
    ShopFixture f;
    f.coins = c.coins;
    f.answerCoins = c.coins - 5000;
    ShopPanelUI* p = f.OpenDesert();
    ASSERT_TRUE(p);
    engine::LogCapture log;
    p->gameMoneyBuyButton->onClick.Invoke();
    if (!c.sent) {
      EXPECT_TRUE(f.requests.empty());
      ASSERT_EQ(f.boxes.size(), 1u);
      EXPECT_EQ(f.boxes[0].first, "NOT ENOUGH MONEY");
      EXPECT_EQ(f.boxes[0].second, "You need 5000 coins to buy the world");
      EXPECT_TRUE(log.Contains("BUY WORLD ERROR: Not enough coins"));
      EXPECT_EQ(f.Panel(), p);
      EXPECT_FALSE(f.DesertUnlocked());
      continue;
    }
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0], std::make_pair(2, 5000));
    // A second press while the service answers must not charge again.
    p->gameMoneyBuyButton->onClick.Invoke();
    EXPECT_EQ(f.requests.size(), 1u);
    f.answer(true);
    f.Run(0.2f);
    EXPECT_TRUE(log.Contains("WORLD BOUGHT"));
    EXPECT_EQ(f.coinsSet, std::vector<int>{c.coins - 5000});
    EXPECT_TRUE(f.DesertUnlocked());
    EXPECT_EQ(f.unlockedEvents, std::vector<int>{2});
    EXPECT_TRUE(f.boxes.empty());
    EXPECT_EQ(f.Panel(), nullptr);
    EXPECT_EQ(f.Container()->FindAs<engine::Image>("WorldBuyPanel"), nullptr);
    // The hub shows the world unlocked at once: no lock on its tab, its tournaments instead of the lock.
    EXPECT_FALSE(ShopFixture::Shown(f.panel->worldsTabUI[1].lockObject));
    EXPECT_FALSE(ShopFixture::Shown(f.panel->lockedWorldPanelObject));
  }
}

TEST(WorldsShop, RefusalShowsTheServiceMessageAndKeepsThePanel) {
  ShopFixture f;
  f.coins = 6000;
  ShopPanelUI* p = f.OpenDesert();
  ASSERT_TRUE(p);
  engine::LogCapture log;
  p->UI_Event_GameMoneyBuy();
  f.answer(false);
  ASSERT_EQ(f.boxes.size(), 1u);
  EXPECT_EQ(f.boxes[0], std::make_pair(std::string("CAN NOT BUY WORLD"), std::string("World already owned")));
  EXPECT_TRUE(log.Contains("WORLD BUY KO"));
  EXPECT_TRUE(log.Contains("Cannot buy worldWorld already owned"));
  EXPECT_FALSE(f.DesertUnlocked());
  EXPECT_TRUE(f.unlockedEvents.empty());
  EXPECT_EQ(f.Panel(), p);
  // The player may try again once the refusal is in.
  p->UI_Event_GameMoneyBuy();
  EXPECT_EQ(f.requests.size(), 2u);
}

TEST(WorldsShop, ConfirmedPurchaseHoldsWhenALocalStepFails) {
  ShopFixture f;
  f.coins = 5000;
  f.setCoinsThrows = true;
  ShopPanelUI* p = f.OpenDesert();
  ASSERT_TRUE(p);
  engine::LogCapture log;
  p->UI_Event_GameMoneyBuy();
  f.answer(true);
  f.Run(0.2f);
  // No "retry" box: the service has taken the coins, so the world is bought here too.
  EXPECT_TRUE(f.boxes.empty());
  EXPECT_TRUE(log.Contains("WORLD BOUGHT"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "World bought, but could not update the coins: profile gone"));
  EXPECT_TRUE(f.DesertUnlocked());
  EXPECT_EQ(f.unlockedEvents, std::vector<int>{2});
  EXPECT_EQ(f.Panel(), nullptr);
  EXPECT_FALSE(ShopFixture::Shown(f.panel->worldsTabUI[1].lockObject));
}

TEST(WorldsShop, ConfirmedPurchaseAfterThePanelClosedStillUnlocks) {
  ShopFixture f;
  f.coins = 5000;
  ShopPanelUI* p = f.OpenDesert();
  ASSERT_TRUE(p);
  p->UI_Event_GameMoneyBuy();
  p->UI_Event_CloseTab();
  f.Run(0.2f);
  f.answer(true);
  EXPECT_TRUE(f.DesertUnlocked());
  EXPECT_EQ(f.unlockedEvents, std::vector<int>{2});
  EXPECT_TRUE(f.boxes.empty());
}

TEST(WorldsShop, OnePanelAtATimeAndOnlyForLockedWorldsWithAPanel) {
  ShopFixture f;
  ASSERT_TRUE(f.Shop());
  // A second manager in the scene leaves the first in charge.
  WorldsShopManager* first = f.Shop();
  engine::GameObject::Create("OtherShop")->AddComponent<WorldsShopManager>();
  f.Run(0.1f);
  EXPECT_EQ(f.Shop(), first);

  GameWorldData desert = GameData::GetAllWorlds()[1];
  GameWorldData night = GameData::GetAllWorlds()[2];
  night.isUnlocked = false;
  f.Shop()->ShowBuyWorldPanel(desert);
  ShopPanelUI* desertPanel = f.Panel();
  ASSERT_TRUE(desertPanel);
  engine::Ref<ShopPanelUI> desertRef(desertPanel);
  f.Shop()->ShowBuyWorldPanel(night);
  f.Run(0.1f);
  ASSERT_TRUE(f.Panel());
  EXPECT_EQ(f.Panel()->worldId, 3);
  EXPECT_EQ(desertRef.get(), nullptr);
  int shown = 0;
  for (const auto& w : f.Container()->children())
    if (w->name() == "WorldBuyPanel") ++shown;
  EXPECT_EQ(shown, 1);

  struct Case {
    GameWorldData world;
    const char* log;
  };
  GameWorldData garden = GameData::GetAllWorlds()[0];
  GameWorldData noPanel = desert;
  noPanel.id = 9;
  for (const Case& c : {Case{garden, "ERROR: World is already unlocked"},
                        Case{noPanel, "ERROR: This world has not a buy description panel"}}) {
    engine::LogCapture log;
    f.Shop()->ShowBuyWorldPanel(c.world);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.log)) << c.log;
    ASSERT_TRUE(f.Panel());
    EXPECT_EQ(f.Panel()->worldId, 3) << c.log;
  }
}

}  // namespace
}  // namespace slugrace
