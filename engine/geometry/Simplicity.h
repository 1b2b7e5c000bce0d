#pragma once
// Whether a closed path is simple: no edge meets another except its two neighbours at their
// shared ends. Level files are checked with it, since a self-crossing outline turns the
// even-odd track into holes nobody drew and makes ear clipping give up.
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/geometry/Polygon.h"

namespace engine {

// The first pair of edges (i < j, edge i runs from point i to point i + 1) that cross, touch
// or overlap although they should not, or none when the path is simple. A zero-length edge (a
// repeated point) counts as touching its neighbours. Paths of fewer than 3 points are simple.
// Sort and sweep on x: about n log n for outlines, at worst quadratic.
std::optional<std::pair<std::size_t, std::size_t>> FindSelfContact(const Path& path);

}  // namespace engine
