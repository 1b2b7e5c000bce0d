#include "engine/collide/Ribbon.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Every point a pair can take in its life: as laid, and anywhere between its start and end
// widths. The pad covers the rounding of the narrowed points, far below it at track sizes.
Bounds2 LifeBox(const RibbonPair& p, const RibbonWidths& w) {
  Bounds2 b;
  b.Encapsulate(p.left);
  b.Encapsulate(p.right);
  if (w.narrows) {
    for (const float half : {w.start * 0.5f, w.end * 0.5f}) {
      b.Encapsulate(p.centre + p.leftDir * half);
      b.Encapsulate(p.centre + p.rightDir * half);
    }
  }
  const float scale = std::fabs(p.centre.x) + std::fabs(p.centre.y) + std::fabs(w.start) + std::fabs(w.end);
  const float pad = 1e-4f + 1e-5f * scale;
  b.min = b.min - Vector2{pad, pad};
  b.max = b.max + Vector2{pad, pad};
  return b;
}

}  // namespace

bool RibbonStore::Finite(const RibbonPair& p) {
  for (const Vector2 v : {p.centre, p.leftDir, p.rightDir, p.left, p.right})
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  return std::isfinite(p.born);
}

void RibbonStore::Lay(std::uint64_t seq, const RibbonPair& p) {
  pairs_.push_back(p);
  if (!Finite(p)) {
    ++nonFinite_;
    return;  // boxes stay as they are: such a ribbon is tested through its plain outline
  }
  const Bounds2 box = LifeBox(p, widths_);
  const std::uint64_t r = seq / kRunPairs;
  if (runs_.empty()) runBase_ = r;
  while (endRun() <= r) runs_.emplace_back();
  if (groups_.empty()) groupBase_ = runBase_ / kGroupRuns;
  while (endGroup() <= r / kGroupRuns) groups_.emplace_back();
  runs_[r - runBase_].Encapsulate(box);
  groups_[r / kGroupRuns - groupBase_].Encapsulate(box);
  // The first pair of a run closes the edges of the run before it.
  if (seq % kRunPairs == 0 && r > runBase_) {
    runs_[r - 1 - runBase_].Encapsulate(box);
    groups_[(r - 1) / kGroupRuns - groupBase_].Encapsulate(box);
  }
}

void RibbonStore::Update(std::uint64_t tail, std::uint64_t head, const RibbonWidths& widths,
                         const std::function<const RibbonPair&(std::uint64_t)>& pairAt) {
  head = std::max(head, tail);
  if (!(widths == widths_)) {
    // Every box depends on the widths: lay the held pairs again.
    std::vector<RibbonPair> held;
    for (std::size_t i = 0; i < pairs_.size(); ++i) held.push_back(pairs_[i]);
    pairs_.clear();
    runs_.clear();
    groups_.clear();
    nonFinite_ = 0;
    widths_ = widths;
    for (std::uint64_t i = 0; i < held.size(); ++i) Lay(tail_ + i, held[i]);
  }
  if (tail >= head_ || tail < tail_) {
    // Nothing held carries over.
    pairs_.clear();
    runs_.clear();
    groups_.clear();
    nonFinite_ = 0;
    tail_ = head_ = tail;
  }
  while (tail_ < tail) {
    if (!Finite(pairs_.front())) --nonFinite_;
    pairs_.pop_front();
    ++tail_;
  }
  for (std::uint64_t s = head_; s < head; ++s) Lay(s, pairAt(s));
  head_ = head;
  if (tail_ == head_) {
    runs_.clear();
    groups_.clear();
    return;
  }
  while (!runs_.empty() && runBase_ < tail_ / kRunPairs) {
    runs_.pop_front();
    ++runBase_;
  }
  while (!groups_.empty() && groupBase_ < runBase_ / kGroupRuns) {
    groups_.pop_front();
    ++groupBase_;
  }
}

}  // namespace engine
