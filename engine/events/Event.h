#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Identifies one handler of one event; 0 is "no handler".
struct EventHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const EventHandle&) const = default;
};

namespace detail {

// Type-erased view of an event's handler list, so that a subscription can outlive the event.
class EventStateBase {
 public:
  virtual ~EventStateBase() = default;
  virtual void Remove(EventHandle handle) = 0;
};

}  // namespace detail

// Removes its handler when destroyed (or on Reset). Safe when the event is already gone.
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(std::weak_ptr<detail::EventStateBase> state, EventHandle handle)
      : state_(std::move(state)), handle_(handle) {}
  EventSubscription(EventSubscription&& other) noexcept
      : state_(std::move(other.state_)), handle_(std::exchange(other.handle_, EventHandle{})) {}
  EventSubscription& operator=(EventSubscription&& other) noexcept {
    if (this != &other) {
      Reset();
      state_ = std::move(other.state_);
      handle_ = std::exchange(other.handle_, EventHandle{});
    }
    return *this;
  }
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;
  ~EventSubscription() { Reset(); }

  void Reset() {
    if (handle_) {
      if (auto s = state_.lock()) s->Remove(handle_);
    }
    handle_ = {};
    state_.reset();
  }
  bool active() const { return static_cast<bool>(handle_) && !state_.expired(); }
  EventHandle handle() const { return handle_; }

 private:
  std::weak_ptr<detail::EventStateBase> state_;
  EventHandle handle_;
};

// A multicast event. Handlers run in the order they were added.
// During Invoke, a handler removed (by another handler) is not called later in that dispatch,
// and a handler added is first called by the next Invoke. Invoke may nest.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Handle = EventHandle;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // A dispatch still running when the event goes calls none of the remaining handlers.
  ~Event() { Clear(); }

  Handle Add(Handler handler) {
    if (!handler) return {};
    auto entry = std::make_shared<Entry>();
    entry->handle = Handle{++state_->lastId};
    entry->handler = std::move(handler);
    state_->entries.push_back(entry);
    return entry->handle;
  }

  // Adds a handler that is removed when the returned subscription goes.
  [[nodiscard]] EventSubscription Subscribe(Handler handler) {
    Handle h = Add(std::move(handler));
    return EventSubscription(std::weak_ptr<detail::EventStateBase>(state_), h);
  }

  void Remove(Handle handle) { state_->Remove(handle); }

  void Invoke(Args... args) {
    // The snapshot keeps this dispatch's list fixed; the alive flag stops removed handlers.
    // Its memory stays with the state between dispatches (the race invokes some events every
    // tick; a nested dispatch makes its own), and the state is held here so that a handler
    // may destroy the event.
    if (state_->entries.empty()) return;
    const std::shared_ptr<State> state = state_;
    std::vector<std::shared_ptr<Entry>> snapshot;
    snapshot.swap(state->spare);
    snapshot.assign(state->entries.begin(), state->entries.end());
    for (const auto& entry : snapshot) {
      if (entry->alive) entry->handler(args...);
    }
    snapshot.clear();
    if (state->spare.capacity() < snapshot.capacity()) state->spare.swap(snapshot);
  }

  void Clear() {
    for (auto& e : state_->entries) e->alive = false;
    state_->entries.clear();
  }

  bool empty() const { return state_->entries.empty(); }
  std::size_t size() const { return state_->entries.size(); }

 private:
  struct Entry {
    Handle handle;
    Handler handler;
    bool alive = true;
  };
  struct State : detail::EventStateBase {
    std::vector<std::shared_ptr<Entry>> entries;
    std::vector<std::shared_ptr<Entry>> spare;  // an empty snapshot's memory
    std::uint64_t lastId = 0;
    void Remove(Handle handle) override {
      if (!handle) return;
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if ((*it)->handle == handle) {
          (*it)->alive = false;
          entries.erase(it);
          return;
        }
      }
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
