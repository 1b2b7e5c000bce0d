/*
 * Keeps the scene builders by name and carries out loads and unloads. A request is checked and
 * queued in the world; the queue is worked at once outside a frame, otherwise at the frame's end,
 * one operation at a time. A load builds the scene first, then activates its objects, then sends
 * the notices. The world owns the scene data, while a Scene value carries a handle and a name and
 * is looked up again by handle, so one whose scene is gone finds nothing. Handle 0 stands for no
 * scene.
 */
#include "engine/core/Scene.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// Created on first use, so Register works even from static initializers. The transparent
// comparison lets a string_view be looked up without building a string.
std::map<std::string, SceneManager::Builder, std::less<>>& Registry() {
  static std::map<std::string, SceneManager::Builder, std::less<>> r;
  return r;
}

Scene ValueOf(const detail::SceneData* s) { return s ? Scene(s->handle, s->name) : Scene(); }

// Names may repeat, since a scene can be loaded additively twice; the earliest one still loaded
// wins.
detail::SceneData* FindLoadedByName(std::string_view name) {
  for (auto& s : detail::GetWorld().scenes) {
    if (s->loaded && s->name == name) return s.get();
  }
  return nullptr;
}

// Makes `next` active: time scale back to 1, then the notice.
void ChangeActive(detail::SceneData* next) {
  detail::World& w = detail::GetWorld();
  Scene previous = ValueOf(w.active);
  w.active = next;
  Time::SetTimeScale(1.0f);
  SceneManager::activeSceneChanged().Invoke(previous, ValueOf(next));
}

void DestroySceneObjects(detail::SceneData* s) {
  // OnDestroy may create objects in the scene going away: those go too, a few rounds deep.
  for (int round = 0; round < 4; ++round) {
    // Refs, not raw pointers: destroying one root can run callbacks that destroy another, and that
    // entry must then read as null and be skipped.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* g : Scene(s->handle, s->name).GetRootGameObjects()) roots.emplace_back(g);
    if (roots.empty()) return;
    for (auto& r : roots) {
      if (GameObject* g = r.get()) detail::Lifecycle::DestroyObjectNow(g);
    }
    detail::Lifecycle::ProcessDestroys();
  }
}

// Whatever still claims a scene that is going (made by callbacks of its last objects) moves
// to `to`, so that no object points at a freed scene.
void Rehome(const detail::SceneData* from, detail::SceneData* to) {
  // Works on a scene already out of the loaded list, because roots are matched through their own
  // scene pointer. For the same reason `from` must still be alive here.
  for (GameObject* g : Scene(from->handle, from->name).GetRootGameObjects()) {
    detail::Lifecycle::SetSubtreeScene(g, to);
  }
}

// Takes the scene out of the loaded list; the caller keeps it alive until the notices are out.
std::unique_ptr<detail::SceneData> DetachScene(detail::SceneData* s) {
  detail::World& w = detail::GetWorld();
  s->loaded = false;
  for (auto it = w.scenes.begin(); it != w.scenes.end(); ++it) {
    if (it->get() == s) {
      // Moved out before the erase, which would otherwise free the scene.
      auto owned = std::move(*it);
      w.scenes.erase(it);
      return owned;
    }
  }
  return nullptr;
}

detail::SceneData* BuildScene(const std::string& name, const SceneManager::Builder& builder) {
  detail::World& w = detail::GetWorld();
  auto data = std::make_unique<detail::SceneData>();
  data->handle = w.nextSceneHandle++;
  data->name = name;
  data->loadOrder = w.nextLoadOrder++;
  data->building = true;
  detail::SceneData* s = data.get();
  // Listed before the builder runs, so that the handle given to the builder can already be found.
  w.scenes.push_back(std::move(data));
  detail::SceneData* outer = w.building;
  w.building = s;
  if (builder) builder(ValueOf(s));
  // The outer value is put back, not cleared, so a build started inside another returns to it.
  w.building = outer;
  s->building = false;
  return s;
}

// Called once the builder has returned, so whatever Refresh sets off sees the complete scene. The
// roots are listed up front: those added during the pass are not visited, and those destroyed by
// it are skipped.
void ActivateScene(detail::SceneData* s) {
  std::vector<Ref<GameObject>> roots;
  for (GameObject* g : Scene(s->handle, s->name).GetRootGameObjects()) roots.emplace_back(g);
  for (auto& r : roots) {
    if (GameObject* g = r.get()) detail::Lifecycle::Refresh(g);
  }
}

void DoLoad(const std::string& name, LoadSceneMode mode) {
  auto it = Registry().find(name);
  // The name was checked when the load was requested, but the registry may have been cleared while
  // it was queued; the load is then dropped silently.
  if (it == Registry().end()) return;
  SceneManager::Builder builder = it->second;  // the builder may re-register
  detail::World& w = detail::GetWorld();
  // In an empty world this creates the "Untitled" scene. A Single load then unloads it like any
  // other, with its notice; an Additive load leaves it in place and active, giving two scenes.
  Scene previous = ValueOf(detail::ActiveSceneData());  // there is always one to change from
  std::vector<std::unique_ptr<detail::SceneData>> unloaded;
  if (mode == LoadSceneMode::Single) {
    // Everything but the objects kept across loads goes first.
    std::vector<detail::SceneData*> old;
    // Copied because DetachScene erases from w.scenes. The persistent scene is held outside that
    // list, which is how its objects survive.
    for (auto& s : w.scenes) old.push_back(s.get());
    for (auto* s : old) DestroySceneObjects(s);
    detail::Lifecycle::ProcessDestroys();
    // Detached scenes stay alive in `unloaded` until the function returns: w.active still points
    // at the old one while the builder runs, and the notices need their names.
    for (auto* s : old) unloaded.push_back(DetachScene(s));
    detail::Lifecycle::Compact();
  }
  detail::SceneData* s = BuildScene(name, builder);
  for (auto& u : unloaded) {
    if (u) Rehome(u.get(), s);
  }
  // Switched before activation, so callbacks asking for the active scene get the new one.
  // ChangeActive does not fit here, as activation has to come between the switch and the notice.
  if (mode == LoadSceneMode::Single) w.active = s;
  ActivateScene(s);
  if (mode == LoadSceneMode::Single) {
    Time::SetTimeScale(1.0f);
    SceneManager::activeSceneChanged().Invoke(previous, ValueOf(s));
  }
  // A Single load over two scenes sends one active-scene change, two unloads, then one load.
  for (auto& u : unloaded) {
    if (u) SceneManager::sceneUnloaded().Invoke(ValueOf(u.get()));
  }
  SceneManager::sceneLoaded().Invoke(ValueOf(s), mode);
}

void DoUnload(int handle) {
  detail::SceneData* s = detail::FindScene(handle);
  detail::World& w = detail::GetWorld();
  // The request's checks are repeated because earlier operations may have changed the list. With A
  // and B loaded and both unloads requested in one frame, both requests are accepted; A goes, then
  // B is refused as the last scene.
  if (!s || !s->loaded || s->persistent) return;
  if (w.scenes.size() <= 1) {
    Log::Warning("Cannot unload the last loaded scene: " + s->name);
    return;
  }
  DestroySceneObjects(s);
  Scene previous = ValueOf(s);
  const bool wasActive = w.active == s;
  auto owned = DetachScene(s);  // alive until the end of this function
  // The earliest loaded of the remaining scenes takes over, before Rehome needs a destination.
  if (wasActive) w.active = w.scenes.front().get();
  Rehome(owned.get(), w.active ? w.active : detail::ActiveSceneData());
  if (wasActive) {
    Time::SetTimeScale(1.0f);
    SceneManager::activeSceneChanged().Invoke(previous, ValueOf(w.active));
  }
  SceneManager::sceneUnloaded().Invoke(previous);
  detail::Lifecycle::Compact();
}

}  // namespace

// --- Scene ------------------------------------------------------------------------------------

bool Scene::isLoaded() const {
  const detail::SceneData* s = detail::FindScene(handle_);
  return s && s->loaded;
}

// Scans every object in the world, skipping empty slots. The pointers are raw, so callers that go
// on to run callbacks wrap them in Ref first.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  if (handle_ == 0) return out;
  for (GameObject* g : detail::GetWorld().objects) {
    if (g && !g->parent_ && g->scene_ && g->scene_->handle == handle_) out.push_back(g);
  }
  return out;
}

// --- SceneManager -----------------------------------------------------------------------------

void SceneManager::Register(std::string name, Builder builder) { Registry()[std::move(name)] = std::move(builder); }
bool SceneManager::IsRegistered(std::string_view name) { return Registry().find(name) != Registry().end(); }
void SceneManager::ClearRegistry() { Registry().clear(); }

// True means the request was accepted, not that the scene is loaded: inside a frame the load
// happens at the frame's end, and during another load or unload it joins the queue.
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + std::string(name) + "' cannot be loaded: no builder is registered under that name");
    return false;
  }
  detail::World& w = detail::GetWorld();
  w.sceneOps.push_back({detail::PendingSceneOp::Load, std::string(name), mode, 0});
  if (!detail::TimeDriver::InFrame() && !w.processingScenes) detail::ProcessSceneOps();
  return true;
}

bool SceneManager::UnloadSceneAsync(std::string_view name) {
  detail::SceneData* s = FindLoadedByName(name);
  if (!s) {
    Log::Error("Scene '" + std::string(name) + "' cannot be unloaded: it is not loaded");
    return false;
  }
  return UnloadSceneAsync(ValueOf(s));
}

bool SceneManager::UnloadSceneAsync(const Scene& scene) {
  detail::World& w = detail::GetWorld();
  detail::SceneData* s = detail::FindScene(scene.handle());
  if (!s || !s->loaded || s->persistent) {
    Log::Error("Scene '" + scene.name() + "' cannot be unloaded: it is not loaded");
    return false;
  }
  if (w.scenes.size() <= 1) {
    Log::Warning("Cannot unload the last loaded scene: " + s->name);
    return false;
  }
  // Queued by handle, since another loaded scene may have the same name.
  w.sceneOps.push_back({detail::PendingSceneOp::Unload, s->name, LoadSceneMode::Additive, s->handle});
  if (!detail::TimeDriver::InFrame() && !w.processingScenes) detail::ProcessSceneOps();
  return true;
}

Scene SceneManager::GetActiveScene() { return ValueOf(detail::ActiveSceneData()); }

// Takes effect at once, even inside a frame. Choosing the scene that is already active succeeds
// without a notice and leaves the time scale alone.
bool SceneManager::SetActiveScene(const Scene& scene) {
  detail::SceneData* s = detail::FindScene(scene.handle());
  if (!s || !s->loaded || s->persistent) return false;
  if (detail::GetWorld().active == s) return true;
  ChangeActive(s);
  return true;
}

Scene SceneManager::GetSceneByName(std::string_view name) { return ValueOf(FindLoadedByName(name)); }

int SceneManager::sceneCount() {
  // Called for its side effect: it creates the default scene in an empty world, so the count is at
  // least 1.
  detail::ActiveSceneData();
  return static_cast<int>(detail::GetWorld().scenes.size());
}

// Indices follow the loaded list and shift when an earlier scene goes: after scene 0 is unloaded,
// the former scene 1 is at 0.
Scene SceneManager::GetSceneAt(int index) {
  auto& scenes = detail::GetWorld().scenes;
  if (index < 0 || index >= static_cast<int>(scenes.size())) return {};
  return ValueOf(scenes[static_cast<std::size_t>(index)].get());
}

Scene SceneManager::dontDestroyOnLoadScene() { return ValueOf(detail::GetWorld().persistentScene.get()); }

Event<Scene, Scene>& SceneManager::activeSceneChanged() {
  static Event<Scene, Scene> e;
  return e;
}
Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() {
  static Event<Scene, LoadSceneMode> e;
  return e;
}
Event<Scene>& SceneManager::sceneUnloaded() {
  static Event<Scene> e;
  return e;
}

// --- World-level scene helpers ---------------------------------------------------------------

namespace detail {

// Never returns null: it falls back to the first loaded scene, creating an empty one if there is
// none.
SceneData* ActiveSceneData() {
  World& w = GetWorld();
  if (!w.active) {
    if (w.scenes.empty()) {
      auto data = std::make_unique<SceneData>();
      data->handle = w.nextSceneHandle++;
      data->name = "Untitled";
      data->loadOrder = w.nextLoadOrder++;
      w.scenes.push_back(std::move(data));
    }
    w.active = w.scenes.front().get();
  }
  return w.active;
}

SceneData* FindScene(int handle) {
  World& w = GetWorld();
  if (handle == 0) return nullptr;
  if (w.persistentScene && w.persistentScene->handle == handle) return w.persistentScene.get();
  for (auto& s : w.scenes) {
    if (s->handle == handle) return s.get();
  }
  return nullptr;
}

void ProcessSceneOps() {
  World& w = GetWorld();
  if (w.processingScenes) return;  // requests made meanwhile join the queue being worked
  w.processingScenes = true;
  while (!w.sceneOps.empty()) {
    // Copied and removed before it runs, because callbacks may add to the same queue.
    PendingSceneOp op = w.sceneOps.front();
    w.sceneOps.erase(w.sceneOps.begin());
    if (op.kind == PendingSceneOp::Load) {
      DoLoad(op.name, op.mode);
    } else {
      DoUnload(op.handle);
    }
    // What the new scene's callbacks destroyed goes at once, like the end of a frame.
    Lifecycle::ProcessDestroys();
    Lifecycle::Compact();
  }
  w.processingScenes = false;
}

void ResetWorld() {
  StopAllRoutines();
  Lifecycle::DestroyAll();
  // Stopped a second time because callbacks run by DestroyAll can start new routines.
  StopAllRoutines();
  World& w = GetWorld();
  w.objects.clear();
  w.components.clear();
  w.startList.clear();
  w.destroyList.clear();
  w.delayedDestroys.clear();
  // The handle counter is not reset, so a Scene value kept from before cannot match a scene built
  // later.
  w.scenes.clear();
  w.persistentScene.reset();
  w.active = nullptr;
  w.building = nullptr;
  w.sceneOps.clear();
  w.processingScenes = false;
  w.iterating = 0;
  w.holes = false;
  w.quitRequested = false;
  w.quitDone = false;
  w.paused = false;
}

}  // namespace detail

}  // namespace engine
