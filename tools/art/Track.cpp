// Ground tiles, start and finish areas, and the track-picture renderer that draws a level's track
// from its outline paths.
#include <algorithm>
#include <fstream>
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {

namespace {
// Short blades of grass scattered one per cell; sway shifts their tips with the frame.
float BladeCoverage(V2 p, float cell, std::uint32_t seed, int period, int frame) {
  // The result is the coverage, 0 to 1, of the strongest blade at p. A blade reaches less than one
  // cell from its root, so the pixel's own cell and its eight neighbours are enough.
  float best = 0;
  int cx = static_cast<int>(std::floor(p.x / cell)), cy = static_cast<int>(std::floor(p.y / cell));
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int gx = cx + i, gy = cy + j;
      // The hashes use the wrapped cell but the position uses the unwrapped one. With a period of
      // 16, cells -1 and 15 grow the same blade one tile apart, so a blade cut by one border
      // continues at the opposite one.
      int hx = noise::Wrap(gx, period), hy = noise::Wrap(gy, period);
      float ox = noise::Hash01(hx, hy, seed), oy = noise::Hash01(hx, hy, seed + 1);
      V2 root{(static_cast<float>(gx) + ox) * cell, (static_cast<float>(gy) + oy) * cell};
      float lean = (noise::Hash01(hx, hy, seed + 2) - 0.5f) * 0.5f * cell;
      // The cell's own hash offsets the phase, so blades do not sway in step. Each frame adds a
      // quarter turn, which closes the loop after four.
      float sway = 0.12f * cell * std::sin(static_cast<float>(frame) * kPi * 0.5f + ox * 6.28f);
      V2 tip = root + V2{lean + sway, -0.45f * cell};
      float t = sdf::SegmentT(p, root, tip);
      float d = Len(p - Lerp(root, tip, t)) - Mix(0.09f, 0.02f, t) * cell;
      best = std::max(best, Clamp01(0.5f - d));
    }
  return best;
}

// Sparse tufts of three blades, one in about a third of the cells; the blades sway with the frame.
float TuftCoverage(V2 p, float cell, std::uint32_t seed, int frame) {
  // Cells are not wrapped here, so the pattern does not tile; it serves the track pictures, which
  // are drawn whole.
  float best = 0;
  int cx = static_cast<int>(std::floor(p.x / cell)), cy = static_cast<int>(std::floor(p.y / cell));
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int gx = cx + i, gy = cy + j;
      // The test depends on the cell alone and not on the frame, so a tuft cannot come and go
      // during the animation.
      if (noise::Hash01(gx, gy, seed + 5) > 0.33f) continue;
      V2 root{(static_cast<float>(gx) + noise::Hash01(gx, gy, seed)) * cell, (static_cast<float>(gy) + noise::Hash01(gx, gy, seed + 1)) * cell};
      float len = cell * (0.22f + 0.1f * noise::Hash01(gx, gy, seed + 2));
      float sway = 0.05f * std::sin(static_cast<float>(frame) * kPi * 0.5f + root.x);
      for (int k = -1; k <= 1; ++k) {
        float a = 0.45f * static_cast<float>(k) + sway;
        // a is measured from straight up, with y pointing down. The two outer blades lean 0.45
        // radians and are a fifth shorter than the middle one.
        V2 tip = root + V2{std::sin(a), -std::cos(a)} * (len * (k == 0 ? 1.0f : 0.8f));
        float t = sdf::SegmentT(p, root, tip);
        float d = Len(p - Lerp(root, tip, t)) - Mix(0.045f, 0.01f, t) * cell;
        best = std::max(best, Clamp01(0.5f - d));
      }
    }
  return best;
}

// Cells whose hash is above chance stay empty. The radius is a fraction of the cell, varied from
// 0.6 to 1.2 times; a dot must reach less than one cell from its centre, or the search of
// neighbouring cells would cut it off.
Rgba Speckle(V2 p, float cell, std::uint32_t seed, int period, Rgba base, Rgba dot, float chance, float radius) {
  int cx = static_cast<int>(std::floor(p.x / cell)), cy = static_cast<int>(std::floor(p.y / cell));
  float cov = 0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int gx = cx + i, gy = cy + j;
      int hx = noise::Wrap(gx, period), hy = noise::Wrap(gy, period);
      if (noise::Hash01(hx, hy, seed + 7) > chance) continue;
      V2 c{(static_cast<float>(gx) + noise::Hash01(hx, hy, seed)) * cell, (static_cast<float>(gy) + noise::Hash01(hx, hy, seed + 1)) * cell};
      float r = radius * cell * (0.6f + 0.6f * noise::Hash01(hx, hy, seed + 3));
      cov = std::max(cov, Clamp01(0.5f - (Len(p - c) - r)));
    }
  return MixColor(base, dot, cov);
}
}  // namespace

// scale: texture cells per pixel; period: the lattice period for tiles (0 for no tiling).
Rgba GrassAt(V2 p, float scale, std::uint32_t seed, int period, int frame) {
  float n = noise::Fbm(p.x * scale, p.y * scale, seed, 2, period);
  // Soft, low-contrast patches keep the ground calm under the slugs.
  Rgba c = MixColor(pal::kGrass, pal::kGrassDark, 0.3f * Smooth(0.55f, 0.3f, n));
  c = MixColor(c, pal::kGrassLight, 0.25f * Smooth(0.6f, 0.8f, n));
  // Four blade cells fit in a noise cell, so the blade period is four times the noise period. For
  // the 256 pixel tile, noise cells are 64 pixels and blade cells 16, and 16 blade cells again
  // make 256. Changing the 4 in one place alone breaks the seam.
  float cell = 1.0f / (scale * 4);
  int bladePeriod = period * 4;
  float blade = BladeCoverage(p, cell, seed + 11, bladePeriod, frame);
  c = MixColor(c, pal::kGrassDark.Scaled(0.9f), 0.75f * blade);
  return c;
}

Rgba TrackAt(V2 p, float scale, std::uint32_t seed, int period) {
  float n = noise::Fbm(p.x * scale, p.y * scale, seed, 2, period);
  Rgba c = MixColor(pal::kTrack, pal::kTrackDark, 0.35f * Smooth(0.55f, 0.3f, n));
  float cell = 1.0f / (scale * 3);
  c = Speckle(p, cell, seed + 5, period * 3, c, pal::kTrackDark.Scaled(0.92f), 0.35f, 0.08f);
  // These larger cells do not divide a tile evenly: at 64 pixels per noise cell they are 53.3
  // pixels, or 4.8 to a tile. They are therefore not wrapped, and the chance of zero turns them
  // off when tiling.
  c = Speckle(p, cell * 2.5f, seed + 9, 0, c, pal::kTrackLight, period > 0 ? 0.0f : 0.25f, 0.1f);
  return c;
}

Rgba OffroadAt(V2 p, float scale, std::uint32_t seed, int period) {
  float n = noise::Fbm(p.x * scale, p.y * scale, seed, 3, period);
  Rgba c = MixColor(pal::kDirt, pal::kDirtDark, 0.45f * Smooth(0.55f, 0.3f, n));
  // Both speckle layers fit the tile: with 64 pixel noise cells they use cells of 32 and 16
  // pixels, with periods of 8 and 16.
  float cell = 1.0f / (scale * 2);
  c = Speckle(p, cell, seed + 3, period * 2, c, pal::kStone, 0.3f, 0.12f);
  c = Speckle(p, cell * 0.5f, seed + 4, period * 4, c, pal::kDirtLight, 0.4f, 0.1f);
  return c;
}

namespace {

Image Tile(const std::function<Rgba(V2)>& f) {
  Image img(256, 256);
  // Colours are sampled at pixel centres, hence the half pixel added to x and y.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) img.Blend(x, y, f({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), 1);
  return img;
}

void DrawTiles(Writer& out) {
  // 256 pixels hold 4 noise cells, so a period of 4 tiles the picture.
  const float scale = 4.0f / 256.0f;
  Sheet grass(256, 256, 4, 1);
  // The seed is the same for all four frames and just the frame number changes, so the patches
  // stay still while the blades sway.
  for (int f = 0; f < 4; ++f) grass.Put(Tile([&](V2 p) { return GrassAt(p, scale, 21, 4, f); }), f, 0, "frame" + std::to_string(f + 1));
  out.Save("track/grass.png", grass, 100, "seamless grass, four frames of swaying blades (each 256 x 256 frame tiles)");
  out.Save("track/offroad.png", Tile([&](V2 p) { return OffroadAt(p, scale, 33, 4); }), 100, "seamless off-road ground");
  out.Save("track/track_tile.png", Tile([&](V2 p) { return TrackAt(p, scale, 45, 4); }), 100, "seamless track surface");
}

void DrawPatterns(Writer& out) {
  {
    // Diagonal warning stripes for obstacle meshes; texture coordinates are world positions, so it tiles.
    Image img(128, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        // Stripes follow x + y and repeat every 64 pixels. The 128 pixel side holds exactly two
        // repeats, so the pattern meets itself at all four borders.
        float u = std::fmod(static_cast<float>(x + y) + 0.5f, 64.0f);
        float edge = std::min(std::fabs(u - 16), std::fabs(u - 48));
        Rgba c = (u > 16 && u < 48) ? pal::kRed : pal::kCream;
        // Ink is solid within 1 of a colour change and gone at 2, measured along x + y.
        c = MixColor(c, pal::kInk, Clamp01(2.0f - edge));
        img.Blend(x, y, c, 1);
      }
    out.Save("track/obstacle_pattern.png", img, 128, "seamless stripes for obstacle shapes drawn as meshes (one tile per world unit)");
  }
  {
    // Slime trail strip: across the trail left to right, tiling along it; tintable.
    Image img(64, 128);
    noise::Rng rng(23);
    // The box runs from y = -16 to 144, past both ends of the picture, so no edge shows where the
    // strip repeats.
    img.Fill(sdf::RoundBox({32, 64}, {28, 80}, 0), [](V2 p, float) {
      float across = std::fabs(p.x - 32) / 28.0f;
      float a = 0.55f + 0.3f * Smooth(0.6f, 1.0f, across);
      return pal::kTintBase.WithAlpha(a * Smooth(1.0f, 0.92f, across));
    });
    for (int i = 0; i < 7; ++i) {
      // Braces fix the order of evaluation, x before y, so the fixed seed gives the same bubbles
      // with every compiler.
      V2 c{rng.Range(14, 50), rng.Range(0, 128)};
      float r = rng.Range(2, 4.5f);
      // Each bubble is drawn again one tile above and below. One at y = 126 with radius 4 sticks
      // out at the bottom, and its copy at y = -2 supplies the missing part at the top.
      for (float dy : {-128.0f, 0.0f, 128.0f}) {
        img.Fill(sdf::Ring(sdf::Circle(c + V2{0, dy}, r), 1.2f), pal::kWhite.WithAlpha(0.8f));
        img.Fill(sdf::Circle(c + V2{-r * 0.3f, dy - r * 0.3f}, r * 0.3f), pal::kWhite.WithAlpha(0.9f));
      }
    }
    out.Save("slug/trail.png", img, 100, "slime trail texture, across the trail in x, tiling along it in y; tintable");
  }
}

// Both fill a 2.4 x 1.2 unit box, the size of the areas' colliders.
void DrawStartFinish(Writer& out) {
  {
    Image img(240, 120);
    Sdf pad = sdf::RoundBox({120, 60}, {114, 54}, 22);
    DrawBlob(img, pad, Styled(Hex(0xf7e9c8), Hex(0xe2cf9e), pal::kWhite, 4, 10));
    // Dashed start line and arrows pointing the way.
    for (int i = 0; i < 7; ++i)
      img.Fill(sdf::RoundBox({27.0f + 31.0f * static_cast<float>(i), 24}, {11, 4}, 3), pal::kWhite);
    for (int i = 0; i < 3; ++i) {
      V2 c{60.0f + 60.0f * static_cast<float>(i), 74};
      // The middle point is 18 pixels above the ends, so with y down the chevrons point up.
      Sdf chevron = sdf::Stroke({c + V2{-16, 12}, c + V2{0, -6}, c + V2{16, 12}}, 5, 5);
      DrawBlob(img, chevron, Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 3, 4));
    }
    out.Save("track/start.png", img, 100, "start area, 2.4 x 1.2 units; slugs set off upwards");
  }
  {
    Image img(240, 120);
    Sdf band = sdf::RoundBox({120, 60}, {112, 44}, 12);
    img.Fill(sdf::Offset(band, 4), pal::kInk);
    img.Fill(band, [](V2 p, float) {
      // Squares of 22 pixels start at the band's top left corner (8, 16), which gives four full
      // rows in its height of 88. Taking the floor before the cast keeps the squares even on the
      // edge pixels just outside that corner.
      int cx = static_cast<int>(std::floor((p.x - 8) / 22)), cy = static_cast<int>(std::floor((p.y - 16) / 22));
      return ((cx + cy) % 2 == 0) ? pal::kWhite : Hex(0x2e2a36);
    });
    // Two flag posts at the ends.
    for (float x : {12.0f, 228.0f}) {
      DrawBlob(img, sdf::Circle({x, 60}, 9), Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 3, 5));
    }
    out.Save("track/finish.png", img, 100, "chequered finish area, 2.4 x 1.2 units");
  }
}

// ---- Track picture from outline paths ----

struct Path {
  // The path is closed implicitly: the last point joins the first, so the first need not be
  // repeated.
  std::vector<V2> pts;  // world units, y up
};

bool ReadPoint(const nlohmann::json& j, V2* p) {
  if (j.is_object() && j.contains("x") && j.contains("y") && j["x"].is_number() && j["y"].is_number()) {
    *p = {j["x"].get<float>(), j["y"].get<float>()};
  } else if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) {
    *p = {j[0].get<float>(), j[1].get<float>()};
  } else {
    return false;
  }
  // Checked after the conversion to float, so a number that became infinite on the way is
  // rejected. The point has already been written by then, so the caller must not use it when the
  // result is false.
  return std::isfinite(p->x) && std::isfinite(p->y);
}

bool ReadPaths(const nlohmann::json& level, std::vector<Path>* paths, std::string* error) {
  const nlohmann::json* list = nullptr;
  // The first key present wins. If its value is not a list the read fails; the later keys are not
  // tried.
  for (const char* key : {"trackOutline", "trackPaths", "paths", "outline"})
    if (level.is_object() && level.contains(key)) {
      list = &level[key];
      break;
    }
  // This also turns away a level that is not an object, since no key was looked up. RenderTrack
  // relies on that when it goes on to query the level by key.
  if (!list || !list->is_array()) {
    *error = "needs \"trackOutline\": a list of paths, each a list of points";
    return false;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& jp = (*list)[i];
    if (!jp.is_array()) {
      *error = "path " + std::to_string(i) + " is not a list of points";
      return false;
    }
    Path path;
    for (size_t k = 0; k < jp.size(); ++k) {
      V2 p;
      if (!ReadPoint(jp[k], &p)) {
        *error = "path " + std::to_string(i) + " point " + std::to_string(k) + " is not {\"x\", \"y\"} or [x, y]";
        return false;
      }
      path.pts.push_back(p);
    }
    if (path.pts.size() < 3) {
      *error = "path " + std::to_string(i) + " has fewer than 3 points";
      return false;
    }
    // Paths are added as they are read, so after a failure the list may hold the ones before the
    // bad path.
    paths->push_back(std::move(path));
  }
  if (paths->empty()) {
    *error = "no track paths";
    return false;
  }
  return true;
}

// Shoelace sum, with the modulo closing the path. In world units with y up, a counter-clockwise
// unit square gives 1 and the same square clockwise gives -1.
float SignedArea(const Path& p) {
  float a = 0;
  for (size_t i = 0, n = p.pts.size(); i < n; ++i) a += Cross(p.pts[i], p.pts[(i + 1) % n]);
  return 0.5f * a;
}

struct Edge {
  V2 a, b;  // pixel space, y down
};

}  // namespace

// An unknown name returns false and leaves the theme untouched. The error text in RenderTrack
// lists the names by hand, so a new theme must be added there too.
bool ThemeNamed(const std::string& name, GroundTheme* t) {
  if (name == "garden") {
    *t = {pal::kGrass, MixColor(pal::kGrass, pal::kGrassLight, 0.45f), pal::kGrassDark, pal::kTrack, pal::kTrackDark, pal::kTrackLight};
  } else if (name == "desert") {
    *t = {Hex(0xf0b060), Hex(0xf6c47a), Hex(0xc07a3a), Hex(0xfbe3b4), Hex(0xe8c890), Hex(0xfff3d8)};
  } else if (name == "night") {
    *t = {Hex(0x4a5a9a), Hex(0x5a6cb0), Hex(0x34407a), Hex(0xc8b8e8), Hex(0xa898d0), Hex(0xe8e0fa)};
  } else {
    return false;
  }
  return true;
}


Rgba FlatGroundAt(V2 p, const GroundTheme& t, float unitPx, int frame) {
  const float patchFreq = 1.0f / (2.5f * unitPx);  // light patches a few units across
  Rgba c = t.ground;
  float n = noise::Value(p.x * patchFreq, p.y * patchFreq, 21);
  // Turns smooth noise into a flat patch with a narrow soft edge. The ramp scales with the
  // frequency, so the edge stays about as many pixels wide at each scale: at 100 pixels per unit
  // the frequency is 0.004 and the ramp covers noise values from 0.637 to 0.643.
  c = MixColor(c, t.patch, Clamp01((n - 0.64f) / (patchFreq * 1.5f) + 0.5f));
  // At most one tuft per half unit.
  return MixColor(c, t.tuft, 0.85f * TuftCoverage(p, 0.5f * unitPx, 31, frame));
}

Rgba FlatTrackAt(V2 p, const GroundTheme& t, float unitPx) {
  return Speckle(p, 0.35f * unitPx, 45, 0, t.track, t.trackShade, 0.3f, 0.09f);
}

// Checks all input first, then settles the picture's rectangle, marks the pixels inside the track,
// and builds a signed distance per pixel. The mask and the frames are both drawn from that one
// distance field, so they agree on the edge. The JSON is written last; a failure on the way
// returns false with a message but leaves the pictures already written on disk.
bool RenderTrack(const nlohmann::json& level, const TrackRenderOptions& opt, const std::filesystem::path& base,
                 std::string* error) {
  // The level fields written at the end have four frame slots, which sets the upper limit.
  if (opt.frames < 1 || opt.frames > 4) {
    *error = "frames must be 1 to 4";
    return false;
  }
  GroundTheme theme;
  if (!ThemeNamed(opt.theme, &theme)) {
    *error = "unknown theme \"" + opt.theme + "\" (garden, desert, night)";
    return false;
  }
  std::vector<Path> paths;
  if (!ReadPaths(level, &paths, error)) return false;
  float area = 0;
  for (const auto& p : paths) area += SignedArea(p);
  // Holes count as negative: a 10 x 10 outline with a 4 x 4 hole gives 100 - 16 = 84. Written as a
  // negated comparison so that a NaN area fails as well.
  if (!(area > 0)) {
    *error = "the paths enclose no track: outer paths go counter-clockwise, holes clockwise";
    return false;
  }
  // The limits start inverted so the first point replaces them. ReadPaths guarantees at least one
  // path of three points, so they are always set.
  float xMin = 1e30f, yMin = 1e30f, xMax = -1e30f, yMax = -1e30f;
  for (const auto& p : paths)
    for (V2 q : p.pts) {
      xMin = std::min(xMin, q.x), xMax = std::max(xMax, q.x);
      yMin = std::min(yMin, q.y), yMax = std::max(yMax, q.y);
    }
  // A level file places its picture by centre and size (the level record's defaults when absent);
  // a bare outline may give bounds, or gets its own bounds plus a margin of grass.
  auto readVec = [&](const char* key, V2 fallback, V2* v) {
    if (!level.contains(key)) {
      *v = fallback;
      return true;
    }
    if (!ReadPoint(level[key], v)) {
      *error = std::string("\"") + key + "\" is not {\"x\", \"y\"}";
      return false;
    }
    return true;
  };
  // One of these keys is enough to choose the picture rectangle, and any bounds are then ignored.
  // The rectangle is not widened to hold the outline, so track outside it is cut off.
  bool levelRect = level.contains("trackOutline") || level.contains("trackPictureCenter") || level.contains("trackPictureSize");
  if (levelRect) {
    V2 centre, size;
    if (!readVec("trackPictureCenter", {0, 0}, &centre) || !readVec("trackPictureSize", {19.2f, 10.8f}, &size)) return false;
    if (!(size.x > 0 && size.y > 0)) {
      *error = "trackPictureSize must be positive";
      return false;
    }
    xMin = centre.x - size.x / 2, xMax = centre.x + size.x / 2;
    yMin = centre.y - size.y / 2, yMax = centre.y + size.y / 2;
  } else if (level.contains("bounds")) {
    const auto& b = level["bounds"];
    for (const char* k : {"xMin", "yMin", "xMax", "yMax"})
      if (!b.contains(k) || !b[k].is_number()) {
        *error = std::string("bounds needs number \"") + k + "\"";
        return false;
      }
    xMin = b["xMin"].get<float>(), yMin = b["yMin"].get<float>();
    xMax = b["xMax"].get<float>(), yMax = b["yMax"].get<float>();
    // The negated form rejects NaN too, and keeps a zero or negative size from reaching the pixel
    // count.
    if (!(xMax > xMin && yMax > yMin)) {
      *error = "bounds are empty";
      return false;
    }
  } else {
    xMin -= opt.margin, yMin -= opt.margin, xMax += opt.margin, yMax += opt.margin;
  }
  const float ppu = opt.pixelsPerUnit;
  // Whole pixels; a size that is whole up to rounding stays as it is.
  const float wf = std::ceil((xMax - xMin) * ppu - 1e-3f), hf = std::ceil((yMax - yMin) * ppu - 1e-3f);
  // Must come before the casts to int below: NaN and infinity fail the comparisons, and the cap
  // limits the arrays of one entry per pixel.
  if (!(wf >= 1 && hf >= 1 && wf <= 4096 && hf <= 4096)) {
    auto text = [](float v) { return std::isfinite(v) ? std::to_string(static_cast<long long>(v)) : std::string("?"); };
    *error = "the picture would be " + text(wf) + " x " + text(hf) + " pixels (at most 4096 a side)";
    return false;
  }
  const int W = static_cast<int>(wf), H = static_cast<int>(hf);
  // The top left corner of the picture is (xMin, yMax), and y is flipped. Rounding up to whole
  // pixels therefore adds its sliver on the right and at the bottom.
  auto toPx = [&](V2 w) { return V2{(w.x - xMin) * ppu, (yMax - w.y) * ppu}; };

  std::vector<Edge> edges;
  for (const auto& p : paths)
    for (size_t i = 0, n = p.pts.size(); i < n; ++i) edges.push_back({toPx(p.pts[i]), toPx(p.pts[(i + 1) % n])});

  // Inside test by scanlines: winding number > 0 is track (counter-clockwise in the world is
  // clockwise once y points down, so the crossing signs are flipped accordingly).
  std::vector<std::int8_t> inside(static_cast<size_t>(W) * H, 0);
  std::vector<std::pair<float, int>> xs;
  for (int y = 0; y < H; ++y) {
    float py = static_cast<float>(y) + 0.5f;
    xs.clear();
    for (const auto& e : edges) {
      // An edge counts when exactly one end is at or above the pixel row's centre. A corner shared
      // by two edges is thus counted once when the outline passes through it, and horizontal edges
      // are skipped, which avoids a division by zero on the next line.
      if ((e.a.y <= py) == (e.b.y <= py)) continue;
      float t = (py - e.a.y) / (e.b.y - e.a.y);
      // An edge going down the screen adds 1. The left side of a counter-clockwise outline runs
      // down, so a scan from the left enters the track with winding 1.
      xs.push_back({e.a.x + t * (e.b.x - e.a.x), e.b.y > e.a.y ? 1 : -1});
    }
    // The scan consumes crossings from left to right, so they must be in order of x. Those left of
    // the picture are taken up at the first pixel.
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    size_t k = 0;
    for (int x = 0; x < W; ++x) {
      float px = static_cast<float>(x) + 0.5f;
      while (k < xs.size() && xs[k].first <= px) wind += xs[k++].second;
      // Overlapping outer paths give 2 and still count as track, a clockwise hole brings 1 back to
      // 0, and a clockwise path on its own gives -1, which is ground.
      inside[static_cast<size_t>(y) * W + x] = wind > 0 ? 1 : 0;
    }
  }

  // Distances are only needed near the edges: bin the edges into cells grown by the reach.
  const float borderPx = std::max(3.0f, opt.border * ppu);
  const float inkPx = std::max(2.0f, 0.07f * ppu);
  // The shading below looks up to 2.2 border widths from the edge, plus the wobble and half a
  // pixel. Three widths plus 4 covers that; widening the shading means raising this too.
  const float reach = borderPx * 3 + 4;
  const int cell = 16;
  // Rounds up so a partial cell at the border is kept: a height of 1080 needs 68 cells, not 67.
  const int gw = (W + cell - 1) / cell, gh = (H + cell - 1) / cell;
  std::vector<std::vector<int>> grid(static_cast<size_t>(gw) * gh);
  for (size_t i = 0; i < edges.size(); ++i) {
    const auto& e = edges[i];
    // The edge's box is grown by the reach and clamped to the grid. An edge too far outside gives
    // a first cell beyond the last, so the loops add nothing. The floor matters for negative
    // positions, which a plain cast would round towards zero.
    int x0 = std::max(0, static_cast<int>(std::floor((std::min(e.a.x, e.b.x) - reach) / cell)));
    int x1 = std::min(gw - 1, static_cast<int>(std::floor((std::max(e.a.x, e.b.x) + reach) / cell)));
    int y0 = std::max(0, static_cast<int>(std::floor((std::min(e.a.y, e.b.y) - reach) / cell)));
    int y1 = std::min(gh - 1, static_cast<int>(std::floor((std::max(e.a.y, e.b.y) + reach) / cell)));
    for (int gy = y0; gy <= y1; ++gy)
      for (int gx = x0; gx <= x1; ++gx) grid[static_cast<size_t>(gy) * gw + gx].push_back(static_cast<int>(i));
  }
  std::vector<float> dist(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      // Starting at the reach caps the distance. A pixel whose cell lists no edges keeps this
      // value, which is enough because the colours no longer change that far out.
      float d = reach;
      for (int i : grid[static_cast<size_t>(y / cell) * gw + x / cell]) {
        const auto& e = edges[static_cast<size_t>(i)];
        float t = sdf::SegmentT(p, e.a, e.b);
        d = std::min(d, Len(p - Lerp(e.a, e.b, t)));
      }
      size_t idx = static_cast<size_t>(y) * W + x;
      // The scanline result supplies the sign: negative on the track, as for the shapes in sdf.
      dist[idx] = inside[idx] ? -d : d;
    }

  // A base without a folder has an empty parent path, so the current folder is named instead.
  std::filesystem::create_directories(base.parent_path().empty() ? std::filesystem::path(".") : base.parent_path());
  const std::string stem = base.string();
  // Textures are laid out in world units so every level at every scale shares their grain.
  // One picture at a time is alive, which keeps big levels within memory.
  double covered = 0;
  {
    Image mask(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        float cov = Clamp01(0.5f - dist[static_cast<size_t>(y) * W + x]);
        // Edge pixels add their fraction, so the area is finer than a count of whole pixels. The
        // sum is a double because it may run over millions of pixels.
        covered += cov;
        mask.Blend(x, y, pal::kWhite, cov);
      }
    if (!mask.SavePng(stem + "_mask.png")) {
      *error = "cannot write " + stem + "_mask.png";
      return false;
    }
  }
  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  for (int f = 0; f < opt.frames; ++f) {
    Image img(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        size_t idx = static_cast<size_t>(y) * W + x;
        // A pixel of boil on the edge from frame to frame, the hand-drawn look.
        float s = dist[idx] + 0.7f * (2 * noise::Value(p.x * 0.08f, p.y * 0.08f, 900 + static_cast<std::uint32_t>(f)) - 1);
        // Flat cartoon colours with sparse detail: calm under the slugs, and small files.
        Rgba grass = FlatGroundAt(p, theme, ppu, f);
        // The ground stands a little proud of the track: a band of shade along the edge.
        grass = MixColor(grass, theme.tuft, 0.55f * Clamp01(0.5f - (s - borderPx)));
        Rgba track = FlatTrackAt(p, theme, ppu);
        // Layers inside the edge, for a border of 10 pixels: the shade reaches 22 pixels in, then
        // the rim covers the outer 10, leaving a shaded band between 10 and 22. The rim has to be
        // mixed after the shade.
        track = MixColor(track, theme.trackShade, 0.35f * Clamp01(0.5f + (s + borderPx * 2.2f)));
        Rgba innerC = MixColor(track, theme.rim, Clamp01(0.5f + (s + borderPx)));
        // Joins ground and track across one pixel at the wobbling edge. The ink line follows and
        // is centred on that edge, so it hides the seam.
        Rgba c = MixColor(grass, innerC, Clamp01(0.5f - s));
        c = MixColor(c, pal::kInk, Clamp01(inkPx * 0.5f + 0.5f - std::fabs(s)));
        img.Blend(x, y, c, 1);
      }
    std::string file = stem + "_" + std::to_string(f + 1) + ".png";
    if (!img.SavePng(file)) {
      *error = "cannot write " + file;
      return false;
    }
    frames.push_back(std::filesystem::path(file).filename().string());
    if (f == 0) {
      int longer = std::max(W, H);
      // Rounds the factor up so the longer side ends at 320 pixels or less: 1920 gives 6 and so
      // 320, 1000 gives 4 and so 250. A smaller picture is used as it is.
      Image preview = longer > 320 ? img.Downsample((longer + 319) / 320) : img;
      if (!preview.SavePng(stem + "_preview.png")) {
        *error = "cannot write " + stem + "_preview.png";
        return false;
      }
    }
  }
  // Rounds to four decimals in double, so that float noise does not show up as long digits in the
  // JSON.
  auto R = [](float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; };
  nlohmann::ordered_json meta;
  meta["pixelsPerUnit"] = ppu;
  // The drivable area the mask covers, in square world units.
  meta["trackArea"] = R(static_cast<float>(covered / (static_cast<double>(ppu) * ppu)));
  // The size comes from the whole pixel counts, so it can be a little larger than the rectangle
  // asked for. yMin is worked out from yMax because the top edge is the fixed one.
  meta["worldRect"] = {{"xMin", R(xMin)}, {"yMin", R(yMax - static_cast<float>(H) / ppu)}, {"width", R(static_cast<float>(W) / ppu)}, {"height", R(static_cast<float>(H) / ppu)}};
  meta["frames"] = frames;
  meta["mask"] = std::filesystem::path(stem + "_mask.png").filename().string();
  meta["preview"] = std::filesystem::path(stem + "_preview.png").filename().string();
  // The level's picture fields, as content paths when the pictures land under assets/.
  std::string refBase = std::filesystem::path(stem).filename().string();
  {
    std::filesystem::path abs = std::filesystem::absolute(stem).lexically_normal();
    std::filesystem::path rel;
    bool under = false;
    for (const auto& part : abs) {
      // Appending comes before the test for the folder name, so that name is not part of the
      // result. Clearing at each match makes the last such folder count: /w/assets/levels/one
      // gives levels/one.
      if (under) rel /= part;
      if (part == "assets") under = true, rel.clear();
    }
    // Outside such a folder the bare file name stays in use.
    if (under && !rel.empty()) refBase = rel.generic_string();
  }
  nlohmann::ordered_json fields;
  fields["bgPreview"] = refBase + "_preview.png";
  fields["trackMask"] = refBase + "_mask.png";
  // The level animates four frames; with fewer pictures they repeat (1 2 1 2 for two).
  for (int k = 0; k < 4; ++k)
    fields["trackFrame" + std::to_string(k + 1)] = refBase + "_" + std::to_string(k % opt.frames + 1) + ".png";
  // The centre is taken from the real pixel size, so picture and outline still line up when the
  // size was rounded up.
  fields["trackPictureCenter"] = {{"x", R(xMin + static_cast<float>(W) / ppu / 2)}, {"y", R(yMax - static_cast<float>(H) / ppu / 2)}};
  fields["trackPictureSize"] = {{"x", R(static_cast<float>(W) / ppu)}, {"y", R(static_cast<float>(H) / ppu)}};
  meta["levelFields"] = fields;
  std::ofstream js(stem + ".json", std::ios::binary);
  js << meta.dump(1) << "\n";
  // One check covers opening and writing, because a stream that failed to open stays failed and
  // ignores what is sent to it.
  if (!js) {
    *error = "cannot write " + stem + ".json";
    return false;
  }
  return true;
}

// Draws the fixed art that goes through the Writer. RenderTrack is separate, as it needs a level
// and writes its own files.
void DrawTrackArt(Writer& out) {
  DrawTiles(out);
  DrawPatterns(out);
  DrawStartFinish(out);
}

}  // namespace slugrace::art
