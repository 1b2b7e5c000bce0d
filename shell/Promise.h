#pragma once
// A one-shot promise of a boolean and a join over several of them, for the profile step that
// waits on a few service requests. A promise settles once: the first resolution or rejection
// wins and later ones are ignored (the REST client may report one failure twice).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace slugrace {

class BoolPromise {
 public:
  using OnResolved = std::function<void(bool)>;
  using OnRejected = std::function<void(const std::string&)>;

  static std::shared_ptr<BoolPromise> Resolved(bool value) {
    auto p = std::make_shared<BoolPromise>();
    p->Resolve(value);
    return p;
  }

  void Resolve(bool value) {
    if (settled_) return;
    settled_ = true;
    value_ = value;
    Notify();
  }
  void Reject(std::string error) {
    if (settled_) return;
    settled_ = true;
    error_ = std::move(error);
    Notify();
  }
  // Runs at once when already settled, else when it settles.
  void Then(OnResolved onResolved, OnRejected onRejected) {
    onResolved_ = std::move(onResolved);
    onRejected_ = std::move(onRejected);
    if (settled_) Notify();
  }
  bool settled() const { return settled_; }
  std::optional<bool> value() const { return settled_ && !error_ ? std::optional<bool>(value_) : std::nullopt; }

 private:
  void Notify() {
    if (error_) {
      if (auto f = std::exchange(onRejected_, nullptr)) f(*error_);
      onResolved_ = nullptr;
    } else {
      if (auto f = std::exchange(onResolved_, nullptr)) f(value_);
      onRejected_ = nullptr;
    }
  }

  bool settled_ = false;
  bool value_ = false;
  std::optional<std::string> error_;
  OnResolved onResolved_;
  OnRejected onRejected_;
};

// Calls `onAll` with every value in list order once all have resolved, or `onRejected` with the
// first rejection; exactly one of the two runs, once. An empty list resolves at once.
inline void PromiseAll(const std::vector<std::shared_ptr<BoolPromise>>& promises,
                       std::function<void(const std::vector<bool>&)> onAll,
                       std::function<void(const std::string&)> onRejected) {
  struct Join {
    std::vector<std::shared_ptr<BoolPromise>> promises;
    std::size_t left = 0;
    bool done = false;
    std::function<void(const std::vector<bool>&)> onAll;
    std::function<void(const std::string&)> onRejected;
  };
  auto join = std::make_shared<Join>();
  join->promises = promises;
  join->left = promises.size();
  join->onAll = std::move(onAll);
  join->onRejected = std::move(onRejected);
  auto finishAll = [](Join& j) {
    j.done = true;
    std::vector<bool> values;
    for (auto& p : j.promises) values.push_back(p->value().value_or(false));
    if (j.onAll) j.onAll(values);
  };
  if (promises.empty()) {
    finishAll(*join);
    return;
  }
  for (auto& p : promises) {
    p->Then(
        [join, finishAll](bool) {
          if (join->done) return;
          if (--join->left == 0) finishAll(*join);
        },
        [join](const std::string& error) {
          if (join->done) return;
          join->done = true;
          if (join->onRejected) join->onRejected(error);
        });
  }
}

}  // namespace slugrace
