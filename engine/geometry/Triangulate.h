#pragma once
// Ear-clipping triangulation of one simple outline, for run-time meshes (obstacles).
#include <cstdint>
#include <vector>

#include "engine/geometry/Polygon.h"

namespace engine {

// Triangles as index triples into outline, each wound counter-clockwise (y up), whatever
// the outline's own direction. A simple outline of n distinct points gives n − 2 triangles
// covering exactly its area (repeated points are dropped first; a point whose corner is
// flat is dropped when it comes up as an ear).
// An outline that is not simple still terminates, with a best-effort cover.
std::vector<std::uint32_t> Triangulate(const Path& outline);

}  // namespace engine
