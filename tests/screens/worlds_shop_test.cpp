/*
 * Checks buying a locked world, from the UNLOCK button on its tab to the hub showing it open.
 * ShopFixture opens a buy panel and replaces its services with lambdas; a purchase is held in
 * answer until the test accepts or refuses it. An accepted one must set the coins, unlock the
 * world in GameData, raise OnWorldUnlocked and remove the panel, while a refusal leaves the panel
 * open for another try. The last test sends the same press through the real client to a local
 * service, which keeps its own coin balance.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasComponent.h"
#include "screens/ShopPanelUI.h"
#include "screens/WorldsShopManager.h"
#include "online/Server.h"
#include "tests/online/OnlineTestKit.h"
#include "tests/service/StandInService.h"

namespace slugrace {
namespace {

using testing::HubFixture;

// The hub with buy panels for the desert and the night, and a fake service and profile.
struct ShopFixture : HubFixture {
  // What the panel believes the player has. The service may hold another amount, which the last
  // test makes use of.
  int coins = 0;
  std::vector<int> coinsSet;
  std::vector<std::pair<int, int>> requests;  // (world, cost)
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<int> unlockedEvents;
  // Declared after unlockedEvents, so it is destroyed before the list its handler writes to.
  engine::EventSubscription listen;
  // The pending answer of the last request: true answers with success, false with a refusal.
  std::function<void(bool)> answer;
  // The balance carried by a successful reply, which the panel is expected to pass on to setCoins.
  int answerCoins = 0;
  bool setCoinsThrows = false;

  ShopFixture() : HubFixture(LoginState::ConnectedAnonymously) {
    // Gives panels to world ids 2 and 3 only, so another id can stand for a world that has none.
    content.data().worldsBuyPanelsCatalogue.buyPanelAsset = {{2, "UI/WorldBuyPanel2"}, {3, "UI/WorldBuyPanel3"}};
    listen = ShopPanelUI::OnWorldUnlocked.Subscribe([this](int id) { unlockedEvents.push_back(id); });
  }

  WorldsShopManager* Shop() { return WorldsShopManager::Instance(); }
  // Null both without a manager and without an open panel.
  ShopPanelUI* Panel() { return Shop() ? Shop()->currentWorldBuyPanel.get() : nullptr; }

  // Opens the desert from its tab's UNLOCK button, as a player does.
  ShopPanelUI* OpenDesert() {
    // Tab index 1 is the desert, whose world id is 2.
    PressTab(1);
    Run(2.0f);
    engine::Button* unlock = panel->lockedWorldPanelObject->FindAs<engine::Button>("Unlock");
    EXPECT_TRUE(unlock && Shown(unlock));
    if (!unlock) return nullptr;
    unlock->onClick.Invoke();
    ShopPanelUI* p = Panel();
    EXPECT_TRUE(p);
    // Services belong to the panel, not to the manager, so they can be replaced only after it has
    // opened, and again for each new panel.
    if (p) Fake(*p);
    return p;
  }

  void Fake(ShopPanelUI& p) {
    p.services.coins = [this] { return coins; };
    p.services.setCoins = [this](int c) {
      // Throws before recording, so coinsSet stays empty in that case.
      if (setCoinsThrows) throw std::runtime_error("profile gone");
      coinsSet.push_back(c);
    };
    p.services.unlockWorld = [this](int world, int cost, std::function<void(const BUser&)> ok,
                                    std::function<void(const std::string&)> fail) {
      requests.emplace_back(world, cost);
      // Copies both callbacks, which keeps them callable after the panel that made the request has
      // closed. A later request replaces them.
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
    // Forces the layout now, so a destroyed panel is gone from the children before a test looks
    // for it.
    static_cast<engine::Canvas*>(Shop()->container)->Layout();
    return Shop()->container;
  }

  // Reads the shared game data, not the panel, so it shows whether the purchase took effect for
  // the rest of the game.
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
  // One coin short, the exact price, and more than enough. With 12000 the reply carries 7000,
  // which must reach setCoins.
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
      // Too few coins are caught on the device: a box appears and no request goes out.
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
    // Looks in the container as well, because a cleared reference alone would not prove that the
    // widget has left the screen.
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
  // The refusal ends the pending purchase, so this press is sent, unlike a second press made while
  // the answer is still awaited.
  EXPECT_EQ(f.requests.size(), 2u);
}

TEST(WorldsShop, ConfirmedPurchaseHoldsWhenALocalStepFails) {
  ShopFixture f;
  f.coins = 5000;
  // The coins step fails after the service has confirmed. The error is logged, and the unlock, the
  // event and the closing of the panel must still happen.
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
  // Closes the panel with the request still open. The frames run before the answer let it go, so
  // the completion has to unlock the world without relying on the panel.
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
  // Instance must keep pointing to the first manager, which owns the container and the open panel.
  engine::GameObject::Create("OtherShop")->AddComponent<WorldsShopManager>();
  f.Run(0.1f);
  EXPECT_EQ(f.Shop(), first);

  GameWorldData desert = GameData::GetAllWorlds()[1];
  GameWorldData night = GameData::GetAllWorlds()[2];
  // Changes this copy only; the stored night keeps its own flag.
  night.isUnlocked = false;
  f.Shop()->ShowBuyWorldPanel(desert);
  ShopPanelUI* desertPanel = f.Panel();
  ASSERT_TRUE(desertPanel);
  // A reference that turns null when the panel is destroyed, which a plain pointer could not show.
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
  // A copy of the locked desert with an id outside the catalogue: it passes the check for unlocked
  // worlds and fails at the lookup of its panel.
  noPanel.id = 9;
  for (const Case& c : {Case{garden, "ERROR: World is already unlocked"},
                        Case{noPanel, "ERROR: This world has not a buy description panel"}}) {
    engine::LogCapture log;
    f.Shop()->ShowBuyWorldPanel(c.world);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.log)) << c.log;
    ASSERT_TRUE(f.Panel());
    // A request that is turned down must not close the night panel that is already open.
    EXPECT_EQ(f.Panel()->worldId, 3) << c.log;
  }
}

// The real REST client against the stand-in service, which keeps each user's coins and worlds.
TEST(WorldsShopService, TheServiceChargesOnceAndRefusesWhatIsNotPaidFor) {
  slugrace::testing::StandInService service;
  const std::string why = service.Start();
  ASSERT_TRUE(why.empty()) << why << " (scripts/setup installs node and the stand-in's modules)";
  // Set before the server object is created, and process-wide, so it is removed again at the end.
  setenv(Server::kBasePathEnvironment, service.api().c_str(), 1);
  slugrace::testing::RecordingShell shell;
  ShopFixture f;
  Server* server = engine::GameObject::Create("Server")->AddComponent<Server>();
  engine::DontDestroyOnLoad(server->gameObject());
  server->SetShell(&shell);
  // Runs frames in step with real time, because the replies come from another process. It gives up
  // after 500 rounds of 20 ms, about ten seconds, and returns the condition as it then stands.
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      f.runtime.Frame(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  };
  std::optional<BLoginUser> login;
  server->POST_LoginAnonymous("t", "i", true, [&](const BLoginUser& u) { login = u; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return login.has_value(); }));

  struct Step {
    int serviceCoins;  // what the service holds before the press
    // Null marks the step in which the purchase goes through.
    const char* box;   // the box shown, or none when bought
    const char* message;
    int coinsAfter;
  };
  // The order matters. The second step pays 5000 out of 6500 and keeps 1500; the third has enough
  // coins but is refused because the second already bought the world.
  const Step steps[] = {
      {4000, "CAN NOT BUY WORLD", "Not enough coins", 0},  // the device thought it had enough
      {6500, nullptr, nullptr, 1500},
      {9000, "CAN NOT BUY WORLD", "World already owned", 0},  // a second purchase is not charged
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.serviceCoins);
    // The previous unlock request must have ended before the next press, so the steps do not
    // overlap in the client.
    ASSERT_TRUE(runUntil([&] { return !server->IsRequestActive(RequestEnum::UnlockWorld); }));
    ASSERT_TRUE(service.Control("coins", {{"user", std::to_string(login->id)}, {"coins", std::to_string(s.serviceCoins)}}));
    // Built by hand, because the desert in GameData is unlocked after the second step and the shop
    // would then refuse to open its panel.
    GameWorldData desert;
    desert.id = 2;
    desert.name = "Desert";
    f.Shop()->ShowBuyWorldPanel(desert);
    ShopPanelUI* p = f.Panel();
    ASSERT_TRUE(p);
    f.Fake(*p);
    // Far above the price, so the check on the device passes and the decision is left to the
    // service.
    f.coins = 99999;
    p->services.unlockWorld = nullptr;  // the game's own client
    f.boxes.clear();
    f.coinsSet.clear();
    p->UI_Event_GameMoneyBuy();
    // Either sign ends the wait: a box for a refusal, a coin update for a purchase.
    ASSERT_TRUE(runUntil([&] { return !f.boxes.empty() || !f.coinsSet.empty(); }));
    if (s.box) {
      ASSERT_EQ(f.boxes.size(), 1u);
      EXPECT_EQ(f.boxes[0], std::make_pair(std::string(s.box), std::string(s.message)));
      EXPECT_TRUE(f.coinsSet.empty());
    } else {
      EXPECT_TRUE(f.boxes.empty());
      EXPECT_EQ(f.coinsSet, std::vector<int>{s.coinsAfter});
      // This list is not cleared between steps, so a single entry also shows that the refused
      // first step raised no event.
      EXPECT_EQ(f.unlockedEvents, std::vector<int>{2});
    }
  }
  unsetenv(Server::kBasePathEnvironment);
}

}  // namespace
}  // namespace slugrace
