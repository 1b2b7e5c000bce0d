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

// The ring is a linked list, so cutting an ear costs nothing, and an ear is tested only against
// the reflex (or flat) vertices, the only ones that can lie inside it: about n times the number
// of reflex corners instead of the n^2 to n^3 of scanning and erasing an array.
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
  const std::size_t m0 = ring.size();
  triangles.reserve((m0 - 2) * 3);

  // Nodes are positions in ring; prev/next link the ones still alive.
  std::vector<std::size_t> prev(m0), next(m0);
  for (std::size_t k = 0; k < m0; ++k) {
    prev[k] = (k + m0 - 1) % m0;
    next[k] = (k + 1) % m0;
  }
  std::vector<char> alive(m0, 1), listed(m0, 0);
  auto at = [&](std::size_t k) { return outline[ring[k]]; };
  auto convex = [&](std::size_t k) { return Cross(at(prev[k]), at(k), at(next[k])) > 0.0; };
  std::vector<std::size_t> reflex;
  auto listIfReflex = [&](std::size_t k) {
    if (!listed[k] && !convex(k)) {
      listed[k] = 1;
      reflex.push_back(k);
    }
  };
  for (std::size_t k = 0; k < m0; ++k) listIfReflex(k);

  std::size_t count = m0, head = 0, i = 0, sinceLastCut = 0, removedListed = 0;
  bool relaxed = false;  // set when a whole pass finds no clean ear (a non-simple outline)
  auto remove = [&](std::size_t k) {
    alive[k] = 0;
    next[prev[k]] = next[k];
    prev[next[k]] = prev[k];
    --count;
    if (listed[k]) ++removedListed;
    // The cursor moves the way it did over the array: back one, or to the front.
    const bool wasHead = k == head, wasLast = next[k] == head;
    if (wasHead) head = next[k];
    i = wasHead || wasLast ? head : prev[k];
    // A neighbour's corner only narrows, but a non-simple outline may fold one over.
    listIfReflex(prev[k]);
    listIfReflex(next[k]);
    if (removedListed > 32 && removedListed * 2 > reflex.size()) {
      std::size_t w = 0;
      for (std::size_t r : reflex)
        if (alive[r]) reflex[w++] = r;
      reflex.resize(w);
      removedListed = 0;
    }
  };

  while (count > 3) {
    const std::size_t ip = prev[i], in = next[i];
    const Vector2 a = at(ip), b = at(i), c = at(in);
    const double turn = Cross(a, b, c);
    bool cut = false;
    if (turn == 0.0) {
      // A collinear or doubled-back point adds no area: drop it without a triangle.
      remove(i);
      cut = true;
    } else if (turn > 0.0) {
      bool blocked = false;
      if (!relaxed) {
        for (std::size_t k : reflex) {
          if (!alive[k] || k == ip || k == i || k == in) continue;
          const Vector2 p = at(k);
          if (p == a || p == b || p == c) continue;
          if (convex(k)) continue;
          if (InTriangle(p, a, b, c)) {
            blocked = true;
            break;
          }
        }
      }
      if (!blocked) {
        triangles.insert(triangles.end(), {ring[ip], ring[i], ring[in]});
        remove(i);
        cut = true;
      }
    }
    if (cut) {
      sinceLastCut = 0;
      relaxed = false;
      continue;
    }
    if (++sinceLastCut >= count) {
      if (relaxed) break;  // not even a convex corner is left: nothing sensible to cut
      relaxed = true;
      sinceLastCut = 0;
    }
    i = next[i];
  }
  if (count == 3) {
    const std::size_t k0 = head, k1 = next[head], k2 = next[next[head]];
    if (Cross(at(k0), at(k1), at(k2)) > 0.0) triangles.insert(triangles.end(), {ring[k0], ring[k1], ring[k2]});
  }
  return triangles;
}

}  // namespace engine
