#pragma once
// Components: the game's behaviour, attached to a GameObject. The runtime calls the lifecycle
// callbacks below; their exact order is in docs/ARCHITECTURE.md ("Engine core").
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

namespace detail {
struct Lifecycle;
void RegisterComponent(Component* c);
}

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  // The name of its object.
  const std::string& name() const;

  // A disabled component keeps its place and state but gets no Update/FixedUpdate/LateUpdate.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy (OnEnable has run, OnDisable not yet).
  bool isActiveAndEnabled() const { return enabledState_; }
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Runs the routine at once up to its first wait. Refused (logged, empty handle) while the
  // component is not active and enabled. Its routines stop when it is disabled or destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

 protected:
  // At creation (when its object is first active in the hierarchy), once.
  virtual void Awake() {}
  virtual void OnEnable() {}
  // Before the first Update (or physics step) it takes part in, once.
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  // When it goes (only if Awake ran).
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend struct detail::Lifecycle;
  friend class GameObject;
  friend void detail::RegisterComponent(Component* c);

  GameObject* gameObject_ = nullptr;
  std::size_t worldIndex_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;
  bool started_ = false;
  bool inStartList_ = false;
  bool dying_ = false;          // destroyed on its own: lookups no longer find it
  bool destroyCalled_ = false;  // OnDestroy has run
};

}  // namespace engine

#include "engine/core/GameObject.h"
