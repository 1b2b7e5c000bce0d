#pragma once
// The egg as the shop and the opening panel draw it: a picture that shows one of the egg's
// frames. On a card it wobbles through its idle frames on its own timer; in the opening panel an
// animator state machine (the egg's opening controller) picks the frame, so holding the button
// cracks the egg and letting go heals the cracks again.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Widgets.h"
#include "model/ModelTypes.h"

namespace slugrace {

class EggPicture : public engine::Image {
 public:
  using engine::Image::Image;

  // The egg's pictures, in the content's order (idle frames first).
  void SetFrames(const std::vector<SpriteRef>& refs);
  std::size_t frameCount() const { return frames_.size(); }

  // Without a controller: the idle wobble over the first four frames, while playing.
  bool playing = true;
  float frameTime = 0.22f;
  void Stop();

  // With a controller, its current state's clip picks the frame.
  engine::Animator animator;
  bool HasController() const { return animator.controller() != nullptr; }

  // The frame shown now (index into the egg's pictures).
  int shownFrame() const { return shown_; }
  void Advance(float dt);
  // Off when an owner advances it in its own step.
  bool tickItself = true;
  void Tick(float dt) override {
    if (tickItself) Advance(dt);
  }

 private:
  void Show(int frame);
  std::vector<engine::Sprite> frames_;
  float timer_ = 0.0f;
  int idle_ = 0;
  int shown_ = -1;
};

// The egg's opening controller by its content name ("Eggs/EggOpen" is anim/Eggs/EggOpen.json in
// the content folder); none, logged, when it cannot be read. Loaded once and shared.
std::shared_ptr<const engine::AnimatorController> LoadEggController(const AnimatorRef& ref);

}  // namespace slugrace
