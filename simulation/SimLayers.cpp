/*
 * Resolves the layer names to numbers on first use and keeps them for the rest of the program, so
 * that collision pairs can be set by number. A name the layer table lacks stops the lookup with an
 * exception.
 */
#include "simulation/SimLayers.h"

#include <stdexcept>
#include <string>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/Layers.h"

namespace slugrace {
namespace {

int Require(const char* name) {
  const int layer = engine::LayerMask::NameToLayer(name);
  if (layer < 0) throw std::logic_error(std::string("layer table has no layer ") + name);
  return layer;
}

}  // namespace

const SimLayers& SimLayers::Get() {
  // The values must follow the member order of SimLayers: all are int, so a swapped pair would
  // still compile. If a Require throws, nothing is kept and the next call tries again.
  static const SimLayers layers{Require("Default"),          Require("Track"),       Require("Water"),
                                Require("EndArea"),          Require("SlugTrail"),   Require("Collectables"),
                                Require("Slug"),             Require("RaceObstacle"), Require("StunningObstacle"),
                                Require("Trigger"),          Require("MapTarget"),   Require("PredatorHit"),
                                Require("Obstacle")};
  return layers;
}

void SimLayers::ConfigureRaceWorld(engine::PhysicsWorld2D& world) {
  const SimLayers& l = Get();
  for (int a = 0; a < engine::kLayerCount; ++a)
    for (int b = a; b < engine::kLayerCount; ++b) world.SetLayersCollide(a, b, false);
  for (int other : {l.Default, l.Track, l.Water, l.EndArea, l.SlugTrail, l.RaceObstacle, l.StunningObstacle,
                    l.Trigger, l.MapTarget, l.PredatorHit, l.Obstacle})
    world.SetLayersCollide(l.Slug, other, true);
}

}  // namespace slugrace
