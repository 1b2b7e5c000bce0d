#pragma once
// Trigger contacts computed, not simulated. The world owns collider records (shape,
// placement, layer, enabled, trigger or solid, handler); Step() is the contact pass of one
// physics step, run after the game's fixed-step callbacks:
//
//  1. Placements are pulled from each enabled collider's transform source (if it has one) and
//     world shapes are rebuilt where the placement or the shape changed.
//  2. Every enabled collider is tested against the enabled colliders whose layers meet
//     its layer in the layer matrix (and that are not in the same non-zero group).
//     A collider is one shape however many paths it has, so it gives one contact.
//     Only colliders that changed since the last step (placement, shape, layer, enabled,
//     trigger, group, added or removed) are tested again: a pair of unchanged colliders
//     overlaps as it did. Colliders that stay put go into a fixed grid, so a level's static
//     pieces are never tested against each other and cost nothing while nothing moves near.
//     A moving circle keeps notes on the gridded regions it passes (CircleMemo.h), so a
//     slug crossing the ground of a level is mostly answered without opening an edge.
//  3. The set of overlapping pairs is compared with the previous step's. Pairs that ended
//     are dispatched first, then pairs that began. Each collider has a dispatch key
//     (order, id); each list goes by the pair's lower key, then its higher key, and within
//     a pair the lower key's handler runs first. With every order 0 that is by id; giving
//     slugs low orders by their index dispatches slug by slug, slug side first.
//     A pair where both colliders are solid (not triggers) gives one solid-begin notice
//     and nothing when it ends; any other pair gives trigger enter and exit.
//  4. The other collider's layer is read when each notice is dispatched, so a handler
//     sees a layer switched during the overlap.
//
// So: disabling or removing a collider inside an overlap gives an exit at the next step;
// enabling one inside gives an enter; reshaping or moving one that still overlaps keeps
// the contact. Handlers may change the world (enable, layers, shapes, add, remove); the
// changes count from the next step; a Step() called from a handler does nothing. A removed
// collider's handler is never called again, but the other side of its contacts still gets
// its exits.
//
// Queries (ray casts, point tests) see enabled colliders as of the last Step() or
// SyncTransforms(), plus any shape or placement set directly since; a collider enabled since
// is seen where its source puts it at the enabling.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/collide/ColliderShape.h"
#include "engine/collide/StaticGrid.h"
#include "engine/collide/WorldShape.h"
#include "engine/math/Affine2.h"

namespace engine {

using ColliderId = std::uint32_t;  // 0 is no collider
using LayerBits = std::uint32_t;  // one bit per layer (LayerMask::GetMask gives the same bits)
inline constexpr int kLayerCount = 32;
inline constexpr LayerBits kAllLayers = 0xFFFFFFFFu;
constexpr LayerBits LayerBit(int layer) {
  return layer >= 0 && layer < kLayerCount ? (LayerBits{1} << layer) : 0u;
}

// What a handler is told: its own collider, the other one, and the other's layer now.
struct Contact {
  ColliderId self = 0;
  ColliderId other = 0;
  int otherLayer = 0;
  void* otherUser = nullptr;
};

struct ContactHandler {
  std::function<void(const Contact&)> onTriggerEnter;
  std::function<void(const Contact&)> onTriggerExit;
  std::function<void(const Contact&)> onSolidBegin;
};

struct ColliderDesc {
  ColliderShape shape;
  int layer = 0;
  // When set, the layer is read from here (the owning object's layer) at every Step, at
  // every dispatch and by Layer(); a value outside 0..31 keeps the last good layer.
  std::function<int()> layerSource;
  bool enabled = true;
  bool isTrigger = true;
  Affine2 transform;                        // local → world, when there is no source
  // Pulled at every Step / SyncTransforms while enabled, and when enabled or looked at.
  std::function<Affine2()> transformSource;
  ContactHandler handler;
  std::uint32_t group = 0;  // colliders sharing a non-zero group never touch
  // Dispatch key: notices go in order of (order, id), lowest first (see Step).
  int order = 0;
  void* user = nullptr;     // for the owner (a component, a game record)
};

struct RaycastHit {
  ColliderId collider = 0;
  float distance = 0.0f;
  Vector2 point;
};

class PhysicsWorld2D {
 public:
  PhysicsWorld2D();
  ~PhysicsWorld2D();
  PhysicsWorld2D(const PhysicsWorld2D&) = delete;
  PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

  // Ids count up from 1 and are never reused. Throws std::invalid_argument for a layer
  // outside 0..31.
  ColliderId Add(ColliderDesc desc);
  // The collider leaves at once for queries; its contacts end at the next Step, where the
  // other sides get their exits with its last layer and a null user.
  void Remove(ColliderId id);
  bool Exists(ColliderId id) const;
  std::size_t size() const { return liveCount_; }

  void SetEnabled(ColliderId id, bool enabled);
  bool IsEnabled(ColliderId id) const;
  // False, and the layer unchanged, for a layer outside 0..31.
  bool SetLayer(ColliderId id, int layer);
  int Layer(ColliderId id) const;  // -1 for an unknown id
  void SetTrigger(ColliderId id, bool isTrigger);
  bool IsTrigger(ColliderId id) const;
  void SetShape(ColliderId id, ColliderShape shape);
  // Replaces a region's paths (a rebuilt trail, a cut track) keeping its fill rule.
  void SetPaths(ColliderId id, Paths paths);
  // The same with one path, copied into the memory the region already has (a trail rebuilt
  // every few frames).
  void SetOutline(ColliderId id, const Path& outline);
  // A trail kept as laid pairs (Ribbon.h) that narrow with age: the collider now holds pairs
  // [tail, head), narrowed at clock time `at`; the pairs it does not hold yet are read from
  // pairAt. Costs what was added and dropped, however long the trail is.
  void SetRibbon(ColliderId id, std::uint64_t tail, std::uint64_t head, float at, const RibbonWidths& widths,
                 const std::function<const RibbonPair&(std::uint64_t)>& pairAt);
  // A laid ribbon's shape has no paths: its outline is in World(id).
  const ColliderShape* Shape(ColliderId id) const;
  void SetTransform(ColliderId id, const Affine2& transform);
  void SetTransformSource(ColliderId id, std::function<Affine2()> source);
  void SetHandler(ColliderId id, ContactHandler handler);
  void SetGroup(ColliderId id, std::uint32_t group);
  void SetOrder(ColliderId id, int order);
  void* User(ColliderId id) const;
  // The collider's shape as placed in the world, up to date; null for an unknown id.
  const WorldShape* World(ColliderId id) const;

  // Layer matrix, symmetric; every pair of layers meets by default.
  void SetLayersCollide(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  LayerBits CollisionMask(int layer) const;

  void SyncTransforms();
  void Step();

  // Whether the pair was overlapping at the last Step.
  bool IsTouching(ColliderId a, ColliderId b) const;
  // The colliders touching id at the last Step, by id.
  std::vector<ColliderId> Touching(ColliderId id) const;

  // Nearest hit of the ray from origin along direction (normalised here) within
  // maxDistance, over enabled colliders whose layer is in mask; equal distances go to the
  // lower id. A ray that starts inside a shape hits it at 0. A zero direction hits nothing.
  std::optional<RaycastHit> Raycast(Vector2 origin, Vector2 direction, float maxDistance,
                                    LayerBits mask = kAllLayers) const;
  // Every hit, nearest first (then by id).
  std::vector<RaycastHit> RaycastAll(Vector2 origin, Vector2 direction, float maxDistance,
                                     LayerBits mask = kAllLayers) const;
  // Enabled colliders of mask whose closed shape contains p, by id.
  std::vector<ColliderId> OverlapPoint(Vector2 p, LayerBits mask = kAllLayers) const;
  // Whether this collider (enabled or not) contains p.
  bool ContainsPoint(ColliderId id, Vector2 p) const;
  // Whether the bounds of any enabled collider that may be on a layer of mask meet the box:
  // false means every ray and query inside the box finds nothing there, for the price of
  // one look in the index.
  bool AnyBoundsMeet(const Bounds2& box, LayerBits mask = kAllLayers) const;

 private:
  struct Record;
  struct Pair {
    ColliderId a, b;  // a < b
    bool solid;
    // By a, then b, then solid, written out so that the sorts and merges of every step inline it.
    std::uint64_t Key() const { return (std::uint64_t{a} << 32) | b; }
    friend bool operator<(const Pair& x, const Pair& y) {
      return x.Key() != y.Key() ? x.Key() < y.Key() : x.solid < y.solid;
    }
    friend bool operator==(const Pair& x, const Pair& y) = default;
  };
  struct QueryIndex;

  Record* Find(ColliderId id) const;
  static int CurrentLayer(Record& r);
  void MarkDirty(Record& r) const;
  // Sets the placement and marks the shape for a rebuild; true when it changed (the caller
  // decides whether the contacts must be computed again).
  bool Place(Record& r, const Affine2& transform) const;
  // Takes the placement from the collider's transform source; true when it changed.
  bool PullTransform(Record& r) const;
  // The collider's contacts must be computed again at the next Step.
  void Touch(Record& r);
  void RebuildStaticGrid();
  void FindPairs(Record& c, std::vector<Pair>& out);
  void FindPairsIn(const StaticGrid& grid, Record& c, std::vector<Pair>& out);
  void RefreshShapes() const;
  void RebuildQueryIndex() const;
  bool Meets(const Record& a, const Record& b) const;
  // Whether a changed collider's shape overlaps a settled (gridded) one's, as
  // WorldShape::Overlaps says.
  bool MeetsSettled(Record& c, const Record& settled);
  void Dispatch(const Pair& p, bool began);
  void SortForDispatch(std::vector<Pair>& pairs) const;
  // The normalised direction and the box a ray sweeps; false when it can hit nothing.
  bool RayBox(Vector2 origin, Vector2 direction, float maxDistance, Vector2& dir, Bounds2& box) const;
  template <class Fn>
  void ForEachQueryCandidate(const Bounds2& box, LayerBits mask, Fn&& fn) const;

  std::vector<std::unique_ptr<Record>> records_;  // slot = id - 1; null once purged
  std::size_t liveCount_ = 0;
  std::vector<ColliderId> removed_;  // removed, awaiting their exits
  LayerBits matrix_[kLayerCount];
  std::vector<Pair> contacts_;  // sorted
  std::vector<Pair> scratchCurrent_;
  bool stepping_ = false;
  std::vector<Record*> changed_;        // touched since the last Step
  bool allChanged_ = false;             // the layer matrix changed
  std::vector<ColliderId> moving_;      // live colliders outside the grid
  std::vector<ColliderId> sourced_;     // colliders with a transform or layer source
  StaticGrid grid_;
  std::uint64_t step_ = 0;
  std::uint32_t visit_ = 0;
  std::vector<Pair> scratchNew_, merged_, scratchEnded_, scratchBegan_;
  std::vector<Record*> changedNow_;
  struct MovingBox {
    Bounds2 box;
    LayerBits layerBit;
    std::uint32_t group;
    Record* record;
  };
  std::vector<MovingBox> movingBoxes_;  // this step's enabled moving colliders
  mutable std::vector<Record*> dirty_;
  mutable std::unique_ptr<QueryIndex> query_;
  mutable bool queryDirty_ = true;
};

}  // namespace engine
