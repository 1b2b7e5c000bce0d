#pragma once
#include "engine/core/Component.h"

namespace engine {

// Ticks TweenManager::Default() from the runtime's frame: every Update, scaled tweens advance
// by Time::deltaTime() and unscaled ones by Time::unscaledDeltaTime(). It runs in every frame,
// virtual frames included, so tweens in a computed race see one step per tick.
class TweenRunner : public Component {
 public:
  // The runner of the running world, made on first use on an object kept across scene loads.
  static TweenRunner* Ensure();

 protected:
  void Awake() override;
  void Update() override;
  // The world is going away: tweens that still point into it die with it.
  void OnDestroy() override;
};

}  // namespace engine
