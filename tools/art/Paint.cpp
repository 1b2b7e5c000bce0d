/*
 * Paints shapes given as distance functions (negative inside) and gathers the finished pictures
 * for a JSON manifest. The painters work from back to front: a grown copy of the shape in ink,
 * then the fill on top, so just the rim of the ink stays visible. Frames are copied into a sheet
 * that records their rectangles, and the writer saves each picture and appends its entry. The
 * manifest holds whatever entries exist when it is written, so it has to come after the last save
 * and after any edit made to the latest entry.
 */
#include "tools/art/Paint.h"

#include <SDL_ttf.h>

#include <fstream>
#include <iostream>

namespace slugrace::art {

// The ink colour and the gloss flag keep the defaults of Style; a caller that wants others sets
// them on the result.
Style Styled(Rgba base, Rgba shade, Rgba light, float outline, float dome) {
  Style s;
  s.base = base;
  s.shade = shade;
  s.light = light;
  s.outline = outline;
  s.dome = dome;
  return s;
}

namespace {
// Light from the upper left, a little above the picture.
const float kLx = -0.5f, kLy = -0.62f, kLz = 0.6f;
}  // namespace

// Lights the flat shape as if it were a dome: the distance to the edge gives the tilt of the
// surface, the gradient its direction. st.dome is a divisor, so it must be above zero.
void DrawBlob(Image& img, const Sdf& shape, const Style& st, const Texture& tex) {
  if (st.outline > 0) img.Fill(sdf::Offset(shape, st.outline), st.ink);
  float ln = std::sqrt(kLx * kLx + kLy * kLy + kLz * kLz);
  float lx = kLx / ln, ly = kLy / ln, lz = kLz / ln;
  img.Fill(shape, [&](V2 p, float d) {
    const float h = 0.75f;
    // Central differences of the distance give the outward direction, at the price of four more
    // shape evaluations for a shaded pixel.
    V2 g{shape(p + V2{h, 0}) - shape(p - V2{h, 0}), shape(p + V2{0, h}) - shape(p - V2{0, h})};
    g = Norm(g);
    float t = Clamp01(-d / st.dome);
    float k = 1 - t;
    // With dome 12 and d = -6, t and k are 0.5, so the tilt is 0.25 * 0.4 + 0.5 * 0.6 = 0.4 and nz
    // about 0.92. At the edge the tilt is 1 and the normal lies flat; the max below guards the
    // root against rounding.
    V2 nxy = g * (k * k * 0.4f + k * 0.6f);
    float nz = std::sqrt(std::max(0.0f, 1 - Dot(nxy, nxy)));
    float diff = nxy.x * lx + nxy.y * ly + nz * lz;
    Rgba base = tex ? tex(p, st.base) : st.base;
    Rgba shade = tex ? tex(p, st.shade) : st.shade;
    // Shade takes over as diff falls from 0.34 to 0.2. Deeper than st.dome the normal faces the
    // viewer and diff is about 0.6, between the shade and gloss limits, so the middle shows the
    // plain base colour.
    Rgba c = MixColor(base, shade, Smooth(0.34f, 0.2f, diff));
    if (st.gloss) c = MixColor(c, st.light, 0.85f * Smooth(0.8f, 0.87f, diff));
    return c;
  });
}

void DrawInk(Image& img, const Sdf& shape, float width, Rgba ink) { img.Fill(sdf::Offset(shape, width), ink); }

void DrawSoftShadow(Image& img, const Sdf& shape, float blur, Rgba c) {
  // Here d belongs to the grown shape, so the fade is centred on the original edge: blur 6 runs
  // from nothing 6 pixels outside to full strength 6 pixels inside.
  img.Fill(sdf::Offset(shape, blur), [=](V2, float d) { return c.WithAlpha(c.a * Smooth(0.0f, -2.0f * blur, d)); });
}

void DrawEye(Image& img, V2 c, float r, V2 look, float lid, float outline) {
  // A shut lid still leaves a fifth of the height, so ry stays above zero for the division below.
  float ry = r * (1 - 0.8f * Clamp01(lid));
  Sdf white = sdf::Ellipse(c, r, ry);
  img.Fill(sdf::Offset(white, outline), pal::kInk);
  img.Fill(white, [&](V2 p, float) {
    // A faint grey at the lower edge keeps the eyeball round.
    float t = Clamp01((p.y - c.y) / ry);
    return MixColor(pal::kWhite, Hex(0xd8dce8), Smooth(0.3f, 1.0f, t));
  });
  if (lid > 0.7f) return;
  float pr = r * 0.52f;
  // For r = 10 and an open lid, pr is 5.2 and a full sideways look moves the pupil 3.84, so its
  // edge reaches 9.04 and stays in the white. A lowered lid shrinks the vertical travel too.
  V2 pc = c + V2{look.x * (r - pr) * 0.8f, look.y * (ry - pr * (1 - 0.8f * lid)) * 0.8f};
  Sdf pupil = sdf::Intersect(sdf::Ellipse(pc, pr, pr * (1 - 0.6f * lid)), white);
  img.Fill(pupil, pal::kInk);
  img.Fill(sdf::Circle(pc + V2{-pr * 0.35f, -pr * 0.35f}, pr * 0.32f), pal::kWhite);
}

// Returns false before the first blend when SDL_ttf, the font or a surface fails, so the picture
// is then unchanged.
bool DrawText(Image& img, const std::string& text, V2 centre, int pointSize, Rgba top, Rgba bottom, float outline,
              Rgba ink) {
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  const char* paths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                         "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};
  TTF_Font* font = nullptr;
  for (const char* p : paths)
    if ((font = TTF_OpenFont(p, pointSize)) != nullptr) break;
  if (!font) {
    std::cerr << "art: DejaVu Sans Bold not found\n";
    return false;
  }
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  TTF_CloseFont(font);
  if (!raw) return false;
  // RGBA32 fixes the byte order in memory on any platform, so byte 3 of a pixel is its alpha, the
  // glyph coverage.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  int w = s->w, h = s->h;
  std::vector<float> mask(static_cast<size_t>(w) * h);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < w; ++x) mask[static_cast<size_t>(y) * w + x] = static_cast<float>(row[x * 4 + 3]) / 255.0f;
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  // Reads outside the text give zero coverage, which lets the outline loop run r pixels past each
  // side.
  auto m = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
    return mask[static_cast<size_t>(y) * w + x];
  };
  int ox = static_cast<int>(centre.x) - w / 2, oy = static_cast<int>(centre.y) - h / 2;
  int r = static_cast<int>(std::ceil(outline));
  // Outline: the glyph mask grown by a disc, with a soft rim.
  for (int y = -r; y < h + r; ++y) {
    for (int x = -r; x < w + r; ++x) {
      float best = 0;
      for (int j = -r; j <= r && best < 1; ++j)
        for (int i = -r; i <= r; ++i) {
          float dist = std::sqrt(static_cast<float>(i * i + j * j));
          if (dist > outline + 1) continue;
          // Full weight up to the outline width, then a fade over one pixel: with outline 3, an
          // offset of (3, 2) lies 3.61 away and weighs 0.39.
          float v = m(x + i, y + j) * Clamp01(outline + 1 - dist);
          best = std::max(best, v);
        }
      img.Blend(ox + x, oy + y, ink, best);
    }
  }
  // A drop of ink below for depth, then the two-tone fill.
  for (int y = 0; y < h; ++y) {
    float t = static_cast<float>(y) / static_cast<float>(h);
    Rgba c = MixColor(top, bottom, Smooth(0.45f, 0.62f, t));
    for (int x = 0; x < w; ++x) img.Blend(ox + x, oy + y, c, m(x, y));
  }
  return true;
}

// The recorded rectangle has the size of the cell, whatever the size of the frame. Names should
// differ within a sheet, because they become the part after # in the ref.
void Sheet::Put(const Image& frame, int col, int row, const std::string& name) {
  img_.Blit(frame, col * cellW_, row * cellH_);
  frames_.push_back({{"name", name}, {"x", col * cellW_}, {"y", row * cellH_}, {"w", cellW_}, {"h", cellH_}});
}

// The reference lasts until the next entry is added, since the vector may then move its elements.
nlohmann::ordered_json& Writer::Add(const std::string& rel, int w, int h, float ppu, const std::string& note) {
  nlohmann::ordered_json e;
  e["file"] = rel;
  e["ref"] = "art/" + rel;
  e["width"] = w;
  e["height"] = h;
  e["pixelsPerUnit"] = ppu;
  if (!note.empty()) e["note"] = note;
  entries_.push_back(std::move(e));
  return entries_.back();
}

void Writer::Save(const std::string& rel, const Image& img, float ppu, const std::string& note) {
  std::filesystem::path p = root_ / rel;
  std::filesystem::create_directories(p.parent_path());
  // A failed write clears ok_ but the entry is still added and drawing goes on, so ok() is worth
  // checking at the end.
  if (!img.SavePng(p.string())) {
    std::cerr << "art: could not write " << p << "\n";
    ok_ = false;
  }
  Add(rel, img.width(), img.height(), ppu, note);
}

void Writer::Save(const std::string& rel, const Sheet& sheet, float ppu, const std::string& note) {
  Save(rel, sheet.image(), ppu, note);
  // Works on a copy, so the sheet keeps its frames without refs. A ref reads like
  // art/ui/star_on.png#frame1.
  nlohmann::ordered_json frames = sheet.frames();
  for (auto& f : frames) f["ref"] = "art/" + rel + "#" + f["name"].get<std::string>();
  Last()["frames"] = frames;
}

bool Writer::WriteManifest() const {
  nlohmann::ordered_json doc;
  doc["about"] =
      "Pictures drawn by tools/art. \"ref\" is the content path of a picture, or of one frame of a sheet "
      "as file#frame. Frame rectangles are in pixels from the picture's top-left corner; pivots are "
      "normalised with (0, 0) at the lower-left and default to the centre; outlines are in world units "
      "about the frame centre, y up, counter-clockwise.";
  doc["pictures"] = entries_;
  std::ofstream out(root_ / "manifest.json", std::ios::binary);
  out << doc.dump(1) << "\n";
  return static_cast<bool>(out);
}

nlohmann::ordered_json OutlineJson(const std::vector<V2>& pts, V2 centre, float ppu) {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (V2 p : pts) {
    // The y axis flips here: with centre (48, 48) and ppu 100, the pixel (58, 38) becomes (0.1,
    // 0.1).
    float x = (p.x - centre.x) / ppu, y = (centre.y - p.y) / ppu;
    auto r = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    arr.push_back({{"x", r(x)}, {"y", r(y)}});
  }
  return arr;
}

// Keeps one radius per angle, the farthest inside sample, so a gap nearer to c is bridged. c
// should lie inside the shape: a ray that meets no inside point yields c itself. The first point
// is not repeated at the end.
std::vector<V2> TraceOutline(const Sdf& shape, V2 c, float maxRadius, int count) {
  std::vector<V2> pts;
  for (int i = 0; i < count; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(count);
    V2 dir{std::cos(a), -std::sin(a)};  // counter-clockwise once y points up
    // Step outward to the last inside sample, then bisect the crossing.
    float lastIn = 0;
    for (float r = 0; r <= maxRadius; r += 0.5f)
      if (shape(c + dir * r) < 0) lastIn = r;
    float lo = lastIn, hi = lastIn + 0.5f;
    // Twenty halvings shrink the half-pixel bracket to less than a millionth of a pixel; taking lo
    // keeps the point on the inner side.
    for (int k = 0; k < 20; ++k) {
      float mid = 0.5f * (lo + hi);
      (shape(c + dir * mid) < 0 ? lo : hi) = mid;
    }
    pts.push_back(c + dir * lo);
  }
  return pts;
}

}  // namespace slugrace::art
