/*
 * Keeps colour as premultiplied floats and converts to straight 8-bit values only on export.
 * Painting runs from Fill through FillRect, which takes coverage from the distance function and
 * colour from the shader, into Blend, which multiplies the straight colour by its alpha. Blit,
 * Downsample and Rotated combine the premultiplied values directly, so clear pixels add no colour
 * of their own. SavePng ends the path, with ToRgba8 dividing the alpha back out.
 */
#include "tools/art/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace slugrace::art {

// Reads 0xRRGGBB: 0xff8000 gives r 1, g 0.502, b 0. Bits above the low 24 are ignored.
Rgba Hex(std::uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, alpha};
}

Rgba MixColor(Rgba a, Rgba b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

Image::Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

void Image::Blend(int x, int y, Rgba c, float coverage) {
  // At does no bounds check, so this test has to come first; shapes may run off the canvas and
  // lose just the outside part.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  float* p = At(x, y);
  float k = 1 - a;
  p[0] = c.r * a + p[0] * k;
  p[1] = c.g * a + p[1] * k;
  p[2] = c.b * a + p[2] * k;
  p[3] = a + p[3] * k;
}

void Image::FillRect(int x0, int y0, int x1, int y1, const Sdf& sdf, const Shader& shader) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w_);
  y1 = std::min(y1, h_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      float d = sdf(p);
      // Coverage ramps over one pixel around the edge: d = -0.5 gives 1, d = 0 gives 0.5, d = 0.5
      // gives 0.
      float cov = Clamp01(0.5f - d);
      if (cov <= 0) continue;
      Blend(x, y, shader(p, d), cov);
    }
  }
}

void Image::Fill(const Sdf& sdf, const Shader& shader) { FillRect(0, 0, w_, h_, sdf, shader); }

void Image::Fill(const Sdf& sdf, Rgba c) {
  Fill(sdf, [c](V2, float) { return c; });
}

void Image::Blit(const Image& src, int ox, int oy, float opacity) {
  for (int y = 0; y < src.h_; ++y) {
    for (int x = 0; x < src.w_; ++x) {
      int tx = ox + x, ty = oy + y;
      if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      const float* s = src.At(x, y);
      float* d = At(tx, ty);
      float a = s[3] * opacity;
      float k = 1 - a;
      // The source is already premultiplied, so its colour is scaled by opacity alone; multiplying
      // by a would apply its alpha twice.
      for (int i = 0; i < 3; ++i) d[i] = s[i] * opacity + d[i] * k;
      d[3] = a + d[3] * k;
    }
  }
}

void Image::Tint(Rgba c) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] *= c.r;
    px_[i + 1] *= c.g;
    px_[i + 2] *= c.b;
  }
}

Image Image::Downsample(int f) const {
  // Integer division drops leftover edge pixels: a width of 10 with f = 4 gives 2 columns, and
  // source columns 8 and 9 are not read.
  Image out(w_ / f, h_ / f);
  float inv = 1.0f / static_cast<float>(f * f);
  for (int y = 0; y < out.h_; ++y) {
    for (int x = 0; x < out.w_; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
          const float* s = At(x * f + i, y * f + j);
          for (int k = 0; k < 4; ++k) acc[k] += s[k];
        }
      float* d = out.At(x, y);
      for (int k = 0; k < 4; ++k) d[k] = acc[k] * inv;
    }
  }
  return out;
}

Image Image::Rotated(float radians) const {
  Image out(w_, h_);
  float cx = static_cast<float>(w_) * 0.5f, cy = static_cast<float>(h_) * 0.5f;
  float c = std::cos(radians), s = std::sin(radians);
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      // Inverse rotation to find the source sample.
      float sx = c * dx + s * dy + cx - 0.5f, sy = -s * dx + c * dy + cy - 0.5f;
      int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
      float acc[4] = {0, 0, 0, 0};
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          int qx = x0 + i, qy = y0 + j;
          // Neighbours outside the source count as transparent, so borders fade out, and corners
          // turned beyond the canvas are lost.
          if (qx < 0 || qy < 0 || qx >= w_ || qy >= h_) continue;
          float wgt = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
          const float* p = At(qx, qy);
          for (int k = 0; k < 4; ++k) acc[k] += p[k] * wgt;
        }
      float* d = out.At(x, y);
      for (int k = 0; k < 4; ++k) d[k] = acc[k];
    }
  }
  return out;
}

std::vector<std::uint8_t> Image::ToRgba8() const {
  std::vector<std::uint8_t> out(static_cast<size_t>(w_) * h_ * 4);
  auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < px_.size(); i += 4) {
    float a = px_[i + 3];
    // Guards the division below; nearly clear pixels become all zero bytes.
    if (a <= 1e-6f) {
      out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
      continue;
    }
    out[i] = q(px_[i] / a);
    out[i + 1] = q(px_[i + 1] / a);
    out[i + 2] = q(px_[i + 2] / a);
    out[i + 3] = q(a);
  }
  return out;
}

bool Image::SavePng(const std::string& path) const {
  std::vector<std::uint8_t> bytes = ToRgba8();
  bool opaque = true;
  // Tests the rounded bytes, so a float alpha just under 1 that rounds to 255 still counts as
  // opaque.
  for (size_t i = 3; i < bytes.size() && opaque; i += 4) opaque = bytes[i] == 255;
  SDL_Surface* s = nullptr;
  // Declared outside the branch because the SDL surface borrows this memory without copying it;
  // the buffer must live until the PNG is written.
  std::vector<std::uint8_t> rgb;
  if (opaque) {
    // Opaque pictures (ground, tracks, the map) go without an alpha channel: a quarter smaller.
    rgb.resize(static_cast<size_t>(w_) * h_ * 3);
    for (size_t i = 0, j = 0; i < bytes.size(); i += 4, j += 3) {
      rgb[j] = bytes[i];
      rgb[j + 1] = bytes[i + 1];
      rgb[j + 2] = bytes[i + 2];
    }
    s = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w_, h_, 24, w_ * 3, SDL_PIXELFORMAT_RGB24);
  } else {
    s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), w_, h_, 32, w_ * 4, SDL_PIXELFORMAT_RGBA32);
  }
  if (!s) return false;
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace slugrace::art
