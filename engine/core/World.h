#pragma once
// Internal bookkeeping shared by the core's .cpp files: every live object and component in
// creation order, the scenes, and the deferred work of the frame. Not for game code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine::detail {

struct SceneData {
  int handle = 0;
  std::string name;
  bool loaded = true;
  bool building = false;     // its builder runs: no callbacks yet
  bool persistent = false;   // the scene of objects kept across loads
  std::uint64_t loadOrder = 0;
};

struct PendingSceneOp {
  enum Kind { Load, Unload } kind;
  std::string name;
  LoadSceneMode mode = LoadSceneMode::Single;
  int handle = 0;
};

struct World {
  std::vector<GameObject*> objects;     // creation order; null where freed
  std::vector<Component*> components;   // creation order; null where freed
  std::vector<Ref<Component>> startList;
  std::vector<Ref<Object>> destroyList;
  struct Delayed {
    double time;
    Ref<Object> object;
  };
  std::vector<Delayed> delayedDestroys;
  std::vector<std::unique_ptr<SceneData>> scenes;  // loaded scenes, load order
  std::unique_ptr<SceneData> persistentScene;
  SceneData* active = nullptr;
  SceneData* building = nullptr;  // the scene whose builder runs
  std::vector<PendingSceneOp> sceneOps;
  bool processingScenes = false;
  int nextSceneHandle = 1;
  std::uint64_t nextLoadOrder = 1;
  int iterating = 0;  // passes over the lists running; freed slots are compacted later
  bool holes = false;  // some slot was freed since the last compaction
  bool quitRequested = false;
  bool quitDone = false;
  bool paused = false;
};

World& GetWorld();

// Lifecycle work, in one place so every path (activation, re-parenting, enabling, building)
// follows the same order.
struct Lifecycle {
  static bool InConstruction(const GameObject* g);
  // Brings every component of the subtree to its due state (Awake, OnEnable or OnDisable),
  // parents before children, components in their order.
  static void Refresh(GameObject* root);
  static void RefreshComponent(Component* c);
  static void RunStarts();
  // Per-frame passes over components in creation order; those added during a pass wait.
  static void UpdatePass();
  static void FixedUpdatePass();
  static void LateUpdatePass();
  static void ProcessDestroys();
  static void DestroyObjectNow(GameObject* g);
  static void DestroyComponentNow(Component* c);
  static void Compact();
  static void SendPause(bool paused);
  static void SendQuit();
  static void SetSubtreeScene(GameObject* g, SceneData* s);
  static void SetConstructing(GameObject* g, bool constructing);
  static void MarkRequested(Object* o);
  static void MarkRequested(GameObject* g);  // the whole subtree
  // Destroys every object of every scene now (teardown).
  static void DestroyAll();
};

SceneData* ActiveSceneData();  // creates the first, untitled scene on demand
SceneData* FindScene(int handle);
void ProcessSceneOps();
void ResetWorld();  // destroys every object and scene, clears queues

}  // namespace engine::detail
