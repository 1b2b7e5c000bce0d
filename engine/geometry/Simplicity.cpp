/*
 * Searches a closed path for two edges that meet where they should not. Zero-length edges are
 * reported first, because the later tests need edges with a direction. The others are sorted by
 * left end, and each is compared only with later ones that start no further right than its right
 * end. The sweep continues after a hit, since it meets pairs in x order while the result is the
 * lowest pair by index.
 */
#include "engine/geometry/Simplicity.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Products of float differences are exact in double, so these signs are exact.
int Orient(Vector2 a, Vector2 b, Vector2 c) {
  const double v = (double(b.x) - double(a.x)) * (double(c.y) - double(a.y)) -
                   (double(b.y) - double(a.y)) * (double(c.x) - double(a.x));
  return (v > 0.0) - (v < 0.0);
}

// Only a bounding box test, so it answers for the segment only when p is already known to be
// collinear with a and b.
bool OnSegment(Vector2 a, Vector2 b, Vector2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Closed segments: touching ends count.
bool SegmentsMeet(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  const int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
  // A zero differs from either side, so an end touching the other segment passes here too; the
  // tests below catch collinear overlap.
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
         (o4 == 0 && OnSegment(c, d, b));
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> FindSelfContact(const Path& path) {
  const std::size_t n = path.size();
  if (n < 3) return std::nullopt;
  auto a = [&](std::size_t e) { return path[e]; };
  auto b = [&](std::size_t e) { return path[(e + 1) % n]; };
  // If points 2 and 3 are equal, edge 2 has no length and the pair is (1, 2); for edge 0 it is (0,
  // n - 1).
  for (std::size_t e = 0; e < n; ++e)
    if (a(e) == b(e)) return std::make_pair(e == 0 ? 0 : e - 1, e == 0 ? n - 1 : e);

  std::vector<std::size_t> order(n);
  for (std::size_t e = 0; e < n; ++e) order[e] = e;
  auto minX = [&](std::size_t e) { return std::min(a(e).x, b(e).x); };
  std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
    return minX(l) < minX(r) || (minX(l) == minX(r) && l < r);
  });
  std::optional<std::pair<std::size_t, std::size_t>> first;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t e = order[k];
    const float maxX = std::max(a(e).x, b(e).x);
    const float loY = std::min(a(e).y, b(e).y), hiY = std::max(a(e).y, b(e).y);
    for (std::size_t m = k + 1; m < n && minX(order[m]) <= maxX; ++m) {
      const std::size_t f = order[m];
      if (std::max(a(f).y, b(f).y) < loY || std::min(a(f).y, b(f).y) > hiY) continue;
      const std::size_t lo = std::min(e, f), hi = std::max(e, f);
      const bool neighbours = hi == lo + 1 || (lo == 0 && hi == n - 1);
      bool bad;
      if (neighbours) {
        // Sharing one end is expected; folding back along each other is not.
        const Vector2 shared = hi == lo + 1 ? b(lo) : a(lo);
        const Vector2 p = hi == lo + 1 ? a(lo) : b(lo);
        const Vector2 q = hi == lo + 1 ? b(hi) : a(hi);
        // From (0,0) to (4,0) and back to (2,0) is bad, as q lies on the first edge; going on to
        // (6,0) is a straight corner and passes.
        bad = Orient(p, shared, q) == 0 && (OnSegment(p, shared, q) || OnSegment(shared, q, p));
        if (n == 3) bad = bad || Orient(a(0), a(1), a(2)) == 0;
      } else {
        bad = SegmentsMeet(a(lo), b(lo), a(hi), b(hi));
      }
      if (bad && (!first || std::make_pair(lo, hi) < *first)) first = std::make_pair(lo, hi);
    }
  }
  return first;
}

}  // namespace engine
