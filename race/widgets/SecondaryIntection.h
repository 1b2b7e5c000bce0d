#pragma once
// The second, livelier half of a drawing target: a ring that keeps turning around a start area,
// a checkpoint or a finish, so a player sees at a glance where a stroke must go. It flies off
// when the stroke reaches the target and flashes red when a failed stroke missed it.
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class SpriteRenderer;
}

namespace slugrace {

class SecondaryIntection : public engine::Component {
 public:
  // The picture it animates, on a child object of its own (its scale is the pulse's).
  engine::SpriteRenderer* spriteClickable = nullptr;
  float tweenTime = 0.4f;
  float rotationSpeed = 10.0f;  // degrees per second
  float pulseRedScale = 8.0f;
  engine::Vector3 startingScale{1, 1, 1};

  // Reached: grows to twice its size while fading to clear. The colour is not used: the ring
  // stays white whoever draws.
  void HighlightSprite(engine::Color colour);
  void ResetHighlight();
  // Missed: red and back on real time, so a slowed game still shows it at once.
  void PulseRed();

  bool lit() const { return lit_; }
  int pulseCount() const { return pulses_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  const void* colorTween() const { return &spriteClickable; }
  const void* transformTween() const { return &startingScale; }
  bool lit_ = false;
  int pulses_ = 0;
};

}  // namespace slugrace
