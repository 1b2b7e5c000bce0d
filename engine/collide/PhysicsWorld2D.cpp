#include "engine/collide/PhysicsWorld2D.h"

#include "engine/collide/CircleMemo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

namespace engine {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

struct PhysicsWorld2D::Record {
  ColliderId id = 0;
  ColliderDesc desc;
  bool removed = false;
  bool dirty = true;
  bool queued = false;  // in dirty_
  bool touched = false;  // in changed_
  bool recompute = false;  // its pairs are being computed again in this Step
  bool inGrid = false;  // listed in grid_ (else in moving_)
  bool sourced = false;  // in sourced_
  std::uint64_t lastChange = 0;  // step_ of the last touch
  std::uint32_t visit = 0;  // visit_ of the last candidate search that saw it
  int pairLayer = 0;  // the layer its pairs were computed with
  std::unique_ptr<RibbonStore> laid;  // a trail kept as laid pairs, narrowed at laidAt
  float laidAt = 0.0f;
  WorldShape world;
  CircleMemo memo;  // for a circle: what it learnt about the settled regions near it
};

// Bounds of the enabled colliders, for ray casts and point tests. Rebuilt (packed) on the
// first query after anything moved, so a batch of queries between steps shares one build.
struct PhysicsWorld2D::QueryIndex {
  using Point = bg::model::point<float, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  using Value = std::pair<Box, ColliderId>;
  using Tree = bgi::rtree<Value, bgi::quadratic<16>>;
  // One tree per layer, so a query for coins never walks a pile of checkpoints; colliders
  // whose layer comes from a source can switch layers at any time and sit in their own tree.
  Tree byLayer[kLayerCount];
  Tree sourced;
  Bounds2 all;
  // Kept between queries for their memory (coins cast three rays per recorded point).
  std::vector<Value> found;
  std::vector<ColliderId> ids;
  bool busy = false;  // a layer source querying the world from inside a query gets its own
};

namespace {

bool SameMap(const Affine2& x, const Affine2& y) { return std::memcmp(&x, &y, sizeof(Affine2)) == 0; }

void CheckLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount)
    throw std::invalid_argument("collider layer out of range: " + std::to_string(layer));
}

}  // namespace

PhysicsWorld2D::PhysicsWorld2D() : query_(std::make_unique<QueryIndex>()) {
  for (LayerBits& m : matrix_) m = kAllLayers;
}

PhysicsWorld2D::~PhysicsWorld2D() = default;

PhysicsWorld2D::Record* PhysicsWorld2D::Find(ColliderId id) const {
  if (id == 0 || id > records_.size()) return nullptr;
  Record* r = records_[id - 1].get();
  return r && !r->removed ? r : nullptr;
}

int PhysicsWorld2D::CurrentLayer(Record& r) {
  if (r.desc.layerSource && !r.removed) {
    const int layer = r.desc.layerSource();
    if (layer >= 0 && layer < kLayerCount) r.desc.layer = layer;
  }
  return r.desc.layer;
}

void PhysicsWorld2D::MarkDirty(Record& r) const {
  r.dirty = true;
  if (!r.queued) {
    r.queued = true;
    dirty_.push_back(&r);
  }
}

ColliderId PhysicsWorld2D::Add(ColliderDesc desc) {
  CheckLayer(desc.layer);
  auto r = std::make_unique<Record>();
  r->id = static_cast<ColliderId>(records_.size() + 1);
  r->desc = std::move(desc);
  CurrentLayer(*r);
  if (r->desc.transformSource) r->desc.transform = r->desc.transformSource();
  MarkDirty(*r);
  r->pairLayer = r->desc.layer;
  records_.push_back(std::move(r));
  Record& added = *records_.back();
  moving_.push_back(added.id);
  if (added.desc.transformSource || added.desc.layerSource) {
    added.sourced = true;
    sourced_.push_back(added.id);
  }
  Touch(added);
  ++liveCount_;
  queryDirty_ = true;
  return added.id;
}

void PhysicsWorld2D::Remove(ColliderId id) {
  Record* r = Find(id);
  if (!r) return;
  CurrentLayer(*r);
  r->removed = true;
  r->desc.handler = {};
  r->desc.transformSource = nullptr;
  r->desc.layerSource = nullptr;
  r->desc.user = nullptr;
  --liveCount_;
  removed_.push_back(id);
  Touch(*r);
  queryDirty_ = true;
}

bool PhysicsWorld2D::Exists(ColliderId id) const { return Find(id) != nullptr; }

void PhysicsWorld2D::SetEnabled(ColliderId id, bool enabled) {
  Record* r = Find(id);
  if (!r || r->desc.enabled == enabled) return;
  r->desc.enabled = enabled;
  // Its source was not followed while it was disabled.
  if (enabled) {
    CurrentLayer(*r);
    PullTransform(*r);
  }
  Touch(*r);
  queryDirty_ = true;
}

bool PhysicsWorld2D::IsEnabled(ColliderId id) const {
  const Record* r = Find(id);
  return r && r->desc.enabled;
}

bool PhysicsWorld2D::SetLayer(ColliderId id, int layer) {
  Record* r = Find(id);
  if (!r || layer < 0 || layer >= kLayerCount) return false;
  if (r->desc.layer != layer) {
    Touch(*r);
    queryDirty_ = true;
  }
  r->desc.layer = layer;
  return true;
}

int PhysicsWorld2D::Layer(ColliderId id) const {
  Record* r = Find(id);
  return r ? CurrentLayer(*r) : -1;
}

void PhysicsWorld2D::SetTrigger(ColliderId id, bool isTrigger) {
  Record* r = Find(id);
  if (!r || r->desc.isTrigger == isTrigger) return;
  r->desc.isTrigger = isTrigger;
  Touch(*r);
}

bool PhysicsWorld2D::IsTrigger(ColliderId id) const {
  const Record* r = Find(id);
  return r && r->desc.isTrigger;
}

void PhysicsWorld2D::SetShape(ColliderId id, ColliderShape shape) {
  Record* r = Find(id);
  if (!r) return;
  r->laid.reset();
  r->desc.shape = std::move(shape);
  MarkDirty(*r);
  Touch(*r);
}

void PhysicsWorld2D::SetPaths(ColliderId id, Paths paths) {
  Record* r = Find(id);
  if (!r) return;
  r->laid.reset();
  r->desc.shape.kind = ColliderShape::Kind::Region;
  r->desc.shape.paths = std::move(paths);
  MarkDirty(*r);
  Touch(*r);
}

void PhysicsWorld2D::SetOutline(ColliderId id, const Path& outline) {
  Record* r = Find(id);
  if (!r) return;
  r->laid.reset();
  r->desc.shape.kind = ColliderShape::Kind::Region;
  r->desc.shape.paths.resize(1);
  r->desc.shape.paths[0].assign(outline.begin(), outline.end());
  MarkDirty(*r);
  Touch(*r);
}

void PhysicsWorld2D::SetRibbon(ColliderId id, std::uint64_t tail, std::uint64_t head, float at,
                               const RibbonWidths& widths,
                               const std::function<const RibbonPair&(std::uint64_t)>& pairAt) {
  Record* r = Find(id);
  if (!r) return;
  if (!r->laid) {
    r->laid = std::make_unique<RibbonStore>();
    r->desc.shape = ColliderShape::Ribbon({});
  }
  r->laid->Update(tail, head, widths, pairAt);
  r->laidAt = at;
  MarkDirty(*r);
  Touch(*r);
}

const ColliderShape* PhysicsWorld2D::Shape(ColliderId id) const {
  const Record* r = Find(id);
  return r ? &r->desc.shape : nullptr;
}

void PhysicsWorld2D::SetTransform(ColliderId id, const Affine2& transform) {
  Record* r = Find(id);
  if (r && Place(*r, transform)) Touch(*r);
}

void PhysicsWorld2D::SetTransformSource(ColliderId id, std::function<Affine2()> source) {
  Record* r = Find(id);
  if (!r) return;
  r->desc.transformSource = std::move(source);
  if (r->desc.transformSource && !r->sourced) {
    r->sourced = true;
    sourced_.push_back(id);
  }
  if (r->desc.transformSource) SetTransform(id, r->desc.transformSource());
}

void PhysicsWorld2D::SetHandler(ColliderId id, ContactHandler handler) {
  if (Record* r = Find(id)) r->desc.handler = std::move(handler);
}

void PhysicsWorld2D::SetGroup(ColliderId id, std::uint32_t group) {
  Record* r = Find(id);
  if (!r || r->desc.group == group) return;
  r->desc.group = group;
  Touch(*r);
}

void PhysicsWorld2D::SetOrder(ColliderId id, int order) {
  if (Record* r = Find(id)) r->desc.order = order;
}

void* PhysicsWorld2D::User(ColliderId id) const {
  const Record* r = Find(id);
  return r ? r->desc.user : nullptr;
}

const WorldShape* PhysicsWorld2D::World(ColliderId id) const {
  Record* r = Find(id);
  if (!r) return nullptr;
  // A disabled collider's source is not followed by the steps; its contacts start over when
  // it is enabled, so moving it here needs no touch.
  if (!r->desc.enabled) PullTransform(*r);
  RefreshShapes();
  return &r->world;
}

void PhysicsWorld2D::SetLayersCollide(int a, int b, bool collide) {
  CheckLayer(a);
  CheckLayer(b);
  allChanged_ = true;
  if (collide) {
    matrix_[a] |= LayerBit(b);
    matrix_[b] |= LayerBit(a);
  } else {
    matrix_[a] &= ~LayerBit(b);
    matrix_[b] &= ~LayerBit(a);
  }
}

bool PhysicsWorld2D::LayersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (matrix_[a] & LayerBit(b)) != 0;
}

LayerBits PhysicsWorld2D::CollisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? matrix_[layer] : 0u;
}

void PhysicsWorld2D::SyncTransforms() {
  // Only colliders with a source can change here; the others keep what was set. A disabled
  // one meets nothing and is seen by no query: it is pulled when it is enabled or looked at
  // (a slug's finish-line head waits disabled through most of a race).
  for (ColliderId id : sourced_) {
    Record* r = Find(id);
    if (!r || !r->desc.enabled) continue;
    if (CurrentLayer(*r) != r->pairLayer) Touch(*r);
    if (PullTransform(*r)) Touch(*r);
  }
}

bool PhysicsWorld2D::Place(Record& r, const Affine2& transform) const {
  if (SameMap(r.desc.transform, transform)) return false;
  r.desc.transform = transform;
  MarkDirty(r);
  return true;
}

bool PhysicsWorld2D::PullTransform(Record& r) const {
  return r.desc.transformSource && Place(r, r.desc.transformSource());
}

void PhysicsWorld2D::Touch(Record& r) {
  r.lastChange = step_;
  if (!r.touched) {
    r.touched = true;
    changed_.push_back(&r);
  }
  if (r.inGrid) {
    // Out of the grid for good (until the next rebuild finds it settled again).
    r.inGrid = false;
    moving_.push_back(r.id);
  }
}

void PhysicsWorld2D::RefreshShapes() const {
  if (dirty_.empty()) return;
  for (Record* r : dirty_) {
    r->queued = false;
    if (r->removed || !r->dirty) continue;
    if (r->laid)
      r->world.BuildRibbon(*r->laid, r->laidAt, r->desc.transform);
    else
      r->world.Build(r->desc.shape, r->desc.transform);
    r->dirty = false;
  }
  dirty_.clear();
  queryDirty_ = true;
}

bool PhysicsWorld2D::Meets(const Record& a, const Record& b) const {
  if (a.desc.group != 0 && a.desc.group == b.desc.group) return false;
  return (matrix_[a.desc.layer] & LayerBit(b.desc.layer)) != 0;
}

void PhysicsWorld2D::Step() {
  // A handler that steps the world again would free records the running pass still uses.
  if (stepping_) return;
  stepping_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{stepping_};
  SyncTransforms();
  RefreshShapes();
  ++step_;
  if (allChanged_) {
    allChanged_ = false;
    for (const auto& slot : records_)
      if (slot) Touch(*slot);
  }
  // Every 16 steps, or every step while many colliders wait outside the grid (a level just
  // built), see whether settled colliders should move into the grid.
  if ((step_ & 15u) == 0 || moving_.size() > 256) RebuildStaticGrid();

  std::vector<Record*>& changed = changedNow_;
  changed.clear();
  changed.swap(changed_);
  for (Record* r : changed) {
    r->touched = false;
    r->recompute = true;
  }
  // Pairs of colliders that did not change stand as they were; the changed ones are tested
  // against every collider their bounds meet.
  std::vector<Pair>& current = scratchCurrent_;
  current.resize(contacts_.size());
  std::size_t standing = 0;
  for (const Pair& p : contacts_)
    if (!records_[p.a - 1]->recompute && !records_[p.b - 1]->recompute) current[standing++] = p;
  current.resize(standing);
  std::vector<Pair>& found = scratchNew_;
  found.clear();
  movingBoxes_.clear();
  for (ColliderId id : moving_) {
    Record* o = records_[id - 1].get();
    if (!o || o->removed || !o->desc.enabled || o->world.bounds().empty()) continue;
    movingBoxes_.push_back({o->world.bounds(), LayerBit(o->desc.layer), o->desc.group, o});
  }
  if (changed.size() > 64) {
    // Many changed at once (a level built, a matrix change): one grid over everything
    // instead of every changed collider walking the moving list.
    std::vector<StaticGrid::Item> items;
    for (const auto& slot : records_) {
      const Record* r = slot.get();
      if (r && !r->removed && r->desc.enabled && !r->world.bounds().empty())
        items.push_back({r->id, r->world.bounds(), LayerBit(r->desc.layer)});
    }
    StaticGrid all;
    all.Build(items);
    for (Record* r : changed) {
      r->pairLayer = r->desc.layer;
      if (!r->removed && r->desc.enabled) FindPairsIn(all, *r, found);
    }
  } else {
    for (Record* r : changed) {
      r->pairLayer = r->desc.layer;
      if (!r->removed && r->desc.enabled) FindPairs(*r, found);
    }
  }
  for (Record* r : changed) r->recompute = false;
  if (!found.empty()) {
    // A pair is found once, so the ids alone order them.
    std::sort(found.begin(), found.end(), [](const Pair& x, const Pair& y) { return x.Key() < y.Key(); });
    merged_.clear();
    std::merge(current.begin(), current.end(), found.begin(), found.end(), std::back_inserter(merged_));
    current.swap(merged_);
  }

  // Kept between steps for their memory; a Step from a handler returns at once, so nothing
  // else uses them while the notices go out.
  std::vector<Pair>& ended = scratchEnded_;
  std::vector<Pair>& began = scratchBegan_;
  ended.clear();
  began.clear();
  // One walk over both sorted lists: pairs only the last step had ended, pairs only this one has begun.
  auto was = contacts_.begin(), is = current.begin();
  while (was != contacts_.end() && is != current.end()) {
    if (*was < *is) ended.push_back(*was++);
    else if (*is < *was) began.push_back(*is++);
    else ++was, ++is;
  }
  ended.insert(ended.end(), was, contacts_.end());
  began.insert(began.end(), is, current.end());
  contacts_.swap(current);
  // Colliders removed before this pass are kept until their exits are out.
  std::vector<ColliderId> purge;
  purge.swap(removed_);

  SortForDispatch(ended);
  SortForDispatch(began);
  for (const Pair& p : ended) Dispatch(p, false);
  for (const Pair& p : began) Dispatch(p, true);

  if (!purge.empty()) {
    for (ColliderId id : purge) {
      Record* r = records_[id - 1].get();
      if (r->queued) dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), r), dirty_.end());
      if (r->touched) changed_.erase(std::remove(changed_.begin(), changed_.end(), r), changed_.end());
      records_[id - 1].reset();
    }
    auto gone = [this](ColliderId id) { return !records_[id - 1]; };
    moving_.erase(std::remove_if(moving_.begin(), moving_.end(), gone), moving_.end());
    sourced_.erase(std::remove_if(sourced_.begin(), sourced_.end(), gone), sourced_.end());
  }
}

void PhysicsWorld2D::FindPairs(Record& c, std::vector<Pair>& out) {
  const Bounds2& cb = c.world.bounds();
  if (cb.empty()) return;
  const LayerBits mask = matrix_[c.desc.layer];
  ++visit_;
  c.visit = visit_;
  auto consider = [&](ColliderId id) {
    Record* o = records_[id - 1].get();
    if (!o || o->visit == visit_) return;
    o->visit = visit_;
    if (o->removed || !o->desc.enabled || (mask & LayerBit(o->desc.layer)) == 0) return;
    // A pair of two changed colliders is tested once, from its lower id.
    if (o->recompute && o->id < c.id) return;
    if (c.desc.group != 0 && c.desc.group == o->desc.group) return;
    if (!cb.Overlaps(o->world.bounds())) return;
    if (!MeetsSettled(c, *o)) return;
    out.push_back({std::min(c.id, o->id), std::max(c.id, o->id), !c.desc.isTrigger && !o->desc.isTrigger});
  };
  // The moving colliders' boxes sit side by side, so the walk rarely touches a record. Each
  // is listed once and never in the grid, so no visit mark is needed.
  for (const MovingBox& m : movingBoxes_) {
    if ((mask & m.layerBit) == 0 || m.box.min.x > cb.max.x || m.box.max.x < cb.min.x || m.box.min.y > cb.max.y ||
        m.box.max.y < cb.min.y)
      continue;
    Record* o = m.record;
    if (o == &c || (o->recompute && o->id < c.id)) continue;
    if (c.desc.group != 0 && c.desc.group == m.group) continue;
    if (!c.world.Overlaps(o->world)) continue;
    out.push_back({std::min(c.id, o->id), std::max(c.id, o->id), !c.desc.isTrigger && !o->desc.isTrigger});
  }
  grid_.Query(cb, mask, [&](ColliderId id) {
    const Record* o = records_[id - 1].get();
    if (o && o->inGrid) consider(id);
  });
}

void PhysicsWorld2D::FindPairsIn(const StaticGrid& grid, Record& c, std::vector<Pair>& out) {
  const Bounds2& cb = c.world.bounds();
  if (cb.empty()) return;
  const LayerBits mask = matrix_[c.desc.layer];
  ++visit_;
  c.visit = visit_;
  grid.Query(cb, mask, [&](ColliderId id) {
    Record* o = records_[id - 1].get();
    if (!o || o->visit == visit_) return;
    o->visit = visit_;
    if (o->recompute && o->id < c.id) return;
    if (c.desc.group != 0 && c.desc.group == o->desc.group) return;
    if (!cb.Overlaps(o->world.bounds()) || !c.world.Overlaps(o->world)) return;
    out.push_back({std::min(c.id, o->id), std::max(c.id, o->id), !c.desc.isTrigger && !o->desc.isTrigger});
  });
}

bool PhysicsWorld2D::MeetsSettled(Record& c, const Record& settled) {
  // A circle passing over the same settled regions step after step (a slug on the ground of
  // a level) asks its notes. Moving regions are not noted: a trail is built again every few
  // steps, which would leave every note stale.
  if (!c.world.isCircle() || settled.world.isCircle()) return c.world.Overlaps(settled.world);
  if (c.world.bounds().empty() || settled.world.bounds().empty()) return false;
  return c.memo.Overlaps(settled.id, settled.world, c.world.center(), c.world.radius(), step_);
}

void PhysicsWorld2D::RebuildStaticGrid() {
  // Colliders untouched for a while count as settled. The grid is rebuilt only when enough
  // of them wait in the moving list to be worth it, so it is built about once per level.
  constexpr std::uint64_t kSettledSteps = 8;
  std::size_t settled = 0;
  for (ColliderId id : moving_) {
    const Record* r = records_[id - 1].get();
    if (r && !r->removed && r->lastChange + kSettledSteps < step_) ++settled;
  }
  if (settled < 8) return;
  std::vector<StaticGrid::Item> items;
  std::vector<ColliderId> stillMoving;
  for (const auto& slot : records_) {
    Record* r = slot.get();
    if (!r || r->removed) continue;
    const bool settles = r->inGrid || r->lastChange + kSettledSteps < step_;
    if (!settles || r->touched) {
      r->inGrid = false;
      stillMoving.push_back(r->id);
      continue;
    }
    r->inGrid = true;
    // A shape with no area meets nothing; it leaves the grid like any other when it changes.
    if (!r->world.bounds().empty()) items.push_back({r->id, r->world.bounds(), LayerBit(r->desc.layer)});
  }
  grid_.Build(items);
  moving_.swap(stillMoving);
}

void PhysicsWorld2D::SortForDispatch(std::vector<Pair>& pairs) const {
  // Records of every listed id still exist here (purged only after the dispatch).
  auto key = [this](ColliderId id) { return std::pair<int, ColliderId>(records_[id - 1]->desc.order, id); };
  bool anyOrder = false;
  for (Pair& p : pairs) {
    if (key(p.b) < key(p.a)) std::swap(p.a, p.b);  // a is now the side that runs first
    anyOrder = anyOrder || records_[p.a - 1]->desc.order != 0 || records_[p.b - 1]->desc.order != 0;
  }
  if (!anyOrder) return;  // already by id
  std::sort(pairs.begin(), pairs.end(), [&](const Pair& x, const Pair& y) {
    const auto xa = key(x.a), ya = key(y.a);
    if (xa != ya) return xa < ya;
    return key(x.b) < key(y.b);
  });
}

void PhysicsWorld2D::Dispatch(const Pair& p, bool began) {
  if (!began && p.solid) return;  // a solid contact has a begin notice only
  for (int side = 0; side < 2; ++side) {
    const ColliderId selfId = side == 0 ? p.a : p.b;
    const ColliderId otherId = side == 0 ? p.b : p.a;
    Record* self = Find(selfId);
    if (!self) continue;
    // The other side may be removed; its record lives until the end of this pass.
    Record* other = otherId <= records_.size() ? records_[otherId - 1].get() : nullptr;
    if (!other) continue;
    const ContactHandler& h = self->desc.handler;
    // A copy, so a handler may replace or drop its own handler while it runs.
    std::function<void(const Contact&)> fn =
        began ? (p.solid ? h.onSolidBegin : h.onTriggerEnter) : h.onTriggerExit;
    if (!fn) continue;
    fn(Contact{selfId, otherId, CurrentLayer(*other), other->desc.user});
  }
}

bool PhysicsWorld2D::IsTouching(ColliderId a, ColliderId b) const {
  const ColliderId lo = std::min(a, b), hi = std::max(a, b);
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), Pair{lo, hi, false});
  return it != contacts_.end() && it->a == lo && it->b == hi;
}

std::vector<ColliderId> PhysicsWorld2D::Touching(ColliderId id) const {
  std::vector<ColliderId> out;
  for (const Pair& p : contacts_) {
    if (p.a == id) out.push_back(p.b);
    else if (p.b == id) out.push_back(p.a);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void PhysicsWorld2D::RebuildQueryIndex() const {
  RefreshShapes();
  if (!queryDirty_) return;
  std::vector<QueryIndex::Value> values[kLayerCount], sourced;
  query_->all = Bounds2{};
  for (const auto& slot : records_) {
    const Record* r = slot.get();
    if (!r || r->removed || !r->desc.enabled || r->world.bounds().empty()) continue;
    const Bounds2& b = r->world.bounds();
    query_->all.Encapsulate(b);
    QueryIndex::Value v{QueryIndex::Box({b.min.x, b.min.y}, {b.max.x, b.max.y}), r->id};
    if (r->desc.layerSource) sourced.push_back(v);
    else values[r->desc.layer].push_back(v);
  }
  for (int l = 0; l < kLayerCount; ++l)
    query_->byLayer[l] = QueryIndex::Tree(values[l].begin(), values[l].end());
  query_->sourced = QueryIndex::Tree(sourced.begin(), sourced.end());
  queryDirty_ = false;
}

template <class Fn>
void PhysicsWorld2D::ForEachQueryCandidate(const Bounds2& box, LayerBits mask, Fn&& fn) const {
  RebuildQueryIndex();
  QueryIndex& q = *query_;
  std::vector<QueryIndex::Value> ownFound;
  std::vector<ColliderId> ownIds;
  const bool nested = q.busy;
  std::vector<QueryIndex::Value>& found = nested ? ownFound : q.found;
  std::vector<ColliderId>& ids = nested ? ownIds : q.ids;
  found.clear();
  ids.clear();
  struct Busy {
    bool& flag;
    bool was;
    ~Busy() { flag = was; }
  } busy{q.busy, q.busy};
  q.busy = true;
  const QueryIndex::Box qb({box.min.x, box.min.y}, {box.max.x, box.max.y});
  // Only the mask's layers, lowest first (a coin ray asks for one of 32).
  for (LayerBits m = mask; m != 0; m &= m - 1) {
    const int l = std::countr_zero(m);
    if (!q.byLayer[l].empty()) q.byLayer[l].query(bgi::intersects(qb), std::back_inserter(found));
  }
  q.sourced.query(bgi::intersects(qb), std::back_inserter(found));
  for (const auto& v : found) ids.push_back(v.second);
  std::sort(ids.begin(), ids.end());
  for (ColliderId id : ids) {
    Record* r = Find(id);
    if (r && (mask & LayerBit(CurrentLayer(*r))) != 0) fn(*r);
  }
}

bool PhysicsWorld2D::RayBox(Vector2 origin, Vector2 direction, float maxDistance, Vector2& dir, Bounds2& box) const {
  const float len = direction.magnitude();
  if (!(len > 1e-5f) || !(maxDistance >= 0.0f) || !std::isfinite(origin.x) || !std::isfinite(origin.y))
    return false;
  dir = direction / len;
  RebuildQueryIndex();
  // An endless ray only needs to reach past every collider.
  float reach = maxDistance;
  if (!std::isfinite(reach)) {
    if (query_->all.empty()) return false;
    const Vector2 lo = query_->all.min, hi = query_->all.max;
    reach = std::max((lo - origin).magnitude(), (hi - origin).magnitude()) +
            std::max((hi - lo).magnitude(), 1.0f);
  }
  box = Bounds2{};
  box.Encapsulate(origin);
  box.Encapsulate(origin + dir * reach);
  return true;
}

std::vector<RaycastHit> PhysicsWorld2D::RaycastAll(Vector2 origin, Vector2 direction,
                                                   float maxDistance, LayerBits mask) const {
  std::vector<RaycastHit> hits;
  Vector2 dir;
  Bounds2 box;
  if (!RayBox(origin, direction, maxDistance, dir, box)) return hits;
  ForEachQueryCandidate(box, mask, [&](const Record& r) {
    if (std::optional<float> t = r.world.Raycast(origin, dir, maxDistance))
      hits.push_back({r.id, *t, origin + dir * *t});
  });
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return hits;
}

std::optional<RaycastHit> PhysicsWorld2D::Raycast(Vector2 origin, Vector2 direction,
                                                  float maxDistance, LayerBits mask) const {
  Vector2 dir;
  Bounds2 box;
  if (!RayBox(origin, direction, maxDistance, dir, box)) return std::nullopt;
  // Candidates come by id, so keeping the first of the nearest gives the lower id on a tie.
  std::optional<RaycastHit> best;
  ForEachQueryCandidate(box, mask, [&](const Record& r) {
    if (std::optional<float> t = r.world.Raycast(origin, dir, maxDistance))
      if (!best || *t < best->distance) best = RaycastHit{r.id, *t, origin + dir * *t};
  });
  return best;
}

std::vector<ColliderId> PhysicsWorld2D::OverlapPoint(Vector2 p, LayerBits mask) const {
  std::vector<ColliderId> out;
  Bounds2 box;
  box.Encapsulate(p);
  ForEachQueryCandidate(box, mask, [&](const Record& r) {
    if (r.world.ContainsPoint(p)) out.push_back(r.id);
  });
  return out;
}

bool PhysicsWorld2D::AnyBoundsMeet(const Bounds2& box, LayerBits mask) const {
  if (box.empty()) return false;
  RebuildQueryIndex();
  const QueryIndex& q = *query_;
  const QueryIndex::Box qb({box.min.x, box.min.y}, {box.max.x, box.max.y});
  // Counted through an output that keeps nothing: a query iterator would be allocated.
  bool any = false;
  const auto note = boost::make_function_output_iterator([&](const QueryIndex::Value&) { any = true; });
  for (LayerBits m = mask; m != 0 && !any; m &= m - 1) {
    const QueryIndex::Tree& tree = q.byLayer[std::countr_zero(m)];
    if (!tree.empty()) tree.query(bgi::intersects(qb), note);
  }
  // A collider with a layer source may be on any layer by now.
  if (!any && !q.sourced.empty()) q.sourced.query(bgi::intersects(qb), note);
  return any;
}

bool PhysicsWorld2D::ContainsPoint(ColliderId id, Vector2 p) const {
  const WorldShape* w = World(id);
  return w && w->ContainsPoint(p);
}

}  // namespace engine
