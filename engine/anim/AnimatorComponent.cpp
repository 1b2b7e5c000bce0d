/*
 * Passes the controller to the embedded animator, then feeds it one frame time per Update,
 * re-reading unscaledTime each call.
 */
#include "engine/anim/AnimatorComponent.h"

#include "engine/core/Time.h"

namespace engine {

AnimatorComponent::AnimatorComponent(std::shared_ptr<const AnimatorController> controller) {
  animator.SetController(std::move(controller));
}

void AnimatorComponent::Update() {
  animator.Update(animator.unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace engine
