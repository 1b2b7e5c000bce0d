#pragma once
// A slime trail as the contact pass keeps it. A trail's pairs of edge points narrow with age,
// so storing the narrowed points means moving every old pair, placing the whole outline again
// and rebuilding its boxes on every update: the cost of an update would grow with the trail's
// length. Instead each pair keeps how it was laid, and where its points are at the trail's
// last narrowing is worked out only where a test looks. The boxes around runs of pairs cover
// every width a pair can take in its life, so they are made once, when the pair is laid.
//
// The points are the trail's own numbers, bit for bit: a pair that has not passed the change
// time keeps the points it was laid with; an older one is its centre plus its direction times
// the half width at its age (the same expression, in the same order, as the trail's eager
// narrowing).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/geometry/Polygon.h"
#include "engine/math/Vector.h"

namespace engine {

struct RibbonPair {
  Vector2 centre;
  Vector2 leftDir, rightDir;  // unit directions from the centre
  Vector2 left, right;        // the points as laid
  float born = 0.0f;          // clock time it was laid
};

// How a trail narrows: from the start width to the end width between the change time and the
// end of its life. Without narrowing the pairs keep their laid points.
struct RibbonWidths {
  bool narrows = false;
  float start = 1.0f, end = 1.0f, changeTime = 0.0f, lifeTime = 1.0f;
  friend bool operator==(const RibbonWidths&, const RibbonWidths&) = default;
};

// The points of pair p at the narrowing done at clock time `at`, with the trail's rounding.
inline void RibbonPoints(const RibbonPair& p, const RibbonWidths& w, float at, Vector2& left, Vector2& right) {
  if (w.narrows) {
    const float age = at - p.born;
    if (age > w.changeTime) {
      const float span = w.lifeTime - w.changeTime;
      const float progress = span > 0.0f ? (age - w.changeTime) / span : 1.0f;
      const float half = (w.start - (w.start - w.end) * progress) * 0.5f;
      left = p.centre + p.leftDir * half;
      right = p.centre + p.rightDir * half;
      return;
    }
  }
  left = p.left;
  right = p.right;
}

// A list that grows at the back and shrinks at the front, read by index in the tests' inner
// loops: a vector with a moving start (a deque's index costs a division and two loads).
template <class T>
class FrontDropList {
 public:
  std::size_t size() const { return items_.size() - front_; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return items_[front_ + i]; }
  T& operator[](std::size_t i) { return items_[front_ + i]; }
  const T& front() const { return items_[front_]; }
  void push_back(const T& v) { items_.push_back(v); }
  void emplace_back() { items_.emplace_back(); }
  void pop_front() {
    if (++front_ * 2 > items_.size() && front_ >= 64) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(front_));
      front_ = 0;
    }
  }
  void clear() {
    items_.clear();
    front_ = 0;
  }

 private:
  std::vector<T> items_;
  std::size_t front_ = 0;
};

// The pairs a trail collider holds, numbered by when they were laid (a trail adds at its new
// end and drops at its old end), with boxes around runs of kRunPairs pairs and groups of
// kGroupRuns runs. Run r holds the edges between pairs kRunPairs r .. kRunPairs (r + 1), so
// its box covers the pair after it too.
class RibbonStore {
 public:
  static constexpr std::uint64_t kRunPairs = 4, kGroupRuns = 8;

  // The collider now holds pairs [tail, head); pairs not held yet are read from pairAt.
  // A change of the widths makes every box again.
  void Update(std::uint64_t tail, std::uint64_t head, const RibbonWidths& widths,
              const std::function<const RibbonPair&(std::uint64_t)>& pairAt);

  std::uint64_t tail() const { return tail_; }
  std::uint64_t head() const { return head_; }
  const RibbonWidths& widths() const { return widths_; }
  const RibbonPair& Pair(std::uint64_t seq) const { return pairs_[seq - tail_]; }
  // A pair that is not a finite number anywhere is held, but the tests then use the plain
  // outline, which knows how such points behave.
  bool allFinite() const { return nonFinite_ == 0; }

  // Runs and groups by absolute number; empty boxes for numbers not held.
  std::uint64_t firstRun() const { return runBase_; }
  std::uint64_t endRun() const { return runBase_ + runs_.size(); }
  const Bounds2& Run(std::uint64_t r) const { return runs_[r - runBase_]; }
  std::uint64_t firstGroup() const { return groupBase_; }
  std::uint64_t endGroup() const { return groupBase_ + groups_.size(); }
  const Bounds2& Group(std::uint64_t g) const { return groups_[g - groupBase_]; }

 private:
  void Lay(std::uint64_t seq, const RibbonPair& p);
  static bool Finite(const RibbonPair& p);

  FrontDropList<RibbonPair> pairs_;  // pair tail_ + i
  std::uint64_t tail_ = 0, head_ = 0;
  RibbonWidths widths_;
  std::size_t nonFinite_ = 0;
  FrontDropList<Bounds2> runs_, groups_;
  std::uint64_t runBase_ = 0, groupBase_ = 0;
};

}  // namespace engine
