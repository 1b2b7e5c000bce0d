#pragma once
// The local shape of a collider: a circle, a box or a region of several paths.
#include "engine/geometry/Polygon.h"
#include "engine/math/Vector.h"

namespace engine {

struct ColliderShape {
  enum class Kind { Circle, Box, Region };

  Kind kind = Kind::Circle;
  Vector2 offset;       // circle or box centre, in the collider's local frame
  float radius = 0.5f;  // circle
  Vector2 size{1.0f, 1.0f};  // box, full width and height
  Paths paths;          // region, local points
  // Region fill rule. Track, water and obstacles use EvenOdd: their paths come from
  // Clipper or from level files as simple outers and holes, where EvenOdd and NonZero
  // agree, and EvenOdd stays right when a hand-made level gets a hole's direction wrong.
  // Slime trails use NonZero: a ribbon outline crosses itself where the trail turns
  // sharply or loops, and EvenOdd would punch holes where the ribbon folds over itself.
  FillRule fill = FillRule::EvenOdd;
  // One outline laid as a ribbon: the left side newest to oldest, then the right side oldest to
  // newest, point k and point n-1-k a pair. Lets a containment test skip what is far from
  // every pair of points.
  bool ribbon = false;

  static ColliderShape Circle(float radius, Vector2 offset = {}) {
    ColliderShape s;
    s.kind = Kind::Circle;
    s.radius = radius;
    s.offset = offset;
    return s;
  }
  static ColliderShape Box(Vector2 size, Vector2 offset = {}) {
    ColliderShape s;
    s.kind = Kind::Box;
    s.size = size;
    s.offset = offset;
    return s;
  }
  static ColliderShape Region(Paths paths, FillRule fill = FillRule::EvenOdd) {
    ColliderShape s;
    s.kind = Kind::Region;
    s.paths = std::move(paths);
    s.fill = fill;
    return s;
  }
  // One self-intersecting outline, filled by winding (see fill above).
  static ColliderShape Ribbon(Path outline) {
    ColliderShape s = Region(Paths{std::move(outline)}, FillRule::NonZero);
    s.ribbon = true;
    return s;
  }
};

}  // namespace engine
