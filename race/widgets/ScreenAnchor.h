#pragma once
// Puts a world object at a fixed screen place: a set distance from the left (or right) edge, a
// third of the way up, so world-space pieces line up with the interface on any screen shape.
#include "engine/core/Component.h"

namespace engine {
class CameraComponent;
}

namespace slugrace {

class RectTransformToTransformConverterPosition : public engine::Component {
 public:
  float screenPositionXToAnchor = 0.0f;  // pixels from the edge
  bool fromEndOfScreen = false;           // measure from the right edge
  engine::CameraComponent* camera = nullptr;  // none: the main camera

  // Places the object now (the first frame does it too).
  void Place();

 protected:
  void Start() override { Place(); }
};

}  // namespace slugrace
