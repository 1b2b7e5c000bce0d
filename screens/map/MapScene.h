#pragma once
// The scene "Map" put together: camera, map picture, obstacles, buildings, hidden elements,
// the touch input, the race panel and the map's controller, all from the map content.
#include <functional>

#include "engine/input/Input.h"

namespace engine {
class Renderer;
class SpriteAtlas;
}

namespace slugrace {

struct MapSceneOptions {
  // The pictures (none: the scene works without them, as in tests).
  const engine::SpriteAtlas* atlas = nullptr;
  // Loads the track previews, which are not in the atlas (none: the panel shows no preview).
  engine::Renderer* renderer = nullptr;
  // The small gear in the map's corner opens the developer screens when set.
  std::function<void()> openDeveloperScreens;
};

void RegisterMapScene(MapSceneOptions options);

// The scenes a map race passes through, "Race" and "Result", unless something registered them
// already.
void RegisterMapRaceScenes(const engine::SpriteAtlas* atlas, engine::Renderer* renderer);

// A finger on the running map: holds the first slug past the selection time, then draws its way
// to the first race building. Empty when no map is up.
engine::TouchScript WalkFirstSlugIntoRaceBuilding(float startTime);

}  // namespace slugrace
