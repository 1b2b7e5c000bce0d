/*
 * Turns touches on the map into taps, camera pans, pinch zooms and drawn slug paths. Update
 * follows the first finger's phases: StartTouch picks what lies under it, EndTouch delivers the
 * tap, the drag's end or the finished path, and OnError drops a cancelled touch. In between,
 * FixedUpdate decides when a press becomes a pan or a path and samples the path. They share
 * inputState, selectedSlug, clickedInterface and playerInputPath. Finished paths leave through
 * OnValidSlugPathAquired, and focus changes through a static event that buildings listen to.
 */
#include "screens/map/MapInputManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"

namespace slugrace {

using engine::TouchPhase;
using engine::Vector2;

// The function-local static exists from its first use, whoever subscribes first. The argument is
// the slug that now has the focus, or null when the touch went elsewhere.
engine::Event<SlugControllerMap*>& MapInputManager::OnSlugFocusLost() {
  static engine::Event<SlugControllerMap*> event;
  return event;
}

MapInputManager::MapInputManager(MapWorldRef world) : world_(std::move(world)) {}

MapInputManager::~MapInputManager() = default;

void MapInputManager::SetMapBounds(Vector2 min, Vector2 max) {
  mapMinX = min.x;
  MapMinY = min.y;
  mapMaxX = max.x;
  MapMaxY = max.y;
}

Vector2 MapInputManager::ToWorld(Vector2 screen) const {
  if (!mainCamera) return screen;
  // The camera may have moved this frame (a pan) since it was last drawn.
  mainCamera->SyncFromTransform();
  return mainCamera->camera.ScreenToWorld(screen);
}

bool MapInputManager::UiHasTouch(const engine::Touch& touch) const {
  return engine::UIEventSystem::Main().IsPointerTaken(touch.fingerId);
}

MapClickableInterface* MapInputManager::ClickableAt(Vector2 world) const {
  // Slugs stand in front of buildings: a slug under the finger wins.
  MapClickableInterface* found = nullptr;
  for (engine::ColliderId id : world_->physics.OverlapPoint(world, mapTargets)) {
    auto* c = static_cast<MapClickableInterface*>(world_->physics.User(id));
    if (!c) continue;
    if (c->GetSlug()) return c;
    // A building is only remembered while the search goes on, as a slug may follow it in the list.
    if (!found) found = c;
  }
  return found;
}

void MapInputManager::Update() {
  const int state = static_cast<int>(inputState);
  // This relies on the order of the enum: touches count from Ready up to DrawingPath.
  if (state < static_cast<int>(MapInputState::Ready) || state > static_cast<int>(MapInputState::DrawingPath)) return;
  engine::Input& input = engine::Input::Main();
  const std::optional<engine::Touch> first = input.FirstTouch();
  if (!first) {
    // A desktop's mouse wheel stands in for the pinch.
    if (const float wheel = input.PinchDelta(); wheel != 0.0f) Zoom(wheel * zoomStep);
    return;
  }
  const engine::Touch& t = *first;
  if (t.fingerId == uiTouch_) {
    // A touch that began on the UI stays ignored until it lifts, even if it slides onto the map.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) uiTouch_ = -2;
    return;
  }
  // A second finger starts the pinch whenever it lands, not only together with the first.
  if (!isZooming && input.touchCount() >= 2 && inputState != MapInputState::DrawingPath)
    for (const engine::Touch& other : input.touches())
      if (other.phase == TouchPhase::Began && other.fingerId != t.fingerId) {
        // Panning stops as zooming starts, or the first finger would drag the view during the
        // pinch.
        isPanningCamera = false;
        isZooming = true;
      }
  switch (t.phase) {
    case TouchPhase::Began:
      if (input.touchCount() == 1 || inputState == MapInputState::DrawingPath) {
        StartTouch(t);
      } else {
        isPanningCamera = false;
        isZooming = true;
      }
      break;
    case TouchPhase::Ended:
      if (isZooming) isZooming = false;
      else EndTouch(t);
      break;
    case TouchPhase::Canceled:
      OnError();
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (isZooming) {
        if (input.touchCount() >= 2) {
          const engine::Touch& a = input.GetTouch(0);
          const engine::Touch& b = input.GetTouch(1);
          const float now = (a.position - b.position).magnitude();
          // Earlier positions are rebuilt from the deltas. Fingers 200 apart now and 180 before
          // give 20 * zoomStep, so spreading them zooms in.
          const float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).magnitude();
          Zoom((now - before) * zoomStep);
        }
      } else if (inputState == MapInputState::DrawingPath && world_->settings.check_obstaclesDuringDrawing &&
                 !inputHitFeedback.get()) {
        const Vector2 p = ToWorld(t.position);
        // One marker at a time: while it exists, the check above skips this test. The path goes on
        // being drawn.
        if (!world_->physics.OverlapPoint(p, obstacleArea).empty()) PlaceHitMarker(p);
      }
      break;
  }
  const Vector2 p = ToWorld(t.position);
  if (mouseTrail) mouseTrail->transform()->SetPosition({p.x, p.y, 0.0f});
  if (isPanningCamera && mainCamera) {
    engine::Transform* cam = mainCamera->transform();
    const engine::Vector3 at = cam->position();
    // Moving by this gap brings the grabbed point back under the finger. Grabbed at x = 3 and now
    // reading 5, the camera moves by -2 and the finger reads 3 again, so panOrigin needs no update
    // while panning.
    const Vector2 move = panOrigin - p;
    cam->SetPosition({at.x + move.x, at.y + move.y, at.z});
    ClampCamera();
  }
}

void MapInputManager::StartTouch(const engine::Touch& touch) {
  if (UiHasTouch(touch)) {
    uiTouch_ = touch.fingerId;
    // A press on the UI counts as a touch elsewhere, so it also calls back a slug walking out of a
    // building.
    OnSlugFocusLost().Invoke(nullptr);
    return;
  }
  const Vector2 p = ToWorld(touch.position);
  MapClickableInterface* hit = ClickableAt(p);
  if (!hit) {
    isPanningCamera = true;
    panOrigin = p;
    return;
  }
  clickPosition = p;
  clickedInterface = hit;
  inputState = MapInputState::Clicked;
  hit->OnClickOver();
  if (SlugControllerMap* slug = hit->GetSlug()) {
    selectedSlug = slug;
    OnSlugFocusLost().Invoke(slug);
    slugSeletcionTime = engine::Time::time();
  } else {
    // With no slug selected, FixedUpdate turns a drag from here into a pan.
    selectedSlug = nullptr;
    OnSlugFocusLost().Invoke(nullptr);
  }
}

void MapInputManager::FixedUpdate() {
  const int state = static_cast<int>(inputState);
  if (state < static_cast<int>(MapInputState::Clicked) || state > static_cast<int>(MapInputState::Failed)) return;
  const std::optional<engine::Touch> first = engine::Input::Main().FirstTouch();
  if (!first || (first->phase != TouchPhase::Moved && first->phase != TouchPhase::Stationary)) return;
  if (first->fingerId == uiTouch_) return;
  const Vector2 p = ToWorld(first->position);
  const float now = engine::Time::time();
  if (inputState == MapInputState::Clicked && clickPosition && (p - *clickPosition).magnitude() > dragThreshold) {
    if (clickedInterface) clickedInterface->OnDragStart();
    // A slug must be held long enough before the drag to draw a path; a quicker swipe over it
    // pans. With a threshold of 0.2 s, a hold of 0.15 s pans and one of 0.2 s draws.
    if (selectedSlug && now - slugSeletcionTime >= selectSlugThresholdTime) {
      if (engine::GameObject* marker = inputHitFeedback.get()) engine::Destroy(marker);
      inputHitFeedback.reset();
      inputState = MapInputState::DrawingPath;
      playerInputPath.clear();
      // The path begins at the press, so the stretch covered before the drag threshold is kept.
      playerInputPath.push_back(*clickPosition);
      lastInputSampleTime = now;
      ShowTrail(true, selectedSlug->SlugColor());
    } else {
      selectedSlug = nullptr;
      inputState = MapInputState::Dragging;
      isPanningCamera = true;
      // Taken from the current point, not the press, or the view would jump by the distance
      // already dragged.
      panOrigin = p;
    }
  } else if (inputState == MapInputState::DrawingPath) {
    // One sample is added per fixed step, even when the finger rests, and EndTouch passes that
    // step on with the path.
    playerInputPath.push_back(p);
    lastInputSampleTime = now;
  }
}

void MapInputManager::EndTouch(const engine::Touch& touch) {
  if (isPanningCamera) {
    isPanningCamera = false;
    // A drag that turned into panning still ends its drag below.
    if (inputState != MapInputState::Dragging) return;
  }
  if (inputState == MapInputState::Clicked && clickedInterface) {
    clickedInterface->OnClickRelased();
  } else if ((inputState == MapInputState::Dragging || inputState == MapInputState::DrawingPath) && clickedInterface) {
    clickedInterface->OnDragEnd();
  } else {
    selectedSlug = nullptr;
    clickedInterface = nullptr;
    inputState = MapInputState::Ready;
    return;
  }
  if (inputState == MapInputState::DrawingPath) {
    ShowTrail(false);
    bool valid = false;
    if (playerInputPath.size() >= 2) {
      const Vector2 start = playerInputPath.front();
      // One sample far enough from the start makes the path valid, so a loop that returns to its
      // start still counts. With three samples, indices 2 and 1 are checked; 0 is the start
      // itself.
      for (std::size_t i = playerInputPath.size(); i-- > 1;)
        if ((playerInputPath[i] - start).magnitude() >= minValidDragDistance) {
          valid = true;
          break;
        }
    }
    if (valid && selectedSlug) {
      const Vector2 end = ToWorld(touch.position);
      MapClickableInterface* hit = ClickableAt(playerInputPath.back());
      // Ending on a map target adds its centre to the path, and ending on bare ground adds the
      // release point and clears the target. A hit without a map target changes neither.
      if (hit && hit->GetMapTarget()) {
        playerInputPath.push_back(hit->ColliderPosition());
        selectedSlug->SetMapTarget(hit);
      } else if (!hit) {
        playerInputPath.push_back(end);
        selectedSlug->SetMapTarget(nullptr);
      }
      auto trace = std::make_shared<PlayerTraceInput>(playerInputPath, 0, 1.0f, engine::Time::fixedDeltaTime(),
                                                      std::make_shared<SlugData>(true), world_->settings);
      // The target is already set when listeners receive the path.
      OnValidSlugPathAquired.Invoke(selectedSlug, trace);
    }
    playerInputPath.clear();
  }
  selectedSlug = nullptr;
  clickedInterface = nullptr;
  inputState = MapInputState::Ready;
}

// A cancelled touch sends no path, however much was drawn.
void MapInputManager::OnError() {
  inputState = MapInputState::Ready;
  playerInputPath.clear();
  engine::Log::Info("HIT");
  ShowTrail(false);
  isPanningCamera = false;
  selectedSlug = nullptr;
  clickedInterface = nullptr;
}

void MapInputManager::ShowTrail(bool shown, engine::Color color) {
  if (!mouseTrail) return;
  // Clearing on both start and end keeps an old line from joining the new one.
  mouseTrail->Clear();
  mouseTrail->emitting = shown;
  mouseTrail->style.startColor = color;
  mouseTrail->style.endColor = {color.r, color.g, color.b, 0.0f};
}

void MapInputManager::PlaceHitMarker(Vector2 at) {
  engine::GameObject* marker = engine::GameObject::Create("HitMarker");
  marker->transform()->SetPosition({at.x, at.y, 0.0f});
  auto* r = marker->AddComponent<engine::SpriteRenderer>();
  r->sprite = hitMarkerTemplate;
  r->SetSortingLayerName("OverSlugs");
  r->color = {0.9f, 0.2f, 0.2f, 1.0f};
  // Update places no second marker while this one is alive, and the next path destroys it as it
  // starts.
  inputHitFeedback = marker;
}

void MapInputManager::Zoom(float amount) {
  if (!mainCamera) return;
  // maxZoom is the smaller view size, so it must be the lower bound. A positive amount zooms in:
  // size 8 less 1 gives 7.
  mainCamera->camera.orthographicSize = std::clamp(mainCamera->camera.orthographicSize - amount, maxZoom, minZoom);
  ClampCamera();
}

void MapInputManager::ClampCamera() {
  if (!mainCamera) return;
  engine::Transform* cam = mainCamera->transform();
  const float h = mainCamera->camera.orthographicSize;
  const float w = h * mainCamera->camera.aspect();
  const engine::Vector3 at = cam->position();
  // Half the view is kept inside each edge: a map from -16 to 16 with w = 10 lets the camera go
  // from -6 to 6. A view wider than the map makes lo exceed hi, which std::clamp does not allow,
  // so the camera takes the middle.
  auto clampAxis = [](float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) * 0.5f; };
  cam->SetPosition({clampAxis(at.x, mapMinX + w, mapMaxX - w), clampAxis(at.y, MapMinY + h, MapMaxY - h), -10.0f});
}

}  // namespace slugrace
