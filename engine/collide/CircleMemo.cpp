#include "engine/collide/CircleMemo.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Far more than the rounding of a circle test at these coordinates (a few units of the last
// place), so a disc kept this far inside a tested one gets the tested answer.
float Slack(Vector2 c, float r) { return 1e-5f * (std::fabs(c.x) + std::fabs(c.y) + r + 1.0f); }

bool Within(Vector2 c, Vector2 from, float room) { return room > 0.0f && (c - from).sqrMagnitude() <= room * room; }

}  // namespace

CircleMemo::Note& CircleMemo::NoteFor(std::uint32_t id) {
  for (Note& n : notes_)
    if (n.id == id) return n;
  if (notes_.size() < kNotes) {
    notes_.push_back(Note{});
    notes_.back().id = id;
    return notes_.back();
  }
  Note& oldest = *std::min_element(notes_.begin(), notes_.end(), [](const Note& a, const Note& b) { return a.used < b.used; });
  oldest = Note{};
  oldest.id = id;
  return oldest;
}

bool CircleMemo::Overlaps(std::uint32_t id, const WorldShape& region, Vector2 c, float r, std::uint64_t step) {
  if (!(r > 0.0f) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(r)) return region.OverlapsCircle(c, r);
  Note& n = NoteFor(id);
  const bool fresh = n.noted && n.version == region.version();
  n.used = step;
  if (fresh) {
    const float slack = Slack(c, r + n.margin);
    switch (n.kind) {
      case Kind::Outside:
        if (Within(c, n.c, n.margin - slack - std::max(0.0f, r - n.r))) {
          ++fromNotes_;
          return false;
        }
        break;
      case Kind::Inside:
        if (Within(c, n.c, n.margin - slack - std::max(0.0f, n.r - r))) {
          ++fromNotes_;
          return true;
        }
        break;
      case Kind::Near:
        // Close to an edge: widening and narrowing would both fail again for a while.
        if (Within(c, n.c, 0.5f * n.margin)) return n.hit = region.OverlapsCircle(c, r);
        break;
    }
  }
  // A region built again (a piece that moved a little) most likely gives the answer it gave last.
  const bool wasHit = n.noted && n.hit;
  n.noted = true;
  n.version = region.version();
  n.c = c;
  n.r = r;
  n.margin = kMargin * r;
  // Try first the note the last answer makes likely.
  if (wasHit) {
    if (region.OverlapsCircle(c, r - n.margin)) {
      n.kind = Kind::Inside;
      return n.hit = true;
    }
    n.kind = Kind::Near;
    return n.hit = region.OverlapsCircle(c, r);
  }
  if (!region.OverlapsCircle(c, r + n.margin)) {
    n.kind = Kind::Outside;
    return n.hit = false;
  }
  n.kind = Kind::Near;
  return n.hit = region.OverlapsCircle(c, r);
}

}  // namespace engine
