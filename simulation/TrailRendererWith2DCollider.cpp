#include "simulation/TrailRendererWith2DCollider.h"

#include <algorithm>
#include <cmath>

namespace slugrace {

using engine::Vector2;
using engine::Vector3;

void TrailBatches::UpdateTrails() {
  if (batches_.empty()) return;
  if (lastProcessedTrailListIndex_ >= static_cast<int>(batches_.size())) lastProcessedTrailListIndex_ = 0;
  // A trail may stop itself while updating; walk a copy of the batch.
  const std::vector<TrailRendererWith2DCollider*> batch = batches_[lastProcessedTrailListIndex_];
  for (TrailRendererWith2DCollider* trail : batch) trail->ProcessUpdate();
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
  if (batches_.empty() || static_cast<int>(batches_.back().size()) >= maxPerBatch_) batches_.emplace_back();
  batches_.back().push_back(trail);
}

void TrailBatches::Remove(TrailRendererWith2DCollider* trail) {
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
  centerPositions_.push_front(followedPosition_());
  leftVertices_.clear();
  rightVertices_.clear();
  lifeTime = lifetime;

  if (needUpdate) batches_.Add(this);
  return trail_;
}

void TrailRendererWith2DCollider::ProcessUpdate() {
  if (pausing || !trail_) return;
  bool added = TryAddVertices();
  bool removed = TryRemoveVertices();
  if (added || removed) {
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
  if (outline) path.resize(2 * m);
  auto leftIt = leftVertices_.begin();
  auto rightIt = rightVertices_.begin();
  for (std::size_t i = 0; i < m; ++i, ++leftIt, ++rightIt) {
    Vertex& left = **leftIt;
    Vertex& right = **rightIt;
    const float age = now - left.creationTime;
    if (age > changeTime) {
      const float progress = span > 0.0f ? (age - changeTime) / span : 1.0f;
      const float w = (widthStart - (widthStart - widthEnd) * progress) * 0.5f;
      left.AdjustWidth(w);
      right.AdjustWidth(w);
    }
    if (outline) {
      path[i] = left.Position.xy();
      path[2 * m - 1 - i] = right.Position.xy();
    }
  }
  if (outline) ++trail_->revision;
}

bool TrailRendererWith2DCollider::TryAddVertices() {
  const Vector3 p = followedPosition_();
  const Vector3 c = centerPositions_.front();
  const Vector3 delta = p - c;
  const float sqr = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
  if (!(sqr > vertexDistanceMin * vertexDistanceMin)) return false;

  const Vector3 d = delta.normalized();
  const Vector3 s = Vector3::Cross(renderDirection, d);
  float wl = -widthStart * 0.5f;
  float wr = widthStart * 0.5f;
  if (useSineWidthTrail) {
    wl -= sineAmplitede * std::sin(clock_() * sineFrequency);
    wr += sineAmplitede * std::sin(clock_() * sineFrequency);
  }
  const float now = clock_();
  const Vector3 left = p + s * wl;
  const Vector3 right = p + s * wr;
  leftVertices_.push_front(std::make_shared<Vertex>(Vertex{p, (left - p).normalized(), now, left}));
  rightVertices_.push_front(std::make_shared<Vertex>(Vertex{p, (right - p).normalized(), now, right}));
  centerPositions_.push_front(p);
  return true;
}

bool TrailRendererWith2DCollider::TryRemoveVertices() {
  bool removed = false;
  const float now = clock_();
  while (!leftVertices_.empty() && lifeTime < now - leftVertices_.back()->creationTime) {
    leftVertices_.pop_back();
    rightVertices_.pop_back();
    centerPositions_.pop_back();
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
    ++trail_->revision;
  }
}

void TrailRendererWith2DCollider::StopUpdatingTrail() { batches_.Remove(this); }

void TrailRendererWith2DCollider::SaveSnapshot() {
  centerPositionsReplay_ = centerPositions_;
  leftVerticesReplay_ = leftVertices_;
  rightVerticesReplay_ = rightVertices_;
}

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
