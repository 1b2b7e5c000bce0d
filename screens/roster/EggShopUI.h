#pragma once
// One egg of the shop: the world it comes from, its price, the egg wobbling, and the four heads
// it can hatch (white when the player already has a slug with that head, dark otherwise). The
// buy button asks the game service for a new slug; the service decides whether the coins are
// there. Once it has taken them, the slug counts as bought even if a step on this device goes
// wrong afterwards, so the player is never told to try (and pay) again. A card of a locked world
// offers the world's own buy panel instead.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "model/MData.h"
#include "model/ServiceRecords.h"
#include "model/SlugData.h"
#include "shell/TextBox.h"

namespace slugrace {

class EggPicture;
class HeadPicture;

class EggShopUI : public engine::Widget {
 public:
  static constexpr float kWidth = 620.0f;
  static constexpr float kHeight = 430.0f;
  // Presses closer together than this (scaled game seconds) count as one.
  static constexpr float kBuyGuardSeconds = 1.0f;

  // What a purchase needs from the game (the profile, the REST client and the message box by
  // default; tests fake them).
  struct Services {
    std::function<int()> coins;
    std::function<bool()> playingOffline;
    std::function<std::vector<SlugDataRef>()> roster;
    std::function<void(int eggID, std::function<void(const BEggContent&)> onComplete,
                       std::function<void(const HandledError<>&)> onFail)>
        buyEgg;
    std::function<void(SlugDataRef)> addSlug;
    std::function<void(int coins)> setCoins;
    std::function<void(const std::string& title, const std::string& message, std::vector<TextBoxButton> buttons)>
        showBox;
    // "LOG IN": back to the start, where the player signs in.
    std::function<void()> goToLogin;
  };
  Services services;

  // Raised after a purchase: the egg, the new slug and what refreshes this card's heads.
  static inline engine::Event<const EggData&, SlugDataRef, std::function<void()>> OnEggBuy;

  explicit EggShopUI(std::string name = "EggShopUI");
  ~EggShopUI() override { *self_ = nullptr; }

  engine::Color buyErrorFlashRedColor{1.0f, 0.32f, 0.28f, 1.0f};
  engine::Text* WorldNameText = nullptr;
  engine::Text* eggPrice = nullptr;
  EggPicture* eggAnimator = nullptr;
  engine::Button* buyButtonObject = nullptr;
  engine::Image* buyButtonImage = nullptr;
  engine::Button* unlockButtonObject = nullptr;
  HeadPicture* firstUnlockableSlug = nullptr;
  HeadPicture* secondUnlockableSlug = nullptr;
  HeadPicture* thirdUnlockableSlug = nullptr;
  HeadPicture* fourthUnlockableSlug = nullptr;

  void InitEgg(const EggData* eggdata, int worldID, const std::string& worldName, bool isLocked);
  void UpdateUI(bool isLocked);
  void UpdateSlugHeads();
  void UI_Event_BuyEgg();
  void UI_Event_OpenBuyWorldPanel();

  std::optional<int> EggWorldId() const { return eggWorldId; }
  const std::optional<EggData>& Egg() const { return eggData; }
  int Cost() const { return cost; }
  bool IsLocked() const { return isLocked; }
  const std::vector<int>& SlugHeads() const { return slugHeads; }
  bool Buying() const { return buying_; }
  std::array<HeadPicture*, 4> HeadPictures() const {
    return {firstUnlockableSlug, secondUnlockableSlug, thirdUnlockableSlug, fourthUnlockableSlug};
  }

 private:
  void FlashBuyButton();
  // Runs without the card too: a purchase the service confirmed holds even if the card went.
  static void ApplyPurchase(const Services& services, const EggData& egg, const BEggContent& content,
                            std::weak_ptr<EggShopUI*> card);
  void OnBuyFailed(const HandledError<>& error);
  void ShowOfflineBox(const std::string& message);

  std::optional<EggData> eggData;
  std::optional<int> eggWorldId;
  int cost = 0;
  std::vector<int> slugHeads;
  bool isLocked = false;
  float lastbuyTime = -1.0e9f;
  bool buying_ = false;
  engine::Image* lock_ = nullptr;
  std::shared_ptr<engine::Tween> flash_;
  // Cleared when the card goes, so a late answer does not touch it.
  std::shared_ptr<EggShopUI*> self_;
};

}  // namespace slugrace
