#pragma once
// One lazily found or made instance per component kind. Use as a base of the kind itself:
// class ReplayRecorder : public Singleton<ReplayRecorder> { ... };
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "model/pools/KindName.h"
#include "model/pools/TemplatePool.h"

namespace slugrace {

template <class T>
class Singleton : public engine::Component {
 public:
  // The instance: the existing T (the first one when, wrongly, there are several) or, when
  // there is none, a new object "(singleton) <Kind>" holding a T.
  static T* Instance() {
    std::lock_guard lock(lock_);
    if (IsGone(instance_)) {
      instance_.reset();
      auto found = engine::FindObjectsOfType<T>();
      if (found.size() > 1) {
        engine::Log::Error(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
            "scene might fix it.");
      }
      if (!found.empty()) {
        instance_ = found.front();
      } else {
        engine::GameObject* g = engine::GameObject::Create("(singleton) " + KindName<T>());
        T* made = g->template AddComponent<T>();
        if (IsGone(instance_)) instance_ = made;
      }
    }
    return instance_.get();
  }

  static bool IsInstanced() { return !IsGone(instance_); }
  virtual void NullInstance() { instance_.reset(); }

 private:
  // Recursive: the new T's own Awake may ask for the instance.
  static inline std::recursive_mutex lock_;
  static inline engine::Ref<T> instance_;
};

// Where the singletons made from templates come from: the content's singleton templates, by
// the kind's name.
class SingletonTemplates {
 public:
  static void Register(std::string kindName, engine::ObjectTemplate objectTemplate);
  static const engine::ObjectTemplate* Find(std::string_view kindName);
  static void Clear();
};

template <class T>
class SingletonFromTemplate : public engine::Component {
 public:
  // As Singleton::Instance, but a missing instance is made from the singleton template named
  // after the kind; none (with an error) when there is no such template or it has no T.
  static T* Instance() {
    std::lock_guard lock(lock_);
    if (IsGone(instance_)) {
      instance_.reset();
      const std::string kind = KindName<T>();
      auto found = engine::FindObjectsOfType<T>();
      if (found.size() > 1) {
        engine::Log::Error("[Singleton] Something went really wrong  - there should never be more than 1 singleton of type " +
                           kind + "! Reopenning the scene might fix it.");
      }
      if (!found.empty()) {
        instance_ = found.front();
      } else if (const engine::ObjectTemplate* tmpl = SingletonTemplates::Find(kind)) {
        engine::GameObject* g = engine::Instantiate(*tmpl);
        T* made = g->template GetComponent<T>();
        if (!made) {
          engine::Log::Error("[Singleton] The singleton template " + kind + " has no " + kind);
        } else if (IsGone(instance_)) {
          instance_ = made;
        }
      } else {
        engine::Log::Error("[Singleton] No singleton template named " + kind);
      }
    }
    return instance_.get();
  }

  static bool IsInstanced() { return !IsGone(instance_); }
  virtual void NullInstance() { instance_.reset(); }

 protected:
  // Destroying the instance forgets it. A kind that overrides this calls it too.
  void OnDestroy() override {
    std::lock_guard lock(lock_);
    if (instance_.get() == static_cast<T*>(this)) instance_.reset();
  }

 private:
  static inline std::recursive_mutex lock_;
  static inline engine::Ref<T> instance_;
};

}  // namespace slugrace
