/*
 * Converts between world and screen points: ScreenToWorld inverts WorldToScreenMatrix, and
 * WorldBounds sends the viewport's corners back through it.
 */
#include "engine/render/Camera.h"

#include <algorithm>

namespace engine {

Affine2 Camera::WorldToScreenMatrix() const {
  // With the default camera, 1280 pixels over 10 units give 128 per unit, so world (1, 0) lands at
  // (488, 640).
  Rect r = pixelRect();
  float ppu = PixelsPerUnit();
  // Move the camera to the origin, undo its turn, scale to pixels, centre in the viewport.
  return Affine2::Translation(r.center()) * Affine2::Scale({ppu, ppu}) * Affine2::RotationDegrees(-rotation) *
         Affine2::Translation({-position.x, -position.y});
}

Vector2 Camera::ScreenToWorld(Vector2 screen) const {
  Affine2 inverse;
  // A zero orthographicSize or viewport height makes the scale 0, which has no inverse; the result
  // is then the camera's position.
  if (!WorldToScreenMatrix().TryInverse(inverse)) return position.xy();
  return inverse.Apply(screen);
}

Rect Camera::WorldBounds() const {
  Rect r = pixelRect();
  Vector2 corners[4] = {ScreenToWorld(r.min()), ScreenToWorld({r.xMax(), r.y}), ScreenToWorld(r.max()),
                        ScreenToWorld({r.x, r.yMax()})};
  Vector2 lo = corners[0], hi = corners[0];
  // When the camera is turned, any corner can be the outermost: a 5.625 x 10 view turned by 90
  // degrees covers 10 x 5.625.
  for (Vector2 c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return Rect::MinMax(lo, hi);
}

}  // namespace engine
