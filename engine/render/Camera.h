#pragma once
#include <cstdint>

#include "engine/math/Affine2.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Rect.h"

namespace engine {

// An orthographic camera looking down the z axis.
// Screen coordinates are pixels of the output with the origin at the lower-left, y up
// (the convention of touch positions); the renderer turns them into rows itself.
class Camera {
 public:
  float orthographicSize = 5.0f;        // half the view height in world units
  Vector3 position{0.0f, 0.0f, -10.0f};
  float rotation = 0.0f;                // degrees about the view axis, counter-clockwise
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n shows objects on layer n
  Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};    // normalised, within the output
  int depth = 0;                            // cameras draw in increasing depth
  bool enabled = true;
  bool clearBackground = true;

  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

  // The viewport in output pixels.
  Rect pixelRect() const {
    return {viewport.x * screenWidth_, viewport.y * screenHeight_, viewport.width * screenWidth_,
            viewport.height * screenHeight_};
  }
  float aspect() const {
    Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
  }
  bool Shows(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  // Pixels per world unit.
  float PixelsPerUnit() const {
    Rect r = pixelRect();
    return orthographicSize != 0.0f ? r.height / (2.0f * orthographicSize) : 0.0f;
  }
  // World (x, y) to screen pixels.
  Affine2 WorldToScreenMatrix() const;
  Vector2 WorldToScreen(Vector2 world) const { return WorldToScreenMatrix().Apply(world); }
  Vector2 ScreenToWorld(Vector2 screen) const;
  // The point's z: screen z is the distance in front of the camera, as for a 3D camera.
  Vector3 WorldToScreenPoint(Vector3 world) const {
    Vector2 s = WorldToScreen(world.xy());
    return {s.x, s.y, world.z - position.z};
  }
  Vector3 ScreenToWorldPoint(Vector3 screen) const {
    Vector2 w = ScreenToWorld(screen.xy());
    return {w.x, w.y, position.z + screen.z};
  }
  // The world rectangle the view covers (its bounding box when the camera is turned).
  Rect WorldBounds() const;

 private:
  int screenWidth_ = 720;
  int screenHeight_ = 1280;
};

}  // namespace engine
