#pragma once
// Base of everything the runtime owns (objects and components), and Ref<T>, the safe
// reference that game code keeps to them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
struct Lifecycle;
struct Liveness {
  bool alive = true;             // false once the memory is gone
  bool destroyRequested = false; // true from the Destroy call on
};
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique per process, in creation order.
  std::uint64_t instanceId() const { return id_; }
  // Destroy() was called; the object still exists until the end of the frame.
  bool destroyRequested() const { return life_->destroyRequested; }

  const std::shared_ptr<detail::Liveness>& liveness() const { return life_; }

 private:
  friend struct detail::Lifecycle;
  void MarkDestroyRequested() { life_->destroyRequested = true; }

  std::shared_ptr<detail::Liveness> life_;
  std::uint64_t id_;
};

// A weak reference to an engine object. get() is null once the object is freed (objects are
// freed at the end of the frame in which they were destroyed, or when their scene unloads);
// IsDestroyed() is already true from the Destroy call on.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) : ptr_(p) {   // NOLINT: a raw pointer converts like the engine's own references
    if (p) life_ = static_cast<const Object*>(p)->liveness();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}  // NOLINT

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool IsDestroyed() const { return !life_ || !life_->alive || life_->destroyRequested; }
  void reset() { ptr_ = nullptr; life_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<detail::Liveness> life_;
};

}  // namespace engine
