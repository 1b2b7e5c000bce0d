#pragma once
// The egg a purchase brought: the player holds the button until the egg cracks open (five
// seconds, the cracking speeding up); letting go early runs the cracks back three times as fast.
// Once open, a ray of light, the new slug pops out and screams, and a tap closes the panel.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/events/Event.h"
#include "engine/ui/Widgets.h"
#include "model/MData.h"
#include "model/SlugData.h"

namespace slugrace {

class EggOpeningPanelUI;
class EggPicture;

// Hands the egg animation's events to the panel, by the names the animation content uses.
class EggAnimationEventRoute {
 public:
  EggAnimationEventRoute(EggPicture& egg, EggOpeningPanelUI& panel);
  EggOpeningPanelUI* eggOpeningPanelUI = nullptr;

 private:
  engine::EventSubscription subscription_;
};

class EggOpeningPanelUI : public engine::Widget {
 public:
  explicit EggOpeningPanelUI(std::string name = "EggOpeningPanelUI");
  ~EggOpeningPanelUI() override;

  float eggOpeningTime = 5.0f;
  float eggOpeningAnimSpeedMin = 1.0f;
  float eggOpeningAnimSpeedMax = 3.0f;
  float progressBarMaxWidth = 670.0f;
  // How long the new slug screams.
  float screamSeconds = 4.0f;

  EggPicture* eggAnimator = nullptr;
  engine::Image* headAnimation = nullptr;
  engine::Image* headEyes = nullptr;
  engine::Image* hipAnimation = nullptr;
  engine::Image* tailAnimation = nullptr;
  engine::Image* torsoAnimation = nullptr;
  engine::Image* progressBar = nullptr;
  engine::Button* openButtonObject = nullptr;
  engine::Widget* tapToCloseObejct = nullptr;
  engine::AudioSource animationAudioSource;
  engine::AudioSource slugAudioSource;
  engine::AudioClipPtr preparationAudioClip;
  engine::AudioClipPtr eggResultAudioClip;
  // What lies under the panel (the shop's list) goes while it is shown and comes back on close.
  engine::Widget* hideWhileShown = nullptr;
  // The effects volume (the beat clock's by default).
  std::function<float()> sfxVolume;

  void InitOpeningAnimation(const EggData& egg, SlugDataRef slug, std::function<void()> OnOpenAction);
  void UI_Event_OpenButtonStartHold();
  void UI_Event_OpenButtonEndHold();
  void Animation_Event_SlugStartScreaming();
  void Animation_Event_OpningSound1() {}
  void Animation_Event_OpningSound2();
  void UI_Event_OnClose();

  // One frame of the panel (the canvas calls it every frame while the panel is shown).
  void Step(float dt);
  void Tick(float dt) override { Step(dt); }

  float eggOpeningTimer() const { return eggOpeningTimer_; }
  bool isEggOpening() const { return isEggOpening_; }
  bool isEggOpen() const { return isEggOpen_; }
  float eggOpeningSpeed() const { return eggOpeningSpeed_; }
  bool IsScreaming() const { return screamLeft_ > 0.0f; }
  const SlugDataRef& Slug() const { return slug; }

 private:
  float SpeedAt(float timer) const;
  void ShowHead(bool screaming);
  void StartScreamRoutine();

  std::unique_ptr<EggAnimationEventRoute> route_;
  engine::Widget* slugFigure_ = nullptr;
  engine::Image* rays_ = nullptr;
  engine::Text* title_ = nullptr;
  engine::Text* slugName_ = nullptr;
  std::array<engine::Sprite, 4> running_, runningEyes_, screaming_, screamingEyes_;
  bool screamingFrames_ = false;
  float headTimer_ = 0.0f;
  int headFrame_ = 0;
  float screamLeft_ = 0.0f;
  float shown_ = 0.0f;  // seconds since the egg opened

  float eggOpeningTimer_ = 0.0f;
  bool isEggOpening_ = false;
  bool isEggOpen_ = false;
  float eggOpeningSpeed_ = 1.0f;
  SlugDataRef slug;
  std::function<void()> OnOpenAction;
};

}  // namespace slugrace
