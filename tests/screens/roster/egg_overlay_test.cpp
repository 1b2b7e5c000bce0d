// The egg shop where players meet it: the slug collection over the world map. Its shop panel
// lists the eggs; a purchase opens the egg over the overlay and the hatched slug joins the
// roster; a world bought from a card unlocks that card. Key frames are drawn and checked.
#include <gtest/gtest.h>

#include "EggFixture.h"
#include "RosterFixture.h"
#include "race/widgets/PlayerRows.h"
#include "screens/ShopPanelUI.h"
#include "screens/WorldsShopManager.h"
#include "screens/roster/EggOpeningPanelUI.h"
#include "screens/roster/EggShopPanel.h"
#include "screens/roster/LootVerticalScrollSnapEggs.h"

namespace slugrace {
namespace {

using testing::FakeShop;
using testing::RosterSlug;
using testing::RosterWorld;
using State = SlugSelectionUIManager::SlugSelectionUIState;

// Every overlay of the test sells eggs; later tests get the overlay as it was.
struct EggShopInstalled {
  EggShopInstalled() { InstallEggShop(); }
  ~EggShopInstalled() { SlugSelectionUIManager::fillShopPanel = nullptr; }
};

TEST(EggOverlay, BuyHatchAndUnlockFromTheShopPanel) {
  for (auto [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    EggShopInstalled eggs;
    RosterWorld w(LoginState::ConnectedAnonymously, {RosterSlug(2, 1, 11)}, 1000, /*art=*/true, width, height);
    ASSERT_NE(w.overlay, nullptr);
    auto* shop = w.overlay->GetComponent<EggShopPanel>();
    ASSERT_NE(shop, nullptr) << "the overlay's shop panel holds the egg list";
    LootVerticalScrollSnapEggs* list = shop->lootVerticalScrollSnapEggs;
    ASSERT_EQ(list->eggsShopUI.size(), 3u) << "one card per world's egg";
    w.overlay->Ui_Event_ShowShopPanel();
    w.Run(2.0f);
    ASSERT_EQ(w.state(), State::ShopPanelInView);
    w.Shot("eggs_shop_" + size, true);

    // Buy the garden egg; the service (faked here) hatches a slug with head 1.
    EggShopUI* garden = list->eggsShopUI[0];
    FakeShop fake;
    fake.Attach(*garden);
    EXPECT_EQ(garden->firstUnlockableSlug->tint(), engine::Color::black());
    garden->buyButtonObject->onClick.Invoke();
    ASSERT_EQ(fake.requests, std::vector<int>{1});
    fake.ok(FakeShop::Hatched("1:1:1", 77, 700));
    EXPECT_EQ(w.player->Coins(), 700);
    ASSERT_EQ(w.player->SlugsRoaster().size(), 2u);
    EXPECT_EQ(w.overlay->RosterButtons().size(), 2u) << "the roster list has the new slug";
    EggOpeningPanelUI* opening = shop->eggOpeningPanelUI;
    ASSERT_TRUE(opening && opening->activeInHierarchy());
    EXPECT_EQ(opening->Slug()->serverID, 77);
    EXPECT_FALSE(w.overlay->shopPanel->activeSelf()) << "the shop waits under the egg";
    opening->UI_Event_OpenButtonStartHold();
    w.Run(2.5f);
    EXPECT_FALSE(opening->isEggOpen());
    w.Shot("eggs_opening_hold_" + size, true);
    w.Run(3.0f);
    ASSERT_TRUE(opening->isEggOpen());
    EXPECT_EQ(garden->firstUnlockableSlug->tint(), engine::Color::white()) << "its head is owned now";
    ASSERT_TRUE(opening->tapToCloseObejct->activeSelf());
    w.Shot("eggs_opened_" + size, true);
    opening->tapToCloseObejct->FindAs<engine::Button>("TapToClose")->onClick.Invoke();
    w.Run(0.2f);
    EXPECT_FALSE(opening->activeSelf());
    EXPECT_TRUE(w.overlay->shopPanel->activeSelf());

    // The desert's card offers its world; once bought its card sells its egg.
    EggShopUI* desert = list->eggsShopUI[1];
    ASSERT_TRUE(desert->IsLocked());
    ASSERT_TRUE(desert->unlockButtonObject->activeSelf());
    desert->unlockButtonObject->onClick.Invoke();
    ASSERT_TRUE(WorldsShopManager::Instance());
    ASSERT_TRUE(WorldsShopManager::Instance()->currentWorldBuyPanel.get());
    EXPECT_EQ(WorldsShopManager::Instance()->currentWorldBuyPanel->worldId, 2);
    w.Run(0.5f);
    w.Shot("eggs_unlock_world_" + size, true);
    for (GameWorldData& world : GameData::GetAllWorlds())
      if (world.id == 2) world.isUnlocked = true;
    ShopPanelUI::OnWorldUnlocked.Invoke(2);
    EXPECT_FALSE(desert->IsLocked());
    EXPECT_TRUE(desert->buyButtonObject->activeSelf());
    EXPECT_TRUE(list->eggsShopUI[2]->IsLocked());
  }
}

}  // namespace
}  // namespace slugrace
