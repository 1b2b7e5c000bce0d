#pragma once
// A slug's circle moves a little every step and is tested against the same few regions (the
// ground under it: the track, water, zones) step after step. A test at a wider radius that misses,
// or one at a narrower radius that hits, stays the answer until the circle has moved (or
// changed size) by the difference, so most steps are answered from a note without opening a
// box or an edge. The answers are the ones the test would give: a note is used only while the
// disc provably stays inside what was tested (or wholly takes it in), with slack for rounding,
// and a note goes stale when its region is built again.
#include <cstdint>
#include <vector>

#include "engine/collide/WorldShape.h"

namespace engine {

class CircleMemo {
 public:
  // region.OverlapsCircle(c, r), answered from the note on region `id` while it holds. An id
  // names one WorldShape object for the memo's life; its builds are told apart by version().
  // `step` is the caller's clock: when the memo is full, the note used longest ago goes.
  bool Overlaps(std::uint32_t id, const WorldShape& region, Vector2 c, float r, std::uint64_t step);

  std::size_t size() const { return notes_.size(); }
  // How many answers came from notes, not from a test.
  std::uint64_t fromNotes() const { return fromNotes_; }

  // The margin, as a part of the radius, that a note's test is widened or narrowed by: a
  // wider margin lasts more steps but finds a region near more often.
  static constexpr float kMargin = 0.5f;
  static constexpr std::size_t kNotes = 16;

 private:
  enum class Kind : std::uint8_t {
    Outside,  // the disc (c, r + margin) missed
    Inside,   // the disc (c, r - margin) hit
    Near,     // neither: tested as asked until the circle has moved half the margin
  };
  struct Note {
    std::uint32_t id = 0;
    bool noted = false;
    std::uint32_t version = 0;  // the region's, when noted
    Kind kind = Kind::Near;
    bool hit = false;  // the last answer
    Vector2 c;
    float r = 0.0f;
    float margin = 0.0f;
    std::uint64_t used = 0;
  };
  Note& NoteFor(std::uint32_t id);
  std::vector<Note> notes_;
  std::uint64_t fromNotes_ = 0;
};

}  // namespace engine
