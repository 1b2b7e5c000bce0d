/*
 * Runs polygon booleans by converting float paths to scaled integers, feeding them to one Clipper
 * object and scaling the solution back. Either step can end the operation with none, and the
 * message is written only when the caller passed a string. A call with no usable subject returns
 * an empty region before Clipper executes, so an empty result stays distinct from a failure.
 */
#include "engine/geometry/Clipping.h"

#include <cmath>
#include <exception>

namespace engine {

namespace {

// Clipper's full range is ±0x3FFFFFFFFFFFFFFF; stay well inside it so the float → integer
// conversion is always defined.
constexpr float kMaxCoordinate = 1.0e15f;

bool AddAll(ClipperLib::Clipper& clipper, const Paths& paths, ClipperLib::PolyType type,
            const char* what, std::string* error, bool* anyAdded = nullptr) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ClipperLib::Path converted;
    if (!ToClipperPath(paths[i], converted)) {
      if (error) *error = std::string(what) + " path " + std::to_string(i) + " has a point out of range";
      return false;
    }
    // Clipper refuses degenerate paths (fewer than 3 distinct points); they enclose
    // nothing, so skipping them changes no result.
    bool added = clipper.AddPath(converted, type, true);
    // The flag is only ever raised, so one usable path among degenerate ones is enough; the caller
    // starts it at false.
    if (anyAdded && added) *anyAdded = true;
  }
  return true;
}

std::optional<Paths> Run(ClipperLib::Clipper& clipper, ClipperLib::ClipType type,
                         std::string* error) {
  ClipperLib::Paths solution;
  bool ok = false;
  // Clipper can fail by throwing or by returning false; both end as none.
  try {
    ok = clipper.Execute(type, solution, ClipperLib::pftPositive, ClipperLib::pftPositive);
  } catch (const std::exception& e) {
    if (error) *error = std::string("polygon operation failed: ") + e.what();
    return std::nullopt;
  }
  if (!ok) {
    if (error) *error = "polygon operation failed";
    return std::nullopt;
  }
  Paths out;
  out.reserve(solution.size());
  for (const ClipperLib::Path& path : solution) out.push_back(FromClipperPath(path));
  return out;
}

}  // namespace

bool ToClipperPath(const Path& path, ClipperLib::Path& out, float scale) {
  ClipperLib::Path converted;
  converted.reserve(path.size());
  for (Vector2 p : path) {
    // Floor rounds down on both sides of zero: at scale 10000, -0.00005 becomes -0.5 and then -1,
    // where a plain cast would give 0.
    float x = std::floor(p.x * scale);
    float y = std::floor(p.y * scale);
    // The limit applies after scaling, so at the default scale coordinates beyond about 1.0e11 are
    // refused, as is a product that overflowed to infinity.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxCoordinate ||
        std::fabs(y) > kMaxCoordinate)
      return false;
    converted.emplace_back(static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y));
  }
  out = std::move(converted);
  return true;
}

// A float holds every integer only up to 16777216, so at the default scale results beyond about
// 1677.7 may be rounded before the division.
Path FromClipperPath(const ClipperLib::Path& path, float scale) {
  Path out;
  out.reserve(path.size());
  for (const ClipperLib::IntPoint& p : path)
    out.push_back({static_cast<float>(p.X) / scale, static_cast<float>(p.Y) / scale});
  return out;
}

std::optional<Paths> Difference(const Paths& subjects, const Paths& clips, std::string* error) {
  ClipperLib::Clipper clipper;
  bool anySubject = false;
  if (!AddAll(clipper, subjects, ClipperLib::ptSubject, "subject", error, &anySubject))
    return std::nullopt;
  // Clips are converted before the empty-subject test, so a clip out of range is an error even
  // when there is nothing to cut.
  if (!AddAll(clipper, clips, ClipperLib::ptClip, "clip", error)) return std::nullopt;
  // Clipper reports failure when it was given no edges at all; nothing minus anything is nothing.
  if (!anySubject) return Paths{};
  return Run(clipper, ClipperLib::ctDifference, error);
}

std::optional<Paths> Union(const Paths& subjects, std::string* error) {
  ClipperLib::Clipper clipper;
  bool anySubject = false;
  if (!AddAll(clipper, subjects, ClipperLib::ptSubject, "subject", error, &anySubject))
    return std::nullopt;
  if (!anySubject) return Paths{};
  return Run(clipper, ClipperLib::ctUnion, error);
}

}  // namespace engine
