#pragma once
// Crossings of a segment with a polygon's edges (a debugging aid of the level tools).
#include <optional>
#include <vector>

#include "engine/math/Affine2.h"
#include "engine/math/Vector.h"

namespace slugrace {

class PathIntersection {
 public:
  static constexpr float crossScale = 0.05f;  // length of the debug crosses

  // (a.x - c.x)(b.y - c.y) - (a.y - c.y)(b.x - c.x)
  static float SignedTriangleArea(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);
  // Whether segments ab and cd cross; touching or collinear segments do not count. point is
  // the crossing, or (0, 0).
  static bool LineSegmentIntersection(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d,
                                      engine::Vector2& point);
  // The crossings of lineStart-lineEnd with the edges of the polygon placed by transform, in
  // edge order (each point paired with the one before it, the last for the first).
  static std::vector<engine::Vector2> CheckIntersections(const engine::Affine2& transform,
                                                         const std::vector<engine::Vector2>& polygon,
                                                         engine::Vector2 lineStart, engine::Vector2 lineEnd);
};

}  // namespace slugrace
