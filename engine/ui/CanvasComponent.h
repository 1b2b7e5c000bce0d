#pragma once
// A canvas that lives on a scene object: it takes part in the main event system (drawn, and
// given touches) while the component is active and enabled, so switching the object off hides
// its interface, and it goes with its scene.
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"

namespace engine {

class CanvasComponent : public Component {
 public:
  Canvas canvas;

 protected:
  void OnEnable() override { UIEventSystem::Main().Add(&canvas); }
  void OnDisable() override { UIEventSystem::Main().Remove(&canvas); }
};

}  // namespace engine
