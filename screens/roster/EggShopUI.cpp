/*
 * Draws one egg card and carries a purchase from the tap to the opened egg. InitEgg has to accept
 * its data before a purchase can start, as it sets the world id and the egg. UI_Event_BuyEgg makes
 * its checks and sends the request; the answer goes to ApplyPurchase, which adds the slug, takes
 * over the coin total and raises OnEggBuy, or to OnBuyFailed. Coins, roster, requests and message
 * boxes go through services, which FillGameServices completes with defaults. An answer may come
 * after the card is gone, so the callbacks hold a weak copy of self_.
 */
#include "screens/roster/EggShopUI.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "model/GameData.h"
#include "online/Server.h"
#include "race/widgets/PlayerRows.h"
#include "screens/ScreenArt.h"
#include "screens/WorldsShopManager.h"
#include "screens/roster/EggPicture.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

using namespace screenkit;

namespace {

PlayerManager* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->CurrentPlayer() : nullptr;
}

// Fills only the functions that are still empty, so any set beforehand stay in force and repeated
// calls cost little. Missing managers give harmless answers when reading (no coins, offline, empty
// roster), while the actions that must not fail unnoticed throw, and their callers catch and log
// that.
void FillGameServices(EggShopUI::Services& s) {
  if (!s.coins)
    s.coins = [] {
      PlayerManager* pm = Profile();
      return pm ? pm->Coins() : 0;
    };
  if (!s.playingOffline)
    s.playingOffline = [] {
      GameManager* gm = GameManager::Instance();
      return !gm || gm->IsPlayingOffline();
    };
  if (!s.roster)
    s.roster = [] {
      PlayerManager* pm = Profile();
      return pm ? pm->SlugsRoaster() : std::vector<SlugDataRef>{};
    };
  if (!s.buyEgg)
    s.buyEgg = [](int eggID, std::function<void(const BEggContent&)> ok,
                  std::function<void(const HandledError<>&)> fail) {
      Server* server = Server::Instance();
      if (!server) throw std::runtime_error("no connection to the game service");
      // The client drops a second request of a kind without a word; the card must hear of it.
      if (server->IsRequestActive(RequestEnum::BuyEgg))
        throw std::runtime_error("an egg is already on its way");
      server->POST_BuyEgg(eggID, false, std::move(ok), std::move(fail));
    };
  if (!s.addSlug)
    s.addSlug = [](SlugDataRef slug) {
      PlayerManager* pm = Profile();
      if (!pm) throw std::runtime_error("no player profile");
      pm->AddSlugToRoaster(std::move(slug));
    };
  if (!s.setCoins)
    s.setCoins = [](int coins) {
      PlayerManager* pm = Profile();
      if (!pm) throw std::runtime_error("no player profile");
      pm->SetCoins(coins);
    };
  if (!s.showBox)
    s.showBox = [](const std::string& title, const std::string& message, std::vector<TextBoxButton> buttons) {
      if (GameManager* gm = GameManager::Instance()) gm->ShowGlobalErrorBox(title, message, buttons, false);
    };
  if (!s.goToLogin)
    s.goToLogin = [] {
      if (GameManager* gm = GameManager::Instance()) gm->ChangeSceneWhitTransition("Intro");
    };
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// self_ is a shared pointer to a pointer to this card. Callbacks keep a weak copy and lock it
// before touching the card, which tells them whether it still exists without their owning it.
EggShopUI::EggShopUI(std::string name) : engine::Widget(std::move(name)), self_(std::make_shared<EggShopUI*>(this)) {
  rect.sizeDelta = {kWidth, kHeight};
  // Everything is placed by its centre, from the card's centre.
  auto centred = [](engine::Widget* w, engine::Vector2 centre) {
    w->rect.pivot = {0.5f, 0.5f};
    w->rect.anchoredPosition = centre;
    return w;
  };
  const engine::Vector2 mid{0.5f, 0.5f};
  AddPanel(*this, "Card", mid, {0, 0}, {kWidth, kHeight})->rect.Stretch();
  WorldNameText = AddLabel(*this, "WorldName", "", mid, {0, 170}, {kWidth - 60, 56}, 40, kInk);
  WorldNameText->style.shadow = false;

  // The egg on the left, a padlock over it while its world is locked.
  eggAnimator = Add<EggPicture>("Egg");
  eggAnimator->rect.AnchorAt(mid, {-150, 5}, {200, 230});
  eggAnimator->preserveAspect = true;
  eggAnimator->raycast = false;
  lock_ = AddIcon(*this, "Lock", "lock", mid, {-150, -20}, 100);

  // What it can hatch, on the right.
  AddLabel(*this, "HatchesTitle", "HATCHES", mid, {150, 112}, {250, 40}, 28, kInk)->style.shadow = false;
  std::array<HeadPicture*, 4> heads{};
  // Fills a grid of two by two, row by row: the spots lie at (90, 38), (210, 38), (90, -72) and
  // (210, -72).
  for (int i = 0; i < 4; ++i) {
    auto* spot = AddPill(*this, "HeadSpot", mid,
                         {90.0f + 120.0f * static_cast<float>(i % 2), 38.0f - 110.0f * static_cast<float>(i / 2)},
                         {104, 100});
    spot->color = {1, 1, 1, 0.35f};
    heads[static_cast<std::size_t>(i)] = spot->Add<HeadPicture>(ScreenArt::atlas(), "Head");
    heads[static_cast<std::size_t>(i)]->rect.Stretch(6);
  }
  firstUnlockableSlug = heads[0];
  secondUnlockableSlug = heads[1];
  thirdUnlockableSlug = heads[2];
  fourthUnlockableSlug = heads[3];

  // The price, and buy (or unlock the world) beside it.
  auto* pricePill = AddPill(*this, "Price", mid, {-150, -158}, {220, 72});
  // Moves the pivot to the coin's middle, so that 40 is the distance of its centre from the pill's
  // left edge.
  centred(AddIcon(*pricePill, "Coin", "coin", {0, 0.5f}, {40, 0}, 52), {40, 0});
  eggPrice = AddLabel(*pricePill, "Cost", "", mid, {24, 2}, {130, 60}, 36);
  buyButtonObject = AddButton(*this, "Buy", "BUY", mid, {150, -158}, {260, 96}, 40);
  buyButtonObject->onClick.Add([this] { UI_Event_BuyEgg(); });
  buyButtonImage = buyButtonObject;
  // Shares its place with the buy button; UpdateUI shows at most one of the two.
  unlockButtonObject = AddButton(*this, "UnlockWorld", "UNLOCK", mid, {150, -158}, {260, 96}, 34, "lock");
  unlockButtonObject->onClick.Add([this] { UI_Event_OpenBuyWorldPanel(); });
  unlockButtonObject->SetActive(false);
}

// Data without frames or heads is refused before any field changes, so the card keeps what it had.
// Accepted data is copied, as a purchase needs it later. UpdateUI comes before UpdateSlugHeads
// because it sets isLocked, which decides the colour of the heads.
void EggShopUI::InitEgg(const EggData* eggdata, int worldID, const std::string& worldName, bool locked) {
  if (!eggdata || eggdata->eggFrames.empty() || eggdata->eggHeads.empty()) {
    // The worlds are fetched again at the next start.
    engine::StoredSettings::SetInt("ForcedWorldUpdatedRequired", 1);
    engine::Log::Error("ERROR: Egg data not valid");
    return;
  }
  eggData = *eggdata;
  eggWorldId = worldID;
  cost = eggdata->cost;
  WorldNameText->text = ToUpperName(worldName);
  eggPrice->text = std::to_string(cost);
  eggAnimator->SetFrames(eggdata->eggFrames);
  slugHeads = eggdata->eggHeads;
  UpdateUI(locked);
  UpdateSlugHeads();
}

// Changes the egg, the padlock and the buttons but not the heads, so a changed lock reaches those
// only with the next UpdateSlugHeads. A locked card shows no button at all while playing offline,
// as worlds are bought online.
void EggShopUI::UpdateUI(bool locked) {
  FillGameServices(services);
  isLocked = locked;
  if (locked) {
    eggAnimator->Stop();
    eggAnimator->color = {0.55f, 0.55f, 0.6f, 1};
  } else {
    eggAnimator->playing = true;
    eggAnimator->color = engine::Color::white();
  }
  lock_->SetActive(locked);
  buyButtonObject->SetActive(!locked);
  unlockButtonObject->SetActive(locked && !services.playingOffline());
}

void EggShopUI::UpdateSlugHeads() {
  FillGameServices(services);
  const std::vector<SlugDataRef> roster = services.roster();
  const std::array<HeadPicture*, 4> pictures = HeadPictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    HeadPicture* picture = pictures[i];
    // With fewer than four heads the spare spots are hidden together with their pill; heads beyond
    // the fourth are not shown.
    if (i >= slugHeads.size()) {
      picture->parent()->SetActive(false);
      continue;
    }
    const int headID = slugHeads[i];
    const SlugHeadRef head = GameData::GetHeadSkinWithServerId(headID);
    if (!head) {
      picture->parent()->SetActive(false);
      eggPrice->text = "ERROR";
      continue;
    }
    picture->parent()->SetActive(true);
    bool owned = false;
    for (const SlugDataRef& s : roster)
      if (s && s->HeadId() == headID) owned = true;
    // A head appears in its own look only if the world is unlocked and the roster holds a slug
    // with it; otherwise it is tinted black.
    picture->Show(head.get(), !isLocked && owned ? engine::Color::white() : engine::Color::black());
  }
}

// Fades the button to the error colour and back in two passes of 0.3 seconds. A flash still
// running is killed and the colour put back to white first, or the new one would start from a
// half-red tint and return to that.
void EggShopUI::FlashBuyButton() {
  if (flash_) flash_->Kill();
  engine::Image* image = buyButtonImage;
  image->color = engine::Color::white();
  engine::TweenRunner::Ensure();
  flash_ = engine::tweens::To<engine::Color>([image] { return image->color; },
                                             [image](engine::Color c) { image->color = c; }, buyErrorFlashRedColor, 0.3f);
  flash_->SetLoops(2, engine::LoopType::Yoyo).SetTarget(image);
  std::weak_ptr<EggShopUI*> alive = self_;
  // Ties the tween to the life of the card, since its lambdas write through a plain image pointer.
  flash_->SetLink([alive] { return alive.lock() && *alive.lock(); });
}

// The checks run from cheap to costly: repeated tap, request under way, coins, connection, world
// id. The coin check only spares a pointless request, as the service may still refuse.
void EggShopUI::UI_Event_BuyEgg() {
  FillGameServices(services);
  const float now = engine::Time::time();
  if (now - lastbuyTime < kBuyGuardSeconds) return;
  // Set even if a later check refuses the purchase, so quick repeated taps do not restart the
  // flash or open a second box.
  lastbuyTime = now;
  // A purchase still on its way answers first (the client would drop a second one unanswered).
  if (buying_) return;
  if (services.coins() < cost) {
    FlashBuyButton();
    return;
  }
  if (services.playingOffline()) {
    ShowOfflineBox("Switch online to buy new slugs");
    return;
  }
  if (!eggWorldId) {
    engine::Log::Error("BUY EGG ERROR: Invalid world ID");
    return;
  }
  // Raised before the request goes out, so that an answer arriving inside the call can still lower
  // it.
  buying_ = true;
  std::weak_ptr<EggShopUI*> alive = self_;
  // The REST routine may report one failed request twice (refusal, then abort): one answer counts.
  auto answered = std::make_shared<bool>(false);
  try {
    // The success callback takes copies of the services and the egg, so it can finish the purchase
    // without the card. Both callbacks share one answered flag, and the first to set it wins.
    services.buyEgg(
        *eggWorldId,
        [alive, answered, services = services, egg = *eggData](const BEggContent& content) {
          if (std::exchange(*answered, true)) return;
          auto card = alive.lock();
          if (card && *card) {
            (*card)->buying_ = false;
            ApplyPurchase(services, egg, content, alive);
          } else {
            // The card went while the request ran: the purchase still holds.
            ApplyPurchase(services, egg, content, {});
          }
        },
        [alive, answered](const HandledError<>& error) {
          if (std::exchange(*answered, true)) return;
          auto card = alive.lock();
          // If the card is gone a failure is dropped, since nothing was bought and no button is
          // left to release.
          if (card && *card) (*card)->OnBuyFailed(error);
        });
  } catch (const std::exception& e) {
    // When the call throws, the card stops waiting, or it would refuse all later taps.
    buying_ = false;
    engine::Log::Error(std::string("Error during egg buy: ") + e.what());
  }
}

// Works from its arguments alone and never from the card's fields, because the card may no longer
// exist. The weak pointer serves only to refresh the heads afterwards and may be empty.
void EggShopUI::ApplyPurchase(const Services& services, const EggData& egg, const BEggContent& content,
                              std::weak_ptr<EggShopUI*> card) {
  engine::Log::Info("EGG BOUGHT");
  // The service has taken the coins and made the slug: every local step runs even if one before
  // it fails, and the player hears that the purchase went through.
  bool allDone = true;
  auto step = [&allDone](const char* what, const std::function<void()>& run) {
    try {
      run();
    } catch (const std::exception& e) {
      allDone = false;
      engine::Log::Error(std::string("Egg bought, but could not ") + what + ": " + e.what());
    }
  };
  SlugDataRef slug;
  step("make the slug", [&] {
    slug = std::make_shared<SlugData>(content.slug.seed, content.slug.meta_data, content.slug.id);
    // The slug is already assigned when this throws, so the check after this step tests the head
    // again and clears the slug. It is then neither added to the roster nor shown, but the coins
    // are still updated.
    if (!slug->slugHeadSkin) throw std::runtime_error("unknown head in seed " + content.slug.seed);
    slug->slugColor = GameData::GetRandomizedColor();
  });
  if (slug && slug->slugHeadSkin) step("add it to the roster", [&] { services.addSlug(slug); });
  else slug = nullptr;
  // Takes the total reported by the service instead of subtracting the cost, so the local count
  // cannot drift from it.
  step("update the coins", [&] { services.setCoins(content.tot_coins); });
  if (slug) {
    // Handed along with the event and not run here: the opening panel calls it when the egg
    // cracks, so the card does not give away the new head beforehand.
    std::function<void()> refresh = [card] {
      auto c = card.lock();
      if (c && *c) (*c)->UpdateSlugHeads();
    };
    step("open the egg", [&] { OnEggBuy.Invoke(egg, slug, refresh); });
  }
  if (!allDone)
    services.showBox("EGG BOUGHT", "Your new slug is yours: it joins your roster at the next sign-in",
                     {TextBoxButton{"CONTINUE"}});
}

void EggShopUI::OnBuyFailed(const HandledError<>& error) {
  buying_ = false;
  engine::Log::Error("EGG BUY KO");
  engine::Log::Error("Cannot buy egg" + error.message);
  // The refusal code may stand in the message or in the code field, so both are searched.
  if (Contains(error.message, "BUY-EGG-NOT-ENOUGH-COINS") || Contains(error.code, "BUY-EGG-NOT-ENOUGH-COINS")) {
    services.showBox("NOT ENOUGH COINS", "Cannot buy egg", {TextBoxButton{"CONTINUE"}});
    FlashBuyButton();
    return;
  }
  services.showBox("UNHADLED ERROR", "Cannot buy egg, please retry later", {TextBoxButton{"CONTINUE"}});
}

// The log-in function is copied into the button, so the box does not depend on the card staying
// alive.
void EggShopUI::ShowOfflineBox(const std::string& message) {
  services.showBox("YOU ARE OFFLINE", message,
                   {TextBoxButton{"CONTINUE OFFLINE"}, TextBoxButton{"LOG IN", [login = services.goToLogin] {
                                                                        if (login) login();
                                                                      }}});
}

// Only opens the buying panel for the world whose id matches the card's; the card itself stays
// locked until UpdateUI is called with locked set to false.
void EggShopUI::UI_Event_OpenBuyWorldPanel() {
  FillGameServices(services);
  if (services.playingOffline()) {
    ShowOfflineBox("Switch online to buy worlds");
    return;
  }
  if (!eggWorldId) {
    engine::Log::Error("ERROR: Egg has not an linked world");
    return;
  }
  for (const GameWorldData& w : GameData::GetAllWorlds()) {
    if (w.id != *eggWorldId) continue;
    if (WorldsShopManager* shop = WorldsShopManager::Instance()) shop->ShowBuyWorldPanel(w);
    else engine::Log::Error("ERROR: No world shop in this scene");
    return;
  }
  engine::Log::Error("ERROR: World not found");
}

}  // namespace slugrace
