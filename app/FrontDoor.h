#pragma once
// What a plain start needs beyond the intro: the long-lived flow objects (game flow, beat clock
// and music, message boxes, log, links) and the scenes a player walks through: "Menu", its
// credits, "WorldMap", "Race" and "Result".
namespace engine {
class Renderer;
class SpriteAtlas;
}  // namespace engine

namespace slugrace {

class GameManager;

// Makes the flow object with its components (sign-in, profile, the service and its event
// channel, boxes and overlays drawn with `atlas`, which may be none); returns its game-flow object.
GameManager* CreateFlowObject(const engine::SpriteAtlas* atlas);

// Registers the scenes; the atlas (may be none) and the renderer must outlive the run.
void RegisterFrontDoorScenes(const engine::SpriteAtlas* atlas, engine::Renderer* renderer);

}  // namespace slugrace
