#pragma once
// Plain polygon helpers on single-precision points: paths, regions of several paths,
// areas, bounds, point containment under a chosen fill rule, and the orientation
// convention of our level files (outer paths counter-clockwise, holes clockwise, y up).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Affine2.h"
#include "engine/math/Vector.h"

namespace engine {

using Path = std::vector<Vector2>;
using Paths = std::vector<Path>;

// How the paths of a region decide what is inside.
//  EvenOdd:  inside when a ray crosses the paths an odd number of times; a path inside
//            another is a hole whatever its direction (how level authors think of holes).
//  NonZero:  inside when the winding number is not 0; a self-intersecting outline that
//            overlaps itself stays filled where it folds over (slime trail ribbons).
//  Positive: inside when the winding number is above 0 (Clipper's positive rule, where
//            orientation matters: a clockwise outer path encloses nothing).
enum class FillRule { EvenOdd, NonZero, Positive };

// Axis-aligned bounds; empty() until a point is added.
struct Bounds2 {
  Vector2 min{1.0f, 1.0f};
  Vector2 max{-1.0f, -1.0f};

  bool empty() const { return min.x > max.x || min.y > max.y; }
  // Inline: the contact pass grows tens of thousands of run boxes a race.
  void Encapsulate(Vector2 p) {
    if (empty()) {
      min = max = p;
      return;
    }
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
  }
  void Encapsulate(const Bounds2& b) {
    if (b.empty()) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
  }
  // Closed intervals: bounds that only touch overlap. Always inline: the contact pass asks
  // it for every candidate pair, and a call costs more than the test.
  [[gnu::always_inline]] bool Overlaps(const Bounds2& o) const {
    return !empty() && !o.empty() && min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y &&
           o.min.y <= max.y;
  }
  bool Contains(Vector2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  Vector2 size() const { return empty() ? Vector2{} : max - min; }
  Vector2 center() const { return empty() ? Vector2{} : (min + max) * 0.5f; }
};

Bounds2 Bounds(const Path& path);
Bounds2 Bounds(const Paths& paths);

// Shoelace area, positive for a counter-clockwise path (y up). Computed in double so the
// sign of a thin path is reliable; the result is rounded to float once.
float SignedArea(const Path& path);
// Sum of the signed areas: with outers counter-clockwise and holes clockwise, the area
// the region covers.
float SignedArea(const Paths& paths);
// Absolute area of one path.
float Area(const Path& path);
bool IsCounterClockwise(const Path& path);

// Winding number of the paths around p (counter-clockwise loops count +1). A point on an
// edge gives an arbitrary but repeatable answer; use ContainsPoint for closed shapes.
int WindingNumber(const Paths& paths, Vector2 p);
// Closed containment: a point on an edge or a vertex is inside.
bool ContainsPoint(const Paths& paths, Vector2 p, FillRule rule = FillRule::EvenOdd);
bool ContainsPoint(const Path& path, Vector2 p, FillRule rule = FillRule::EvenOdd);
// Whether a winding number counts as inside under the rule.
bool WindingInside(int winding, FillRule rule);

// One edge's share of the winding number around p, by a ray from p towards +x with the
// half-open rule on y (an edge owns its lower end), so a ray through a vertex counts once.
// Sets onEdge when p lies on the closed segment. The side test runs in double, where the
// products of float differences are exact, so the sign is reliable near the edge.
inline int EdgeWinding(Vector2 a, Vector2 b, Vector2 p, bool& onEdge) {
  double abx = double(b.x) - double(a.x), aby = double(b.y) - double(a.y);
  double apx = double(p.x) - double(a.x), apy = double(p.y) - double(a.y);
  double side = abx * apy - apx * aby;  // > 0: p left of a->b
  if (side == 0.0) {
    float lox = a.x < b.x ? a.x : b.x, hix = a.x < b.x ? b.x : a.x;
    float loy = a.y < b.y ? a.y : b.y, hiy = a.y < b.y ? b.y : a.y;
    if (p.x >= lox && p.x <= hix && p.y >= loy && p.y <= hiy) onEdge = true;
    return 0;
  }
  if (a.y <= p.y) {
    if (b.y > p.y && side > 0.0) return 1;  // upward, p on its left
  } else if (b.y <= p.y && side < 0.0) {
    return -1;  // downward, p on its right
  }
  return 0;
}

Path Translated(const Path& path, Vector2 offset);
Path Transformed(const Path& path, const Affine2& map);
Paths Transformed(const Paths& paths, const Affine2& map);
void Reverse(Path& path);

// Nesting depth of each path: how many other paths contain it (tested at the first of its
// vertices that lies on no other path). Even depth = outer, odd depth = hole.
std::vector<int> NestingDepths(const Paths& paths);

// Rewrites the region so that outer paths run counter-clockwise and holes clockwise,
// with holes told by nesting (even-odd). Paths of fewer than 3 points are left as they are.
void NormaliseOrientation(Paths& paths);

// Load-time check of the same convention. None when every path of 3 or more points has
// the orientation its nesting asks for; else a message naming the first wrong path,
// e.g. "path 1 is a hole but runs counter-clockwise". Paths of fewer than 3 points or of
// zero area are reported too, since they enclose nothing.
std::optional<std::string> CheckOrientation(const Paths& paths);

}  // namespace engine
