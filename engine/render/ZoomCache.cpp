// The software renderer scales a picture through its slowest blitter. A race camera close in
// shows a level picture several times its size, the same scale frame after frame, so the
// scaled picture is kept: one scale into a picture covering the screen with a margin, then
// plain copies while the camera moves inside it.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr int kMinSourcePixels = 256 * 256;  // smaller pictures scale cheaply enough
constexpr int kMargin = 160;                 // screen pixels kept beyond each side of the view
constexpr int kMaxSide = 4096;
constexpr std::size_t kEntries = 4;

bool Inside(const SDL_Rect& inner, const RectInt& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.width &&
         inner.y + inner.h <= outer.y + outer.height;
}

}  // namespace

bool Renderer::CopyFromZoomCache(const Texture* texture, const SDL_Rect& whole, const SDL_FRect& placed,
                                 const SDL_Rect& visible, const SDL_Color& tint) {
  if (!headless() || whole.w * whole.h < kMinSourcePixels) return false;
  if (placed.w == static_cast<float>(whole.w) && placed.h == static_cast<float>(whole.h)) return false;
  // Only pictures loaded from files live as long as the renderer, so an entry never outlives
  // its picture.
  auto file = files_.find(texture->name());
  if (file == files_.end() || file->second.get() != texture) return false;

  auto it = std::find_if(zoom_.begin(), zoom_.end(), [&](const ZoomEntry& e) {
    return e.texture == texture && e.whole.x == whole.x && e.whole.y == whole.y && e.whole.width == whole.w &&
           e.whole.height == whole.h && e.width == placed.w && e.height == placed.h;
  });
  if (it == zoom_.end()) {
    // A new scale: drawn directly this frame; cached when the next frame asks for it again
    // (a camera still zooming would rebuild the cache every frame).
    if (zoom_.size() >= kEntries) {
      auto oldest = std::min_element(zoom_.begin(), zoom_.end(),
                                     [](const ZoomEntry& a, const ZoomEntry& b) { return a.lastFrame < b.lastFrame; });
      if (oldest->picture) SDL_DestroyTexture(oldest->picture);
      zoom_.erase(oldest);
    }
    ZoomEntry e;
    e.texture = texture;
    e.whole = {whole.x, whole.y, whole.w, whole.h};
    e.width = placed.w;
    e.height = placed.h;
    e.lastFrame = frame_;
    zoom_.push_back(e);
    return false;
  }
  ZoomEntry& e = *it;
  if (e.lastFrame == frame_ && !e.picture) return false;  // still its first frame
  e.lastFrame = frame_;
  const float fx = placed.w / static_cast<float>(whole.w), fy = placed.h / static_cast<float>(whole.h);

  if (!e.picture || !Inside(visible, e.cached)) {
    // Scale the visible part and a margin around it.
    const int mx = static_cast<int>(std::ceil(kMargin / fx)), my = static_cast<int>(std::ceil(kMargin / fy));
    SDL_Rect want{std::max(whole.x, visible.x - mx), std::max(whole.y, visible.y - my), 0, 0};
    want.w = std::min(whole.x + whole.w, visible.x + visible.w + mx) - want.x;
    want.h = std::min(whole.y + whole.h, visible.y + visible.h + my) - want.y;
    const int pw = static_cast<int>(std::lround(static_cast<float>(want.w) * fx));
    const int ph = static_cast<int>(std::lround(static_cast<float>(want.h) * fy));
    if (pw <= 0 || ph <= 0 || pw > kMaxSide || ph > kMaxSide) return false;
    if (e.picture && (e.pictureWidth != pw || e.pictureHeight != ph)) {
      SDL_DestroyTexture(e.picture);
      e.picture = nullptr;
    }
    if (!e.picture) {
      e.picture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph);
      if (!e.picture) return false;
      e.pictureWidth = pw;
      e.pictureHeight = ph;
    }
    SDL_Rect clip;
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    SDL_SetRenderTarget(renderer_, e.picture);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureBlendMode(texture->sdl(), SDL_BLENDMODE_NONE);  // keep the picture's own alpha
    SDL_Rect to{0, 0, pw, ph};
    SDL_RenderCopy(renderer_, texture->sdl(), &want, &to);
    SDL_SetTextureBlendMode(texture->sdl(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    e.cached = {want.x, want.y, want.w, want.h};
  }
  // One to one: where the cached part lands, at the size it was scaled to.
  SDL_FRect to{placed.x + static_cast<float>(e.cached.x - whole.x) * fx,
               placed.y + static_cast<float>(e.cached.y - whole.y) * fy, static_cast<float>(e.pictureWidth),
               static_cast<float>(e.pictureHeight)};
  SDL_SetTextureColorMod(e.picture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(e.picture, tint.a);
  // An opaque picture at full alpha replaces what is under it: a plain copy, no blending.
  SDL_SetTextureBlendMode(e.picture, texture->opaque() && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer_, e.picture, nullptr, &to);
  return true;
}

void Renderer::AgeZoomCache() {
  // A picture not drawn for a second of frames lets its memory go.
  for (auto it = zoom_.begin(); it != zoom_.end();) {
    if (it->lastFrame + 60 < frame_) {
      if (it->picture) SDL_DestroyTexture(it->picture);
      it = zoom_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::DropZoomCache() {
  for (ZoomEntry& e : zoom_)
    if (e.picture) SDL_DestroyTexture(e.picture);
  zoom_.clear();
}

}  // namespace engine
