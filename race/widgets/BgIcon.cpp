/*
 * Listens to the completed cycles of the listed icons while enabled, and answers each one by
 * giving that icon random pictures, a new place and a new turn.
 */
#include "race/widgets/BgIcon.h"

#include "engine/core/Transform.h"
#include "engine/math/Random.h"

namespace slugrace {

// Icons put in the list after this are not heard until the next enable.
void BgIcon::OnEnable() {
  subscriptions_.clear();
  for (FourFramesAnimations* icon : bgIcons) {
    if (!icon) continue;
    subscriptions_.push_back(icon->OnAnimationComplete.Subscribe([this](FourFramesAnimations* a) { AnimationChange(a); }));
  }
}

void BgIcon::OnDisable() { subscriptions_.clear(); }

void BgIcon::AnimationChange(FourFramesAnimations* anim) {
  if (!anim) return;
  const int index = engine::Random::Range(0, static_cast<int>(animations.size()));
  // Without containers the icon keeps its pictures (the draw still happens, keeping the order).
  if (index >= 0 && index < static_cast<int>(animations.size()))
    anim->frames = animations[static_cast<std::size_t>(index)].frames;
  // A draw of 3 gives x = -7.5; the same draw below gives y = -2 and a turn of 270 degrees.
  const float x = static_cast<float>(engine::Random::Range(0, 22)) - 10.5f;
  const float y = static_cast<float>(engine::Random::Range(0, 11) - 5);
  const float turn = static_cast<float>(engine::Random::Range(0, 5) * 90);
  anim->transform()->SetPosition({x, y, 0.0f});
  anim->transform()->SetEulerAngles({0.0f, 0.0f, turn});
}

}  // namespace slugrace
