#pragma once
// The scene "Race": the round controller with its drawing input. Other pieces add their parts
// (stage, camera, overlays) through `configure`, which runs while the scene is built.
#include <functional>

#include "engine/math/Vector.h"

namespace slugrace {

class RaceManager;
namespace drawing {
class InputManager;
}

struct RaceSceneOptions {
  // Screen points to world points; none uses the main camera.
  std::function<engine::Vector2(engine::Vector2)> screenToWorld;
  std::function<void(RaceManager&, drawing::InputManager&)> configure;
};

void RegisterRaceScene(RaceSceneOptions options);

}  // namespace slugrace
