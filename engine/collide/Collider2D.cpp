/*
 * Ties components to colliders in one shared physics world. Awake adds a description to the world
 * and files the returned id in a registry, enabling and disabling switch it, and destruction takes
 * it out of both. Setters store the value in the component and pass it on once there is an id, so
 * they work before Awake too. Contacts come back through Notify, and queries turn the world's ids
 * into components through FromId.
 */
#include "engine/collide/Collider2D.h"

#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Never destroyed: components may still unregister while statics go at exit.
std::unordered_map<ColliderId, Collider2D*>& Registry() {
  static auto* registry = new std::unordered_map<ColliderId, Collider2D*>();
  return *registry;
}

}  // namespace

PhysicsWorld2D& Physics2D::world() {
  // Never destroyed, for the same reason as the registry.
  static PhysicsWorld2D* world = [] {
    auto* w = new PhysicsWorld2D();
    // The step hook is added together with the world, so this world is not stepped by the runtime
    // until something first asks for it, and the hook is added once.
    Runtime::physicsStepHooks().Add([w] { w->Step(); });
    return w;
  }();
  return *world;
}

Collider2D::Collider2D(ColliderShape shape, bool isTrigger)
    : shape_(std::move(shape)), isTrigger_(isTrigger) {}

Collider2D::~Collider2D() { Unregister(); }

Collider2D* Collider2D::FromId(ColliderId id) {
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

void Collider2D::Awake() {
  ColliderDesc d;
  d.shape = shape_;
  d.isTrigger = isTrigger_;
  d.group = group_;
  d.order = order_;
  d.enabled = false;  // OnEnable follows at once
  d.layer = 0;
  GameObject* owner = gameObject();
  // Layer and matrix are read through the owner when the world asks, so changes to them need no
  // call here. The lambdas hold bare pointers, as the handlers hold this, so the collider must
  // leave the world before its object goes.
  d.layerSource = [owner] { return owner->layer(); };
  Transform* t = transform();
  d.transformSource = [t] { return t->localToWorldMatrix(); };
  d.handler.onTriggerEnter = [this](const Contact& c) { Notify(Notice::Enter, c); };
  d.handler.onTriggerExit = [this](const Contact& c) { Notify(Notice::Exit, c); };
  d.handler.onSolidBegin = [this](const Contact& c) { Notify(Notice::SolidBegin, c); };
  d.user = this;
  id_ = Physics2D::world().Add(std::move(d));
  Registry()[id_] = this;
}

void Collider2D::OnEnable() {
  if (id_) Physics2D::world().SetEnabled(id_, true);
}

void Collider2D::OnDisable() {
  if (id_) Physics2D::world().SetEnabled(id_, false);
}

void Collider2D::OnDestroy() { Unregister(); }

void Collider2D::Unregister() {
  // Both OnDestroy and the destructor come here; the cleared id makes the second call do nothing.
  if (!id_) return;
  Registry().erase(id_);
  Physics2D::world().Remove(id_);
  id_ = 0;
}

void Collider2D::SetShape(ColliderShape shape) {
  shape_ = std::move(shape);
  if (id_) Physics2D::world().SetShape(id_, shape_);
}

void Collider2D::SetPaths(Paths paths) {
  shape_.kind = ColliderShape::Kind::Region;
  shape_.paths = std::move(paths);
  if (id_) Physics2D::world().SetShape(id_, shape_);
}

void Collider2D::SetPath(std::size_t index, Path path) {
  shape_.kind = ColliderShape::Kind::Region;
  // Skipped indices get empty paths: setting index 2 on a shape with one path leaves index 1
  // empty.
  if (shape_.paths.size() <= index) shape_.paths.resize(index + 1);
  shape_.paths[index] = std::move(path);
  if (id_) Physics2D::world().SetShape(id_, shape_);
}

void Collider2D::SetTrigger(bool isTrigger) {
  isTrigger_ = isTrigger;
  if (id_) Physics2D::world().SetTrigger(id_, isTrigger);
}

void Collider2D::SetGroup(std::uint32_t group) {
  group_ = group;
  if (id_) Physics2D::world().SetGroup(id_, group);
}

void Collider2D::SetDispatchOrder(int order) {
  order_ = order;
  if (id_) Physics2D::world().SetOrder(id_, order);
}

// Null before Awake and after Unregister. Though const, it writes the current matrix into the
// shared world.
const WorldShape* Collider2D::worldShape() const {
  if (!id_) return nullptr;
  // Placement now, not as of the last step: callers test points right after moving things.
  Physics2D::world().SetTransform(id_, transform()->localToWorldMatrix());
  return Physics2D::world().World(id_);
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
  const WorldShape* w = worldShape();
  return w && w->ContainsPoint(worldPoint);
}

void Collider2D::Notify(Notice notice, const Contact& c) {
  GameObject* owner = gameObject();
  if (!owner || !owner->activeInHierarchy()) return;  // an inactive object gets no messages
  // The other component is null when its id is not in the registry; c.other still names the
  // collider.
  Contact2D contact{this, FromId(c.other), c.other, c.otherLayer};
  for (ContactListener2D* l : owner->GetComponents<ContactListener2D>()) {
    switch (notice) {
      case Notice::Enter: l->OnTriggerEnter2D(contact); break;
      case Notice::Exit: l->OnTriggerExit2D(contact); break;
      case Notice::SolidBegin: l->OnCollisionEnter2D(contact); break;
    }
  }
}

// The world stores which layers collide, so the flag is inverted here and in the getter.
void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) { world().SetLayersCollide(a, b, !ignore); }

bool Physics2D::GetIgnoreLayerCollision(int a, int b) { return !world().LayersCollide(a, b); }

void Physics2D::SyncTransforms() { world().SyncTransforms(); }

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                LayerBits mask) {
  std::vector<RaycastHit2D> out;
  // Hits without a component stay in the list with a null pointer, unlike in OverlapPointAll,
  // which drops them.
  for (const RaycastHit& h : world().RaycastAll(origin, direction, distance, mask))
    out.push_back({h.collider, Collider2D::FromId(h.collider), h.distance, h.point});
  return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerBits mask) {
  std::optional<RaycastHit> h = world().Raycast(origin, direction, distance, mask);
  if (!h) return {};
  return {h->collider, Collider2D::FromId(h->collider), h->distance, h->point};
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 p, LayerBits mask) {
  std::vector<Collider2D*> out;
  for (ColliderId id : world().OverlapPoint(p, mask))
    if (Collider2D* c = Collider2D::FromId(id)) out.push_back(c);
  return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 p, LayerBits mask) {
  // Takes the first in the world's order that has a component, so a point covered only by
  // colliders without one gives null.
  std::vector<Collider2D*> all = OverlapPointAll(p, mask);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine
