// Unturned pictures on the software renderer. SDL scales a copy through its slowest blitter,
// one pixel at a time with the tint and blend worked out in general; a race camera close in
// scales every tree, rock and the track itself. Drawn straight into the frame instead, the
// picture column under each screen column is worked out once per copy, a see-through pixel
// costs one test, and a picture without an alpha channel is a row gather (a repeated row, one
// memcpy). Every frame costs the same: all that is kept is where each picture row's clear ends
// begin, for the blended copies to skip them.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Renderer.h"
#include "engine/render/SoftwarePixels.h"

namespace engine {

namespace {

// The screen pixels in [lo, hi) whose centre falls inside a copy of `count` picture pixels
// placed at `start` with `size` screen pixels, each with the picture pixel under its centre
// (`offset` + index; a flipped copy reads the picture from its far side). Returns the first such pixel.
int Cover(double start, double size, int count, int lo, int hi, bool flip, int offset, std::vector<int>& out) {
  out.clear();
  const double perPixel = count / size;
  // Clamped before the cast: a copy placed far off screen must not overflow an int.
  const int from = static_cast<int>(std::clamp(std::floor(start), static_cast<double>(lo), static_cast<double>(hi)));
  const int to = static_cast<int>(std::clamp(std::ceil(start + size), static_cast<double>(lo), static_cast<double>(hi)));
  int first = from;
  for (int p = from; p < to; ++p) {
    const double u = (p + 0.5 - start) * perPixel;
    if (u < 0.0) {
      first = p + 1;
      continue;
    }
    if (u >= count) break;
    const int i = static_cast<int>(flip ? std::floor(count - u) : u);
    out.push_back(offset + std::clamp(i, 0, count - 1));
  }
  return first;
}

}  // namespace

const std::vector<Renderer::RowSpan>& Renderer::RowSpans(const Texture* texture, const SDL_Surface* pic) {
  auto [it, added] = rowSpans_.try_emplace(texture);
  if (!added) return it->second;
  it->second.resize(static_cast<std::size_t>(pic->h));
  for (int y = 0; y < pic->h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(pic->pixels) + y * pic->pitch);
    int first = 0, end = pic->w;
    while (first < end && (row[first] >> 24) == 0) ++first;
    while (end > first && (row[end - 1] >> 24) == 0) --end;
    it->second[static_cast<std::size_t>(y)] = {first, end};
  }
  return it->second;
}

bool Renderer::StraightCopy(const Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, Color tint, bool flipX,
                            bool flipY) {
  if (!OwnFrame()) return false;
  SDL_Surface* pic = PicturePixels(texture);
  if (!pic || src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > pic->w ||
      src.y + src.h > pic->h)
    return false;
  if (!std::isfinite(dst.x) || !std::isfinite(dst.y) || !std::isfinite(dst.w) || !std::isfinite(dst.h) ||
      !(dst.w > 0.0f) || !(dst.h > 0.0f))
    return true;  // nothing sensible to draw
  const SDL_Rect clip = ClipRect();
  const SDL_Color t = software::TintBytes(tint);
  const bool plain = t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255;
  // A text (a picture we made, not read from a file) is drawn only as SDL would draw it:
  // tinted, unscaled, on the whole pixels SDL's copy rounds its place to. Anything else of it
  // still goes through SDL, whose untinted and scaled blends differ from ours in the last bit.
  const bool text = texture->pixels() != nullptr;
  SDL_FRect at = dst;
  if (text) {
    at = {std::trunc(dst.x), std::trunc(dst.y), std::max(std::trunc(dst.w), 1.0f), std::max(std::trunc(dst.h), 1.0f)};
    if (plain || at.w != static_cast<float>(src.w) || at.h != static_cast<float>(src.h)) return false;
  }
  const int x0 = Cover(at.x, at.w, src.w, clip.x, clip.x + clip.w, flipX, src.x, copyColumns_);
  const int y0 = Cover(at.y, at.h, src.h, clip.y, clip.y + clip.h, flipY, src.y, copyRows_);
  if (copyColumns_.empty() || copyRows_.empty()) return true;
  // Whatever SDL still holds back must be in the frame before we write into it.
  SDL_RenderFlush(renderer_);

  // Nothing of what is under an opaque picture at full colour shows through.
  const bool replace = plain && texture->opaque();
  // Scaled up, neighbouring screen columns show the same picture column: each run of them
  // reads its pixel once where it has to be blended.
  copyRuns_.clear();
  for (const int c : copyColumns_) {
    if (!copyRuns_.empty() && copyRuns_.back().column == c) ++copyRuns_.back().length;
    else copyRuns_.push_back({c, 1});
  }
  const std::size_t n = copyColumns_.size();
  const int* columns = copyColumns_.data();
  const auto* srcBase = static_cast<const std::uint8_t*>(pic->pixels);
  auto* dstBase = static_cast<std::uint8_t*>(target_->pixels);
  int lastRow = -1;
  const std::uint32_t* last = nullptr;
  const std::vector<RowSpan>* spans = plain && !replace && !text ? &RowSpans(texture, pic) : nullptr;
  for (std::size_t r = 0; r < copyRows_.size(); ++r) {
    const int row = copyRows_[r];
    auto* out = reinterpret_cast<std::uint32_t*>(dstBase + (y0 + static_cast<int>(r)) * target_->pitch) + x0;
    const auto* in = reinterpret_cast<const std::uint32_t*>(srcBase + row * pic->pitch);
    if (replace) {
      // A plain gather, one load and store a pixel; a repeated row is the row above again.
      if (row == lastRow) std::memcpy(out, last, n * sizeof(std::uint32_t));
      else
        for (std::size_t k = 0; k < n; ++k) out[k] = in[columns[k]] | 0xFF000000u;
    } else if (plain) {
      // Mostly fully opaque or fully clear pixels: those cost a load and a test each, and the
      // clear ones at the row's ends (round trees and rocks in square pictures) nothing.
      std::size_t kb = 0, ke = n;
      if (spans) {
        const RowSpan span = (*spans)[static_cast<std::size_t>(row)];
        // The picture columns run one way along the screen row, up or (mirrored) down: the
        // screen columns before the one showing picture column `c`.
        auto before = [&](int c) {
          const int* at = flipX ? std::partition_point(columns, columns + n, [c](int col) { return col >= c; })
                                : std::partition_point(columns, columns + n, [c](int col) { return col < c; });
          return static_cast<std::size_t>(at - columns);
        };
        kb = flipX ? before(span.end) : before(span.first);
        ke = flipX ? before(span.first) : before(span.end);
      }
      for (std::size_t k = kb; k < ke; ++k) {
        const std::uint32_t px = in[columns[k]];
        const std::uint32_t a = px >> 24;
        if (a == 255) out[k] = px;
        else if (a != 0) software::PutPlain(px, out + k);
      }
    } else if (text) {
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t px = in[columns[k]];
        if (px >> 24) software::PutTinted(px, out + k, t);
      }
    } else {
      std::uint32_t* o = out;
      for (const CopyRun& run : copyRuns_) {
        const std::uint32_t px = in[run.column];
        for (int k = 0; k < run.length; ++k) software::Put(px, o + k, t);
        o += run.length;
      }
    }
    lastRow = row;
    last = out;
  }
  return true;
}

}  // namespace engine
