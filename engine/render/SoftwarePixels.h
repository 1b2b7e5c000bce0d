#pragma once
// One picture pixel put into the headless frame, tinted and blended the way SDL's software
// renderer blends, for the copies we write into the frame ourselves (SoftwareTurn.cpp,
// SoftwareCopy.cpp): both must show a picture exactly alike.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/Color.h"

namespace engine::software {

inline SDL_Color TintBytes(Color tint) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(tint.r), byte(tint.g), byte(tint.b), byte(tint.a)};
}

// `s` over `d` at alpha `sa` (1 to 254): each colour (c_s sa + c_d (255 - sa)) / 255, alpha
// sa + a_d (255 - sa) / 255, rounded down. Red and blue share one multiply, green and the alpha
// another, each lane a 16-bit sum that cannot reach the next; x / 255 is (x + 1 + x / 256) / 256
// for every such sum.
[[gnu::always_inline]] inline std::uint32_t Mix(std::uint32_t s, std::uint32_t d, std::uint32_t sa) {
  const std::uint32_t inv = 255 - sa;
  std::uint32_t rb = (s & 0x00FF00FFu) * sa + (d & 0x00FF00FFu) * inv;
  std::uint32_t ga = ((d >> 8) & 0x00FF00FFu) * inv + ((s >> 8) & 0xFFu) * sa;
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  ga = ((ga + 0x00010001u + ((ga >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  return ((sa + (ga >> 16)) << 24) | ((ga & 0xFFu) << 8) | rb;
}

// `s` and `*out` are ARGB8888.
[[gnu::always_inline]] inline void Put(std::uint32_t s, std::uint32_t* out, const SDL_Color& t) {
  std::uint32_t sa = s >> 24;
  if (t.a != 255) sa = sa * t.a / 255;
  if (sa == 0) return;
  std::uint32_t sr = (s >> 16) & 255, sg = (s >> 8) & 255, sb = s & 255;
  if (t.r != 255) sr = sr * t.r / 255;
  if (t.g != 255) sg = sg * t.g / 255;
  if (t.b != 255) sb = sb * t.b / 255;
  if (sa == 255) {
    *out = 0xFF000000u | (sr << 16) | (sg << 8) | sb;
    return;
  }
  *out = Mix((sr << 16) | (sg << 8) | sb, *out, sa);
}

// A tint worked out once for every byte value, for a mesh of one colour that tints thousands of
// texels: a lookup a colour instead of a multiply and a divide, the same result as `Put`.
struct TintTable {
  std::uint8_t r[256], g[256], b[256], a[256];
  explicit TintTable(const SDL_Color& t) {
    for (std::uint32_t v = 0; v < 256; ++v) {
      r[v] = static_cast<std::uint8_t>(v * t.r / 255);
      g[v] = static_cast<std::uint8_t>(v * t.g / 255);
      b[v] = static_cast<std::uint8_t>(v * t.b / 255);
      a[v] = static_cast<std::uint8_t>(v * t.a / 255);
    }
  }
  [[gnu::always_inline]] void Put(std::uint32_t s, std::uint32_t* out) const {
    const std::uint32_t sa = a[s >> 24];
    if (sa == 0) return;
    const std::uint32_t c =
        (static_cast<std::uint32_t>(r[(s >> 16) & 255]) << 16) | (static_cast<std::uint32_t>(g[(s >> 8) & 255]) << 8) | b[s & 255];
    *out = sa == 255 ? 0xFF000000u | c : Mix(c, *out, sa);
  }
};

// As SDL's copy of a tinted picture blends, to the last bit (the colour taken down by the alpha
// first, then what is under it): texts go through this, so they show exactly as SDL drew them.
[[gnu::always_inline]] inline void PutTinted(std::uint32_t s, std::uint32_t* out, const SDL_Color& t) {
  const std::uint32_t sa = (s >> 24) * t.a / 255;
  std::uint32_t sr = ((s >> 16) & 255) * t.r / 255, sg = ((s >> 8) & 255) * t.g / 255, sb = (s & 255) * t.b / 255;
  if (sa < 255) {
    sr = sr * sa / 255;
    sg = sg * sa / 255;
    sb = sb * sa / 255;
  }
  const std::uint32_t dpx = *out;
  const std::uint32_t inv = 255 - sa;
  const std::uint32_t r = sr + inv * ((dpx >> 16) & 255) / 255, g = sg + inv * ((dpx >> 8) & 255) / 255,
                      bl = sb + inv * (dpx & 255) / 255, al = sa + inv * (dpx >> 24) / 255;
  *out = (al << 24) | (r << 16) | (g << 8) | bl;
}

// Untinted: most pictures are drawn at full colour, and a see-through pixel costs one test.
[[gnu::always_inline]] inline void PutPlain(std::uint32_t s, std::uint32_t* out) {
  const std::uint32_t sa = s >> 24;
  if (sa == 0) return;
  if (sa == 255) {
    *out = s;
    return;
  }
  *out = Mix(s, *out, sa);
}

}  // namespace engine::software
