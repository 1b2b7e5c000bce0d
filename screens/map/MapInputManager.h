#pragma once
// Touches on the map: a touch on nothing pans the camera, two fingers pinch it, a touch on a
// building or a slug selects it; a slug held for selectSlugThresholdTime and then dragged
// draws its path (a quicker drag pans instead), and the path goes to the slug when the finger
// lifts, snapped to a building it ends on.
#include <memory>
#include <optional>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/input/Input.h"
#include "engine/render/SceneRendering.h"
#include "model/PlayerTraceInput.h"
#include "race/round/InputManager.h"
#include "screens/map/MapWorld.h"
#include "simulation/MapTarget.h"
#include "simulation/SlugControllerMap.h"

namespace slugrace {

using MapInputState = drawing::InputState;

class MapInputManager : public engine::Component {
 public:
  explicit MapInputManager(MapWorldRef world);
  ~MapInputManager() override;

  engine::CameraComponent* mainCamera = nullptr;
  engine::TrailRenderer* mouseTrail = nullptr;     // drawn under the finger while a path is drawn
  engine::Sprite hitMarkerTemplate;                // where a drawn path meets an obstacle
  // The map picture's bounds limit the camera.
  void SetMapBounds(engine::Vector2 min, engine::Vector2 max);

  float dragThreshold = 0.05f;
  float selectSlugThresholdTime = 0.8f;
  float maxPathPointDistance = 8.0f;  // not used
  float zoomStep = 0.01f;
  float minZoom = 10.8f;  // camera half-heights; maxZoom is the closest view
  float maxZoom = 5.4f;
  float minValidDragDistance = 1.0f;
  engine::LayerBits mapTargets = 0;
  engine::LayerBits obstacleArea = 0;

  MapInputState inputState = MapInputState::Waiting;
  std::vector<engine::Vector2> playerInputPath;
  float sampleTime = 0.0f;
  float lastInputSampleTime = 0.0f;
  engine::Ref<engine::GameObject> inputHitFeedback;
  SlugControllerMap* selectedSlug = nullptr;
  bool isPanningCamera = false;
  bool isZooming = false;
  float mapMinX = 0.0f, mapMaxX = 0.0f, MapMinY = 0.0f, MapMaxY = 0.0f;
  engine::Vector2 panOrigin;
  std::optional<engine::Vector2> clickPosition;
  MapClickableInterface* clickedInterface = nullptr;
  float slugSeletcionTime = 0.0f;

  // A valid path drawn from a slug.
  engine::Event<SlugControllerMap*, std::shared_ptr<PlayerTraceInput>> OnValidSlugPathAquired;
  // The selection moved to this slug, or to nothing.
  static engine::Event<SlugControllerMap*>& OnSlugFocusLost();

  void EnableSlugInput() { inputState = MapInputState::Ready; }
  void DisableSlugInput() { inputState = MapInputState::Completed; }
  void ResetDrawing() {}
  // Half-height − amount, kept in [maxZoom, minZoom], then clamped to the map.
  void Zoom(float amount);
  void ClampCamera();

 protected:
  void Update() override;
  void FixedUpdate() override;

 private:
  engine::Vector2 ToWorld(engine::Vector2 screen) const;
  MapClickableInterface* ClickableAt(engine::Vector2 world) const;
  void StartTouch(const engine::Touch& touch);
  void EndTouch(const engine::Touch& touch);
  void OnError();
  void ShowTrail(bool shown, engine::Color color = engine::Color::white());
  void PlaceHitMarker(engine::Vector2 at);
  bool UiHasTouch(const engine::Touch& touch) const;

  MapWorldRef world_;
  std::int64_t uiTouch_ = -2;  // the touch the interface took, ignored here until it ends
};

}  // namespace slugrace
