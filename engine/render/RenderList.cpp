#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect TransformBounds(const Rect& local, const Affine2& map) {
  Vector2 c[4] = {map.Apply(local.min()), map.Apply({local.xMax(), local.y}), map.Apply(local.max()),
                  map.Apply({local.x, local.yMax()})};
  Vector2 lo = c[0], hi = c[0];
  for (Vector2 p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect::MinMax(lo, hi);
}

void RenderList::AddSprite(const Sprite& sprite, const Affine2& transform, Color color, DrawOrder order, bool flipX,
                           bool flipY) {
  items_.push_back({order, static_cast<std::uint32_t>(items_.size()), Kind::Sprite,
                    static_cast<std::uint32_t>(sprites_.size())});
  sprites_.push_back({sprite, transform, color, flipX, flipY});
}

void RenderList::AddMesh(const Mesh* mesh, const Affine2& transform, DrawOrder order, TexturePtr texture, Color tint) {
  if (!mesh) return;
  items_.push_back({order, static_cast<std::uint32_t>(items_.size()), Kind::Mesh,
                    static_cast<std::uint32_t>(meshes_.size())});
  meshes_.push_back({mesh, transform, std::move(texture), tint});
}

void RenderList::AddText(std::string text, const TextStyle& style, const Rect& rect, const Affine2& transform,
                         DrawOrder order) {
  items_.push_back({order, static_cast<std::uint32_t>(items_.size()), Kind::Text,
                    static_cast<std::uint32_t>(texts_.size())});
  texts_.push_back({std::move(text), style, rect, transform});
}

void RenderList::Clear() {
  items_.clear();
  sprites_.clear();
  meshes_.clear();
  texts_.clear();
}

void RenderList::Render(Renderer& renderer, Camera& camera) {
  camera.SetScreenSize(renderer.width(), renderer.height());
  Rect view = camera.pixelRect();
  renderer.SetClip(&view);
  if (camera.clearBackground) {
    renderer.FillScreenRect(view, camera.backgroundColor.withAlpha(1.0f));
  }
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.order.sortingLayer != b.order.sortingLayer) return a.order.sortingLayer < b.order.sortingLayer;
    if (a.order.orderInLayer != b.order.orderInLayer) return a.order.orderInLayer < b.order.orderInLayer;
    return a.sequence < b.sequence;
  });
  Affine2 toScreen = camera.WorldToScreenMatrix();
  Rect visible = camera.WorldBounds();
  float ppu = camera.PixelsPerUnit();
  for (const Item& item : items_) {
    if (!camera.Shows(item.order.layer)) continue;
    switch (item.kind) {
      case Kind::Sprite: {
        const SpriteItem& s = sprites_[item.index];
        if (!s.sprite.valid() || !visible.Overlaps(TransformBounds(s.sprite.bounds(), s.transform))) continue;
        renderer.DrawSprite(s.sprite, toScreen * s.transform, s.color, s.flipX, s.flipY);
        break;
      }
      case Kind::Mesh: {
        const MeshItem& m = meshes_[item.index];
        if (m.mesh->vertices.empty()) continue;
        Vector2 lo = m.mesh->vertices[0].position, hi = lo;
        for (const MeshVertex& v : m.mesh->vertices) {
          lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
          hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
        }
        if (!visible.Overlaps(TransformBounds(Rect::MinMax(lo, hi), m.transform))) continue;
        renderer.DrawMesh(*m.mesh, toScreen * m.transform, m.texture.get(), m.tint);
        break;
      }
      case Kind::Text: {
        const TextItem& t = texts_[item.index];
        float scale = ppu * std::sqrt(std::fabs(t.transform.Determinant()));
        renderer.DrawText(t.text, t.style, t.rect, toScreen * t.transform, scale);
        break;
      }
    }
  }
  renderer.SetClip(nullptr);
}

}  // namespace engine
