#pragma once
// Pictures the render tests write and load back. Tests run at once (and other builds on the
// machine do too): each picture goes to a folder of this process's own and is read back before
// anyone else can write it.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>

#include "tests/engine/platform/platform_test_support.h"

namespace render_test {

inline const std::filesystem::path& PictureDir() {
  static const TempDir dir;
  return dir.path();
}

// A w x h picture in this process's folder whose pixel (u, v), rows from the top, is
// pixel(u, v) (an SDL_Color); without alpha it is saved as RGB. An empty path when it could
// not be written.
template <class Pixel>
std::filesystem::path WritePng(const char* name, int w, int h, bool alpha, Pixel&& pixel) {
  const auto path = PictureDir() / name;
  const int bytes = alpha ? 4 : 3;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, w, h, bytes * 8, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
  if (!s) return {};
  auto* px = static_cast<std::uint8_t*>(s->pixels);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      const SDL_Color c = pixel(u, v);
      std::uint8_t* p = px + v * s->pitch + u * bytes;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      if (alpha) p[3] = c.a;
    }
  const bool saved = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return saved ? path : std::filesystem::path{};
}

}  // namespace render_test
