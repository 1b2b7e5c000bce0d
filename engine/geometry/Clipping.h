#pragma once
// Polygon boolean operations over Clipper 6.4 on integer coordinates: points are scaled
// by 10000 and floored (in single precision) so the clipping is exact, and the results
// are scaled back. Both operations use the positive fill rule for subject and clip, so
// orientation matters: outer paths counter-clockwise, holes clockwise (see Polygon.h).
// Clipper returns outer paths counter-clockwise and holes clockwise in the same frame.
// A clip given in another frame is shifted first (Translated(path, d), a float addition),
// which gives exactly floor((x + d.x) × 10000).
#include <optional>
#include <string>

#include <polyclipping/clipper.hpp>

#include "engine/geometry/Polygon.h"

namespace engine {

inline constexpr float kClipperScale = 10000.0f;

// (floor(x × s), floor(y × s)), the product and the floor taken in float. False, with
// out untouched, when a point is not finite or does not fit Clipper's coordinate range.
bool ToClipperPath(const Path& path, ClipperLib::Path& out, float scale = kClipperScale);
// (X as float ÷ s, Y as float ÷ s), in path order.
Path FromClipperPath(const ClipperLib::Path& path, float scale = kClipperScale);

// subjects minus clips: every subject path closed, every clip path closed. None, with
// error set, when an input point cannot be converted (the inputs are then left alone by
// the caller rather than replaced with a partial result).
std::optional<Paths> Difference(const Paths& subjects, const Paths& clips,
                                std::string* error = nullptr);
// The union of the subject paths.
std::optional<Paths> Union(const Paths& subjects, std::string* error = nullptr);

}  // namespace engine
