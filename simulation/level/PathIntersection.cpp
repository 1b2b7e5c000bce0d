/*
 * Finds where a segment crosses the edges of a placed polygon by comparing signs of triangle
 * areas. The polygon is moved through its transform first, so the segment must be given in the
 * space the transform maps to.
 */
#include "simulation/level/PathIntersection.h"

namespace slugrace {

using engine::Vector2;

float PathIntersection::SignedTriangleArea(Vector2 a, Vector2 b, Vector2 c) {
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

bool PathIntersection::LineSegmentIntersection(Vector2 a, Vector2 b, Vector2 c, Vector2 d, Vector2& point) {
  const float a2 = SignedTriangleArea(a, b, c);
  const float a1 = SignedTriangleArea(a, b, d);
  // Opposite signs put c and d on different sides of line ab; a zero area, meaning a touch, fails
  // the strict test.
  if (a1 * a2 < 0.0f) {
    const float a3 = SignedTriangleArea(c, d, a);
    const float a4 = a3 + a2 - a1;
    if (a3 * a4 < 0.0f) {
      // For a=(0,0), b=(2,0), c=(1,-1), d=(1,1): a3=2, a4=-2, t=0.5, point (1,0).
      const float t = a3 / (a3 - a4);
      point = a + (b - a) * t;
      return true;
    }
  }
  point = {0.0f, 0.0f};
  return false;
}

std::vector<Vector2> PathIntersection::CheckIntersections(const engine::Affine2& transform,
                                                          const std::vector<Vector2>& polygon, Vector2 lineStart,
                                                          Vector2 lineEnd) {
  std::vector<Vector2> points;
  for (Vector2 p : polygon) points.push_back(transform.Apply(p));
  std::vector<Vector2> crossings;
  for (std::size_t j = 0; j < points.size(); ++j) {
    const Vector2 previous = points[j == 0 ? points.size() - 1 : j - 1];
    Vector2 hit;
    if (LineSegmentIntersection(lineStart, lineEnd, previous, points[j], hit)) crossings.push_back(hit);
  }
  return crossings;
}

}  // namespace slugrace
