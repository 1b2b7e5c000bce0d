#pragma once
// Zone colliders of the enemies react to a simulation slug's body (layer "Slug", the body's
// contact handler), never to its head collider.
#include "engine/collide/PhysicsWorld2D.h"
#include "simulation/SimLayers.h"
#include "simulation/SlugControllerSim.h"

namespace slugrace {

inline SlugControllerSim* SimSlugOfBody(const engine::Contact& c) {
  if (c.otherLayer != SimLayers::Get().Slug || !c.otherUser) return nullptr;
  auto* slug = static_cast<SlugControllerSim*>(c.otherUser);
  return slug->BodyColliderId() == c.other ? slug : nullptr;
}

}  // namespace slugrace
