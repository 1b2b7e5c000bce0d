#pragma once
// What is drawn around a slug on the track: its name tag, its body segments, the watched
// slug's stamina and speed gauges and the sweat overlay that follows its stamina.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/SceneRendering.h"
#include "engine/ui/Widgets.h"
#include "model/GameSettings.h"
#include "simulation/SlugTypes.h"

namespace slugrace {

class FramesAnimator;
class SlugControllerRace;

// The coloured name tag that follows a race slug.
class SlugMarker : public engine::Component {
 public:
  engine::Transform* toFollow = nullptr;
  engine::TextRenderer* text = nullptr;
  engine::Vector3 offset{0.0f, 0.45f, 0.0f};
  int fontSizeMainPlayer = 50;

  // rankingSize 0 gives GameSettings.minNameSize, 1 its maxNameSize.
  void Set(engine::Transform* follow, const std::string& username, engine::Color color, float rankingSize,
           const GameSettings& settings);
  int FontSize() const { return fontSize_; }
  const std::string& Name() const { return name_; }
  engine::Color NameColor() const { return color_; }
  // Where the tag stands in the world (the followed object plus the offset).
  engine::Vector3 TagPosition() const;
  // The font size for a ranking size: min + trunc((max - min) × rankingSize).
  static int NameSize(const GameSettings& settings, float rankingSize);
  // The markers of every slug on the stage, in the order they came.
  static const std::vector<SlugMarker*>& Live();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  int fontSize_ = 0;
  std::string name_;
  engine::Color color_ = engine::Color::white();
};

// One body segment trailing the segment ahead of it.
class SlugPart : public engine::Component {
 public:
  engine::SpriteRenderer* thisSprite = nullptr;
  engine::Transform* toFollow = nullptr;
  float distance = 0.12f;
  int sortOrder = 0;
  float lerpRotationSpeed = 0.03f;
  engine::Vector2 replayPos;
  float replayAngle = 0.0f;

  void SetSortOrder(int id);
  void SaveReplayData();
  void RestoreReplayData();
  void ForcePosition(engine::Vector3 headingDirection);
  // Once per frame through the slug's body-part action; nothing at time scale 0.
  void OnUpdate();
};

// The gauges of the watched slug. The values are kept here and shown on the widgets given
// (any may be missing).
class SlugStatsUI : public engine::Component {
 public:
  engine::Widget* root = nullptr;
  engine::Slider* staminaSlider = nullptr;
  engine::Image* staminaSliderImage = nullptr;
  engine::Widget* staminaSliderBackGround = nullptr;
  engine::Widget* staminaSliderFillRect = nullptr;
  engine::Widget* tachomerRotatorTransform = nullptr;
  engine::Widget* speedometerRotatorTransform = nullptr;
  engine::Text* slugSpeedText = nullptr;
  engine::Text* speedMultiplerText = nullptr;

  engine::Color staminaRefillColor{0.3f, 0.8f, 1.0f, 1.0f};
  engine::Color staminaLowConsumeColor{0.4f, 0.9f, 0.3f, 1.0f};
  engine::Color staminaMediumConsumeColor{1.0f, 0.8f, 0.2f, 1.0f};
  engine::Color staminaHeavyConsumeColor{1.0f, 0.25f, 0.2f, 1.0f};
  engine::Color staminaNeutralColor{0.9f, 0.9f, 0.9f, 1.0f};
  float staminaSliderBackgroundSizeMultiplier = 3.0f;
  float staminaSliderBackGroundToFillRectWidth = 0.04166f;
  int maxStamina = 100;

  // What the gauges show.
  float staminaSliderValue = 0.0f;
  engine::Color staminaFillColor = engine::Color::white();
  float staminaBarWidth = 0.0f;
  float staminaFillWidth = 0.0f;
  float staminaNeedleAngle = -130.0f;
  float speedNeedleAngle = 100.0f;
  std::string slugSpeed = "0";
  std::string speedMultipler = "0.00";
  bool visible = true;

  void InitSlugStatsUI(int maxStaminaValue, float startingMultiplier);
  void SetStamina(int stamina, StaminaConsumptionLevel consLevel);
  // `speedCap` is GameSettings.slugTraceSpeedCapRuntime.
  void SetSpeed(float realSpeed, float modifiers, float speedCap);
  void ResetSpeed(float speedCap) { SetSpeed(0.0f, 1.0f, speedCap); }
  void HideUI() {
    visible = false;
    Apply();
  }
  void ShowUI() {
    visible = true;
    Apply();
  }

 private:
  void Apply();
};

enum class SweatState : std::int32_t { NoSweat = 0, LittleSweat = 1, MediumSweat = 2, LotOfSweat = 3 };

// The sweat overlay: three levels of a shared six-frame cycle, chosen by the stamina.
class SweatingHandler : public engine::Component {
 public:
  FramesAnimator* swaetLvl1Animator = nullptr;
  FramesAnimator* swaetLvl2Animator = nullptr;
  FramesAnimator* swaetLvl3Animator = nullptr;
  int sweatFreamesCount = 6;
  int currentindex = 0;
  SweatState currentState = SweatState::NoSweat;
  SlugControllerRace* raceSlug = nullptr;
  float littleSweatNormThreshold = 0.45f;
  float mediumSweatNormThreshold = 0.3f;
  float heavySweatNormThreshold = 0.15f;

  // The slug whose stamina it follows; listens while enabled.
  void Bind(SlugControllerRace* slug);
  static SweatState StateFromNormStamina(float normValue, float little, float medium, float heavy);
  void OnStaminaNormalizedValueUpdate(float normValue);
  void SetSweatState(SweatState state);
  void SetNextFrame();
  void SetColor(engine::Color color);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  FramesAnimator* AnimatorOf(SweatState state) const;
  engine::EventSubscription subscription_;
};

}  // namespace slugrace
