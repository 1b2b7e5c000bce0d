#pragma once
// Game objects: a name, tag, layer, active flag, a Transform and components in the order
// they were added. They are created in the active scene (or in the scene being built).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

namespace engine {

namespace detail {
struct SceneData;
struct Lifecycle;
const std::vector<Component*>& AllComponents();
const std::vector<GameObject*>& AllObjects();
void RegisterComponent(Component* c);
void AfterAddComponent(Component* c);
}  // namespace detail

class GameObject final : public Object {
 public:
  // A new active object (no components but its Transform) under `parent`, or a root of the
  // active scene (of the scene being built, while a scene builder runs).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  // First active object of that name, in creation order.
  static GameObject* Find(std::string_view name);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Scene scene() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(!std::is_same_v<T, Transform>, "every object has its one Transform");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* c = owned.get();
    AttachComponent(std::move(owned));
    return c;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->dying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->dying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Itself first, then its children depth first; inactive objects only when asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // Itself first, then its parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_) {
      if (T* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  ~GameObject() override;

 private:
  friend class Transform;
  friend struct detail::Lifecycle;
  friend struct detail::SceneData;
  friend class Scene;
  friend class SceneManager;

  GameObject(std::string name);
  void AttachComponent(std::unique_ptr<Component> c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_) {
      if (c->dying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (GameObject* child : children_) child->CollectInChildren<T>(out, includeInactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool constructing_ = false;  // being built from a template: no callbacks yet
  bool dying_ = false;         // being destroyed: its components are going
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  detail::SceneData* scene_ = nullptr;
  std::size_t worldIndex_ = 0;
};

// --- Templates --------------------------------------------------------------------------------

// An object template: code that gives a fresh root object its components and children.
// Every Instantiate runs it on a new object, so each clone has its own components (and its
// components' references to its own children). Awake/OnEnable of the whole clone run after
// the builder returns, parents before children.
struct ObjectTemplate {
  std::string name = "GameObject";
  std::function<void(GameObject&)> build;
};

// The clone keeps the local placement the builder gave it, under `parent` (or as a root).
GameObject* Instantiate(const ObjectTemplate& original, Transform* parent = nullptr);
// The clone is placed at a world position and world rotation, under `parent`.
GameObject* Instantiate(const ObjectTemplate& original, Vector3 position, Vector3 eulerAngles,
                        Transform* parent = nullptr);

// --- Destruction and lookup -------------------------------------------------------------------

// Deferred to the end of the frame (outside a frame: the end of the next one). A destroyed
// object gets no more Update/FixedUpdate/LateUpdate meanwhile; Ref::IsDestroyed is true at once.
// Destroying a Transform is refused: destroy its object.
void Destroy(Object* object);
// After `delaySeconds` of scaled time.
void Destroy(Object* object, float delaySeconds);
// Keeps the object's root across single scene loads.
void DontDestroyOnLoad(GameObject* object);
// Whether the object is gone or going.
bool IsDestroyed(const Object* object);

// Components of type T on active objects (enabled or not), in creation order, without those
// being destroyed; inactive ones too when asked for. Transforms are not listed (every object
// has one; walk objects instead).
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Component* c : detail::AllComponents()) {
    if (!c || c->destroyRequested() || c->gameObject()->destroyRequested()) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Component* c : detail::AllComponents()) {
    if (!c || c->destroyRequested() || c->gameObject()->destroyRequested()) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

// --- Component templates that need GameObject -----------------------------------------------

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
