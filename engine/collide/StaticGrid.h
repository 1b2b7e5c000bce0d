#pragma once
// A fixed grid over the bounds of colliders that stay put (a level's track, obstacles,
// checkpoints), built once and then only read: the contact pass asks it which of them a
// moving shape may meet, so a level's static pieces cost nothing while no slug is near and
// are never tested against each other. Shapes that cover much of the grid (the track itself)
// are kept in a short list every query sees instead of in hundreds of cells.
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/geometry/Polygon.h"

namespace engine {

class StaticGrid {
 public:
  struct Item {
    std::uint32_t id;
    Bounds2 bounds;  // not empty
    std::uint32_t layerBit;
  };

  void Build(const std::vector<Item>& items);
  void Clear();
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // Calls fn(id) for every item on a layer of mask whose cells or big-list entry meet box; an
  // item that spans several cells may come more than once (the caller keeps a visit mark).
  // Cells holding no layer of mask are passed over whole.
  // A box over more cells than there are items of mask's layers (a trail, which only meets
  // slugs, reaches over much of a level) walks those items instead, calling fn for the ones
  // whose bounds meet it: the same ones the caller keeps.
  template <class Fn>
  void Query(const Bounds2& box, std::uint32_t mask, Fn&& fn) const {
    for (const Entry& e : big_)
      if (e.layerBit & mask) fn(e.id);
    if (cells_.empty() || !box.Overlaps(bounds_)) return;
    const int x0 = Cell(box.min.x - bounds_.min.x, nx_), x1 = Cell(box.max.x - bounds_.min.x, nx_);
    const int y0 = Cell(box.min.y - bounds_.min.y, ny_), y1 = Cell(box.max.y - bounds_.min.y, ny_);
    const std::size_t cells = static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(y1 - y0 + 1);
    if (cells > 16 && cells > ItemsOf(mask)) {
      for (const Placed& p : placed_)
        if ((p.layerBit & mask) && p.bounds.Overlaps(box)) fn(p.id);
      return;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t c = static_cast<std::size_t>(y) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x);
        if ((cellLayers_[c] & mask) == 0) continue;
        for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k)
          if (cells_[k].layerBit & mask) fn(cells_[k].id);
      }
  }

 private:
  int Cell(float offset, int n) const {
    const float f = offset * inv_;
    if (!(f > 0.0f)) return 0;
    const int i = static_cast<int>(f);
    return i >= n ? n - 1 : i;
  }

  static constexpr int kMaxSide = 128;
  static constexpr int kBigCells = 64;  // items covering more cells than this go to big_

  struct Entry {
    std::uint32_t id;
    std::uint32_t layerBit;
  };

  struct Placed {
    std::uint32_t id;
    std::uint32_t layerBit;
    Bounds2 bounds;
  };
  std::size_t ItemsOf(std::uint32_t mask) const {
    std::size_t n = 0;
    for (std::uint32_t bits = mask & layers_; bits != 0; bits &= bits - 1) n += perLayer_[std::countr_zero(bits)];
    return n;
  }

  Bounds2 bounds_;
  std::vector<Placed> placed_;          // the items in cells, by layer for wide queries
  std::uint32_t perLayer_[32] = {};      // how many of them each layer has
  std::uint32_t layers_ = 0;
  float inv_ = 1.0f;
  int nx_ = 0, ny_ = 0;
  std::vector<std::uint32_t> start_;
  std::vector<Entry> cells_;
  std::vector<std::uint32_t> cellLayers_;  // the layers each cell holds
  std::vector<Entry> big_;
  std::size_t count_ = 0;
};

}  // namespace engine
