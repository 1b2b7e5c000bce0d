#pragma once
// Pools of deactivated instances of one object template, for reuse.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Vector.h"
#include "model/pools/KindName.h"

namespace slugrace {

class TemplatePoolBase;

// Whether a referenced component is gone or going, with its object or on its own.
template <class T>
bool IsGone(const engine::Ref<T>& ref) {
  T* p = ref.get();
  return !p || ref.IsDestroyed() || !p->gameObject() || p->gameObject()->destroyRequested();
}

// What a pooled instance carries: the pool that made it (none once that pool is gone).
class ITemplatePoolItem {
 public:
  virtual ~ITemplatePoolItem() = default;
  std::shared_ptr<TemplatePoolBase> SourcePool() const { return sourcePool_.lock(); }
  void SetSourcePool(const std::shared_ptr<TemplatePoolBase>& pool) { sourcePool_ = pool; }

 private:
  std::weak_ptr<TemplatePoolBase> sourcePool_;
};

// A world rotation in Euler degrees, a type of its own so that Spawn(position) and
// Spawn(rotation) cannot be confused.
struct EulerRotation {
  explicit EulerRotation(engine::Vector3 d = {}) : degrees(d) {}
  engine::Vector3 degrees;
};

class TemplatePoolBase : public std::enable_shared_from_this<TemplatePoolBase> {
 public:
  virtual ~TemplatePoolBase() = default;
  TemplatePoolBase(const TemplatePoolBase&) = delete;
  TemplatePoolBase& operator=(const TemplatePoolBase&) = delete;

  const engine::ObjectTemplate& templateObject() const { return *template_; }
  // Parent of the idle instances; none once its object is gone.
  engine::Transform* PoolTransform() const { return poolTransform_.get(); }
  // The component kind this pool hands out.
  virtual const std::type_info& kind() const = 0;
  // Despawn for an item of any kind; used by the item-side Despawn.
  virtual void DespawnItem(ITemplatePoolItem* item) = 0;
  virtual void DespawnAll() = 0;
  virtual void DestroyResidualInstances() = 0;
  virtual std::size_t idleCount() const = 0;
  virtual std::size_t spawnedCount() const = 0;

 protected:
  TemplatePoolBase(const engine::ObjectTemplate& tmpl, engine::Transform* poolTransform)
      : template_(&tmpl), poolTransform_(poolTransform) {}

  const engine::ObjectTemplate* template_;
  engine::Ref<engine::Transform> poolTransform_;
};

// Returns a pooled item to the pool that made it.
void Despawn(ITemplatePoolItem* item);

// The pool of one template, handing out its instances by their component T (a component that
// is also an ITemplatePoolItem). Instances in use are kept in the order they were handed out.
template <class T>
class TemplatePool final : public TemplatePoolBase {
  static_assert(std::is_base_of_v<engine::Component, T>, "pooled kinds are components");
  static_assert(std::is_base_of_v<ITemplatePoolItem, T>, "pooled kinds are pool items");

 public:
  // Makes `preAllocationCount` instances under `poolTransform` (world placement kept), each
  // deactivated and idle. The template must outlive the pool.
  static std::shared_ptr<TemplatePool> Create(const engine::ObjectTemplate& tmpl, int preAllocationCount,
                                              engine::Transform* poolTransform) {
    std::shared_ptr<TemplatePool> p(new TemplatePool(tmpl, poolTransform));
    for (int i = 0; i < preAllocationCount; ++i) {
      engine::GameObject* g = engine::Instantiate(tmpl);
      if (poolTransform) g->transform()->SetParent(poolTransform, true);
      T* item = p->Adopt(g);
      if (!item) continue;
      g->SetActive(false);
      p->pool_.push_back(item);
    }
    return p;
  }

  const std::type_info& kind() const override { return typeid(T); }

  // Each form takes one instance, places it as given (world position and rotation), activates
  // it and returns it; none only when the template cannot make a T. The forms with a parent
  // put it under that parent (a root for none); the others under the pool's transform.
  T* Spawn() { return Place(SpawnInstance(nullptr, false), nullptr, nullptr); }
  T* Spawn(engine::Transform* parent) { return Place(SpawnInstance(parent, true), nullptr, nullptr); }
  T* Spawn(engine::Vector3 position) { return Place(SpawnInstance(nullptr, false), &position, nullptr); }
  T* Spawn(EulerRotation rotation) { return Place(SpawnInstance(nullptr, false), nullptr, &rotation); }
  T* Spawn(engine::Transform* parent, engine::Vector3 position) {
    return Place(SpawnInstance(parent, true), &position, nullptr);
  }
  T* Spawn(engine::Transform* parent, EulerRotation rotation) {
    return Place(SpawnInstance(parent, true), nullptr, &rotation);
  }
  T* Spawn(engine::Vector3 position, EulerRotation rotation) {
    return Place(SpawnInstance(nullptr, false), &position, &rotation);
  }
  T* Spawn(engine::Transform* parent, engine::Vector3 position, EulerRotation rotation) {
    return Place(SpawnInstance(parent, true), &position, &rotation);
  }

  // `count` active instances: the idle ones first, in list order, then new ones. Every one of
  // them is put under `newParent` (a root for none), and appended to `spawnedInstances` when
  // given.
  void SpawnGroup(int count, engine::Transform* newParent, std::vector<T*>* spawnedInstances) {
    SpawnInstances(count, newParent, true, spawnedInstances);
  }
  // The same under the pool's transform.
  void SpawnGroup(int count, std::vector<T*>* spawnedInstances) {
    SpawnInstances(count, nullptr, false, spawnedInstances);
  }

  // Back to the idle list; an instance that is not in use from this pool only gets a warning.
  void Despawn(T* instance) {
    auto it = std::find_if(spawned_.begin(), spawned_.end(),
                           [&](const engine::Ref<T>& r) { return instance && r.get() == instance; });
    if (it == spawned_.end()) {
      engine::Log::Warning("The instance " + (instance ? instance->name() : std::string("(none)")) +
                           " does not belong to the pool of template " + template_->name);
      return;
    }
    spawned_.erase(it);
    DespawnInstance(instance);
  }

  void DespawnItem(ITemplatePoolItem* item) override { Despawn(dynamic_cast<T*>(item)); }

  void DespawnAll() override {
    std::vector<engine::Ref<T>> inUse;
    inUse.swap(spawned_);
    for (const auto& r : inUse) {
      if (!IsGone(r)) DespawnInstance(r.get());
    }
  }

  void DestroyResidualInstances() override {
    for (const auto& r : pool_) {
      if (!IsGone(r)) engine::Destroy(r.get()->gameObject());
    }
    pool_.clear();
  }

  std::size_t idleCount() const override { return pool_.size(); }
  std::size_t spawnedCount() const override { return spawned_.size(); }
  // Idle instances, front first (the next to be handed out).
  const std::deque<engine::Ref<T>>& pool() const { return pool_; }
  // Instances in use, in the order they were handed out.
  const std::vector<engine::Ref<T>>& spawnedInstances() const { return spawned_; }

 private:
  TemplatePool(const engine::ObjectTemplate& tmpl, engine::Transform* poolTransform)
      : TemplatePoolBase(tmpl, poolTransform) {}

  engine::Transform* ParentFor(engine::Transform* newParent, bool allowNullParent) const {
    return (allowNullParent || newParent) ? newParent : PoolTransform();
  }

  // The new object's T, linked to this pool; none (and the object destroyed) without one.
  T* Adopt(engine::GameObject* g) {
    T* item = g->GetComponent<T>();
    if (!item) {
      engine::Log::Error("The template " + template_->name + " has no " + KindName<T>() + " to pool");
      engine::Destroy(g);
      return nullptr;
    }
    item->SetSourcePool(shared_from_this());
    return item;
  }

  T* CreateNewInstance(engine::Transform* newParent, bool allowNullParent) {
    return Adopt(engine::Instantiate(*template_, ParentFor(newParent, allowNullParent)));
  }

  void WarnDestroyedIdle() const {
    engine::Log::Warning("An idle instance of the pool of template " + template_->name +
                         " was destroyed; it is dropped");
  }

  T* SpawnInstance(engine::Transform* newParent, bool allowNullParent) {
    T* instance = nullptr;
    while (!pool_.empty()) {
      engine::Ref<T> front = pool_.front();
      pool_.pop_front();
      if (!IsGone(front)) {
        instance = front.get();
        break;
      }
      WarnDestroyedIdle();
    }
    if (!instance) {
      instance = CreateNewInstance(newParent, allowNullParent);
    } else {
      instance->transform()->SetParent(ParentFor(newParent, allowNullParent), true);
    }
    if (instance) spawned_.push_back(instance);
    return instance;
  }

  void SpawnInstances(int count, engine::Transform* newParent, bool allowNullParent, std::vector<T*>* out) {
    if (count <= 0) return;
    const std::size_t k = std::min(static_cast<std::size_t>(count), pool_.size());
    for (std::size_t i = 0; i < k; ++i) {
      const engine::Ref<T>& idle = pool_[i];
      T* instance = nullptr;
      if (IsGone(idle)) {
        WarnDestroyedIdle();
        instance = CreateNewInstance(newParent, allowNullParent);
      } else {
        instance = idle.get();
        instance->transform()->SetParent(ParentFor(newParent, allowNullParent), true);
      }
      Hand(instance, out);
    }
    pool_.erase(pool_.begin(), pool_.begin() + static_cast<std::ptrdiff_t>(k));
    for (std::size_t i = k; i < static_cast<std::size_t>(count); ++i) {
      Hand(CreateNewInstance(newParent, allowNullParent), out);
    }
  }

  void Hand(T* instance, std::vector<T*>* out) {
    if (!instance) return;
    if (out) out->push_back(instance);
    instance->gameObject()->SetActive(true);
    spawned_.push_back(instance);
  }

  T* Place(T* instance, const engine::Vector3* position, const EulerRotation* rotation) {
    if (!instance) return nullptr;
    if (position) instance->transform()->SetPosition(*position);
    if (rotation) instance->transform()->SetEulerAngles(rotation->degrees);
    instance->gameObject()->SetActive(true);
    return instance;
  }

  void DespawnInstance(T* instance) {
    instance->gameObject()->SetActive(false);
    instance->transform()->SetParent(PoolTransform(), true);
    pool_.push_back(instance);
  }

  std::deque<engine::Ref<T>> pool_;
  std::vector<engine::Ref<T>> spawned_;
};

// The plain pooled component: put it on a template to pool that template by it.
class TemplatePoolItem : public engine::Component, public ITemplatePoolItem {
 public:
  engine::Ref<engine::Component> Template;
  // Authoring hook: the item points at its own transform.
  void Reset();
};

}  // namespace slugrace
