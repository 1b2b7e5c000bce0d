// The egg card: what it shows for each egg and world, the heads it lights, and every way a
// purchase can go (short of coins, offline, two quick presses, the service's refusals, and a
// purchase the service confirmed but this device could not finish).
#include <gtest/gtest.h>

#include <optional>

#include "EggFixture.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "race/widgets/PlayerRows.h"
#include "screens/WorldsShopManager.h"

namespace slugrace {
namespace {

using testing::EggWorld;
using testing::FakeShop;

// Presses the egg card's buttons with a scripted shop standing in for the service, then reads back
// the card's widgets, the player's coins and roster, the log and the save data. The fixture gives
// each test its own world and one bare card, and Init has to run before a purchase because it
// connects the fake shop and hands the card its egg. A press that gets through leaves an entry in
// the shop's requests, and the test then plays the service by calling ok or fail. Time is moved by
// hand with Advance, so the limit between presses can be checked exactly.
struct EggCard : ::testing::Test, EggWorld {
  EggShopUI* card = nullptr;
  FakeShop shop;
  void SetUp() override { card = canvas.Add<EggShopUI>(); }
  void Init(int worldID) {
    const GameWorldData& w = World(worldID);
    shop.Attach(*card);
    // InitEgg takes a locked flag, the opposite of isUnlocked, hence the negation.
    card->InitEgg(&w.eggs[0], w.id, w.name, !w.isUnlocked);
  }
  bool Flashing() { return engine::TweenManager::Default().IsTweening(card->buyButtonImage); }
};

TEST_F(EggCard, ShowsTheEggOfItsWorld) {
  struct Case {
    int world;
    const char* name;
    const char* price;
    bool buyShown, unlockShown;
  };
  // One card serves both rows, so the desert row also checks that a second InitEgg replaces the
  // name, price and buttons the garden left behind.
  for (const Case c : {Case{1, "GARDEN", "300", true, false}, Case{2, "DESERT", "600", false, true}}) {
    SCOPED_TRACE(c.name);
    Init(c.world);
    EXPECT_EQ(card->EggWorldId(), c.world);
    EXPECT_EQ(card->WorldNameText->text, c.name);
    EXPECT_EQ(card->eggPrice->text, c.price);
    EXPECT_EQ(card->buyButtonObject->activeSelf(), c.buyShown);
    EXPECT_EQ(card->unlockButtonObject->activeSelf(), c.unlockShown);
  }
  // Offline a locked world offers nothing to press.
  gm->SetLoginState(LoginState::PlayingOffline);
  // The card still holds the locked desert from the loop's last row, which is the case this check
  // depends on.
  card->UpdateUI(true);
  EXPECT_FALSE(card->buyButtonObject->activeSelf());
  EXPECT_FALSE(card->unlockButtonObject->activeSelf());
}

// Each bad egg breaks one rule by itself: no egg at all, no frames but good heads, no heads but
// good frames. A check dropped from InitEgg therefore fails in its own pass.
TEST_F(EggCard, InvalidEggDataAsksForTheWorldsAgainAndLeavesTheCard) {
  EggData noFrames = World(1).eggs[0];
  noFrames.eggFrames.clear();
  EggData noHeads = World(1).eggs[0];
  noHeads.eggHeads.clear();
  // The vector's type is spelled out because a braced list mixing nullptr with pointers gives the
  // loop no single type to deduce.
  for (const EggData* bad : std::vector<const EggData*>{nullptr, &noFrames, &noHeads}) {
    // Cleared on each pass, so the 1 read below has to come from this InitEgg and not from the one
    // before.
    engine::StoredSettings::SetInt("ForcedWorldUpdatedRequired", 0);
    engine::LogCapture log;
    card->InitEgg(bad, 1, "Garden", false);
    EXPECT_EQ(engine::StoredSettings::GetInt("ForcedWorldUpdatedRequired", 0), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ERROR: Egg data not valid"));
    // A refused egg must not leave the card half filled: it keeps no world id and shows no name.
    EXPECT_FALSE(card->EggWorldId().has_value());
    EXPECT_EQ(card->WorldNameText->text, "");
  }
}

TEST_F(EggCard, HeadsAreWhiteOnlyWhenOwnedOnAnUnlockedWorld) {
  // Puts head 1 in the roster, which is why head 1 is the white one in the rows with an unlocked
  // world.
  GiveSlug(1, 10);
  struct Case {
    bool locked;
    std::vector<int> heads;
    std::vector<std::optional<engine::Color>> tints;  // none: the picture is hidden
    const char* price;
  };
  const engine::Color W = engine::Color::white(), B = engine::Color::black();
  // In the first row head 1 is owned and white, head 2 is black, and the two pictures without a
  // head are hidden. An unknown head hides its own picture without shifting the later ones, so
  // head 2 stays third in the row with head 9. Of the six heads 2, 3, 1, 2, 3, 1 the first four
  // fill the pictures: black, black, white, black.
  const Case cases[] = {
      {false, {1, 2}, {W, B, std::nullopt, std::nullopt}, "300"},
      {true, {1, 2}, {B, B, std::nullopt, std::nullopt}, "300"},
      {false, {1, 9, 2}, {W, std::nullopt, B, std::nullopt}, "ERROR"},  // no skin has head 9
      {false, {2, 3, 1, 2, 3, 1}, {B, B, W, B}, "300"},                  // six heads show four
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "locked " << c.locked << ", " << c.heads.size() << " heads");
    // Works on a copy, so changing the heads leaves the world's own egg as it was for the next
    // row.
    EggData egg = World(1).eggs[0];
    egg.eggHeads = c.heads;
    card->InitEgg(&egg, 1, "Garden", c.locked);
    EXPECT_EQ(card->eggPrice->text, c.price);
    const auto pictures = card->HeadPictures();
    for (std::size_t i = 0; i < 4; ++i) {
      // Visibility is read from the picture's parent, as that is the object switched on and off.
      const bool shown = pictures[i]->parent()->activeSelf();
      EXPECT_EQ(shown, c.tints[i].has_value()) << "picture " << i;
      if (shown && c.tints[i]) {
        EXPECT_EQ(pictures[i]->tint(), *c.tints[i]) << "picture " << i;
      }
    }
  }
}

// Every outcome of one press on the garden egg (300 coins).
TEST(EggPurchase, EveryOutcomeOfOnePress) {
  // What the scripted service does after the press. HatchedButSaveFails gets the same reply as
  // Hatched; the difference is that the fake then throws when the slug is added.
  enum class Answer { None, Hatched, NotEnoughCoins, OtherFailure, HatchedButSaveFails, HatchedUnknownHead };
  struct Case {
    const char* what;
    int coins;
    bool offline;
    Answer answer;
    bool sent;
    const char* boxTitle;  // none: no box
    const char* boxMessage;
    bool flash;
    std::size_t roster;  // slugs afterwards (one to start with)
    int coinsAfter;
    bool hatched;  // OnEggBuy raised
  };
  // The first and third rows sit on either side of the price: 299 coins send nothing, 300 buy the
  // egg and leave 0. Once the service has confirmed, 500 coins become 200 even if the slug cannot
  // join the roster, because the charge has already happened there.
  const Case cases[] = {
      {"short of coins", 299, false, Answer::None, false, nullptr, nullptr, true, 1, 299, false},
      {"offline", 500, true, Answer::None, false, "YOU ARE OFFLINE", "Switch online to buy new slugs", false, 1, 500,
       false},
      {"hatched", 300, false, Answer::Hatched, true, nullptr, nullptr, false, 2, 0, true},
      {"the service finds the coins short", 500, false, Answer::NotEnoughCoins, true, "NOT ENOUGH COINS",
       "Cannot buy egg", true, 1, 500, false},
      {"any other refusal", 500, false, Answer::OtherFailure, true, "UNHADLED ERROR",
       "Cannot buy egg, please retry later", false, 1, 500, false},
      // Charged: the coins follow the service and the player hears it went through.
      {"confirmed, then the roster cannot take it", 500, false, Answer::HatchedButSaveFails, true, "EGG BOUGHT",
       "Your new slug is yours: it joins your roster at the next sign-in", false, 1, 200, true},
      {"confirmed, with a head this device does not know", 500, false, Answer::HatchedUnknownHead, true, "EGG BOUGHT",
       "Your new slug is yours: it joins your roster at the next sign-in", false, 1, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each row keeps coins and slugs from carrying over.
    EggWorld world;
    EggShopUI* shopCard = world.canvas.Add<EggShopUI>();
    FakeShop fake;
    fake.addSlugThrows = c.answer == Answer::HatchedButSaveFails;
    fake.Attach(*shopCard);
    const GameWorldData& garden = world.World(1);
    shopCard->InitEgg(&garden.eggs[0], 1, garden.name, false);
    // The starting slug has head 2, so the roster counts begin at 1 and head 1 is still unowned
    // when the egg hatches it.
    world.GiveSlug(2, 10);
    world.player->SetCoins(c.coins);
    world.gm->SetLoginState(c.offline ? LoginState::PlayingOffline : LoginState::ConnectedAnonymously);
    int hatched = 0;
    SlugDataRef newSlug;
    std::function<void()> refresh;
    auto sub = EggShopUI::OnEggBuy.Subscribe([&](const EggData& egg, SlugDataRef slug, std::function<void()> r) {
      ++hatched;
      EXPECT_EQ(egg.cost, 300);
      newSlug = std::move(slug);
      // The refresh action is kept and not run here, so the head's tint can be checked both before
      // and after it.
      refresh = std::move(r);
    });
    world.Advance(1.5f);
    engine::LogCapture log;
    shopCard->UI_Event_BuyEgg();
    // Checked before any answer is given: a press that is short of coins or offline has to stop on
    // the device.
    EXPECT_EQ(fake.requests, c.sent ? std::vector<int>{1} : std::vector<int>{});
    // The reply carries the balance left after the sale, for example 500 - 300 = 200, and the
    // device takes that number over. The first part of the seed text decides the head: 1 is known
    // here, 9 is not.
    if (c.answer == Answer::Hatched || c.answer == Answer::HatchedButSaveFails)
      fake.ok(FakeShop::Hatched("1:1:1", 77, c.coins - 300));
    else if (c.answer == Answer::HatchedUnknownHead)
      fake.ok(FakeShop::Hatched("9:1:1", 78, c.coins - 300));
    else if (c.answer == Answer::NotEnoughCoins)
      fake.fail(HandledError<>("BUY-EGG-NOT-ENOUGH-COINS", "BUY-EGG-NOT-ENOUGH-COINS"));
    else if (c.answer == Answer::OtherFailure)
      fake.fail(HandledError<>("000", "REQUEST ABORTED: POST"));
    if (c.boxTitle) {
      ASSERT_EQ(fake.boxes.size(), 1u);
      EXPECT_EQ(fake.boxes[0].title, c.boxTitle);
      EXPECT_EQ(fake.boxes[0].message, c.boxMessage);
    } else {
      EXPECT_TRUE(fake.boxes.empty());
    }
    // The button flashes for both kinds of coin shortage, the one the device sees itself and the
    // one the service reports.
    EXPECT_EQ(engine::TweenManager::Default().IsTweening(shopCard->buyButtonImage), c.flash);
    EXPECT_EQ(world.player->SlugsRoaster().size(), c.roster);
    EXPECT_EQ(world.player->Coins(), c.coinsAfter);
    // A failed save still raises the event, because the slug exists by then; an unknown head
    // raises nothing.
    EXPECT_EQ(hatched, c.hatched ? 1 : 0);
    if (c.answer == Answer::Hatched) {
      EXPECT_TRUE(log.Contains("EGG BOUGHT"));
      ASSERT_TRUE(newSlug);
      EXPECT_EQ(newSlug, world.player->SlugsRoaster().back());
      EXPECT_EQ(newSlug->serverID, 77);
      EXPECT_EQ(newSlug->HeadId(), 1);
      // The roster went to the save file.
      ASSERT_TRUE(SavesDataManager::SlugsData());
      ASSERT_EQ(SavesDataManager::SlugsData()->size(), 2u);
      EXPECT_EQ(SavesDataManager::SlugsData()->back()->serverID, 77);
      // The card's head of the hatched slug turns white once the opening panel runs the action.
      EXPECT_EQ(shopCard->firstUnlockableSlug->tint(), engine::Color::black());
      ASSERT_TRUE(refresh);
      refresh();
      EXPECT_EQ(shopCard->firstUnlockableSlug->tint(), engine::Color::white());
    }
    if (c.answer == Answer::NotEnoughCoins || c.answer == Answer::OtherFailure) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "EGG BUY KO"));
      // A second report of the same failure (the abort after a refusal) shows nothing more.
      fake.fail(HandledError<>("000", "REQUEST ABORTED: POST"));
      EXPECT_EQ(fake.boxes.size(), 1u);
    }
    if (c.offline) {
      ASSERT_EQ(fake.boxes[0].buttons.size(), 2u);
      EXPECT_EQ(fake.boxes[0].buttons[0].buttonName, "CONTINUE OFFLINE");
      EXPECT_EQ(fake.boxes[0].buttons[1].buttonName, "LOG IN");
      // The box is only recorded by the fake, so the test presses its second button by running the
      // callback.
      fake.boxes[0].buttons[1].callback();
      EXPECT_EQ(fake.logins, 1);
    }
    // Locals are destroyed in reverse order, so fake goes before world. The card is removed here
    // while the fake it was attached to still exists.
    world.canvas.DestroyChildren();
  }
}

TEST_F(EggCard, PressesWithinASecondSendOneRequest) {
  Init(1);
  // Enough for every press in this test at 300 coins each, so a shortage can never be what stops
  // one.
  player->SetCoins(2000);
  Advance(2.0f);
  card->UI_Event_BuyEgg();
  ASSERT_EQ(shop.requests.size(), 1u);
  // Ends the first purchase, which leaves the time limit as the only thing that can hold back the
  // next press.
  shop.fail(HandledError<>("X", "busy"));
  Advance(0.5f);
  card->UI_Event_BuyEgg();  // half a second later
  EXPECT_EQ(shop.requests.size(), 1u);
  // This press comes 1.1 s after the first one and is sent. It is only 0.6 s after the ignored
  // press, so an ignored press must not restart the second.
  Advance(0.6f);
  card->UI_Event_BuyEgg();
  EXPECT_EQ(shop.requests.size(), 2u);
  // A press while that purchase is on its way waits for its answer.
  Advance(1.5f);
  // The time limit has run out by now, so it is the unanswered request that blocks this press.
  card->UI_Event_BuyEgg();
  EXPECT_EQ(shop.requests.size(), 2u);
  // The answer, 2000 - 300 = 1700 coins, frees the card for another purchase.
  shop.ok(FakeShop::Hatched("2:1:1", 5, 1700));
  Advance(1.5f);
  card->UI_Event_BuyEgg();
  EXPECT_EQ(shop.requests.size(), 3u);
}

TEST_F(EggCard, ALateAnswerAfterTheCardWentStillHatches) {
  Init(1);
  player->SetCoins(400);
  Advance(1.5f);
  card->UI_Event_BuyEgg();
  // Keeps the reply callback so it can still be called once the card is destroyed. It must not
  // depend on the card being alive, as the service has charged the player by then.
  auto ok = shop.ok;
  canvas.DestroyChildren();
  canvas.Layout();
  int hatched = 0;
  auto sub = EggShopUI::OnEggBuy.Subscribe([&](const EggData&, SlugDataRef, std::function<void()> refresh) {
    ++hatched;
    refresh();  // nothing left to refresh
  });
  ok(FakeShop::Hatched("1:1:1", 8, 100));
  EXPECT_EQ(player->Coins(), 100);
  ASSERT_EQ(player->SlugsRoaster().size(), 1u);
  EXPECT_EQ(player->SlugsRoaster()[0]->serverID, 8);
  EXPECT_EQ(hatched, 1);
}

TEST_F(EggCard, BuyWorldButton) {
  struct Case {
    bool offline;
    std::optional<int> world;  // the card's world (none: never initialised)
    const char* log;
  };
  for (const Case& c : {Case{false, std::nullopt, "ERROR: Egg has not an linked world"},
                        Case{false, 42, "ERROR: World not found"}}) {
    EggShopUI* other = canvas.Add<EggShopUI>();
    shop.Attach(*other);
    // Leaving out InitEgg and giving an id that no world has are different failures, each with its
    // own message.
    if (c.world) other->InitEgg(&World(1).eggs[0], *c.world, "Nowhere", true);
    // Starts after InitEgg, so the log holds only what the press itself writes.
    engine::LogCapture log;
    other->UI_Event_OpenBuyWorldPanel();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.log));
  }
  // Offline: the box that offers to sign in.
  Init(2);
  gm->SetLoginState(LoginState::PlayingOffline);
  card->UI_Event_OpenBuyWorldPanel();
  ASSERT_EQ(shop.boxes.size(), 1u);
  EXPECT_EQ(shop.boxes[0].title, "YOU ARE OFFLINE");
  EXPECT_EQ(shop.boxes[0].message, "Switch online to buy worlds");
  // Online: the world's buy panel.
  gm->SetLoginState(LoginState::ConnectedAnonymously);
  // Opening the panel needs a catalogue entry for the world and a shop manager with a container to
  // put the panel in.
  content->data().worldsBuyPanelsCatalogue.buyPanelAsset = {{2, "UI/WorldBuyPanel2"}};
  auto* shopObject = engine::GameObject::Create("Shop");
  auto* manager = shopObject->AddComponent<WorldsShopManager>();
  manager->container = &canvas;
  // The card is never handed the manager, so the press has to find it by itself.
  card->UI_Event_OpenBuyWorldPanel();
  ASSERT_TRUE(manager->currentWorldBuyPanel.get());
  EXPECT_EQ(manager->currentWorldBuyPanel->worldId, 2);
}

}  // namespace
}  // namespace slugrace
