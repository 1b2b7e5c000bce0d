#pragma once
// Named pool collections, registered process-wide by key, and the spawner that makes the
// collections a scene needs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "model/pools/KindName.h"
#include "model/pools/TemplatePool.h"

namespace slugrace {

// One pool definition of a collection: a template, pooled by its component T, with instances
// made in advance. Build it with Of<T>.
struct TemplatePoolData {
  const engine::ObjectTemplate* templatePoolItem = nullptr;
  int PreAllocationCount = 0;
  std::function<std::shared_ptr<TemplatePoolBase>(const engine::ObjectTemplate&, int, engine::Transform*)> makePool;

  template <class T>
  static TemplatePoolData Of(const engine::ObjectTemplate* tmpl, int preAllocationCount) {
    TemplatePoolData d;
    d.templatePoolItem = tmpl;
    d.PreAllocationCount = preAllocationCount;
    d.makePool = [](const engine::ObjectTemplate& t, int n, engine::Transform* parent) {
      return std::static_pointer_cast<TemplatePoolBase>(TemplatePool<T>::Create(t, n, parent));
    };
    return d;
  }
};

// A pool collection (a scene component). At creation it registers under its key and makes one
// pool per definition, with the idle instances under its own transform.
class Pools : public engine::Component {
 public:
  std::vector<TemplatePoolData> templatePools;
  std::string collectionKey;
  bool isPersistent = false;

  Pools() = default;
  Pools(std::string key, std::vector<TemplatePoolData> definitions, bool persistent = false)
      : templatePools(std::move(definitions)), collectionKey(std::move(key)), isPersistent(persistent) {}

  const std::string& CollectionKey() const { return collectionKey; }

  // The registered collection; none for a missing key (warned about when asked) or for one
  // whose collection has been destroyed (an error).
  static Pools* GetCollection(std::string_view poolsCollectionKey, bool logMissingPool = true);
  // Whether a collection holds the key (even one that is being destroyed).
  static bool IsRegistered(std::string_view poolsCollectionKey);
  // Forgets every registration (a new run starts; also done when a new runtime is current).
  static void ClearRegistry();

  // The pool of T made for that template; none, with an error, for a missing template, a
  // template without pool here, or a pool of another kind.
  template <class T>
  std::shared_ptr<TemplatePool<T>> GetTemplatePool(const engine::ObjectTemplate* tmpl) const {
    std::shared_ptr<TemplatePoolBase> pool = FindPool(tmpl);
    if (!pool) return nullptr;
    auto typed = std::dynamic_pointer_cast<TemplatePool<T>>(pool);
    if (!typed) {
      engine::Log::Error("The pool of template " + tmpl->name + " in collection " + collectionKey + " is a pool of " +
                         KindNameOf(pool->kind()) + ", not of " + KindName<T>());
      return nullptr;
    }
    return typed;
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<TemplatePoolBase> FindPool(const engine::ObjectTemplate* tmpl) const;

  std::map<const engine::ObjectTemplate*, std::shared_ptr<TemplatePoolBase>> poolsByTemplate;
  bool registered_ = false;
};

// A collection template as the spawner knows it: the key its collection registers under and
// the template that makes the collection's object.
struct PoolsCollectionTemplate {
  std::string collectionKey;
  engine::ObjectTemplate objectTemplate;
};

// Makes, at creation, every listed collection whose key is not registered yet (as a root).
class ScenePoolsSpawner : public engine::Component {
 public:
  std::vector<const PoolsCollectionTemplate*> poolsCollectionTemplates;

  ScenePoolsSpawner() = default;
  explicit ScenePoolsSpawner(std::vector<const PoolsCollectionTemplate*> templates)
      : poolsCollectionTemplates(std::move(templates)) {}

 protected:
  void Awake() override;
};

// Marks spawner groups that draw in parallel; it holds nothing.
class SpawnerParallelWeight : public engine::Component {};

}  // namespace slugrace
