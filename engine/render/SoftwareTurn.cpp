// Turned pictures on the software renderer. SDL turns a copy by building a turned, scaled
// temporary picture of the whole quad and blending that; drawn straight into the frame, each
// covered screen pixel takes its nearest picture pixel once, and nothing is allocated. Slugs
// turn on every frame of a race, so this is most of what their bodies cost.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/render/Renderer.h"
#include "engine/render/SoftwarePixels.h"

namespace engine {

SDL_Surface* Renderer::PicturePixels(const Texture* texture) {
  if (texture->pixels()) return texture->pixels();
  auto it = pixels_.find(texture);
  if (it != pixels_.end()) return it->second;
  SDL_Surface* argb = nullptr;
  // Only pictures from files, which live as long as the renderer, are read back.
  auto file = files_.find(texture->name());
  if (file != files_.end() && file->second.get() == texture) {
    if (SDL_Surface* loaded = IMG_Load(texture->name().c_str())) {
      argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(loaded);
    }
  }
  // None: this picture goes through SDL. Only a file's picture is remembered: a made one may
  // go, and a later picture take its address.
  if (file != files_.end() && file->second.get() == texture) pixels_[texture] = argb;
  return argb;
}

void Renderer::DropPicturePixels() {
  for (auto& [texture, surface] : pixels_)
    if (surface) SDL_FreeSurface(surface);
  pixels_.clear();
  rowSpans_.clear();
}

bool Renderer::TurnedCopy(const Texture* texture, const RectInt& source, const Rect& local, const Affine2& m,
                          Color tint, bool flipX, bool flipY) {
  if (!OwnFrame()) return false;
  SDL_Surface* pic = PicturePixels(texture);
  if (!pic || source.width <= 0 || source.height <= 0 || source.x < 0 || source.y < 0 ||
      source.x + source.width > pic->w || source.y + source.height > pic->h)
    return false;
  // Local point -> frame pixel (rows down): X = a x + b y + tx, Y = H - (c x + d y + ty).
  const double a = m.a, b = m.b, c = -static_cast<double>(m.c), d = -static_cast<double>(m.d);
  const double tx = m.tx, ty = static_cast<double>(height_) - m.ty;
  const double det = a * d - b * c;
  if (std::fabs(det) < 1e-12) return true;
  // Frame pixel -> local point.
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // Local point -> picture pixel (rows down from the source's top).
  const double su = source.width / static_cast<double>(local.width);
  const double sv = source.height / static_cast<double>(local.height);

  double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
  for (const Vector2 p : {local.min(), Vector2{local.xMax(), local.y}, local.max(), Vector2{local.x, local.yMax()}}) {
    const double X = a * p.x + b * p.y + tx, Y = c * p.x + d * p.y + ty;
    x0 = std::min(x0, X);
    x1 = std::max(x1, X);
    y0 = std::min(y0, Y);
    y1 = std::max(y1, Y);
  }
  const SDL_Rect clip = ClipRect();
  const int px0 = std::max(clip.x, static_cast<int>(std::floor(x0)));
  const int px1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(x1)));
  const int py0 = std::max(clip.y, static_cast<int>(std::floor(y0)));
  const int py1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(y1)));
  if (px0 >= px1 || py0 >= py1) return true;
  // Whatever SDL still holds back must be in the frame before we write into it.
  SDL_RenderFlush(renderer_);

  const SDL_Color t = software::TintBytes(tint);
  const int w = source.width, h = source.height;
  const auto* srcBase = static_cast<const std::uint8_t*>(pic->pixels);
  auto* dstBase = static_cast<std::uint8_t*>(target_->pixels);
  // Picture coordinates step linearly along a row of the frame.
  const double dux = ia * su, dvx = -ic * sv;
  constexpr double kOne = 4294967296.0;
  const std::int64_t stepU = std::llround(dux * kOne), stepV = std::llround(dvx * kOne);
  const bool plain = t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255;
  const auto* base = reinterpret_cast<const std::uint32_t*>(srcBase + source.y * pic->pitch) + source.x;
  const int pitch = pic->pitch / 4;
  // The pixels of a row whose picture point lies inside [0, lim): a span, from the start
  // value and the step along the row.
  auto span = [](double start, double step, double lim, double& lo, double& hi) {
    if (step > 0.0) {
      lo = std::max(lo, -start / step);
      hi = std::min(hi, (lim - start) / step);
    } else if (step < 0.0) {
      lo = std::max(lo, (lim - start) / step);
      hi = std::min(hi, -start / step);
    } else if (start < 0.0 || start >= lim) {
      hi = lo - 1.0;
    }
  };
  for (int py = py0; py < py1; ++py) {
    const double Y = py + 0.5 - ty;
    const double X0 = px0 + 0.5 - tx;
    const double lx = ia * X0 + ib * Y, ly = ic * X0 + id * Y;
    const double u0 = (lx - local.x) * su, v0 = (local.yMax() - ly) * sv;
    double lo = 0.0, hi = static_cast<double>(px1 - px0);
    span(u0, dux, w, lo, hi);
    span(v0, dvx, h, lo, hi);
    const int k0 = std::max(0, static_cast<int>(std::ceil(lo))), k1 = std::min(px1 - px0, static_cast<int>(std::ceil(hi)));
    if (k0 >= k1) continue;
    auto* out = reinterpret_cast<std::uint32_t*>(dstBase + py * target_->pitch) + px0 + k0;
    // Fixed point along the row (32 bits of fraction): a few shifts and adds a pixel.
    std::int64_t fu = std::llround((u0 + dux * k0) * kOne), fv = std::llround((v0 + dvx * k0) * kOne);
    // The span's ends are worked out in floating point: the picture point moves in a straight
    // line, so when both ends land inside the picture every pixel between does, and only a
    // row whose end strays needs each pixel clamped.
    const std::int64_t lastU = fu + stepU * (k1 - 1 - k0), lastV = fv + stepV * (k1 - 1 - k0);
    const bool inside = std::min(fu, lastU) >= 0 && (std::max(fu, lastU) >> 32) < w && std::min(fv, lastV) >= 0 &&
                        (std::max(fv, lastV) >> 32) < h;
    const int count = k1 - k0;
    auto put = [&](auto sample) {
      if (plain)
        for (int k = 0; k < count; ++k) software::PutPlain(sample(), out + k);
      else
        for (int k = 0; k < count; ++k) software::Put(sample(), out + k, t);
    };
    auto row = [&](auto flipU, auto flipV) {
      if (inside) {
        put([&]() {
          int iu = static_cast<int>(fu >> 32), iv = static_cast<int>(fv >> 32);
          if constexpr (decltype(flipU)::value) iu = w - 1 - iu;
          if constexpr (decltype(flipV)::value) iv = h - 1 - iv;
          fu += stepU;
          fv += stepV;
          return base[iv * pitch + iu];
        });
        return;
      }
      put([&]() {
        int iu = std::clamp(static_cast<int>(fu >> 32), 0, w - 1), iv = std::clamp(static_cast<int>(fv >> 32), 0, h - 1);
        if constexpr (decltype(flipU)::value) iu = w - 1 - iu;
        if constexpr (decltype(flipV)::value) iv = h - 1 - iv;
        fu += stepU;
        fv += stepV;
        return base[iv * pitch + iu];
      });
    };
    using No = std::false_type;
    using Yes = std::true_type;
    if (flipX) flipY ? row(Yes{}, Yes{}) : row(Yes{}, No{});
    else flipY ? row(No{}, Yes{}) : row(No{}, No{});
  }
  return true;
}

}  // namespace engine
