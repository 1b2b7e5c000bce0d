#include "screens/map/MapWorld.h"

#include "engine/core/Runtime.h"

namespace slugrace {

MapWorld::MapWorld(const GameSettings& settings_, const engine::SpriteAtlas* atlas_)
    : trails(settings_.maxTrailComputingPerFrame), settings(settings_), atlas(atlas_) {
  // The contact pass of each physics step, after every FixedUpdate has moved the slugs.
  stepHook_ = engine::Runtime::physicsStepHooks().Add([this] { physics.Step(); });
}

MapWorld::~MapWorld() { engine::Runtime::physicsStepHooks().Remove(stepHook_); }

}  // namespace slugrace
