#pragma once
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace engine {

// An Animator on an object: it advances every frame by the scaled frame time (the unscaled one
// with animator.unscaledTime), and only while the component is enabled and its object active.
class AnimatorComponent : public Component {
 public:
  AnimatorComponent() = default;
  explicit AnimatorComponent(std::shared_ptr<const AnimatorController> controller);

  Animator animator;

  // Shorthands for the common calls.
  bool Play(std::string_view state, float normalizedTime = 0.0f) { return animator.Play(state, normalizedTime); }
  void SetFloat(std::string_view name, float v) { animator.SetFloat(name, v); }
  void SetBool(std::string_view name, bool v) { animator.SetBool(name, v); }
  void SetTrigger(std::string_view name) { animator.SetTrigger(name); }

 protected:
  void Update() override;
};

}  // namespace engine
