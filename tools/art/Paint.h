// Cartoon painting on top of the canvas: thick ink outlines, soft two-tone shading, the palette,
// and the writer that saves pictures and describes their frames in the manifest.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/art/Canvas.h"
#include "tools/art/Shapes.h"

namespace slugrace::art {

namespace pal {
inline const Rgba kInk = Hex(0x2a1e2e);
inline const Rgba kWhite = Hex(0xffffff);
// Tintable sprites are drawn in these greys so a multiply by the slug colour keeps the shading.
inline const Rgba kTintBase = Hex(0xf4f4f4);
inline const Rgba kTintShade = Hex(0xbdbdc6);
inline const Rgba kTintLight = Hex(0xffffff);
inline const Rgba kTintInk = Hex(0x3a3340);
inline const Rgba kGrass = Hex(0x7cc75a);
inline const Rgba kGrassDark = Hex(0x5aa845);
inline const Rgba kGrassLight = Hex(0x9edb6e);
inline const Rgba kLeaf = Hex(0x4fae4a);
inline const Rgba kLeafDark = Hex(0x2f8a45);
inline const Rgba kLeafLight = Hex(0x8fd870);
inline const Rgba kDirt = Hex(0x9a6a44);
inline const Rgba kDirtDark = Hex(0x6e4a30);
inline const Rgba kDirtLight = Hex(0xc08e5e);
inline const Rgba kTrack = Hex(0xe8cf9a);
inline const Rgba kTrackDark = Hex(0xd3b57c);
inline const Rgba kTrackLight = Hex(0xf6e3b8);
inline const Rgba kWater = Hex(0x4fb6e8);
inline const Rgba kWaterDark = Hex(0x2f86c8);
inline const Rgba kWaterLight = Hex(0xa8e4fb);
inline const Rgba kStone = Hex(0xa3a5b4);
inline const Rgba kStoneDark = Hex(0x74768a);
inline const Rgba kStoneLight = Hex(0xd2d4de);
inline const Rgba kWood = Hex(0xb07848);
inline const Rgba kWoodDark = Hex(0x7f5232);
inline const Rgba kWoodLight = Hex(0xd8a870);
inline const Rgba kGold = Hex(0xffc93c);
inline const Rgba kGoldDark = Hex(0xe0962a);
inline const Rgba kGoldLight = Hex(0xfff0a0);
inline const Rgba kRed = Hex(0xef4f5f);
inline const Rgba kRedDark = Hex(0xb8344a);
inline const Rgba kPink = Hex(0xff8fb1);
inline const Rgba kPinkDark = Hex(0xd9607f);
inline const Rgba kPurple = Hex(0x9a6ad8);
inline const Rgba kPurpleDark = Hex(0x6c45a8);
inline const Rgba kBlue = Hex(0x4e8ff0);
inline const Rgba kBlueDark = Hex(0x2f62c0);
inline const Rgba kOrange = Hex(0xff9a3c);
inline const Rgba kOrangeDark = Hex(0xd06a22);
inline const Rgba kCream = Hex(0xfff4dc);
inline const Rgba kCreamDark = Hex(0xf0d9ae);
inline const Rgba kShadow = Hex(0x1a1020, 0.28f);
}  // namespace pal

// How a blob is painted: a base colour, a shadow tone away from the light, a highlight towards it,
// an ink outline grown outside the shape, and how far in from the edge the dome shading reaches.
struct Style {
  Rgba base = pal::kTintBase;
  Rgba shade = pal::kTintShade;
  Rgba light = pal::kTintLight;
  Rgba ink = pal::kInk;
  float outline = 3;
  float dome = 12;
  bool gloss = true;
};

Style Styled(Rgba base, Rgba shade, Rgba light, float outline, float dome);

// Optional per-pixel change of the base colour (spots, grain, stripes).
using Texture = std::function<Rgba(V2 p, Rgba base)>;

void DrawBlob(Image& img, const Sdf& shape, const Style& st, const Texture& tex = nullptr);
// Ink outline only under the shape (for parts that overlap a drawn body).
void DrawInk(Image& img, const Sdf& shape, float width, Rgba ink = pal::kInk);
// A soft shadow below a shape.
void DrawSoftShadow(Image& img, const Sdf& shape, float blur, Rgba c = pal::kShadow);
// A cartoon eye looking along dir (-1..1), with lid closing from 0 (open) to 1 (shut).
void DrawEye(Image& img, V2 c, float r, V2 look, float lid = 0, float outline = 2.5f);
// Text drawn with the DejaVu Bold font, an ink outline and a two-tone fill.
bool DrawText(Image& img, const std::string& text, V2 centre, int pointSize, Rgba top, Rgba bottom,
              float outline, Rgba ink = pal::kInk);

// A row-major sheet of equal cells, each cell a frame with a name.
class Sheet {
 public:
  Sheet(int cellW, int cellH, int cols, int rows) : cellW_(cellW), cellH_(cellH), img_(cellW * cols, cellH * rows) {}
  void Put(const Image& frame, int col, int row, const std::string& name);
  const Image& image() const { return img_; }
  int cellW() const { return cellW_; }
  int cellH() const { return cellH_; }
  const nlohmann::ordered_json& frames() const { return frames_; }

 private:
  int cellW_, cellH_;
  Image img_;
  nlohmann::ordered_json frames_ = nlohmann::ordered_json::array();
};

// Saves the pictures under one folder and gathers the manifest entries.
class Writer {
 public:
  explicit Writer(std::filesystem::path root) : root_(std::move(root)) {}
  void Save(const std::string& rel, const Image& img, float pixelsPerUnit = 100, const std::string& note = "");
  void Save(const std::string& rel, const Sheet& sheet, float pixelsPerUnit = 100, const std::string& note = "");
  // Extra fields of the last saved entry (outlines, pivots, layout notes).
  nlohmann::ordered_json& Last() { return entries_.back(); }
  bool WriteManifest() const;
  bool ok() const { return ok_; }
  const std::filesystem::path& root() const { return root_; }

 private:
  nlohmann::ordered_json& Add(const std::string& rel, int w, int h, float ppu, const std::string& note);
  std::filesystem::path root_;
  std::vector<nlohmann::ordered_json> entries_;
  bool ok_ = true;
};

// Coverage (0..1, anti-aliased) of repeating bands: u in pixels, a band of `width` every `period`.
inline float Band(float u, float period, float width) {
  float m = std::fmod(u, period);
  if (m < 0) m += period;
  // Signed distance to this period's band [0, width] or to the next one starting at `period`.
  float d = std::min(std::max(-m, m - width), period - m);
  return Clamp01(0.5f - d);
}

// Outline of a shape as a closed polygon: marching along the zero contour found by ray casts from c.
std::vector<V2> TraceOutline(const Sdf& shape, V2 c, float maxRadius, int count);
// Points in picture pixels as {"x", "y"} in world units about `centre`, y up, three decimals.
nlohmann::ordered_json OutlineJson(const std::vector<V2>& pts, V2 centre, float ppu);

}  // namespace slugrace::art
