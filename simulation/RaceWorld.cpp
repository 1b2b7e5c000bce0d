// Kept apart from the layer-table lookups: the collision world and the layer table each
// declare a name the other uses.
#include "engine/collide/PhysicsWorld2D.h"
#include "simulation/SimLayers.h"

namespace slugrace {

void SimLayers::ConfigureRaceWorld(engine::PhysicsWorld2D& world) {
  const SimLayers& l = Get();
  for (int a = 0; a < engine::kLayerCount; ++a)
    for (int b = a; b < engine::kLayerCount; ++b) world.SetLayersCollide(a, b, false);
  for (int other : {l.Default, l.Track, l.Water, l.EndArea, l.SlugTrail, l.RaceObstacle, l.StunningObstacle,
                    l.Trigger, l.MapTarget, l.PredatorHit, l.Obstacle})
    world.SetLayersCollide(l.Slug, other, true);
}

}  // namespace slugrace
