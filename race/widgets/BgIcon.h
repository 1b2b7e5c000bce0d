#pragma once
// Background icons that jump to a new picture, place and quarter turn each time their
// four-frame cycle completes.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/render/Sprite.h"
#include "race/FourFrameAnimations.h"

namespace slugrace {

struct FourFrameAnimationContainer {
  std::array<engine::Sprite, 4> frames;  // frame1..frame4
};

class BgIcon : public engine::Component {
 public:
  std::vector<FourFramesAnimations*> bgIcons;
  std::vector<FourFrameAnimationContainer> animations;

  // Draws from the global generator, in order: a container, x in whole steps from -10.5,
  // y in whole steps from -5, a quarter turn count.
  void AnimationChange(FourFramesAnimations* anim);

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<engine::EventSubscription> subscriptions_;
};

}  // namespace slugrace
