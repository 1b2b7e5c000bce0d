// A look at pictures without an image editor: stacks PNGs, scaled up, on a flat background,
// optionally tinted (to judge the tintable sprites) with an untinted overlay on top.
#include <SDL.h>
#include <SDL_image.h>

#include <iostream>

#include "tools/art/Preview.h"

namespace slugrace::art {

std::optional<Image> LoadPng(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return std::nullopt;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  Image img(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      float a = static_cast<float>(row[x * 4 + 3]) / 255.0f;
      float* p = img.At(x, y);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(row[x * 4 + k]) / 255.0f * a;
      p[3] = a;
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}

Image ScaleUp(const Image& src, int k) {
  Image out(src.width() * k, src.height() * k);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const float* s = src.At(x / k, y / k);
      float* d = out.At(x, y);
      for (int i = 0; i < 4; ++i) d[i] = s[i];
    }
  return out;
}

bool MakePreview(const PreviewRequest& req, std::string* error) {
  std::vector<Image> rows;
  int width = 0, height = 0;
  for (const auto& item : req.items) {
    auto img = LoadPng(item.file);
    if (!img) {
      *error = "cannot read " + item.file;
      return false;
    }
    if (item.tint) img->Tint(*item.tint);
    if (!item.overlay.empty()) {
      auto over = LoadPng(item.overlay);
      if (!over) {
        *error = "cannot read " + item.overlay;
        return false;
      }
      img->Blit(*over, 0, 0);
    }
    Image big = ScaleUp(*img, req.scale);
    width = std::max(width, big.width());
    height += big.height() + 8;
    rows.push_back(std::move(big));
  }
  Image sheet(width + 16, height + 8);
  sheet.Fill([](V2) { return -1.0f; }, req.background);
  int y = 8;
  for (const auto& r : rows) {
    sheet.Blit(r, 8, y);
    y += r.height() + 8;
  }
  if (!sheet.SavePng(req.out)) {
    *error = "cannot write " + req.out;
    return false;
  }
  return true;
}

}  // namespace slugrace::art
