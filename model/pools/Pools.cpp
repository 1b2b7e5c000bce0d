/*
 * Keeps the process-wide table of pool collections and the life cycle of each collection. Awake
 * enters a collection under its key and builds its pools, GetCollection and FindPool lead from a
 * key and a template to a pool, and OnDestroy removes the entry. The spawner instantiates the
 * collections whose key is still free.
 */
#include "model/pools/Pools.h"

#include "engine/core/Runtime.h"

namespace slugrace {
namespace {

// The transparent comparator lets find take a string_view without building a string.
struct Registry {
  std::map<std::string, engine::Ref<Pools>, std::less<>> pools;
  const engine::Runtime* owner = nullptr;
};

// The table belongs to one run: a new runtime starts it empty.
Registry& Table() {
  // The owner check runs on every access, so code must reach the map through Table() to avoid
  // entries of an earlier runtime.
  static Registry registry;
  const engine::Runtime* current = engine::Runtime::Current();
  if (registry.owner != current) {
    registry.pools.clear();
    registry.owner = current;
  }
  return registry;
}

}  // namespace

void Despawn(ITemplatePoolItem* item) {
  if (!item) return;
  // Empty once the pool is gone; otherwise this shared pointer keeps the pool alive during the
  // call.
  auto pool = item->SourcePool();
  if (!pool) {
    engine::Log::Warning("The instance has no pool to return to");
    return;
  }
  pool->DespawnItem(item);
}

void TemplatePoolItem::Reset() { Template = transform(); }

Pools* Pools::GetCollection(std::string_view poolsCollectionKey, bool logMissingPool) {
  auto& table = Table().pools;
  auto it = table.find(poolsCollectionKey);
  if (it == table.end()) {
    if (logMissingPool) {
      engine::Log::Warning("Couldn't find a pool collection with key " + std::string(poolsCollectionKey) +
                           ". Returning null.");
    }
    return nullptr;
  }
  // The entry is left in place, so IsRegistered still answers true for this key.
  if (IsGone(it->second)) {
    engine::Log::Error(
        "Something went wrong! A scene pool has been destroyed but the pools dictionary still contains its key. "
        "Returning null.");
    return nullptr;
  }
  return it->second.get();
}

bool Pools::IsRegistered(std::string_view poolsCollectionKey) {
  auto& table = Table().pools;
  return table.find(poolsCollectionKey) != table.end();
}

void Pools::ClearRegistry() { Table().pools.clear(); }

void Pools::Awake() {
  auto& table = Table().pools;
  if (table.find(collectionKey) != table.end()) {
    engine::Log::Warning("A scene pool with the same name key already exists. The instance will be destroyed");
    engine::Destroy(gameObject());
    // Returning before registered_ is set makes OnDestroy of the refused duplicate do nothing.
    return;
  }
  // Entered before the pools are built, so the key is already taken while their instances are
  // made.
  table.emplace(collectionKey, engine::Ref<Pools>(this));
  registered_ = true;

  for (const TemplatePoolData& definition : templatePools) {
    if (!definition.templatePoolItem || !definition.makePool) {
      engine::Log::Warning("Null template pool detected in pool collection " + collectionKey + ". Skipping");
      continue;
    }
    // The first definition of a template wins, because pools are looked up by the template's
    // address alone.
    if (poolsByTemplate.count(definition.templatePoolItem)) {
      engine::Log::Warning("Template " + definition.templatePoolItem->name + " has two pools in collection " +
                           collectionKey + ". Skipping the second");
      continue;
    }
    poolsByTemplate.emplace(definition.templatePoolItem,
                            definition.makePool(*definition.templatePoolItem, definition.PreAllocationCount, transform()));
  }
  if (isPersistent) engine::DontDestroyOnLoad(gameObject());
}

void Pools::OnDestroy() {
  if (!registered_) return;
  registered_ = false;
  // Only its own entry: a refused duplicate must not unregister the collection it lost to.
  auto& table = Table().pools;
  auto it = table.find(collectionKey);
  if (it != table.end() && it->second.get() == this) table.erase(it);
}

// Returns the pool untyped; GetTemplatePool then checks that it hands out the requested component
// kind.
std::shared_ptr<TemplatePoolBase> Pools::FindPool(const engine::ObjectTemplate* tmpl) const {
  if (!tmpl) {
    engine::Log::Error("A template pool was asked for without a template in collection " + collectionKey);
    return nullptr;
  }
  auto it = poolsByTemplate.find(tmpl);
  if (it == poolsByTemplate.end()) {
    engine::Log::Error("The template " + tmpl->name + " has no pool in collection " + collectionKey);
    return nullptr;
  }
  return it->second;
}

void ScenePoolsSpawner::Awake() {
  for (const PoolsCollectionTemplate* collection : poolsCollectionTemplates) {
    if (!collection) {
      engine::Log::Warning("Null pools collection detected in " + name() + ". Skipping");
      continue;
    }
    if (!Pools::IsRegistered(collection->collectionKey)) engine::Instantiate(collection->objectTemplate);
  }
}

}  // namespace slugrace
