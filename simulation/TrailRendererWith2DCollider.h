#pragma once
// A slug's slime trail: pairs of edge points laid behind the followed point, aged out by the
// scaled game clock, rebuilt into a triangle-strip mesh and a polygon outline that the trail's
// trigger collider uses. A trail with no mesh (the simulation's) is laid instead: it keeps its
// pairs as laid and leaves the narrowing to its collider (engine/collide/Ribbon.h), so an
// update costs what it adds and drops. Rebuilds are spread over frames in batches (TrailBatches).
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/collide/Ribbon.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace slugrace {

class TrailRendererWith2DCollider;

// The batch list all trails of one world share: each frame updates one batch, round robin.
// The simulation and the playback stage each own one, so a race computed while another plays
// back cannot disturb it.
class TrailBatches {
 public:
  explicit TrailBatches(int maxTrailComputingPerFrame = 3) : maxPerBatch_(maxTrailComputingPerFrame) {}

  void SetMaxPerBatch(int maxTrailComputingPerFrame) { maxPerBatch_ = maxTrailComputingPerFrame; }
  // One frame: updates the next batch. With no batch nothing happens.
  void UpdateTrails();
  // Empties every batch, then the list; the index stays as it is.
  void StopUpdatingAllTrails();
  // A trail maker was disabled: the list is dropped and the index goes back to 0.
  void DropAll();

  void Add(TrailRendererWith2DCollider* trail);
  void Remove(TrailRendererWith2DCollider* trail);

  const std::vector<std::vector<TrailRendererWith2DCollider*>>& batches() const { return batches_; }
  int lastProcessedTrailListIndex() const { return lastProcessedTrailListIndex_; }

 private:
  int maxPerBatch_;
  std::vector<std::vector<TrailRendererWith2DCollider*>> batches_;
  std::vector<TrailRendererWith2DCollider*> batchCopy_;  // the walked copy's memory
  int lastProcessedTrailListIndex_ = 0;
};

// What a trail object shows and collides with, rebuilt by SetMesh().
struct TrailMesh {
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uv;
  std::vector<int> triangles;
  void Clear() { vertices.clear(); uv.clear(); triangles.clear(); }
};

// The trail object made by CreateTrail: its look, mesh and collider outline.
struct TrailObject {
  std::string name = "Trail ";
  engine::Color color;  // the slug's colour with alpha 0.8
  std::string sortingLayerName;
  int sortingOrder = 0;
  TrailMesh mesh;
  // Collider path 0, in world coordinates (the trail object sits at the origin).
  std::vector<engine::Vector2> colliderPath{engine::Vector2{0.0f, 0.0f}};
  bool colliderEnabled = true;
  bool colliderIsTrigger = true;
  // Bumped whenever the outline or colliderEnabled changes, so a collider can follow.
  unsigned revision = 0;

  // A trail with no mesh leaves its narrowing to the collider (engine/collide/Ribbon.h) and
  // writes no colliderPath: it keeps its pairs as laid, numbered from laidTail, and says which
  // of them the outline holds and when it was last narrowed.
  bool laid = false;
  std::deque<engine::RibbonPair> laidPairs;
  std::uint64_t laidTail = 0;
  std::uint64_t outlineTail = 0, outlineHead = 0;
  float outlineAt = 0.0f;
  engine::RibbonWidths widths;
  const engine::RibbonPair& LaidPair(std::uint64_t seq) const { return laidPairs[seq - laidTail]; }
  // The outline a laid trail's collider holds, as colliderPath would have it (while the trail
  // still holds those pairs).
  std::vector<engine::Vector2> LaidOutline() const;
};

class TrailRendererWith2DCollider {
 public:
  struct Vertex {
    engine::Vector3 centerPosition;
    engine::Vector3 derivedDirection;
    float creationTime = 0.0f;
    engine::Vector3 Position;
    float TimeAlive(float clockNow) const { return clockNow - creationTime; }
    void AdjustWidth(float width) { Position = centerPosition + derivedDirection * width; }
  };
  using VertexRef = std::shared_ptr<Vertex>;

  // The followed position and the scaled game clock are read through these.
  TrailRendererWith2DCollider(TrailBatches& batches, std::function<engine::Vector3()> followedPosition,
                              std::function<float()> clock);
  ~TrailRendererWith2DCollider();
  TrailRendererWith2DCollider(const TrailRendererWith2DCollider&) = delete;
  TrailRendererWith2DCollider& operator=(const TrailRendererWith2DCollider&) = delete;

  // Tuning set on the slug template.
  float lifeTime = 1.0f;
  float changeTime = 0.5f;
  float widthStart = 1.0f;
  float widthEnd = 1.0f;
  float vertexDistanceMin = 0.1f;
  engine::Vector3 renderDirection{0.0f, 0.0f, -1.0f};
  bool colliderIsTrigger = true;
  bool colliderEnabled = true;
  bool pausing = false;
  bool useSineWidthTrail = false;
  // The simulation only needs the collider outline; the stage needs the mesh to draw. Read when
  // a trail is created: without a mesh the trail is laid (see TrailObject).
  bool buildMesh = true;
  float sineAmplitede = 1.0f;
  float sineFrequency = 1.0f;

  std::shared_ptr<TrailObject> CreateTrail(bool needUpdate, engine::Color color, float lifetime,
                                           const std::string& sortingLayerName, int sortingOrder);
  void ProcessUpdate();
  void StopUpdatingTrail();
  void SaveSnapshot();
  void RestartFromSnapshot();
  void ChangeColliderEnabled(bool enabled);
  void ChangeColliderTrigger(bool isTrigger);
  // Rebuilds the mesh and the collider outline from the pairs.
  void SetMesh();
  // The trail maker was disabled: every trail of its world stops updating.
  void OnDisable();

  const std::shared_ptr<TrailObject>& trail() const { return trail_; }
  const std::deque<engine::Vector3>& centerPositions() const { return centerPositions_; }
  const std::deque<VertexRef>& leftVertices() const { return leftVertices_; }
  const std::deque<VertexRef>& rightVertices() const { return rightVertices_; }

 private:
  bool TryAddVertices();
  bool TryRemoveVertices();
  void SetVertexWidths();
  void SetWidthsAndOutline();
  // A laid trail's update: which pairs the outline holds and when they were narrowed.
  void LayOutline();
  engine::RibbonWidths Widths() const;
  // Before a snapshot: the pairs get the points they were last narrowed to, and the trail
  // narrows them itself from then on, as a snapshot shares them.
  void LeaveLaidMode();

  TrailBatches& batches_;
  std::function<engine::Vector3()> followedPosition_;
  std::function<float()> clock_;
  std::shared_ptr<TrailObject> trail_;
  std::deque<engine::Vector3> centerPositions_;
  std::deque<VertexRef> leftVertices_, rightVertices_;
  bool laidMode_ = false;
  float lastNarrowAt_ = 0.0f;
  bool narrowedOnce_ = false;
  std::deque<engine::Vector3> centerPositionsReplay_;
  std::deque<VertexRef> leftVerticesReplay_, rightVerticesReplay_;
};

}  // namespace slugrace
