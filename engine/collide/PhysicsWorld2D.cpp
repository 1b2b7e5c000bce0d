#include "engine/collide/PhysicsWorld2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace engine {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

struct PhysicsWorld2D::Record {
  ColliderId id = 0;
  ColliderDesc desc;
  bool removed = false;
  bool dirty = true;
  bool queued = false;  // in dirty_
  WorldShape world;
};

// Bounds of the enabled colliders, for ray casts and point tests. Rebuilt (packed) on the
// first query after anything moved, so a batch of queries between steps shares one build.
struct PhysicsWorld2D::QueryIndex {
  using Point = bg::model::point<float, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  using Value = std::pair<Box, ColliderId>;
  bgi::rtree<Value, bgi::quadratic<16>> tree;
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
  records_.push_back(std::move(r));
  ++liveCount_;
  membershipChanged_ = true;
  queryDirty_ = true;
  return records_.back()->id;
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
  membershipChanged_ = true;
  queryDirty_ = true;
}

bool PhysicsWorld2D::Exists(ColliderId id) const { return Find(id) != nullptr; }

void PhysicsWorld2D::SetEnabled(ColliderId id, bool enabled) {
  Record* r = Find(id);
  if (!r || r->desc.enabled == enabled) return;
  r->desc.enabled = enabled;
  membershipChanged_ = true;
  queryDirty_ = true;
}

bool PhysicsWorld2D::IsEnabled(ColliderId id) const {
  const Record* r = Find(id);
  return r && r->desc.enabled;
}

bool PhysicsWorld2D::SetLayer(ColliderId id, int layer) {
  Record* r = Find(id);
  if (!r || layer < 0 || layer >= kLayerCount) return false;
  r->desc.layer = layer;
  return true;
}

int PhysicsWorld2D::Layer(ColliderId id) const {
  Record* r = Find(id);
  return r ? CurrentLayer(*r) : -1;
}

void PhysicsWorld2D::SetTrigger(ColliderId id, bool isTrigger) {
  if (Record* r = Find(id)) r->desc.isTrigger = isTrigger;
}

bool PhysicsWorld2D::IsTrigger(ColliderId id) const {
  const Record* r = Find(id);
  return r && r->desc.isTrigger;
}

void PhysicsWorld2D::SetShape(ColliderId id, ColliderShape shape) {
  Record* r = Find(id);
  if (!r) return;
  r->desc.shape = std::move(shape);
  MarkDirty(*r);
}

void PhysicsWorld2D::SetPaths(ColliderId id, Paths paths) {
  Record* r = Find(id);
  if (!r) return;
  r->desc.shape.kind = ColliderShape::Kind::Region;
  r->desc.shape.paths = std::move(paths);
  MarkDirty(*r);
}

const ColliderShape* PhysicsWorld2D::Shape(ColliderId id) const {
  const Record* r = Find(id);
  return r ? &r->desc.shape : nullptr;
}

void PhysicsWorld2D::SetTransform(ColliderId id, const Affine2& transform) {
  Record* r = Find(id);
  if (!r || SameMap(r->desc.transform, transform)) return;
  r->desc.transform = transform;
  MarkDirty(*r);
}

void PhysicsWorld2D::SetTransformSource(ColliderId id, std::function<Affine2()> source) {
  Record* r = Find(id);
  if (!r) return;
  r->desc.transformSource = std::move(source);
  if (r->desc.transformSource) SetTransform(id, r->desc.transformSource());
}

void PhysicsWorld2D::SetHandler(ColliderId id, ContactHandler handler) {
  if (Record* r = Find(id)) r->desc.handler = std::move(handler);
}

void PhysicsWorld2D::SetGroup(ColliderId id, std::uint32_t group) {
  if (Record* r = Find(id)) r->desc.group = group;
}

void PhysicsWorld2D::SetOrder(ColliderId id, int order) {
  if (Record* r = Find(id)) r->desc.order = order;
}

void* PhysicsWorld2D::User(ColliderId id) const {
  const Record* r = Find(id);
  return r ? r->desc.user : nullptr;
}

const WorldShape* PhysicsWorld2D::World(ColliderId id) const {
  const Record* r = Find(id);
  if (!r) return nullptr;
  RefreshShapes();
  return &r->world;
}

void PhysicsWorld2D::SetLayersCollide(int a, int b, bool collide) {
  CheckLayer(a);
  CheckLayer(b);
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
  for (const auto& slot : records_) {
    Record* r = slot.get();
    if (!r || r->removed) continue;
    CurrentLayer(*r);
    if (!r->desc.transformSource) continue;
    Affine2 t = r->desc.transformSource();
    if (!SameMap(t, r->desc.transform)) {
      r->desc.transform = t;
      MarkDirty(*r);
    }
  }
}

void PhysicsWorld2D::RefreshShapes() const {
  if (dirty_.empty()) return;
  for (Record* r : dirty_) {
    r->queued = false;
    if (r->removed || !r->dirty) continue;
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
  if (membershipChanged_) {
    sweep_.erase(std::remove_if(sweep_.begin(), sweep_.end(),
                                [](const Record* r) { return r->removed || !r->desc.enabled; }),
                 sweep_.end());
    std::vector<Record*> present(sweep_);
    std::sort(present.begin(), present.end());
    for (const auto& slot : records_) {
      Record* r = slot.get();
      if (r && !r->removed && r->desc.enabled && !std::binary_search(present.begin(), present.end(), r))
        sweep_.push_back(r);
    }
    membershipChanged_ = false;
  }
  // Insertion sort by left edge, then id: the order barely changes between steps.
  auto before = [](const Record* x, const Record* y) {
    const float xa = x->world.bounds().min.x, ya = y->world.bounds().min.x;
    return xa < ya || (xa == ya && x->id < y->id);
  };
  for (std::size_t i = 1; i < sweep_.size(); ++i) {
    Record* r = sweep_[i];
    std::size_t j = i;
    while (j > 0 && before(r, sweep_[j - 1])) {
      sweep_[j] = sweep_[j - 1];
      --j;
    }
    sweep_[j] = r;
  }

  std::vector<Pair>& current = scratchCurrent_;
  current.clear();
  for (std::size_t i = 0; i < sweep_.size(); ++i) {
    const Record& a = *sweep_[i];
    const Bounds2& ab = a.world.bounds();
    if (ab.empty()) continue;
    for (std::size_t j = i + 1; j < sweep_.size(); ++j) {
      const Record& b = *sweep_[j];
      const Bounds2& bb = b.world.bounds();
      if (bb.min.x > ab.max.x) break;
      if (bb.empty() || bb.min.y > ab.max.y || bb.max.y < ab.min.y || !Meets(a, b)) continue;
      if (!a.world.Overlaps(b.world)) continue;
      current.push_back({std::min(a.id, b.id), std::max(a.id, b.id),
                         !a.desc.isTrigger && !b.desc.isTrigger});
    }
  }
  std::sort(current.begin(), current.end());

  std::vector<Pair> ended, began;
  std::set_difference(contacts_.begin(), contacts_.end(), current.begin(), current.end(),
                      std::back_inserter(ended));
  std::set_difference(current.begin(), current.end(), contacts_.begin(), contacts_.end(),
                      std::back_inserter(began));
  contacts_.swap(current);
  // Colliders removed before this pass are kept until their exits are out.
  std::vector<ColliderId> purge;
  purge.swap(removed_);

  SortForDispatch(ended);
  SortForDispatch(began);
  for (const Pair& p : ended) Dispatch(p, false);
  for (const Pair& p : began) Dispatch(p, true);

  for (ColliderId id : purge) {
    Record* r = records_[id - 1].get();
    if (r->queued) dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), r), dirty_.end());
    records_[id - 1].reset();
  }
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
  std::vector<QueryIndex::Value> values;
  for (const auto& slot : records_) {
    const Record* r = slot.get();
    if (!r || r->removed || !r->desc.enabled || r->world.bounds().empty()) continue;
    const Bounds2& b = r->world.bounds();
    values.push_back({QueryIndex::Box({b.min.x, b.min.y}, {b.max.x, b.max.y}), r->id});
  }
  query_->tree = decltype(query_->tree)(values.begin(), values.end());
  queryDirty_ = false;
}

template <class Fn>
void PhysicsWorld2D::ForEachQueryCandidate(const Bounds2& box, LayerBits mask, Fn&& fn) const {
  RebuildQueryIndex();
  std::vector<QueryIndex::Value> found;
  query_->tree.query(
      bgi::intersects(QueryIndex::Box({box.min.x, box.min.y}, {box.max.x, box.max.y})),
      std::back_inserter(found));
  std::vector<ColliderId> ids;
  ids.reserve(found.size());
  for (const auto& v : found) ids.push_back(v.second);
  std::sort(ids.begin(), ids.end());
  for (ColliderId id : ids) {
    Record* r = Find(id);
    if (r && (mask & LayerBit(CurrentLayer(*r))) != 0) fn(*r);
  }
}

std::vector<RaycastHit> PhysicsWorld2D::RaycastAll(Vector2 origin, Vector2 direction,
                                                   float maxDistance, LayerBits mask) const {
  std::vector<RaycastHit> hits;
  const float len = direction.magnitude();
  if (!(len > 1e-5f) || !(maxDistance >= 0.0f) || !std::isfinite(origin.x) || !std::isfinite(origin.y))
    return hits;
  const Vector2 dir = direction / len;
  RebuildQueryIndex();
  // An endless ray only needs to reach past every collider.
  float reach = maxDistance;
  if (!std::isfinite(reach)) {
    if (query_->tree.empty()) return hits;
    const auto tb = query_->tree.bounds();
    const Vector2 lo{bg::get<bg::min_corner, 0>(tb), bg::get<bg::min_corner, 1>(tb)};
    const Vector2 hi{bg::get<bg::max_corner, 0>(tb), bg::get<bg::max_corner, 1>(tb)};
    reach = std::max((lo - origin).magnitude(), (hi - origin).magnitude()) +
            std::max((hi - lo).magnitude(), 1.0f);
  }
  Bounds2 box;
  box.Encapsulate(origin);
  box.Encapsulate(origin + dir * reach);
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
  std::vector<RaycastHit> hits = RaycastAll(origin, direction, maxDistance, mask);
  if (hits.empty()) return std::nullopt;
  return hits.front();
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

bool PhysicsWorld2D::ContainsPoint(ColliderId id, Vector2 p) const {
  const WorldShape* w = World(id);
  return w && w->ContainsPoint(p);
}

}  // namespace engine
