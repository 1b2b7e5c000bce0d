#pragma once
// The race camera: frames the running slugs, keeps the view on the board and zooms out to the
// whole track after the first arrival; and the letterbox crop of too-narrow screens.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/render/Camera.h"
#include "engine/render/Rect.h"
#include "engine/tween/Ease.h"

namespace slugrace {

class RaceCamera : public engine::Component {
 public:
  // A followed point; `key` identifies it for RemoveTarget.
  struct Target {
    const void* key = nullptr;
    std::function<engine::Vector3()> position;
  };

  // The camera driven; none uses the CameraComponent on this object.
  engine::Camera* raceCamera = nullptr;
  float minZoom = 2.0f;
  float maxZoom = 5.4f;
  std::optional<float> originalMaxZoom;
  float forceAspectRationLimit = 2.0f;
  float scaleAdapterMultiplier = 3.5f;
  float zoomLimiterX = 19.0f;
  float zoomLimiterY = 5.0f;
  float followSpeed = 5.0f;
  float orthoFollowSpeed = 5.0f;
  engine::Vector3 offset{0.0f, 0.0f, -10.0f};
  // Where the board's middle is; the view is kept on the board around it.
  engine::Vector2 boardCenter;
  float widthX = 19.2f;
  float heightY = 10.8f;
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
  float prevOrthCameraSize = 0.0f;
  bool startFollow = false;
  std::vector<Target> targets;
  std::uint32_t uiOnlyMask = 1u << 13;
  std::uint32_t everythingMask = 0xFFFFFFFFu;
  float endZoomOutTime = 1.5f;
  engine::Ease endZoomOutEase = engine::Ease::InSine;

  void TraceViewInscreaseZoomOnProblematicRatios();
  void RaceViewRestoreOriginalMaxZoom();
  void AddTarget(Target target) { targets.push_back(std::move(target)); }
  void RemoveTarget(const void* key);
  void ClearTargets() { targets.clear(); }
  void GoFullScreen();
  void ShowUIOnly(bool uiOnly);
  void ForceOrthoUpdate();
  // The board the camera keeps to, and the zoom that fits it to the view: the full view shows
  // the whole board, and the zoom grows with the slugs' spread fast enough that a spread that
  // fills the view at the widest zoom still fits at every zoom below it.
  void FitBoard(engine::Vector2 center, engine::Vector2 size);
  // Width over height of what the camera shows (its viewport on the screen).
  float ViewAspect() const;
  // Moves the camera to a point, turn and size in `seconds` of real time (the photo finish).
  void MoveToUnscaled(engine::Vector3 position, float rotation, float size, float seconds);

  // One frame of the follow, with the frame time; LateUpdate passes the scaled one.
  void Follow(float deltaTime);
  // The size the targets ask for.
  float WantedSize() const;
  // The targets' bounds centre.
  engine::Vector2 BoundsCenter() const;
  bool Moving() const { return move_.has_value(); }

  engine::Vector3 position() const;
  float size() const;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Camera* cam();
  const engine::Camera* cam() const;
  void SetPosition(engine::Vector3 p);
  void UpdateLimits(float size);
  void Clamp();
  void AdvanceMove();

  struct Move {
    engine::Vector3 fromPosition, toPosition;
    float fromRotation = 0.0f, toRotation = 0.0f;
    float fromSize = 0.0f, toSize = 0.0f;
    float duration = 0.0f, elapsed = 0.0f;
    engine::Ease ease = engine::Ease::Linear;
    bool unscaled = false;
    bool rotate = false;
  };
  std::optional<Move> move_;
};

// The letterbox viewport for a screen of aspect r and a target aspect t (width / height):
// the whole screen when they are equal, else bars above and below or at the sides.
engine::Rect CameraCropViewport(float screenAspect, float targetAspect);

// Letterboxes every camera of the scene on screens narrower than the limit; on others it switches
// the fill cameras (depth -100) off. Works once, at creation.
class CameraCrop : public engine::Component {
 public:
  float forceAspectRationUnderAspectValue = 1.63f;
  engine::Vector2 targetAspect{9.0f, 16.0f};
  float targetMatchCanvasWidthHeight = 0.5f;

 protected:
  void Awake() override;
};

}  // namespace slugrace
