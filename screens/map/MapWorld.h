#pragma once
// What every object of the map scene shares: the map's own collision world (stepped once per
// physics step, after the slugs moved), the slime trails' batches, the tuning and the art.
// Each object holds it by a shared pointer, so it outlives whichever of them goes last.
#include <memory>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/events/Event.h"
#include "model/GameSettings.h"
#include "simulation/SlugTemplate.h"
#include "simulation/TrailRendererWith2DCollider.h"

namespace engine {
class Renderer;
class SpriteAtlas;
}

namespace slugrace {

struct MapWorld {
  MapWorld(const GameSettings& settings_, const engine::SpriteAtlas* atlas_);
  ~MapWorld();
  MapWorld(const MapWorld&) = delete;
  MapWorld& operator=(const MapWorld&) = delete;

  engine::PhysicsWorld2D physics;
  TrailBatches trails;
  const GameSettings& settings;
  const engine::SpriteAtlas* atlas;
  engine::Renderer* renderer = nullptr;  // for pictures outside the atlas (track previews)
  SlugTemplate slugTemplate;

 private:
  engine::Event<>::Handle stepHook_{};
};

using MapWorldRef = std::shared_ptr<MapWorld>;

}  // namespace slugrace
