#pragma once
// Layer numbers of the engine's layer table, looked up once by name, and the collision
// matrix of a race world: slugs meet the level, nothing else meets anything.
namespace engine {
class PhysicsWorld2D;
}

namespace slugrace {

struct SimLayers {
  int Default, Track, Water, EndArea, SlugTrail, Collectables, Slug, RaceObstacle, StunningObstacle, Trigger,
      MapTarget, PredatorHit, Obstacle;

  static const SimLayers& Get();
  // Slugs meet every level layer but slugs, coins (found by rays only) and the interface.
  static void ConfigureRaceWorld(engine::PhysicsWorld2D& world);
};

}  // namespace slugrace
