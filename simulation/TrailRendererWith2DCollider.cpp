/*
 * Lays pairs of left and right edge points behind a moving position and turns them into a mesh, an
 * outline for a collider, or both. UpdateTrails picks one batch per call and runs ProcessUpdate on
 * its trails, which adds a pair, drops expired ones and, if anything changed, refreshes the
 * result. CreateTrail has to come first: it seeds the queues that the later steps read. The left,
 * right and centre queues run newest first and move in step, with one centre more than there are
 * pairs. The batches hold plain pointers, so a trail takes itself out when destroyed.
 */
#include "simulation/TrailRendererWith2DCollider.h"

#include <algorithm>
#include <cmath>

namespace slugrace {

using engine::Vector2;
using engine::Vector3;

void TrailBatches::UpdateTrails() {
  if (batches_.empty()) return;
  // The index is checked before use rather than after the increment, because the list may have
  // shrunk since the last call.
  if (lastProcessedTrailListIndex_ >= static_cast<int>(batches_.size())) lastProcessedTrailListIndex_ = 0;
  // A trail may stop itself while updating; walk a copy of the batch (in memory kept between
  // ticks).
  std::vector<TrailRendererWith2DCollider*> batch;
  batch.swap(batchCopy_);
  batch.assign(batches_[lastProcessedTrailListIndex_].begin(), batches_[lastProcessedTrailListIndex_].end());
  for (TrailRendererWith2DCollider* trail : batch) trail->ProcessUpdate();
  batch.clear();
  batchCopy_.swap(batch);
  ++lastProcessedTrailListIndex_;
}

void TrailBatches::StopUpdatingAllTrails() {
  for (auto& batch : batches_) batch.clear();
  batches_.clear();
}

void TrailBatches::DropAll() {
  batches_.clear();
  lastProcessedTrailListIndex_ = 0;
}

void TrailBatches::Add(TrailRendererWith2DCollider* trail) {
  // Only the last batch is tested for room, so gaps left by Remove in earlier batches are not
  // refilled. With a limit of 3, seven trails form batches of 3, 3 and 1, and a given trail is
  // updated on every third call.
  if (batches_.empty() || static_cast<int>(batches_.back().size()) >= maxPerBatch_) batches_.emplace_back();
  batches_.back().push_back(trail);
}

void TrailBatches::Remove(TrailRendererWith2DCollider* trail) {
  // A batch emptied here stays in the list and still takes its turn in UpdateTrails.
  for (auto& batch : batches_) batch.erase(std::remove(batch.begin(), batch.end(), trail), batch.end());
}

TrailRendererWith2DCollider::TrailRendererWith2DCollider(TrailBatches& batches,
                                                         std::function<Vector3()> followedPosition,
                                                         std::function<float()> clock)
    : batches_(batches), followedPosition_(std::move(followedPosition)), clock_(std::move(clock)) {}

TrailRendererWith2DCollider::~TrailRendererWith2DCollider() { batches_.Remove(this); }

std::shared_ptr<TrailObject> TrailRendererWith2DCollider::CreateTrail(bool needUpdate, engine::Color color,
                                                                      float lifetime,
                                                                      const std::string& sortingLayerName,
                                                                      int sortingOrder) {
  trail_ = std::make_shared<TrailObject>();
  trail_->color = engine::Color{color.r, color.g, color.b, 0.8f};
  trail_->sortingLayerName = sortingLayerName;
  trail_->sortingOrder = sortingOrder;
  trail_->colliderIsTrigger = colliderIsTrigger;
  trail_->colliderEnabled = colliderEnabled;
  trail_->colliderPath = {Vector2{0.0f, 0.0f}};

  centerPositions_.clear();
  // The starting point has no edge pair. It gives TryAddVertices a front centre to measure from
  // and is why the centre queue is one longer than the other two.
  centerPositions_.push_front(followedPosition_());
  leftVertices_.clear();
  rightVertices_.clear();
  lifeTime = lifetime;
  // Fixed for the life of this trail unless a snapshot ends it; changing buildMesh later does not
  // bring the laid mode back.
  laidMode_ = !buildMesh;
  narrowedOnce_ = false;

  if (needUpdate) batches_.Add(this);
  return trail_;
}

void TrailRendererWith2DCollider::ProcessUpdate() {
  if (pausing || !trail_) return;
  // Both steps run into their own variables, since joining the calls with || would skip the
  // removal whenever a pair was added. Without a change nothing is rebuilt, so narrowing also
  // moves on only when a pair comes or goes.
  bool added = TryAddVertices();
  bool removed = TryRemoveVertices();
  if (added || removed) {
    if (laidMode_) {
      LayOutline();
      return;
    }
    // Reached without a mesh once LeaveLaidMode has run: the vertices must now be narrowed here,
    // as the collider no longer does it.
    if (!buildMesh && widthStart != widthEnd) {
      SetWidthsAndOutline();
      return;
    }
    if (widthStart != widthEnd) SetVertexWidths();
    SetMesh();
  }
}

void TrailRendererWith2DCollider::SetWidthsAndOutline() {
  // SetVertexWidths then SetMesh without a mesh, in one walk over the pairs: the same widths
  // and the same outline, each vertex read once.
  const float now = clock_();
  const float span = lifeTime - changeTime;
  const std::size_t m = leftVertices_.size();
  const bool outline = colliderEnabled && m >= 1;
  std::vector<Vector2>& path = trail_->colliderPath;
  if (outline) {
    path.resize(2 * m);
    trail_->laid = false;
  }
  auto leftIt = leftVertices_.begin();
  auto rightIt = rightVertices_.begin();
  for (std::size_t i = 0; i < m; ++i, ++leftIt, ++rightIt) {
    Vertex& left = **leftIt;
    Vertex& right = **rightIt;
    const float age = now - left.creationTime;
    if (age > changeTime) {
      // Half the width is applied to both sides, as their directions point away from the centre.
      // With widths 1 to 0, changeTime 0.5 and lifeTime 1, a pair aged 0.75 has progress 0.5 and
      // lies 0.25 from its centre on each side.
      const float progress = span > 0.0f ? (age - changeTime) / span : 1.0f;
      const float w = (widthStart - (widthStart - widthEnd) * progress) * 0.5f;
      left.AdjustWidth(w);
      right.AdjustWidth(w);
    }
    if (outline) {
      // The path runs down the left edge from newest to oldest and back up the right edge, so it
      // closes without crossing itself between pairs. With three pairs the left points take 0, 1,
      // 2 and the right points 5, 4, 3.
      path[i] = left.Position.xy();
      path[2 * m - 1 - i] = right.Position.xy();
    }
  }
  if (outline) ++trail_->revision;
}

engine::RibbonWidths TrailRendererWith2DCollider::Widths() const {
  return {widthStart != widthEnd, widthStart, widthEnd, changeTime, lifeTime};
}

void TrailRendererWith2DCollider::LayOutline() {
  // What SetWidthsAndOutline (or SetMesh, for a trail that does not narrow) would write, said
  // in a few numbers: the collider works out the points it needs.
  const float now = clock_();
  if (widthStart != widthEnd) {
    // Noted even when the collider is off, because LeaveLaidMode needs the time of the last
    // narrowing whether or not an outline was written.
    lastNarrowAt_ = now;
    narrowedOnce_ = true;
  }
  const std::size_t m = leftVertices_.size();
  if (!colliderEnabled || m < 1) return;
  TrailObject& t = *trail_;
  t.laid = true;
  t.outlineTail = t.laidTail;
  // The head is one past the newest pair: with laidTail 4 and three pairs the outline holds
  // numbers 4, 5 and 6, and the head is 7.
  t.outlineHead = t.laidTail + m;
  t.outlineAt = now;
  t.widths = Widths();
  ++t.revision;
}

void TrailRendererWith2DCollider::LeaveLaidMode() {
  if (!laidMode_) return;
  laidMode_ = false;
  // If no narrowing took place, the vertices already stand where they were laid and need no new
  // positions.
  if (!narrowedOnce_ || !trail_) return;
  const engine::RibbonWidths w = Widths();
  const std::size_t m = leftVertices_.size();
  for (std::size_t i = 0; i < m; ++i) {
    // laidPairs grows at the back while the vertex queues grow at the front, so the index is
    // mirrored: with three pairs, vertex 0 matches laid pair 2. The stored time is used instead of
    // the current one, so the points match the last outline.
    const engine::RibbonPair& pair = trail_->laidPairs[trail_->laidPairs.size() - 1 - i];
    engine::Vector2 l, r;
    engine::RibbonPoints(pair, w, lastNarrowAt_, l, r);
    Vertex& left = *leftVertices_[i];
    Vertex& right = *rightVertices_[i];
    left.Position = {l.x, l.y, left.Position.z};
    right.Position = {r.x, r.y, right.Position.z};
  }
}

std::vector<Vector2> TrailObject::LaidOutline() const {
  const std::size_t m = outlineHead - outlineTail;
  std::vector<Vector2> path(2 * m);
  // Walks back from the newest number so that the points land in the same order as in
  // colliderPath.
  for (std::size_t i = 0; i < m; ++i)
    engine::RibbonPoints(LaidPair(outlineHead - 1 - i), widths, outlineAt, path[i], path[2 * m - 1 - i]);
  return path;
}

bool TrailRendererWith2DCollider::TryAddVertices() {
  const Vector3 p = followedPosition_();
  const Vector3 c = centerPositions_.front();
  const Vector3 delta = p - c;
  const float sqr = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
  // Squared lengths avoid a square root. The distance is taken from the last laid centre, so slow
  // movement adds up over several updates until it passes the minimum. Written as a negated test,
  // it also turns away a NaN distance.
  if (!(sqr > vertexDistanceMin * vertexDistanceMin)) return false;

  const Vector3 d = delta.normalized();
  // The cross product gives the sideways direction. With renderDirection (0, 0, -1) and movement
  // along +x it is (0, -1, 0), so the negative wl puts the left point on the +y side.
  const Vector3 s = Vector3::Cross(renderDirection, d);
  float wl = -widthStart * 0.5f;
  float wr = widthStart * 0.5f;
  if (useSineWidthTrail) {
    // The wave widens both sides alike, by twice its value in total: width 1, amplitude 1 and a
    // sine of 0.25 give offsets of -0.75 and 0.75. Narrowing later works from widthStart alone and
    // drops the wave.
    wl -= sineAmplitede * std::sin(clock_() * sineFrequency);
    wr += sineAmplitede * std::sin(clock_() * sineFrequency);
  }
  const float now = clock_();
  const Vector3 left = p + s * wl;
  const Vector3 right = p + s * wr;
  const Vector3 leftDir = (left - p).normalized(), rightDir = (right - p).normalized();
  leftVertices_.push_front(std::make_shared<Vertex>(Vertex{p, leftDir, now, left}));
  rightVertices_.push_front(std::make_shared<Vertex>(Vertex{p, rightDir, now, right}));
  centerPositions_.push_front(p);
  if (laidMode_) trail_->laidPairs.push_back({p.xy(), leftDir.xy(), rightDir.xy(), left.xy(), right.xy(), now});
  return true;
}

bool TrailRendererWith2DCollider::TryRemoveVertices() {
  bool removed = false;
  const float now = clock_();
  // The oldest pair is at the back, so the walk can stop at the first one still young enough. A
  // pair aged exactly lifeTime stays.
  while (!leftVertices_.empty() && lifeTime < now - leftVertices_.back()->creationTime) {
    leftVertices_.pop_back();
    rightVertices_.pop_back();
    // The first removal takes the starting point, not the pair's own centre. At least one centre
    // therefore remains for TryAddVertices, even when the last pair has gone.
    centerPositions_.pop_back();
    if (laidMode_) {
      trail_->laidPairs.pop_front();
      // Moves with the pop so that the remaining pairs keep their numbers and LaidPair still finds
      // them.
      ++trail_->laidTail;
    }
    removed = true;
  }
  return removed;
}

void TrailRendererWith2DCollider::SetVertexWidths() {
  const float now = clock_();
  const float span = lifeTime - changeTime;
  for (std::size_t i = 0; i < leftVertices_.size(); ++i) {
    const float age = now - leftVertices_[i]->creationTime;
    if (!(age > changeTime)) continue;
    // A lifetime no longer than the change time would divide by zero or less: such pairs
    // take the end width at once.
    const float progress = span > 0.0f ? (age - changeTime) / span : 1.0f;
    const float w = (widthStart - (widthStart - widthEnd) * progress) * 0.5f;
    leftVertices_[i]->AdjustWidth(w);
    rightVertices_[i]->AdjustWidth(w);
  }
}

void TrailRendererWith2DCollider::SetMesh() {
  if (!trail_) return;
  const std::size_t n = centerPositions_.size();
  if (n < 2) return;
  const std::size_t m = n - 1;
  const float now = clock_();
  if (buildMesh) {
    TrailMesh& mesh = trail_->mesh;
    mesh.Clear();
    mesh.vertices.reserve(2 * m);
    mesh.uv.reserve(2 * m);
    const float newestAge = leftVertices_.front()->TimeAlive(now);
    const float oldestAge = leftVertices_.back()->TimeAlive(now);
    const float ageSpan = oldestAge - newestAge;
    for (std::size_t i = 0; i < m; ++i) {
      mesh.vertices.push_back(leftVertices_[i]->Position);
      mesh.vertices.push_back(rightVertices_[i]->Position);
      // One pair (or pairs made at one instant) has no age span: u is 0, not NaN.
      const float u = ageSpan > 0.0f ? leftVertices_[i]->TimeAlive(now) / ageSpan : 0.0f;
      mesh.uv.push_back({u, 0.0f});
      mesh.uv.push_back({u, 1.0f});
      if (i >= 1) {
        const int k = static_cast<int>(2 * i);
        // Two triangles join this pair to the one before. For i = 1 they are 0, 1, 3 and 0, 3, 2,
        // where even numbers are left points and odd ones right points.
        mesh.triangles.insert(mesh.triangles.end(), {k - 2, k - 1, k + 1, k - 2, k + 1, k});
      }
    }
  }
  if (colliderEnabled) {
    // Written in place: the outline is rewritten every few frames and keeps its memory.
    std::vector<Vector2>& outline = trail_->colliderPath;
    outline.resize(2 * m);
    for (std::size_t i = 0; i < m; ++i) outline[i] = leftVertices_[i]->Position.xy();
    for (std::size_t i = 0; i < m; ++i) outline[2 * m - 1 - i] = rightVertices_[i]->Position.xy();
    trail_->laid = false;
    ++trail_->revision;
  }
}

void TrailRendererWith2DCollider::StopUpdatingTrail() { batches_.Remove(this); }

void TrailRendererWith2DCollider::SaveSnapshot() {
  LeaveLaidMode();
  centerPositionsReplay_ = centerPositions_;
  // Copies the references, not the vertices, so later narrowing also changes the points seen
  // through the snapshot.
  leftVerticesReplay_ = leftVertices_;
  rightVerticesReplay_ = rightVertices_;
}

// Needs an earlier SaveSnapshot, as the next update reads the front centre. The trail object and
// its place in the batches are left alone.
void TrailRendererWith2DCollider::RestartFromSnapshot() {
  centerPositions_ = centerPositionsReplay_;
  leftVertices_ = leftVerticesReplay_;
  rightVertices_ = rightVerticesReplay_;
  SetMesh();
}

void TrailRendererWith2DCollider::ChangeColliderEnabled(bool enabled) {
  colliderEnabled = enabled;
  if (trail_) {
    trail_->colliderEnabled = enabled;
    // The outline itself is not rebuilt; the new revision only tells a follower to read the flag
    // again.
    ++trail_->revision;
  }
}

void TrailRendererWith2DCollider::ChangeColliderTrigger(bool isTrigger) {
  colliderIsTrigger = isTrigger;
  if (trail_) {
    trail_->colliderIsTrigger = isTrigger;
    ++trail_->revision;
  }
}

void TrailRendererWith2DCollider::OnDisable() { batches_.DropAll(); }

}  // namespace slugrace
