#pragma once
// The scene "WorldMap": the hub's widgets built in code from the art, wired to
// WorldMapUIManager and its level selection panel.
#include <functional>

namespace slugrace {

class WorldMapUIManager;

// `configure` runs on the hub while the scene is built, before it wakes (tests give it fakes).
void RegisterWorldMapScene(std::function<void(WorldMapUIManager&)> configure = nullptr);

}  // namespace slugrace
