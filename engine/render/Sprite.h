#pragma once
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

// The fixed edges of a picture stretched as nine slices, in picture pixels.
struct SpriteBorder {
  int left = 0, right = 0, top = 0, bottom = 0;
  constexpr bool operator==(const SpriteBorder&) const = default;
  constexpr bool empty() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

// A picture, or one cell of a sprite sheet, placed around a pivot.
// `rect` is in picture pixels with the origin at the picture's top-left; `pivot` is
// normalised within the rect with (0, 0) at the lower-left; one world unit is
// `pixelsPerUnit` picture pixels.
struct Sprite {
  TexturePtr texture;
  RectInt rect;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;
  SpriteBorder border;
  // The picture's shape for colliders: a closed outline in world units around the pivot,
  // y up (none when the art gives no outline). Shared, so copies stay cheap.
  std::shared_ptr<const std::vector<Vector2>> outline;

  bool valid() const { return texture != nullptr && rect.width > 0 && rect.height > 0; }
  // Size in world units.
  Vector2 size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
  // Local bounds in world units relative to the pivot.
  Rect bounds() const {
    Vector2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
  }

  // The whole picture, centred.
  static Sprite FromTexture(TexturePtr texture, float pixelsPerUnit = 100.0f);
  // One cell given with the origin at the picture's bottom-left, as sheet layouts are written.
  static Sprite FromBottomLeftCell(TexturePtr texture, int x, int y, int width, int height,
                                   float pixelsPerUnit = 100.0f, Vector2 pivot = {0.5f, 0.5f});
};

inline Sprite Sprite::FromTexture(TexturePtr texture, float pixelsPerUnit) {
  Sprite s;
  if (texture) s.rect = {0, 0, texture->width(), texture->height()};
  s.texture = std::move(texture);
  s.pixelsPerUnit = pixelsPerUnit;
  return s;
}

inline Sprite Sprite::FromBottomLeftCell(TexturePtr texture, int x, int y, int width, int height,
                                         float pixelsPerUnit, Vector2 pivot) {
  Sprite s;
  int pictureHeight = texture ? texture->height() : 0;
  s.rect = {x, pictureHeight - y - height, width, height};
  s.texture = std::move(texture);
  s.pixelsPerUnit = pixelsPerUnit;
  s.pivot = pivot;
  return s;
}

}  // namespace engine
