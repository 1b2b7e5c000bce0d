/*
 * Creates game objects, drives the callbacks of their components, and destroys them. Everything is
 * listed in one shared World. RefreshComponent is the central step: it compares the state a
 * component should be in with the state it has, then issues Awake, OnEnable or OnDisable, and
 * attaching, activating, instantiating and destroying all lead to it. Destroy marks and queues,
 * while ProcessDestroys later runs the final callbacks and frees the memory. Freed entries leave
 * null slots in the World lists until Compact closes them. Callbacks may change the hierarchy
 * under the running code, so Refs are held across them and conditions are tested again afterwards.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

// --- Object ---------------------------------------------------------------------------------

namespace {
std::uint64_t NextInstanceId() {
  static std::uint64_t next = 1;
  return next++;
}
}  // namespace

Object::Object() : life_(std::make_shared<detail::Liveness>()), id_(NextInstanceId()) {}
// A Ref shares this block and keeps it allocated after the object is gone, which is how its get()
// can turn null.
Object::~Object() { life_->alive = false; }

// --- Component ------------------------------------------------------------------------------

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string empty;
  return gameObject_ ? gameObject_->name() : empty;
}

// Before the component is attached this stores just the flag; the refresh in AttachComponent acts
// on it later.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_) detail::Lifecycle::RefreshComponent(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!enabledState_ || dying_) {
    Log::Error("Routine not started: " + name() + " is not active and enabled");
    return {};
  }
  return detail::StartRoutineFor(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
  auto s = handle.state().lock();
  // A handle to a routine with a different owner is ignored.
  if (s && s->owner == this) StopRoutine(handle);
}

void Component::StopAllCoroutines() { detail::StopRoutinesOf(this); }

// --- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  detail::World& w = detail::GetWorld();
  auto* g = new GameObject(std::move(name));
  g->worldIndex_ = w.objects.size();
  w.objects.push_back(g);
  auto t = std::make_unique<Transform>();
  t->gameObject_ = g;
  // The Transform takes no part in the lifecycle: it counts as awoken from the start, is not
  // passed to RegisterComponent, and RefreshComponent returns early for it.
  t->awoken_ = true;
  g->transform_ = t.get();
  g->components_.push_back(std::move(t));
  // A parent that is being destroyed is passed over and the new object becomes a root, so a
  // callback cannot add to a dying subtree this way.
  if (parent && parent->gameObject() && !parent->gameObject()->dying_) {
    GameObject* p = parent->gameObject();
    g->parent_ = p;
    p->children_.push_back(g);
    g->scene_ = p->scene_;
  } else {
    g->scene_ = w.building ? w.building : detail::ActiveSceneData();
  }
  return g;
}

GameObject* GameObject::Find(std::string_view name) {
  for (GameObject* g : detail::GetWorld().objects) {
    // The null test is needed because destroyed objects leave empty slots until Compact runs.
    if (g && !g->destroyRequested() && g->name_ == name && g->activeInHierarchy()) return g;
  }
  return nullptr;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_) {
    if (!g->activeSelf_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  detail::Lifecycle::Refresh(this);
}

Scene GameObject::scene() const {
  if (!scene_) return {};
  return Scene(scene_->handle, scene_->name);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // Stored and registered before the refresh, so that Awake can already find the component through
  // its object.
  detail::RegisterComponent(raw);
  detail::Lifecycle::RefreshComponent(raw);
}

// --- Templates ------------------------------------------------------------------------------

namespace {
GameObject* BeginInstantiate(const ObjectTemplate& original) {
  GameObject* g = GameObject::Create(original.name, nullptr);
  detail::Lifecycle::SetConstructing(g, true);
  if (original.build) original.build(*g);
  return g;
}
}  // namespace

GameObject* Instantiate(const ObjectTemplate& original, Transform* parent) {
  GameObject* g = BeginInstantiate(original);
  // The clone still counts as under construction here, so Awake and OnEnable wait until it has its
  // parent. Refresh then starts the whole clone, or nothing yet if the parent is inactive.
  if (parent) g->transform()->SetParent(parent, false);
  detail::Lifecycle::SetConstructing(g, false);
  detail::Lifecycle::Refresh(g);
  return g;
}

GameObject* Instantiate(const ObjectTemplate& original, Vector3 position, Vector3 eulerAngles, Transform* parent) {
  GameObject* g = BeginInstantiate(original);
  if (parent) g->transform()->SetParent(parent, false);
  // World placement follows SetParent, because attaching with the local placement kept would move
  // a clone that was placed first.
  g->transform()->SetPosition(position);
  g->transform()->SetEulerAngles(eulerAngles);
  detail::Lifecycle::SetConstructing(g, false);
  detail::Lifecycle::Refresh(g);
  return g;
}

// --- Destruction ----------------------------------------------------------------------------

void Destroy(Object* object) {
  if (!object || object->destroyRequested()) return;
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("A Transform cannot be destroyed on its own; destroy its GameObject");
    return;
  }
  if (auto* g = dynamic_cast<GameObject*>(object)) {
    // This overload marks the children too, so a later Destroy on one of them returns early and
    // does not queue it again.
    detail::Lifecycle::MarkRequested(g);
  } else {
    detail::Lifecycle::MarkRequested(object);
  }
  detail::GetWorld().destroyList.emplace_back(object);
}

void Destroy(Object* object, float delaySeconds) {
  if (!object) return;
  // Written as a negation so that NaN, like zero and negative delays, takes the path without a
  // delay.
  if (!(delaySeconds > 0.0f)) {
    Destroy(object);
    return;
  }
  // Held as a Ref because the object may be freed before its time comes; the entry then yields
  // null and is dropped.
  detail::GetWorld().delayedDestroys.push_back({Time::timeAsDouble() + delaySeconds, Ref<Object>(object)});
}

bool IsDestroyed(const Object* object) { return !object || object->destroyRequested(); }

void DontDestroyOnLoad(GameObject* object) {
  if (!object || object->destroyRequested()) return;
  GameObject* root = object;
  while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
  if (root != object) Log::Warning("DontDestroyOnLoad applies to the root of " + object->name());
  detail::World& w = detail::GetWorld();
  if (!w.persistentScene) {
    w.persistentScene = std::make_unique<detail::SceneData>();
    w.persistentScene->handle = -1;
    w.persistentScene->name = "DontDestroyOnLoad";
    w.persistentScene->persistent = true;
  }
  // Must be read before the subtree changes scene, since InConstruction looks at the scene of the
  // root.
  const bool wasBuilding = detail::Lifecycle::InConstruction(root);
  detail::Lifecycle::SetSubtreeScene(root, w.persistentScene.get());
  // Taken out of a scene still being built: that scene's activation will not reach it.
  if (wasBuilding) detail::Lifecycle::Refresh(root);
}

// --- World and lifecycle --------------------------------------------------------------------

namespace detail {

World& GetWorld() {
  static World w;
  return w;
}

const std::vector<Component*>& AllComponents() { return GetWorld().components; }
const std::vector<GameObject*>& AllObjects() { return GetWorld().objects; }

void RegisterComponent(Component* c) {
  World& w = GetWorld();
  c->worldIndex_ = w.components.size();
  w.components.push_back(c);
}

namespace {
// Tested right before each callback, so a component destroyed by an earlier one in the same pass
// is left out.
bool Skipped(const Component* c) { return c->destroyRequested() || c->gameObject()->destroyRequested(); }
}  // namespace

bool Lifecycle::InConstruction(const GameObject* g) {
  const GameObject* root = g;
  for (const GameObject* p = g; p; p = p->parent_) {
    if (p->constructing_) return true;
    root = p;
  }
  return root->scene_ && root->scene_->building;
}

void Lifecycle::SetConstructing(GameObject* g, bool constructing) { g->constructing_ = constructing; }

void Lifecycle::MarkRequested(Object* o) { o->MarkDestroyRequested(); }

void Lifecycle::MarkRequested(GameObject* g) {
  g->MarkDestroyRequested();
  for (GameObject* child : g->children_) MarkRequested(child);
}

// Brings one component in line with its flags and its object; calling it again without a change
// does nothing. Awake depends on the object being live, not on enabled_, so a disabled component
// still gets Awake but no OnEnable.
void Lifecycle::RefreshComponent(Component* c) {
  GameObject* g = c->gameObject_;
  if (!g || c == g->transform_) return;
  auto live = [&] { return !c->dying_ && !g->dying_ && !InConstruction(g) && g->activeInHierarchy(); };
  if (!c->awoken_ && live()) {
    // Set before the call because Awake can lead back here, for example through SetEnabled, and
    // must not run twice.
    c->awoken_ = true;
    Ref<Component> keep(c);
    c->Awake();
    if (!keep) return;
  }
  // Evaluated afresh after Awake. If Awake called SetEnabled(false), due is false and
  // enabledState_ is still false, so neither OnEnable nor OnDisable runs.
  bool due = c->awoken_ && c->enabled_ && live();
  if (due && !c->enabledState_) {
    c->enabledState_ = true;
    // Keeps a single entry for a component that is switched off and on again before its first
    // Start.
    if (!c->started_ && !c->inStartList_) {
      c->inStartList_ = true;
      GetWorld().startList.emplace_back(c);
    }
    c->OnEnable();
  } else if (!due && c->enabledState_) {
    // Cleared first, so that StartCoroutine is refused inside OnDisable.
    c->enabledState_ = false;
    StopRoutinesOf(c);
    c->OnDisable();
  }
}

void Lifecycle::Refresh(GameObject* root) {
  Ref<GameObject> keep(root);
  // Goes by index and reads the size each time, because a callback may add components and
  // reallocate the vector.
  for (std::size_t i = 0; keep && i < root->components_.size(); ++i) {
    RefreshComponent(root->components_[i].get());
  }
  if (!keep) return;
  // Works on a copy, since callbacks may free or move children; a child that has left this parent
  // is skipped.
  std::vector<Ref<GameObject>> children(root->children_.begin(), root->children_.end());
  for (auto& child : children) {
    GameObject* ch = child.get();
    if (ch && keep && ch->parent_ == root) Refresh(ch);
  }
}

void Lifecycle::RunStarts() {
  World& w = GetWorld();
  while (!w.startList.empty()) {
    // Taken out as a batch. Components enabled by a Start go into the emptied list, and the outer
    // loop starts them within the same call.
    auto list = std::move(w.startList);
    w.startList.clear();
    for (auto& ref : list) {
      Component* c = ref.get();
      if (!c) continue;
      c->inStartList_ = false;
      // A component disabled before its turn is dropped here. Its list flag is already cleared, so
      // enabling it again queues it anew.
      if (c->started_ || !c->enabledState_ || Skipped(c)) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

namespace {
// Creation order; components added during the pass wait for the next one.
template <class F>
void Pass(F call, bool startedOnly = true) {
  World& w = GetWorld();
  // Compact does nothing while this is above zero, so indices hold during the loop even when
  // callbacks destroy or add components.
  ++w.iterating;
  const std::size_t n = w.components.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = w.components[i];
    if (c && c->isActiveAndEnabled() && (c->started() || !startedOnly) && !Skipped(c)) call(c);
  }
  --w.iterating;
}

// Waits end with this tolerance, so float frame times that add up to the delay count.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void Lifecycle::UpdatePass() { Pass([](Component* c) { c->Update(); }); }
void Lifecycle::FixedUpdatePass() { Pass([](Component* c) { c->FixedUpdate(); }); }
void Lifecycle::LateUpdatePass() { Pass([](Component* c) { c->LateUpdate(); }); }

void Lifecycle::ProcessDestroys() {
  World& w = GetWorld();
  const double now = Time::timeAsDouble();
  for (auto it = w.delayedDestroys.begin(); it != w.delayedDestroys.end();) {
    // With an entry due at 0.3 and a clock at 0.2999999, the gap of 0.0000001 is within the
    // tolerance and the entry runs now. Destroy puts the object on destroyList, which is emptied
    // further down in this call.
    if (it->time <= now + kTimeTolerance) {
      if (Object* o = it->object.get()) Destroy(o);
      it = w.delayedDestroys.erase(it);
    } else {
      ++it;
    }
  }
  // OnDisable/OnDestroy may destroy further objects: those go in the same pass.
  while (!w.destroyList.empty()) {
    auto list = std::move(w.destroyList);
    w.destroyList.clear();
    for (auto& ref : list) {
      Object* o = ref.get();
      if (!o) continue;
      if (auto* g = dynamic_cast<GameObject*>(o)) {
        DestroyObjectNow(g);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(c);
      }
    }
  }
}

// Goes through the whole subtree in phases: mark, OnDisable, OnDestroy, unlink, free. Memory goes
// last so that callbacks can still reach parents, children and siblings. The marks must cover the
// subtree before Refresh, because dying_ is what makes enabled components no longer due.
void Lifecycle::DestroyObjectNow(GameObject* g) {
  if (!g || g->dying_) return;
  Ref<GameObject> keep(g);
  auto markDying = [](auto&& self, GameObject* o) -> void {
    o->dying_ = true;
    o->MarkDestroyRequested();
    for (GameObject* ch : o->children_) self(self, ch);
  };
  markDying(markDying, g);
  Refresh(g);  // OnDisable of everything enabled, parents first
  // OnDestroy, parents first.
  std::vector<Ref<GameObject>> order;
  auto collect = [&](auto&& self, GameObject* o) -> void {
    order.emplace_back(o);
    for (GameObject* ch : o->children_) self(self, ch);
  };
  collect(collect, g);
  for (auto& ref : order) {
    GameObject* o = ref.get();
    if (!o) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      // Siblings stay visible to each other's OnDestroy until the object goes.
      Component* c = o->components_[i].get();
      if (c == o->transform_ || c->destroyCalled_) continue;
      c->destroyCalled_ = true;
      // A component whose object was never active has not run Awake, so it gets no OnDestroy
      // either.
      if (c->awoken_) c->OnDestroy();
      StopRoutinesOf(c);
    }
  }
  if (!keep) return;
  // The parent survives, so its child list must not keep a pointer to the freed object.
  if (g->parent_) {
    auto& siblings = g->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), g), siblings.end());
    g->parent_ = nullptr;
  }
  World& w = GetWorld();
  auto free = [&](auto&& self, GameObject* o) -> void {
    for (GameObject* ch : o->children_) self(self, ch);
    o->children_.clear();
    for (auto& c : o->components_) {
      if (c.get() != o->transform_ && c->worldIndex_ < w.components.size() &&
          w.components[c->worldIndex_] == c.get()) {
        // Set to null, not erased, so that a running pass and the stored indices of other
        // components stay valid.
        w.components[c->worldIndex_] = nullptr;
        w.holes = true;
      }
    }
    if (o->worldIndex_ < w.objects.size() && w.objects[o->worldIndex_] == o) {
      w.objects[o->worldIndex_] = nullptr;
      w.holes = true;
    }
    delete o;
  };
  free(free, g);
}

void Lifecycle::DestroyComponentNow(Component* c) {
  if (!c || c->dying_) return;
  GameObject* g = c->gameObject_;
  Ref<Component> keep(c);
  // Set first, as this makes RefreshComponent see the component as no longer due and hides it from
  // lookups on its object.
  c->dying_ = true;
  RefreshComponent(c);  // OnDisable when enabled
  if (keep && c->awoken_ && !c->destroyCalled_) {
    c->destroyCalled_ = true;
    c->OnDestroy();
  }
  if (!keep) return;
  StopRoutinesOf(c);
  World& w = GetWorld();
  if (c->worldIndex_ < w.components.size() && w.components[c->worldIndex_] == c) {
    w.components[c->worldIndex_] = nullptr;
    w.holes = true;
  }
  auto& list = g->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  // The list owns the component, so this frees it and c must not be used afterwards.
  if (it != list.end()) list.erase(it);
}

void Lifecycle::Compact() {
  World& w = GetWorld();
  // Moving entries during a pass would make it skip some, so the holes stay until a later call.
  if (w.iterating != 0 || !w.holes) return;
  w.holes = false;
  std::erase(w.objects, nullptr);
  std::erase(w.components, nullptr);
  // Stored indices must match the closed-up lists: with slots A, null, C, object C moves from
  // index 2 to 1. Destruction relies on them to find the right slot.
  for (std::size_t i = 0; i < w.objects.size(); ++i) w.objects[i]->worldIndex_ = i;
  for (std::size_t i = 0; i < w.components.size(); ++i) w.components[i]->worldIndex_ = i;
}

void Lifecycle::SendPause(bool paused) {
  // Passing false includes active and enabled components that have not had Start yet.
  Pass([paused](Component* c) { c->OnApplicationPause(paused); }, false);
}

void Lifecycle::SendQuit() {
  Pass([](Component* c) { c->OnApplicationQuit(); }, false);
}

void Lifecycle::SetSubtreeScene(GameObject* g, SceneData* s) {
  g->scene_ = s;
  for (GameObject* ch : g->children_) SetSubtreeScene(ch, s);
}

void Lifecycle::DestroyAll() {
  World& w = GetWorld();
  // OnDestroy may create objects; give up after a few rounds rather than loop for ever.
  for (int round = 0; round < 8; ++round) {
    // Roots are gathered first because destroying them changes w.objects.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* g : w.objects) {
      if (g && !g->parent_) roots.emplace_back(g);
    }
    if (roots.empty()) break;
    for (auto& r : roots) {
      if (GameObject* g = r.get()) DestroyObjectNow(g);
    }
  }
  // Requests queued by callbacks during the rounds are dropped, so they do not carry over into a
  // later frame.
  w.destroyList.clear();
  w.delayedDestroys.clear();
  w.startList.clear();
  Compact();
}

}  // namespace detail

}  // namespace engine
