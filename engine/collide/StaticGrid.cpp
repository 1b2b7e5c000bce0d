/*
 * Turns a list of items into the flat per-cell lists that Query reads, using a counting sort. One
 * pass over the items counts the entries of each cell, a running sum turns the counts into
 * offsets, and a second pass writes the entries. Items covering too many cells go to a separate
 * list instead, and stay out of the per-layer counts that let Query choose a plain walk.
 */
#include "engine/collide/StaticGrid.h"

#include <algorithm>
#include <cmath>

namespace engine {

void StaticGrid::Clear() {
  bounds_ = Bounds2{};
  nx_ = ny_ = 0;
  start_.clear();
  cells_.clear();
  cellLayers_.clear();
  big_.clear();
  count_ = 0;
  placed_.clear();
  for (std::uint32_t& n : perLayer_) n = 0;
  layers_ = 0;
}

void StaticGrid::Build(const std::vector<Item>& items) {
  Clear();
  count_ = items.size();
  if (items.empty()) return;
  for (const Item& it : items) bounds_.Encapsulate(it.bounds);
  const Vector2 size = bounds_.max - bounds_.min;
  // Cells about the size of a slug's reach on a race-sized level; never more than
  // kMaxSide a side, so a far-flung piece cannot blow the grid up.
  const float extent = std::max(size.x, size.y);
  // The 0.5 floor also keeps the division below finite when all bounds are one point. An extent of
  // 256 gives cells of 2.
  const float cell = std::max(extent / static_cast<float>(kMaxSide), 0.5f);
  inv_ = 1.0f / cell;
  nx_ = std::clamp(static_cast<int>(std::ceil(size.x * inv_)), 1, kMaxSide);
  ny_ = std::clamp(static_cast<int>(std::ceil(size.y * inv_)), 1, kMaxSide);
  start_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) + 1, 0);

  struct Span {
    int x0, x1, y0, y1;
  };
  std::vector<Span> spans(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Bounds2& b = items[i].bounds;
    Span s{Cell(b.min.x - bounds_.min.x, nx_), Cell(b.max.x - bounds_.min.x, nx_), Cell(b.min.y - bounds_.min.y, ny_),
           Cell(b.max.y - bounds_.min.y, ny_)};
    const long cells = static_cast<long>(s.x1 - s.x0 + 1) * static_cast<long>(s.y1 - s.y0 + 1);
    // A span of 9 by 8 cells is 72, over the limit of 64; the inverted x range then makes both
    // passes skip the item.
    if (cells > kBigCells) {
      big_.push_back({items[i].id, items[i].layerBit});
      s.x0 = 1;  // marks it as listed apart
      s.x1 = 0;
    }
    spans[i] = s;
    if (s.x0 <= s.x1) {
      placed_.push_back({items[i].id, items[i].layerBit, b});
      layers_ |= items[i].layerBit;
      // Expects a single bit per item, as only the lowest set one is counted.
      if (items[i].layerBit != 0) ++perLayer_[std::countr_zero(items[i].layerBit)];
    }
    for (int y = s.y0; s.x0 <= s.x1 && y <= s.y1; ++y)
      for (int x = s.x0; x <= s.x1; ++x) ++start_[static_cast<std::size_t>(y) * static_cast<std::size_t>(nx_) + x + 1];
  }
  // Counts were stored one slot late, so 2, 0, 3 become offsets 0, 2, 2, 5 and cell c owns
  // start_[c] up to start_[c + 1].
  for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
  cells_.resize(start_.back());
  // Write cursors are a copy because Query still needs start_ unchanged.
  std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
  cellLayers_.assign(fill.size(), 0u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Span& s = spans[i];
    for (int y = s.y0; s.x0 <= s.x1 && y <= s.y1; ++y)
      for (int x = s.x0; x <= s.x1; ++x) {
        const std::size_t c = static_cast<std::size_t>(y) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x);
        cells_[fill[c]++] = {items[i].id, items[i].layerBit};
        cellLayers_[c] |= items[i].layerBit;
      }
  }
}

}  // namespace engine
