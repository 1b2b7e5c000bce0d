#pragma once
// The developer screens as scenes: "DeveloperScreens" (tuning sliders, frame-rate overlay with
// the quality switch, and the ways to the test map and to replaying the last map race) and
// "SlugTestLoadMap" (the raw test map picture and a race start). The gear on the map opens them.
namespace engine {
class Renderer;
class SpriteAtlas;
}

namespace slugrace {

void RegisterDeveloperScreens(const engine::SpriteAtlas* atlas, engine::Renderer* renderer);

}  // namespace slugrace
