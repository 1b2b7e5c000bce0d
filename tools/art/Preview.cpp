// A look at pictures without an image editor: stacks PNGs, scaled up, on a flat background,
// optionally tinted (to judge the tintable sprites) with an untinted overlay on top.
#include <SDL.h>
#include <SDL_image.h>

#include <iostream>

#include "tools/art/Preview.h"

namespace slugrace::art {

// Gives no value when the file can't be read or converted; both surfaces are freed on the way out.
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
      // Colour is stored multiplied by alpha: a byte of 200 with alpha 128 becomes 0.784 * 0.502,
      // about 0.39.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(row[x * 4 + k]) / 255.0f * a;
      p[3] = a;
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}

// Repeats pixels without smoothing, so single pixels stay visible: with k = 2, output columns 0
// and 1 both read source column 0. k must be at least 1.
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

// Loads and scales all the pictures before composing, because the sheet size depends on them. The
// first unreadable file ends the work with nothing written. error is written through on failure,
// so it must not be null.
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
    // Each row brings its own 8 pixel gap: two rows of 100 give 216, plus 8 for the top margin,
    // 224 in all.
    height += big.height() + 8;
    rows.push_back(std::move(big));
  }
  Image sheet(width + 16, height + 8);
  // A constant distance of -1 counts as inside everywhere, so the fill covers the whole sheet.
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

namespace slugrace::art {

namespace {
// Copies the four channels unchanged, without blending; the rectangle has to lie within the sheet.
Image Cut(const Image& sheet, int x, int y, int w, int h) {
  Image out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const float* s = sheet.At(x + i, y + j);
      float* d = out.At(i, j);
      for (int k = 0; k < 4; ++k) d[k] = s[k];
    }
  return out;
}
}  // namespace

bool MakeSlugPreview(const std::string& head, const std::string& eyes, const std::string& body, Rgba tint,
                     const std::string& out, std::string* error) {
  auto h = LoadPng(head), e = LoadPng(eyes), b = LoadPng(body);
  // These sizes stand for 4 x 2 head cells of 64 pixels and 4 x 3 body cells of 68, which the cuts
  // below rely on.
  if (!h || !e || !b || h->width() != 256 || h->height() != 128 || b->width() != 272 || b->height() != 204) {
    *error = "needs a 256 x 128 head sheet, its face overlay and a 272 x 204 body sheet";
    return false;
  }
  h->Tint(tint);
  b->Tint(tint);
  // Four running and four screaming poses of a whole slug, parts 24 pixels apart as on the track.
  Image sheet(8 * 80, 190);
  sheet.Fill([](V2) { return -1.0f; }, Rgba{0.91f, 0.81f, 0.6f, 1});
  for (int f = 0; f < 8; ++f) {
    int q = f % 4;
    bool scream = f >= 4;
    int ox = f * 80 + 6;
    // Drawn from the tail forward, so each part overlaps the one behind it. The head goes 2 pixels
    // to the right because its 64 pixel cell is centred over a 68 pixel one.
    sheet.Blit(Cut(*b, q * 68, 136, 68, 68), ox, 110);      // tail
    sheet.Blit(Cut(*b, q * 68, 68, 68, 68), ox, 86);        // hip
    sheet.Blit(Cut(*b, q * 68, 0, 68, 68), ox, 60);         // torso
    sheet.Blit(Cut(*h, q * 64, scream ? 64 : 0, 64, 64), ox + 2, 20);
    sheet.Blit(Cut(*e, q * 64, scream ? 64 : 0, 64, 64), ox + 2, 20);
  }
  if (!ScaleUp(sheet, 2).SavePng(out)) {
    *error = "cannot write " + out;
    return false;
  }
  return true;
}

}  // namespace slugrace::art
