#pragma once
// Scenes: named sets of root objects, built by code. SceneManager registers a builder per
// name and loads, adds and unloads scenes; see docs/ARCHITECTURE.md for the order of events.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/Event.h"

namespace engine {

class GameObject;

// A value naming one loaded (or once loaded) scene.
class Scene {
 public:
  Scene() = default;
  Scene(int handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  int handle() const { return handle_; }
  const std::string& name() const { return name_; }
  bool IsValid() const { return handle_ != 0; }
  bool isLoaded() const;
  // Root objects of the scene, in creation order (empty when not loaded).
  std::vector<GameObject*> GetRootGameObjects() const;
  bool operator==(const Scene& o) const { return handle_ == o.handle_; }

 private:
  int handle_ = 0;
  std::string name_;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  // The builder creates the scene's objects; they go into the scene being built, and their
  // Awake/OnEnable run after the builder returns.
  using Builder = std::function<void(Scene)>;
  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);
  static void ClearRegistry();

  // Requests are carried out at the end of the current frame, or at once outside a frame.
  // False (and logged) for a name with no builder.
  static bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // False (and logged) when no such scene is loaded or it is the last one.
  static bool UnloadSceneAsync(std::string_view name);
  static bool UnloadSceneAsync(const Scene& scene);

  static Scene GetActiveScene();
  // Fails for a scene that is not loaded. Resets the time scale and notifies, as any change.
  static bool SetActiveScene(const Scene& scene);
  // First loaded scene of that name; invalid when none.
  static Scene GetSceneByName(std::string_view name);
  static int sceneCount();  // loaded scenes, without the one that survives loads
  static Scene GetSceneAt(int index);
  // Where objects kept with DontDestroyOnLoad live.
  static Scene dontDestroyOnLoadScene();

  // (previous active, new active); raised after the time scale is reset to 1.
  static Event<Scene, Scene>& activeSceneChanged();
  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
};

}  // namespace engine
