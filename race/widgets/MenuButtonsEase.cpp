/*
 * Animates a menu button with tweens: an entrance that moves or turns it into place, and a content
 * scale that follows the pointer. Bind connects the button's events to the handlers, which all
 * scale through ScaleContentTo, so one scale tween runs at a time. The disabled flag makes the
 * press, leave and click handlers return at once, and DisableButton and EnableButton keep it in
 * step with the button's own interactable state and its look.
 */
#include "race/widgets/MenuButtonsEase.h"

#include "engine/audio/SoundAssets.h"
#include "engine/input/Input.h"
#include "engine/math/Vector.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"

namespace slugrace {

void MenuButtonsEase::Bind(engine::Button& target) {
  button = &target;
  if (!buttonContentTrans) buttonContentTrans = &target;
  // Each call adds handlers and drops none, so bind a component once.
  subscriptions_.push_back(target.onPointerDown.Subscribe([this] { OnPointerDown(); }));
  subscriptions_.push_back(target.onPointerExit.Subscribe([this] { OnPointerLeave(); }));
  subscriptions_.push_back(target.onClick.Subscribe([this] { Ui_Event_OnClick(); }));
  // OnEnable does nothing while no button is set, so a component that is already active starts its
  // entrance here.
  if (isActiveAndEnabled()) PlayEntrance();
}

void MenuButtonsEase::OnEnable() {
  if (button) PlayEntrance();
}

void MenuButtonsEase::PlayEntrance() {
  if (!button) return;
  engine::TweenRunner::Ensure();
  engine::Widget* w = button;
  engine::Ref<MenuButtonsEase> self(this);
  // Linked to both entrance tweens so they can tell whether this component still exists.
  auto alive = [self] { return self.get() != nullptr; };
  if (moveTween) {
    if (entranceMove_) entranceMove_->Kill();
    // Placed at the start at once, so the button waits there through the delay. The earlier tween
    // is ended first because it would write the same y.
    w->rect.anchoredPosition = {0.0f, startingYPos};
    auto t = engine::tweens::To<float>([w] { return w->rect.anchoredPosition.y; },
                                       [w](float y) { w->rect.anchoredPosition.y = y; }, endYPos, easeMoveTime);
    t->SetEase(easeMoveType).SetDelay(easeMoveDelay).SetLink(alive);
    entranceMove_ = t;
  }
  if (rotationTween) {
    if (entranceRotation_) entranceRotation_->Kill();
    w->rect.rotation = startingZRot;
    auto t = engine::tweens::To<float>([w] { return w->rect.rotation; }, [w](float r) { w->rect.rotation = r; },
                                       endZRotation, easeRotTime);
    t->SetEase(easeRotType).SetDelay(easeRotDelay).SetLink(alive);
    entranceRotation_ = t;
  }
}

// A finger that moves while it holds the button lets it settle, as leaving does.
void MenuButtonsEase::Update() {
  if (!button || !button->pressed() || !selected) return;
  const auto touch = engine::Input::Main().FirstTouch();
  if (touch && touch->phase == engine::TouchPhase::Moved) OnPointerMove();
}

void MenuButtonsEase::ScaleContentTo(float size) {
  // A press soon followed by a click would leave two tweens writing one scale, so the earlier one
  // is ended.
  if (buttonSelectionTween_) buttonSelectionTween_->Kill();
  buttonSelectionTween_.reset();
  if (!buttonContentTrans) return;
  engine::TweenRunner::Ensure();
  engine::Widget* w = buttonContentTrans;
  auto tween = engine::tweens::To<engine::Vector2>([w] { return w->rect.localScale; },
                                           [w](engine::Vector2 v) { w->rect.localScale = v; },
                                           engine::Vector2{size, size}, tweenDuration);
  tween->SetEase(engine::Ease::OutBack).SetTarget(w);
  buttonSelectionTween_ = tween;
}

void MenuButtonsEase::OnPointerDown() {
  if (disabled) return;
  ScaleContentTo(pressedSize);
  selected = true;
  if (audioSource) {
    RhythmManager* rhythm = RhythmManager::Instance();
    // Read at each press, so a changed effects volume applies to the next sound.
    audioSource->SetVolume(rhythm ? rhythm->GetSfxVolume() : 1.0f);
    const std::string pop = GameData::GetRandomPopClip();
    if (!pop.empty()) {
      if (auto clip = engine::LoadSoundAsset(pop)) audioSource->PlayOneShot(clip);
    }
  }
}

void MenuButtonsEase::OnPointerLeave() {
  // After a click the content is already on its way back to 1, so leaving starts no second tween.
  if (clicked || disabled || !selected) return;
  ScaleContentTo(1.0f);
}

void MenuButtonsEase::Ui_Event_OnClick() {
  if (disabled) return;
  clicked = true;
  ScaleContentTo(1.0f);
}

void MenuButtonsEase::SetLook(engine::Color buttonColour, engine::Color fontColour, bool animated) {
  if (buttonAnimator) {
    buttonAnimator->SetColor(buttonColour);
    buttonAnimator->SetEnabled(animated);
  }
  // The static text is coloured only when there is no animated one.
  if (fontAnimation) {
    fontAnimation->SetColor(fontColour);
    fontAnimation->SetAnimationEnabled(animated);
  } else if (fontStatic) {
    fontStatic->style.color = fontColour;
  }
}

void MenuButtonsEase::DisableButton(engine::Color buttonColour, engine::Color fontColour) {
  SetLook(buttonColour, fontColour, false);
  disabled = true;
  if (button) button->interactable = false;
}

void MenuButtonsEase::EnableButton(engine::Color buttonColour, engine::Color fontColour) {
  SetLook(buttonColour, fontColour, true);
  disabled = false;
  if (button) button->interactable = true;
}

// The tweens write through raw widget pointers, and the scale tween has no link to this component,
// so they are ended by hand.
void MenuButtonsEase::OnDestroy() {
  for (auto* t : {&entranceMove_, &entranceRotation_}) {
    if (*t) (*t)->Kill();
    t->reset();
  }
  if (buttonSelectionTween_) buttonSelectionTween_->Kill();
  buttonSelectionTween_.reset();
}

}  // namespace slugrace
