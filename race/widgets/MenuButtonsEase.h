#pragma once
// The feel of a menu button: it slides or turns into place when it appears, swells when
// pressed, settles back when the finger leaves, moves or clicks, plays a pop, and can be
// disabled with its animations frozen in given colours.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "race/FourFrameAnimationsUI.h"
#include "race/widgets/BeatWidgets.h"

namespace slugrace {

class MenuButtonsEase : public engine::Component {
 public:
  engine::Button* button = nullptr;
  engine::Widget* buttonContentTrans = nullptr;
  float pressedSize = 1.2f;
  float tweenDuration = 0.3f;
  FourFrameAnimationUI* buttonAnimator = nullptr;
  FontAnimation* fontAnimation = nullptr;
  engine::Text* fontStatic = nullptr;
  engine::AudioSource* audioSource = nullptr;

  // Entrance, played each time the button is enabled.
  bool moveTween = false;
  float startingYPos = 0.0f, endYPos = 0.0f;
  engine::Ease easeMoveType = engine::Ease::OutBack;
  float easeMoveTime = 1.0f, easeMoveDelay = 1.0f;
  bool rotationTween = false;
  float startingZRot = 0.0f, endZRotation = 0.0f;
  engine::Ease easeRotType = engine::Ease::OutBack;
  float easeRotTime = 1.0f, easeRotDelay = 1.0f;

  bool clicked = false;
  bool disabled = false;
  bool selected = false;

  // Hooks the button's pointer events to the handlers below.
  void Bind(engine::Button& target);

  void OnPointerDown();
  void OnPointerLeave();  // the finger left
  void OnPointerMove() { OnPointerLeave(); }
  void PlayEntrance();
  void Ui_Event_OnClick();
  void Ui_Event_OnButtonSelection() {}
  void Ui_Event_OnButtonDeselection() {}
  void DisableButton(engine::Color buttonColour, engine::Color fontColour);
  void EnableButton(engine::Color buttonColour, engine::Color fontColour);

  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ScaleContentTo(float size);
  void SetLook(engine::Color buttonColour, engine::Color fontColour, bool animated);

  std::shared_ptr<engine::Tween> buttonSelectionTween_;
  std::shared_ptr<engine::Tween> entranceMove_, entranceRotation_;
  std::vector<engine::EventSubscription> subscriptions_;
};

}  // namespace slugrace
