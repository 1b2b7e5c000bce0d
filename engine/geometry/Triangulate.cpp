#include "engine/geometry/Triangulate.h"

#include <cstddef>
#include <utility>

namespace engine {

namespace {

// Twice the signed area of abc, in double (exact for float inputs up to rounding of the sum).
double Cross(Vector2 a, Vector2 b, Vector2 c) {
  return (double(b.x) - double(a.x)) * (double(c.y) - double(a.y)) -
         (double(b.y) - double(a.y)) * (double(c.x) - double(a.x));
}

// Closed test: on an edge counts as inside, so a vertex touching an ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

}  // namespace

std::vector<std::uint32_t> Triangulate(const Path& outline) {
  std::vector<std::uint32_t> triangles;
  const std::size_t n = outline.size();
  if (n < 3) return triangles;

  std::vector<std::uint32_t> ring;
  ring.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Drop a point equal to the one before it (and the last when it repeats the first).
    if (!ring.empty() && outline[i] == outline[ring.back()]) continue;
    ring.push_back(static_cast<std::uint32_t>(i));
  }
  if (ring.size() > 1 && outline[ring.front()] == outline[ring.back()]) ring.pop_back();
  if (ring.size() < 3) return triangles;
  if (SignedArea(outline) < 0.0f) {
    for (std::size_t i = 0, j = ring.size() - 1; i < j; ++i, --j) std::swap(ring[i], ring[j]);
  }
  triangles.reserve((ring.size() - 2) * 3);

  std::size_t i = 0;
  std::size_t sinceLastCut = 0;
  bool relaxed = false;  // set when a whole pass finds no clean ear (a non-simple outline)
  while (ring.size() > 3) {
    const std::size_t m = ring.size();
    const std::size_t ip = (i + m - 1) % m, in = (i + 1) % m;
    Vector2 a = outline[ring[ip]], b = outline[ring[i]], c = outline[ring[in]];
    double turn = Cross(a, b, c);
    bool cut = false;
    if (turn == 0.0) {
      // A collinear or doubled-back point adds no area: drop it without a triangle.
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
    } else if (turn > 0.0) {
      bool blocked = false;
      if (!relaxed) {
        for (std::size_t k = 0; k < m && !blocked; ++k) {
          if (k == ip || k == i || k == in) continue;
          Vector2 p = outline[ring[k]];
          if (p == a || p == b || p == c) continue;
          // Only reflex (or flat) vertices can lie inside an ear.
          Vector2 pp = outline[ring[(k + m - 1) % m]], pn = outline[ring[(k + 1) % m]];
          if (Cross(pp, p, pn) > 0.0) continue;
          blocked = InTriangle(p, a, b, c);
        }
      }
      if (!blocked) {
        triangles.insert(triangles.end(), {ring[ip], ring[i], ring[in]});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        cut = true;
      }
    }
    if (cut) {
      sinceLastCut = 0;
      relaxed = false;
      if (i >= ring.size()) i = 0;
      if (i > 0) --i;  // the previous vertex may have become an ear
      continue;
    }
    if (++sinceLastCut >= ring.size()) {
      if (relaxed) break;  // not even a convex corner is left: nothing sensible to cut
      relaxed = true;
      sinceLastCut = 0;
    }
    i = (i + 1) % ring.size();
  }
  if (ring.size() == 3) {
    Vector2 a = outline[ring[0]], b = outline[ring[1]], c = outline[ring[2]];
    if (Cross(a, b, c) > 0.0) triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
  }
  return triangles;
}

}  // namespace engine
