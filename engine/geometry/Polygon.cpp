/*
 * Measures, tests and reorients closed paths whose last point joins the first without being
 * repeated. The edge loops run from point j to point i with j starting at the last point, so the
 * closing edge comes first. Containment sums EdgeWinding over the edges and lets the fill rule
 * judge the total. NormaliseOrientation and CheckOrientation take hole or outer from
 * NestingDepths, which ignores direction, and compare that with the sign of SignedArea.
 */
#include "engine/geometry/Polygon.h"

#include <algorithm>
#include <cmath>

namespace engine {

Bounds2 Bounds(const Path& path) {
  Bounds2 b;
  for (Vector2 p : path) b.Encapsulate(p);
  return b;
}

Bounds2 Bounds(const Paths& paths) {
  Bounds2 b;
  // The bounds of an empty path are empty and add nothing, so they do not pull the box towards the
  // origin.
  for (const Path& path : paths) b.Encapsulate(Bounds(path));
  return b;
}

float SignedArea(const Path& path) {
  const std::size_t n = path.size();
  if (n < 3) return 0.0f;
  double twice = 0.0;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    // For the square (0,0), (1,0), (1,1), (0,1) the four terms are 0, 0, 1 and 1, so twice is 2
    // and the area is +1.
    twice += double(path[j].x) * double(path[i].y) - double(path[i].x) * double(path[j].y);
  }
  return static_cast<float>(twice * 0.5);
}

float SignedArea(const Paths& paths) {
  double sum = 0.0;
  for (const Path& path : paths) sum += SignedArea(path);
  return static_cast<float>(sum);
}

float Area(const Path& path) { return std::fabs(SignedArea(path)); }

bool IsCounterClockwise(const Path& path) { return SignedArea(path) > 0.0f; }

namespace {

// Winding number plus whether p lies on a boundary.
int Winding(const Paths& paths, Vector2 p, bool& onEdge) {
  int w = 0;
  for (const Path& path : paths) {
    const std::size_t n = path.size();
    // With no points, n - 1 would wrap round. A two-point path is walked there and back, so its
    // winding cancels, but it can still set onEdge.
    if (n < 2) continue;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) w += EdgeWinding(path[j], path[i], p, onEdge);
  }
  return w;
}

}  // namespace

int WindingNumber(const Paths& paths, Vector2 p) {
  bool onEdge = false;
  return Winding(paths, p, onEdge);
}

bool WindingInside(int winding, FillRule rule) {
  switch (rule) {
    // The low bit is also right for negative odd windings: -1 & 1 is 1.
    case FillRule::EvenOdd: return (winding & 1) != 0;
    case FillRule::NonZero: return winding != 0;
    case FillRule::Positive: return winding > 0;
  }
  return false;
}

bool ContainsPoint(const Paths& paths, Vector2 p, FillRule rule) {
  bool onEdge = false;
  int w = Winding(paths, p, onEdge);
  // The edge flag wins over the rule, since the winding of a boundary point may come out as 0.
  return onEdge || WindingInside(w, rule);
}

bool ContainsPoint(const Path& path, Vector2 p, FillRule rule) {
  bool onEdge = false;
  int w = 0;
  const std::size_t n = path.size();
  if (n >= 2) {
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) w += EdgeWinding(path[j], path[i], p, onEdge);
  }
  return onEdge || WindingInside(w, rule);
}

Path Translated(const Path& path, Vector2 offset) {
  Path out;
  out.reserve(path.size());
  for (Vector2 p : path) out.push_back(p + offset);
  return out;
}

Path Transformed(const Path& path, const Affine2& map) {
  Path out;
  out.reserve(path.size());
  for (Vector2 p : path) out.push_back(map.Apply(p));
  return out;
}

Paths Transformed(const Paths& paths, const Affine2& map) {
  Paths out;
  out.reserve(paths.size());
  for (const Path& path : paths) out.push_back(Transformed(path, map));
  return out;
}

void Reverse(Path& path) { std::reverse(path.begin(), path.end()); }

// An outer path, a hole in it and an island in that hole get depths 0, 1 and 2. A path whose every
// vertex touches some other path keeps depth 0 and so counts as outer.
std::vector<int> NestingDepths(const Paths& paths) {
  std::vector<int> depth(paths.size(), 0);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Path& path = paths[i];
    if (path.empty()) continue;
    // Test a vertex that lies on none of the other paths, so touching paths nest sensibly.
    for (Vector2 probe : path) {
      bool ambiguous = false;
      int d = 0;
      for (std::size_t k = 0; k < paths.size() && !ambiguous; ++k) {
        if (k == i || paths[k].size() < 3) continue;
        bool onEdge = false;
        int w = 0;
        const Path& other = paths[k];
        for (std::size_t a = 0, b = other.size() - 1; a < other.size(); b = a++)
          w += EdgeWinding(other[b], other[a], probe, onEdge);
        // On an edge the winding could fall either way, so this probe is given up and the next
        // vertex tried.
        if (onEdge) ambiguous = true;
        else if (w != 0) ++d;
      }
      if (!ambiguous) {
        depth[i] = d;
        break;
      }
    }
  }
  return depth;
}

void NormaliseOrientation(Paths& paths) {
  std::vector<int> depth = NestingDepths(paths);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].size() < 3) continue;
    bool wantCcw = depth[i] % 2 == 0;
    float area = SignedArea(paths[i]);
    // Reversing changes the sign of the area but not what the path encloses, so the depths taken
    // before the loop stay valid. A path of zero area has no direction to correct.
    if (area != 0.0f && (area > 0.0f) != wantCcw) Reverse(paths[i]);
  }
}

std::optional<std::string> CheckOrientation(const Paths& paths) {
  std::vector<int> depth = NestingDepths(paths);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string name = "path " + std::to_string(i);
    if (paths[i].size() < 3) return name + " has fewer than 3 points";
    float area = SignedArea(paths[i]);
    if (area == 0.0f) return name + " encloses no area";
    bool hole = depth[i] % 2 != 0;
    if (hole && area > 0.0f) return name + " is a hole but runs counter-clockwise";
    if (!hole && area < 0.0f) return name + " is an outer path but runs clockwise";
  }
  return std::nullopt;
}

}  // namespace engine
