#pragma once
// A collider's shape placed in the world, with what the contact pass and the queries need:
// bounds for rejection, edges, and for large outlines an index of edges by horizontal
// band, so a circle test or a containment test looks at the few edges where the outline
// crosses one band instead of the whole outline. A band index is cheaper to rebuild than
// a 2D grid or a tree (trails are rebuilt every few frames) and answers the containment
// ray, which runs along a band, directly. It is built on first use after each reshape.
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
  // Outlines with more edges than this get bands.
  static constexpr std::size_t kBandThreshold = 24;

  bool RegionContains(Vector2 p) const;
  bool AnyEdgeWithin(Vector2 c, float r) const;
  bool AnyEdgeIntersects(Vector2 a, Vector2 b) const;
  void EnsureBands() const;
  int BandOf(float y) const;
  bool hasBands() const { return edges_.size() > kBandThreshold; }

  bool circle_ = true;
  Vector2 center_;
  float radius_ = 0.0f;
  FillRule fill_ = FillRule::EvenOdd;
  int windingSign_ = 1;
  Bounds2 bounds_;
  std::vector<Edge> edges_;
  std::vector<Vector2> probes_;  // one vertex of each path, for nesting tests

  // Horizontal bands, each with a copy of the edges whose y-range meets it, stored one
  // band after the other: band k is bandEdges_[bandStart_[k] .. bandStart_[k+1]).
  mutable bool bandsBuilt_ = false;
  mutable int bandCount_ = 1;
  mutable float bandHeight_ = 1.0f, invBand_ = 1.0f;
  mutable std::vector<std::uint32_t> bandStart_;
  mutable std::vector<Edge> bandEdges_;
  // Scratch of the band build, kept so a rebuilt trail reuses the memory.
  struct Span {
    std::uint16_t lo, hi;
  };
  mutable std::vector<Span> spans_;
  mutable std::vector<std::uint32_t> bandFill_;
};

// Exact closed segment–segment test.
bool SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d);
// Squared distance from p to the closed segment ab.
float SegmentDistanceSquared(Vector2 p, Vector2 a, Vector2 b);

}  // namespace engine
