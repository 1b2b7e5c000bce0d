#include "simulation/SimLayers.h"

#include <stdexcept>
#include <string>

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
  static const SimLayers layers{Require("Default"),          Require("Track"),       Require("Water"),
                                Require("EndArea"),          Require("SlugTrail"),   Require("Collectables"),
                                Require("Slug"),             Require("RaceObstacle"), Require("StunningObstacle"),
                                Require("Trigger"),          Require("MapTarget"),   Require("PredatorHit"),
                                Require("Obstacle")};
  return layers;
}

}  // namespace slugrace
