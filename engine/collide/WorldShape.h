#pragma once
// A collider's shape placed in the world, with what the contact pass and the queries need:
// bounds for rejection, edges, and for large outlines a uniform grid of edges, so a circle
// test looks at a few cells and a containment test at one row of edges instead of the
// whole outline. The grid is built on first use after each reshape.
//
// All shapes are closed: touching counts as overlapping, a point on an edge is inside,
// and a ray that starts inside or on a shape hits it at distance 0.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/collide/ColliderShape.h"
#include "engine/geometry/Polygon.h"
#include "engine/math/Affine2.h"

namespace engine {

struct Edge {
  Vector2 a, b;
};

class WorldShape {
 public:
  // Places shape by map. A circle's radius scales by the map's largest axis scale.
  void Build(const ColliderShape& shape, const Affine2& map);

  bool isCircle() const { return circle_; }
  Vector2 center() const { return center_; }
  float radius() const { return radius_; }
  FillRule fill() const { return fill_; }
  const Bounds2& bounds() const { return bounds_; }
  const std::vector<Edge>& edges() const { return edges_; }

  bool ContainsPoint(Vector2 p) const;
  // Whether the closed disc (c, r) meets the shape.
  bool OverlapsCircle(Vector2 c, float r) const;
  bool Overlaps(const WorldShape& other) const;
  // Distance along the unit direction dir at which the ray from origin first meets the
  // shape, within maxDistance; 0 when origin is inside.
  std::optional<float> Raycast(Vector2 origin, Vector2 dir, float maxDistance) const;

 private:
  // Outlines with more edges than this get a grid.
  static constexpr std::size_t kGridThreshold = 24;

  bool RegionContains(Vector2 p) const;
  bool AnyEdgeWithin(Vector2 c, float r) const;
  bool AnyEdgeIntersects(Vector2 a, Vector2 b) const;
  void EnsureGrid() const;
  bool hasGrid() const { return edges_.size() > kGridThreshold; }

  bool circle_ = true;
  Vector2 center_;
  float radius_ = 0.0f;
  FillRule fill_ = FillRule::EvenOdd;
  Bounds2 bounds_;
  std::vector<Edge> edges_;
  std::vector<Vector2> probes_;  // one vertex of each path, for nesting tests

  // Grid, in compressed rows: cell k holds cellEdges_[cellStart_[k] .. cellStart_[k+1]).
  mutable bool gridBuilt_ = false;
  mutable int cols_ = 0, rows_ = 0;
  mutable float cell_ = 1.0f, invCell_ = 1.0f;
  mutable std::vector<std::uint32_t> cellStart_, cellEdges_, rowStart_, rowEdges_;
};

// Exact closed segment–segment test.
bool SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d);
// Squared distance from p to the closed segment ab.
float SegmentDistanceSquared(Vector2 p, Vector2 a, Vector2 b);

}  // namespace engine
