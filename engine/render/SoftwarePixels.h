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
  const std::uint32_t dpx = *out;
  const std::uint32_t dr = (dpx >> 16) & 255, dg = (dpx >> 8) & 255, db = dpx & 255, da = dpx >> 24;
  const std::uint32_t inv = 255 - sa;
  const std::uint32_t r = (sr * sa + dr * inv) / 255, g = (sg * sa + dg * inv) / 255, bl = (sb * sa + db * inv) / 255,
                      al = sa + da * inv / 255;
  *out = (al << 24) | (r << 16) | (g << 8) | bl;
}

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
  const std::uint32_t dpx = *out;
  const std::uint32_t inv = 255 - sa;
  const std::uint32_t r = (((s >> 16) & 255) * sa + ((dpx >> 16) & 255) * inv) / 255,
                      g = (((s >> 8) & 255) * sa + ((dpx >> 8) & 255) * inv) / 255,
                      bl = ((s & 255) * sa + (dpx & 255) * inv) / 255, al = sa + (dpx >> 24) * inv / 255;
  *out = (al << 24) | (r << 16) | (g << 8) | bl;
}

}  // namespace engine::software
