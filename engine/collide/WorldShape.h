#pragma once
// A collider's shape placed in the world, with what the contact pass and the queries need:
// bounds for rejection, edges, and for large outlines boxes around runs of consecutive
// edges (8 edges, and 32 runs above that). Consecutive edges of an outline lie next to
// each other, so a circle test, a segment test or the containment ray opens only the few
// runs near it, wherever the outline goes and however long it is (a slime trail that
// crosses the whole track). Building the boxes is one pass over the edges, cheap enough for
// outlines that are rebuilt every few frames; it is done on first use after each reshape. A
// laid trail (Ribbon.h) keeps its boxes in its store and works out only the points it tests.
//
// All shapes are closed: touching counts as overlapping, a point on an edge is inside,
// and a ray that starts inside or on a shape hits it at distance 0.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/collide/ColliderShape.h"
#include "engine/collide/Ribbon.h"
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
  // A trail kept as laid pairs (Ribbon.h), narrowed at clock time `at`. The store must not
  // change until the next build. Under any map but the identity it is placed as its outline.
  void BuildRibbon(const RibbonStore& store, float at, const Affine2& map);

  bool isCircle() const { return circle_; }
  // Counts the builds, so whoever keeps answers about this shape knows when they go stale.
  std::uint32_t version() const { return version_; }
  Vector2 center() const { return center_; }
  float radius() const { return radius_; }
  FillRule fill() const { return fill_; }
  const Bounds2& bounds() const { return bounds_; }
  // For a laid ribbon these are made on first asking (as for a ray cast).
  const std::vector<Edge>& edges() const {
    if (laid_) PlaceLaidOutline();
    return edges_;
  }

  bool ContainsPoint(Vector2 p) const;
  // Whether the closed disc (c, r) meets the shape.
  bool OverlapsCircle(Vector2 c, float r) const;
  bool Overlaps(const WorldShape& other) const;
  // Distance along the unit direction dir at which the ray from origin first meets the
  // shape, within maxDistance; 0 when origin is inside.
  std::optional<float> Raycast(Vector2 origin, Vector2 dir, float maxDistance) const;

 private:
  // Outlines with more edges than this get run boxes.
  static constexpr std::size_t kIndexThreshold = 24;
  // Edges per run and runs per group; short runs, as a slug's circle near a trail opens a few.
  static constexpr std::size_t kEdgeRun = 8, kGroup = 32;
  // Pairs of points per pair box (and pair boxes per group) of a ribbon.
  static constexpr std::size_t kRun = 16;

  void BuildPlain(const ColliderShape& shape, const Affine2& map);
  static bool MovesOnly(const Affine2& map);
  // Centre, radius (scaled by `scale`) and bounds of a circle; the other fields as they are.
  void PlaceCircle(const ColliderShape& shape, const Affine2& map, float scale);
  bool RegionContains(Vector2 p) const;
  bool AnyEdgeWithin(Vector2 c, float r) const;
  bool AnyEdgeIntersects(Vector2 a, Vector2 b) const;
  void EnsureRuns() const;
  bool hasRuns() const { return edges_.size() > kIndexThreshold; }
  // Calls fn(edge) for the edges of every run whose box passes keep(box).
  template <class Keep, class Fn>
  bool AnyInRuns(Keep&& keep, Fn&& fn) const;

  std::uint32_t version_ = 0;
  bool circle_ = true;
  Vector2 center_;
  float radius_ = 0.0f;
  FillRule fill_ = FillRule::EvenOdd;
  int windingSign_ = 1;
  Bounds2 bounds_;
  std::vector<Edge> edges_;
  std::vector<Vector2> probes_;  // one vertex of each path, for nesting tests

  // A settled outline (tested many times since its last reshape: the track, the water) also
  // gets a raster of cells no edge comes near, each inside or out, so a circle wholly in such
  // cells is answered without an edge; reshaped outlines (trails) never pay for it.
  static constexpr int kTestsBeforeRaster = 256;
  // A laid ribbon's test costs little more than the raster's; placing it and building the
  // raster pays only for a trail that stays unchanged through many more tests.
  static constexpr int kLaidTestsBeforeRaster = 4096;
  static constexpr int kRasterSide = 96;
  // The answer for the disc's box from the raster: 0 outside, 1 inside, -1 not known.
  int RasterAnswer(Vector2 lo, Vector2 hi) const;
  void BuildRaster() const;
  mutable int testsSinceReshape_ = 0;
  mutable bool rasterBuilt_ = false;
  mutable std::vector<std::int8_t> raster_;  // -1 an edge is near, else inside (1) or not (0)
  mutable int rasterX_ = 0, rasterY_ = 0;
  mutable float rasterInv_ = 1.0f;

  // Boxes of edges [kEdgeRun k, kEdgeRun (k + 1)) and of runs [kGroup j, kGroup (j + 1)).
  mutable bool runsBuilt_ = false;
  mutable std::vector<Bounds2> runBoxes_;
  mutable std::vector<Bounds2> groupBoxes_;
  // A ribbon's pairs of points in runs of kRun pairs (and the pair after, so each quad
  // between two pairs lies in one box), kRun boxes to a group: a point inside the ribbon lies
  // in one of these boxes.
  bool ribbon_ = false;
  mutable std::vector<Bounds2> pairBoxes_;
  mutable std::vector<Bounds2> pairGroupBoxes_;
  bool NearAnyPair(Vector2 p) const;

  // A laid ribbon: its points at laidAt_ are worked out run by run where a test opens a run's
  // box. Ray casts, rasters and tests against other regions place the whole outline first
  // (laidPlaced_), after which it is tested as any outline until the next build.
  const RibbonStore* laid_ = nullptr;
  float laidAt_ = 0.0f;
  Affine2 laidMap_;
  mutable bool laidPlaced_ = false;
  mutable std::vector<Vector2> laidLeft_, laidRight_;  // pair tail + i
  mutable std::vector<std::uint32_t> laidRunStamp_;    // run firstRun + k is filled when == laidStamp_
  mutable std::uint32_t laidStamp_ = 0;
  std::size_t laidEdges() const;
  void PlaceLaidOutline() const;
  void FillLaidRun(std::uint64_t run) const;
  // Calls fn(a, b) for the edges of the laid runs whose box passes keep(box).
  template <class Keep, class Fn>
  bool AnyLaidEdge(Keep&& keep, Fn&& fn) const;
  bool LaidContains(Vector2 p) const;
  bool LaidOverlapsCircle(Vector2 c, float r) const;
};

// Exact closed segment–segment test.
bool SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d);
// Squared distance from p to the closed segment ab.
float SegmentDistanceSquared(Vector2 p, Vector2 a, Vector2 b);

}  // namespace engine
