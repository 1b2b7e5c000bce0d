#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Affine2.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"
#include "engine/render/Text.h"

namespace engine {

// Where an item sorts and who may see it.
struct DrawOrder {
  int sortingLayer = 0;   // position in SortingLayers (SortingLayers::OrderOf)
  int orderInLayer = 0;   // higher draws on top within a layer
  int layer = 0;          // object layer, tested against the camera's culling mask
};

// One frame's world-space drawing, collected in any order and drawn sorted by sorting layer,
// then order in layer, then submission order.
class RenderList {
 public:
  // `transform` maps the sprite's local units (world units around its pivot) to world.
  void AddSprite(const Sprite& sprite, const Affine2& transform, Color color, DrawOrder order, bool flipX = false,
                 bool flipY = false);
  // The mesh must stay alive until Render.
  void AddMesh(const Mesh* mesh, const Affine2& transform, DrawOrder order, TexturePtr texture = nullptr,
               Color tint = Color::white());
  // `fontSize` and `rect` are in world units.
  void AddText(std::string text, const TextStyle& style, const Rect& rect, const Affine2& transform, DrawOrder order);

  void Clear();
  std::size_t size() const { return items_.size(); }

  // Draws through one camera: clears its viewport with its background (when it clears),
  // skips items its culling mask hides and items outside its view.
  void Render(Renderer& renderer, Camera& camera);

 private:
  enum class Kind : std::uint8_t { Sprite, Mesh, Text };
  struct Item {
    DrawOrder order;
    std::uint32_t sequence;
    Kind kind;
    std::uint32_t index;
  };
  struct SpriteItem {
    Sprite sprite;
    Affine2 transform;
    Color color;
    bool flipX, flipY;
  };
  struct MeshItem {
    const Mesh* mesh;
    Affine2 transform;
    TexturePtr texture;
    Color tint;
  };
  struct TextItem {
    std::string text;
    TextStyle style;
    Rect rect;
    Affine2 transform;
  };

  // Whether the opaque, unturned pictures the sorted list starts with cover the whole view, so
  // a clear under them would never show (the track under a race camera).
  bool OpaqueStartCovers(const Affine2& toScreen, const Rect& visible, const Rect& view, const Camera& camera) const;

  std::vector<Item> items_;
  std::vector<SpriteItem> sprites_;
  std::vector<MeshItem> meshes_;
  std::vector<TextItem> texts_;
};

// The bounding box of a local rectangle after a map.
Rect TransformBounds(const Rect& local, const Affine2& map);

}  // namespace engine
