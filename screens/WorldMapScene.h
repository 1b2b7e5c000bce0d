#pragma once
// The scene "WorldMap": the hub's widgets built in code from the art, wired to
// WorldMapUIManager and its level selection panel.
namespace slugrace {

void RegisterWorldMapScene();

}  // namespace slugrace
