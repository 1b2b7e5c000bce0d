/*
 * Keeps a set of moving targets in view of an orthographic camera without showing more beyond the
 * board than needed. FitBoard comes first: it derives the zoom range and the spread at which full
 * zoom-out is reached. Each LateUpdate then advances a timed move, if one is set, and lets Follow
 * ease size and position towards the targets' bounding box before clamping to the board. Starting
 * a timed move turns following off, so the two do not compete. CameraCrop separately sets the
 * viewport once, at Awake.
 */
#include "race/RaceCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasComponent.h"

namespace slugrace {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void RaceCamera::Awake() {
  if (!raceCamera)
    if (auto* c = GetComponent<engine::CameraComponent>()) raceCamera = &c->camera;
}

// Looks the camera up again while it is still null, so callers need not wait for Awake; the result
// can still be null and is tested by them.
engine::Camera* RaceCamera::cam() {
  if (!raceCamera)
    if (auto* c = GetComponent<engine::CameraComponent>()) raceCamera = &c->camera;
  return raceCamera;
}
const engine::Camera* RaceCamera::cam() const { return const_cast<RaceCamera*>(this)->cam(); }

Vector3 RaceCamera::position() const { return transform()->position(); }
float RaceCamera::size() const { return cam() ? cam()->orthographicSize : 0.0f; }

void RaceCamera::SetPosition(Vector3 p) {
  // Transform and camera each hold a position, and position() reads the transform, so every move
  // goes through here to keep them equal.
  transform()->SetPosition(p);
  if (cam()) cam()->position = p;
}

void RaceCamera::TraceViewInscreaseZoomOnProblematicRatios() {
  const float r = engine::Screen::aspect();
  if (r < forceAspectRationLimit) {
    // Saved before widening, for RaceViewRestoreOriginalMaxZoom. A second call without a restore
    // or FitBoard in between would save the widened value.
    originalMaxZoom = maxZoom;
    // A view wider than the board is fitted by the board's height: its margin is the one a
    // board-shaped view gets, or a wide window would shrink the board to a strip.
    const float boardAspect = heightY > 0.0f ? widthX / heightY : r;
    maxZoom += std::min(r, boardAspect) * scaleAdapterMultiplier;
    if (cam()) cam()->orthographicSize = maxZoom;
  }
}

void RaceCamera::RaceViewRestoreOriginalMaxZoom() {
  if (!originalMaxZoom) return;
  maxZoom = *originalMaxZoom;
  if (cam() && cam()->orthographicSize > maxZoom) cam()->orthographicSize = maxZoom;
}

float RaceCamera::ViewAspect() const {
  const engine::Camera* c = cam();
  if (!c) return engine::Screen::aspect();
  const Rect v = c->viewport;
  // The viewport is a fraction of the screen: an aspect of 2 with half the width and full height
  // gives 1.
  return v.height > 0.0f ? engine::Screen::aspect() * v.width / v.height : engine::Screen::aspect();
}

void RaceCamera::FitBoard(Vector2 center, Vector2 size) {
  boardCenter = center;
  widthX = size.x;
  heightY = size.y;
  offset = {center.x, center.y, offset.z};
  const float a = std::max(0.1f, ViewAspect());
  // Closest: at least 60 % of the board's width and 30 % of its height in view, so a bend and
  // the slugs around it stay on screen.
  minZoom = std::max({minZoom, size.x * 0.6f / (2.0f * a), size.y * 0.3f / 2.0f});
  // Half the height, or half the width turned into a height, whichever is larger, so the whole
  // board fits. A 20 by 10 board at aspect 2 gives 5; with the closest zoom at 3, the limiters
  // below become about 6.67 and 3.33.
  maxZoom = std::max({size.y / 2.0f, size.x / (2.0f * a), minZoom});
  originalMaxZoom.reset();
  // Half the view must grow at least as fast as half the spread, with room to spare: 0.6 world
  // units of size per unit of spread across, 0.6 along the height.
  zoomLimiterX = (maxZoom - minZoom) * a / 0.6f;
  zoomLimiterY = (maxZoom - minZoom) / 0.6f;
  // With no zoom range left the limiter would be 0 and WantedSize would divide by it; 1 gives the
  // same single size for any spread.
  if (zoomLimiterX <= 0.0f) zoomLimiterX = 1.0f;
  if (zoomLimiterY <= 0.0f) zoomLimiterY = 1.0f;
  if (cam() && cam()->orthographicSize > maxZoom) cam()->orthographicSize = maxZoom;
  // No size in use equals 0, so the next Follow recomputes the limits for the new board even if
  // the zoom is unchanged.
  prevOrthCameraSize = 0.0f;
}

void RaceCamera::RemoveTarget(const void* key) {
  auto it = std::find_if(targets.begin(), targets.end(), [key](const Target& t) { return t.key == key; });
  if (it != targets.end()) targets.erase(it);
}

namespace {
struct Bounds {
  Vector2 min, max;
};
Bounds TargetBounds(const std::vector<RaceCamera::Target>& targets) {
  // Needs at least one target, which both callers check. Starting from a real target keeps the
  // world origin out of the box.
  const Vector2 first = targets.front().position().xy();
  Bounds b{first, first};
  for (const auto& t : targets) {
    const Vector2 p = t.position().xy();
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  return b;
}
}  // namespace

float RaceCamera::WantedSize() const {
  if (targets.empty()) return minZoom;
  const Bounds b = TargetBounds(targets);
  // The share of the zoom range grows linearly with the spread. With zoom 3 to 5 and limiters 6.67
  // and 3.33, a spread of 5 by 1 gives 4.5 by width and 3.6 by height, and the larger wins.
  const float byWidth = minZoom + (maxZoom - minZoom) * Clamp01((b.max.x - b.min.x) / zoomLimiterX);
  const float byHeight = minZoom + (maxZoom - minZoom) * Clamp01((b.max.y - b.min.y) / zoomLimiterY);
  return std::max(byWidth, byHeight);
}

Vector2 RaceCamera::BoundsCenter() const {
  if (targets.empty()) return {};
  const Bounds b = TargetBounds(targets);
  return (b.min + b.max) * 0.5f;
}

void RaceCamera::UpdateLimits(float s) {
  const float v = s * ViewAspect();
  const float w = widthX / 2.0f;
  // The centre may move by the difference of half view and half board. For a board 20 wide at
  // aspect 2, size 4 gives -2..2; size 6 gives 2 and -2, which the swap orders, as std::clamp
  // requires, and the whole board then stays in view.
  minX = v - w;
  maxX = w - v;
  if (minX > maxX) std::swap(minX, maxX);
  const float h = heightY / 2.0f;
  minY = s - h;
  maxY = h - s;
  if (minY > maxY) std::swap(minY, maxY);
  minX += boardCenter.x;
  maxX += boardCenter.x;
  minY += boardCenter.y;
  maxY += boardCenter.y;
  prevOrthCameraSize = s;
}

void RaceCamera::Clamp() {
  Vector3 p = position();
  p.x = std::clamp(p.x, minX, maxX);
  p.y = std::clamp(p.y, minY, maxY);
  SetPosition(p);
}

void RaceCamera::Follow(float deltaTime) {
  if (!startFollow || targets.empty() || !cam()) return;
  const float wanted = WantedSize();
  float s = cam()->orthographicSize;
  // Covers a share of the remaining distance; capping it at 1 stops a long frame from
  // overshooting.
  s += (wanted - s) * Clamp01(deltaTime * orthoFollowSpeed);
  cam()->orthographicSize = s;
  const Vector2 c = BoundsCenter();
  const Vector3 goal{c.x + offset.x, c.y + offset.y, offset.z};
  Vector3 p = position();
  const float k = Clamp01(deltaTime * followSpeed);
  p = p + (goal - p) * k;
  SetPosition(p);
  // The limits depend on the size, so they are renewed after zooming and before clamping.
  if (s != prevOrthCameraSize) UpdateLimits(s);
  Clamp();
}

void RaceCamera::ForceOrthoUpdate() {
  prevOrthCameraSize = 0.0f;
  if (!cam() || targets.empty()) return;
  cam()->orthographicSize = WantedSize();
  const Vector2 c = BoundsCenter();
  SetPosition({c.x + offset.x, c.y + offset.y, offset.z});
  Clamp();
}

void RaceCamera::GoFullScreen() {
  // Follow runs right after AdvanceMove and would otherwise pull the camera off the move's path.
  startFollow = false;
  Move m;
  m.fromPosition = position();
  m.toPosition = offset;
  m.fromSize = size();
  m.toSize = maxZoom;
  m.duration = endZoomOutTime;
  m.ease = endZoomOutEase;
  move_ = m;
}

void RaceCamera::MoveToUnscaled(Vector3 p, float rotation, float s, float seconds) {
  startFollow = false;
  Move m;
  m.fromPosition = position();
  m.toPosition = p;
  m.fromRotation = transform()->localEulerAngles().z;
  m.toRotation = rotation;
  m.rotate = true;
  m.fromSize = size();
  m.toSize = s;
  m.duration = seconds;
  m.unscaled = true;
  move_ = m;
}

void RaceCamera::ShowUIOnly(bool uiOnly) {
  if (cam()) cam()->cullingMask = uiOnly ? uiOnlyMask : everythingMask;
}

void RaceCamera::AdvanceMove() {
  Move& m = *move_;
  m.elapsed += m.unscaled ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  // A duration of 0 or less finishes at once instead of dividing by it.
  const float t = m.duration > 0.0f ? Clamp01(m.elapsed / m.duration) : 1.0f;
  const float e = engine::Evaluate(m.ease, t);
  SetPosition(m.fromPosition + (m.toPosition - m.fromPosition) * e);
  if (cam()) cam()->orthographicSize = m.fromSize + (m.toSize - m.fromSize) * e;
  if (m.rotate) {
    Vector3 euler = transform()->localEulerAngles();
    // Interpolates plain numbers, not the shortest turn: from 350, a target of 370 turns on by 20,
    // while 10 turns back by 340.
    euler.z = m.fromRotation + (m.toRotation - m.fromRotation) * e;
    transform()->SetLocalEulerAngles(euler);
    if (cam()) cam()->rotation = euler.z;
  }
  // Comes last because m refers to the value held in move_.
  if (t >= 1.0f) move_.reset();
}

void RaceCamera::LateUpdate() {
  if (move_) AdvanceMove();
  Follow(engine::Time::deltaTime());
}

engine::Rect CameraCropViewport(float r, float t) {
  const float tolerance = std::max(1e-6f * std::max(std::fabs(t), std::fabs(r)),
                                   8.0f * std::numeric_limits<float>::min());
  if (std::fabs(t - r) <= tolerance) return {0.0f, 0.0f, 1.0f, 1.0f};
  // A view narrower than the target keeps its full width and is centred in height: r = 1.5 and t =
  // 2 give height 0.75 at y 0.125. The last line does the same across the width.
  if (t >= r) return {0.0f, (1.0f - r / t) / 2.0f, 1.0f, r / t};
  return {(1.0f - t / r) / 2.0f, 0.0f, t / r, 1.0f};
}

void CameraCrop::Awake() {
  const float r = engine::Screen::aspect();
  auto* own = GetComponent<engine::CameraComponent>();
  if (r < forceAspectRationUnderAspectValue) {
    if (own) own->camera.viewport = CameraCropViewport(r, targetAspect.x / targetAspect.y);
    for (engine::CanvasComponent* c : engine::FindObjectsOfType<engine::CanvasComponent>(true))
      c->canvas.matchWidthOrHeight = targetMatchCanvasWidthHeight;
    return;
  }
  // Reached only when nothing is cropped; the return above leaves the cameras at depth -100
  // running next to a cropped view.
  for (engine::CameraComponent* c : engine::SceneRendering::Cameras())
    if (c->camera.depth == -100) c->camera.enabled = false;
}

}  // namespace slugrace
