#pragma once
// The scene "Race": the round controller with its drawing input, the race camera and the
// stage that plays the computed race back. Other pieces add their parts (overlays, views)
// through `configure`, which runs while the scene is built.
#include <functional>

#include "engine/math/Vector.h"

namespace engine {
class SpriteAtlas;
}

namespace engine {
class Renderer;
}  // namespace engine

namespace slugrace {

class RaceManager;
class StageManager;
namespace drawing {
class InputManager;
}

struct RaceSceneOptions {
  // Screen points to world points; none uses the main camera.
  std::function<engine::Vector2(engine::Vector2)> screenToWorld;
  std::function<void(RaceManager&, drawing::InputManager&)> configure;
  // The pictures of the slugs on the stage (none: drawn without pictures).
  const engine::SpriteAtlas* atlas = nullptr;
  bool withStage = true;
};

void RegisterRaceScene(RaceSceneOptions options);

// The scenes every match plays through, as players see them: "Race" with the level drawn, its
// screen and `extra` (developer pieces), and "Result" with the game's pictures.
void RegisterPlayScenes(const engine::SpriteAtlas* atlas, engine::Renderer* renderer,
                        std::function<void(RaceManager&)> extra = {});

// A slug that cannot be made shows the priority box "FATAL ERROR" with "BACK TO WORLDMAP", which
// leaves the match for the world map; the race scene installs it when it is built.
void ShowSlugFailuresInTheMessageBox();

}  // namespace slugrace
