/*
 * Fades the hand in or out with a single tween that both public calls share. Colour goes through a
 * getter and a setter that choose the sprite or the image, so the fade works the same on either.
 */
#include "race/widgets/TutorialHandRemover.h"

#include "engine/anim/AnimatorComponent.h"
#include "engine/render/SceneRendering.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Widgets.h"

namespace slugrace {

engine::Color TutorialHandRemover::HandColor() const {
  // With neither target set this reads as opaque white, and SetHandColor does nothing.
  if (handRenderer) return handRenderer->color;
  if (handImage) return handImage->color;
  return engine::Color::white();
}

void TutorialHandRemover::SetHandColor(engine::Color c) {
  if (handRenderer) handRenderer->color = c;
  else if (handImage) handImage->color = c;
}

float TutorialHandRemover::HandAlpha() const { return HandColor().a; }

void TutorialHandRemover::FadeTo(float alpha, std::function<void()> done) {
  // Two fades would write the same colour against each other, so the old one stops first.
  if (fadeTween) fadeTween->Kill();
  engine::TweenRunner::Ensure();
  auto t = engine::TweenManager::Default().Fade([this] { return HandColor(); },
                                                [this](engine::Color c) { SetHandColor(c); }, alpha, kFadeTime);
  engine::Ref<TutorialHandRemover> self(this);
  // The lambdas above use this object directly; the link ties the tween to its lifetime.
  t->SetLink([self] { return self.get() != nullptr; });
  if (done) t->OnComplete(std::move(done));
  fadeTween = t;
}

void TutorialHandRemover::ResetAndShowHand() {
  if (tutorialAnimator) {
    tutorialAnimator->SetEnabled(true);
    tutorialAnimator->Play("tutorial", 0.0f);
  }
  FadeTo(1.0f, nullptr);
}

void TutorialHandRemover::FadeHand() {
  FadeTo(0.0f, [this] {
    // The animator runs until the fade has finished, so the hand does not freeze while still
    // visible.
    if (tutorialAnimator) tutorialAnimator->SetEnabled(false);
  });
}

void TutorialHandRemover::OnDestroy() {
  if (fadeTween) fadeTween->Kill();
  fadeTween.reset();
}

}  // namespace slugrace
