/*
 * Collects drawing requests and plays them back through a camera in sorted order. Each Add call
 * stores its data in an array for its kind and a small item with the sort key and an index into
 * that array, so sorting moves only the small items. Render sorts, clears the viewport where
 * needed, culls and hands each item to the renderer. It leaves the list filled, so the same list
 * can be rendered through several cameras, and Clear must be called before the next frame is
 * collected.
 */
#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Whether the rectangles leave no pixel centre of `view` uncovered. Cut along every edge, each
// cell is in a rectangle or out of all; a sliver between two that nearly meet counts only
// when a pixel centre could fall in it.
bool CoversEveryPixel(const std::vector<Rect>& rects, const Rect& view) {
  // Only edges strictly inside the view are added, so the sorted, deduplicated lists start and end
  // at the view's own edges.
  std::vector<float> xs{view.x, view.xMax()}, ys{view.y, view.yMax()};
  for (const Rect& r : rects) {
    for (const float x : {r.x, r.xMax()})
      if (x > view.x && x < view.xMax()) xs.push_back(x);
    for (const float y : {r.y, r.yMax()})
      if (y > view.y && y < view.yMax()) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  constexpr float kSlack = 0.01f;  // float error between how the check and the copy place an edge
  // Pixel centres lie at n + 0.5. From 10.2 to 10.6 the floor and the ceiling are both 10, so a
  // centre fits; from 10.2 to 10.4 they are 9 and 10, so none does.
  auto holdsCentre = [&](float a, float b) {
    return std::floor(b + kSlack - 0.5f) >= std::ceil(a - kSlack - 0.5f);
  };
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      // No rectangle edge runs through the inside of a cell, so its midpoint speaks for the whole
      // cell.
      const Vector2 c{(xs[i] + xs[i + 1]) * 0.5f, (ys[j] + ys[j + 1]) * 0.5f};
      const bool in = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
        return c.x > r.x && c.x < r.xMax() && c.y > r.y && c.y < r.yMax();
      });
      if (!in && holdsCentre(xs[i], xs[i + 1]) && holdsCentre(ys[j], ys[j + 1])) return false;
    }
  return true;
}

}  // namespace

Rect TransformBounds(const Rect& local, const Affine2& map) {
  // Any of the four corners can become an extreme once the map turns, so mapping just the minimum
  // and maximum would give too small a box.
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
  // Both sizes are read before the push: one becomes the submission number, the other the slot the
  // sprite takes on the next line.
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

// Expects items_ to be sorted already, so Render calls it after the sort. It applies the same
// layer, validity and visibility tests as the drawing loop, so a picture that will not be drawn
// does not count as cover.
bool RenderList::OpaqueStartCovers(const Affine2& toScreen, const Rect& visible, const Rect& view,
                                   const Camera& camera) const {
  std::vector<Rect> rects;
  for (const Item& item : items_) {
    if (!camera.Shows(item.order.layer)) continue;  // not drawn
    if (item.kind != Kind::Sprite) break;
    const SpriteItem& s = sprites_[item.index];
    if (!s.sprite.valid()) continue;
    const Rect world = TransformBounds(s.sprite.bounds(), s.transform);
    if (!visible.Overlaps(world)) continue;
    const Affine2 m = toScreen * s.transform;
    // Stops instead of skipping: this sprite may let the ground beneath show through, and later
    // sprites cannot hide what it has already blended with.
    if (!s.sprite.texture->opaque() || s.color.a < 1.0f || m.b != 0.0f || m.c != 0.0f) break;
    rects.push_back(TransformBounds(s.sprite.bounds(), m));
  }
  return !rects.empty() && CoversEveryPixel(rects, view);
}

void RenderList::Render(Renderer& renderer, Camera& camera) {
  camera.SetScreenSize(renderer.width(), renderer.height());
  Rect view = camera.pixelRect();
  renderer.SetClip(&view);
  // std::sort does not keep equal elements in place, so the submission number settles ties and
  // overlapping items do not swap between frames.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.order.sortingLayer != b.order.sortingLayer) return a.order.sortingLayer < b.order.sortingLayer;
    if (a.order.orderInLayer != b.order.orderInLayer) return a.order.orderInLayer < b.order.orderInLayer;
    return a.sequence < b.sequence;
  });
  Affine2 toScreen = camera.WorldToScreenMatrix();
  Rect visible = camera.WorldBounds();
  if (camera.clearBackground && !(renderer.headless() && OpaqueStartCovers(toScreen, visible, view, camera))) {
    // Full alpha makes the fill overwrite the old pixels instead of blending with them.
    renderer.FillScreenRect(view, camera.backgroundColor.withAlpha(1.0f));
  }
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
        // The root of the determinant is the mean scale of the map: scales of 2 and 8 give 4, so
        // at 100 pixels per unit the text is rasterised for 400 pixels per local unit.
        float scale = ppu * std::sqrt(std::fabs(t.transform.Determinant()));
        renderer.DrawText(t.text, t.style, t.rect, toScreen * t.transform, scale);
        break;
      }
    }
  }
  // The clip is renderer state, so it is lifted here to keep later drawing from being cut to this
  // camera's viewport.
  renderer.SetClip(nullptr);
}

}  // namespace engine
