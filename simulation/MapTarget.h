#pragma once
// What a touch on the single-player map can hit, and what a map slug can walk into. Every
// collider on the "MapTarget" layer of the map's world carries a MapClickableInterface as its
// user pointer, so the slug's body contact can tell a building's target from another slug.
#include "engine/math/Vector.h"

namespace slugrace {

class SlugControllerMap;

// A place a map slug can enter (a building).
class MapTargetBase {
 public:
  virtual ~MapTargetBase() = default;
  // Takes the slug into a free slot; false when every slot is taken.
  virtual bool AddSlug(SlugControllerMap& slug) = 0;
  // Where a slug stands while inside.
  virtual engine::Vector2 GetMapTargetPosition() const = 0;
};

class MapClickableInterface {
 public:
  virtual ~MapClickableInterface() = default;
  virtual void OnClickRelased() {}
  virtual void OnClickOver() {}
  virtual void OnDragStart() {}
  virtual void OnDragEnd() {}
  // The building behind a building's target collider; none for a slug.
  virtual MapTargetBase* GetMapTarget() const { return nullptr; }
  // The slug behind a slug's collider; none for a building.
  virtual SlugControllerMap* GetSlug() const { return nullptr; }
  // Where the collider stands in the world (a path ending on it ends there).
  virtual engine::Vector2 ColliderPosition() const { return {}; }
};

}  // namespace slugrace
