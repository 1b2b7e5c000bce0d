#pragma once
// A pointing hand that shows how to use a screen: it plays its "tutorial" animation and fades
// in, and fades out and stops once the player has understood. Buttons and animation events call it.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

namespace engine {
class AnimatorComponent;
class SpriteRenderer;
class Image;
}  // namespace engine

namespace slugrace {

class TutorialHandRemover : public engine::Component {
 public:
  // The hand is a world sprite or an interface image (the first one set is used).
  engine::SpriteRenderer* handRenderer = nullptr;
  engine::Image* handImage = nullptr;
  engine::AnimatorComponent* tutorialAnimator = nullptr;
  static constexpr float kFadeTime = 0.3f;

  void ResetAndShowHand();
  void FadeHand();
  float HandAlpha() const;

 protected:
  void OnDestroy() override;

 private:
  void SetHandColor(engine::Color c);
  engine::Color HandColor() const;
  void FadeTo(float alpha, std::function<void()> done);

  std::shared_ptr<engine::Tween> fadeTween;
};

}  // namespace slugrace
