#pragma once
// The selected slug large, with its name, its six stats and, online, the upgrade: the button is
// held down while the slug shakes faster and a bar fills; letting go early runs the bar back
// three times as fast. A completed hold raises one random stat and the slug's level through the
// service, and the slug screams. Not enough coins: the button flashes red and nothing starts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "model/SlugData.h"

namespace slugrace {

class SlugFigureUI;
class StatsPanelUI;

class SlugSelectionDetailPanel : public engine::Widget {
 public:
  static constexpr float kWidth = 700.0f;
  static constexpr float kHeight = 600.0f;

  explicit SlugSelectionDetailPanel(std::string name = "SlugDetails");
  ~SlugSelectionDetailPanel() override;

  // Shows a slug and resets the upgrade's progress; no cost: nothing more to buy.
  void SetSkin(SlugDataRef slugData, std::optional<int> upgradeCost);
  void UI_Event_OpenButtonStartHold();
  void UI_Event_OpenButtonEndHold();
  void OnEvolve();
  // Screaming head and the slug's scream for four seconds.
  void SlugScreamRoutine(SlugDataRef slug);

  // The cost of the upgrade from `slugLevel`: none at the top of the list (or without one).
  static std::optional<int> UpgradeCostAt(int slugLevel);
  // What a confirmed upgrade does to the player's data, panel or not: the new level and stats go
  // to `slug` and to the roster's slug of the same server id (the roster may have been rebuilt
  // while the request ran), and the roster is saved. The answer lists what failed (empty: all).
  static std::vector<std::string> ApplyConfirmedUpgrade(const SlugDataRef& slug, const std::string& metadata,
                                                        const std::shared_ptr<std::vector<SlugDataRef>>& roster);

  void Tick(float dt) override;
  // The hold's clock, also for tests: one frame of `dt` seconds.
  void Advance(float dt);

  // ---- parts ----
  SlugFigureUI* slug = nullptr;  // head animator, torso, hip, tail and trail
  engine::Widget* slugHolder = nullptr;  // what the evolving animation shakes
  engine::Image* evolveGlow = nullptr;
  engine::Text* slugName = nullptr;
  StatsPanelUI* statsPanelUI = nullptr;
  std::unique_ptr<engine::AudioSource> slugAudioSource;
  engine::Button* updateSlugButton = nullptr;
  engine::Image* updateSlugButtonImage = nullptr;
  engine::Text* upgradeCostText = nullptr;
  engine::Widget* maxedOutObject = nullptr;
  engine::Widget* offlineObject = nullptr;  // what shows instead of both while offline
  engine::Color buyErrorFlashRedColor{0.95f, 0.22f, 0.18f, 1.0f};
  engine::Animator evolvingAnimator;
  engine::Image* progressBarRectTransform = nullptr;
  engine::Widget* progressBarBack = nullptr;

  // ---- settings ----
  float evolvingTime = 5.0f;
  float evolvingAnimSpeedMin = 1.0f;
  float evolvingAnimSpeedMax = 3.0f;
  float progressBarMaxWidth = 560.0f;  // the bar's back is this wide on our panel
  float screamSeconds = 4.0f;

  // ---- state ----
  float evolvingTimer = 0.0f;
  bool isEvolving = false;
  bool isEvolved = false;
  float evolvingAnimSpeed = 1.0f;
  std::optional<int> upgradeCost;
  SlugDataRef shownSlug() const { return slugData_; }
  bool screaming() const { return screamLeft_ > 0.0f; }
  int flashes() const { return flashes_; }

 private:
  void SetBar(float p);
  void ShowEvolvingPose();
  void OnUpgradeConfirmed(SlugDataRef slug, int levelBefore, const std::string& metadata);
  void OnUpgradeFailed();
  void StopScream();

  SlugDataRef slugData_;
  std::shared_ptr<engine::Tween> flashTween_;
  float screamLeft_ = 0.0f;
  int flashes_ = 0;
  // Whether a service answer may still touch this panel.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace slugrace
