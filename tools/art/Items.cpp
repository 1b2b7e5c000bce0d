// Eggs, the coin, dirt patches, puddles and obstacles.
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {
namespace {

// Walks the outline in steps of 5 degrees, starting at the top. The upper half uses ryTop and the
// lower ryBottom; both give y = c.y where the cosine is 0, so the halves meet without a step.
std::vector<V2> EggPoints(V2 c, float rx, float ryTop, float ryBottom) {
  std::vector<V2> pts;
  for (int i = 0; i < 72; ++i) {
    float t = 2 * kPi * static_cast<float>(i) / 72.0f;
    float cy = std::cos(t);
    float ry = cy > 0 ? ryTop : ryBottom;
    // Slimmer towards the top.
    float narrow = 1 - 0.1f * std::max(0.0f, cy);
    // At 45 degrees from the top narrow is about 0.93, so with rx 44 the point lies 28.9 px from
    // the axis instead of 31.1. Below the middle narrow is 1 and the width is unchanged.
    pts.push_back(c + V2{rx * std::sin(t) * narrow, -ry * cy});
  }
  return pts;
}

// The zigzag along which the shell breaks, as a polyline across the egg.
std::vector<V2> CrackLine(V2 c, float rx) {
  std::vector<V2> pts;
  for (int i = 0; i <= 8; ++i) {
    // The line overshoots the egg by 4 px on each side, so a cut along it passes through the whole
    // shell. For c.x 64 and rx 44 it runs from x 16 to 112 in steps of 12.
    float x = c.x - rx - 4 + (2 * rx + 8) * static_cast<float>(i) / 8.0f;
    pts.push_back({x, c.y - 4 + ((i % 2) ? -9.0f : 5.0f)});
  }
  return pts;
}

// The looks are filled by position in the public DrawEggs, so changing the order of these fields
// would silently swap colours.
struct EggLook {
  Rgba base, shade, light, mark;
  int pattern;  // 0 spots, 1 zigzag band, 2 stars
};

Texture EggTexture(const EggLook& e, V2 c) {
  // Captured by copy because the returned function outlives this call; holding e or c by reference
  // would leave it dangling.
  return [=](V2 p, Rgba base) {
    V2 q = p - c;
    // Distance to the nearest mark, so its edge is anti-aliased like every shape.
    float d = 1e9f;
    if (e.pattern == 0) {
      const V2 spots[] = {{-18, -30}, {14, -18}, {-8, 6}, {22, 16}, {-24, 30}, {6, 38}, {0, -44}};
      const float radius[] = {9, 7, 10, 6, 7, 8, 5};
      for (int i = 0; i < 7; ++i) d = std::min(d, Len(q - spots[i]) - radius[i]);
    } else if (e.pattern == 1) {
      // A triangle wave 7 px high that repeats every 20 px. Adding 200 keeps the argument of fmod
      // positive, since fmod keeps the sign of its input and the zigzag would break left of the
      // centre.
      float zig = 7.0f * std::fabs(std::fmod(q.x + 200.0f, 20.0f) / 10.0f - 1.0f);
      // The two bands follow the same wave, 10 and 6 px tall. Taking the smaller distance joins
      // them into one mark.
      d = std::min(std::fabs(q.y - 8 - zig) - 5.0f, std::fabs(q.y + 26 - zig) - 3.0f);
    } else {
      const V2 stars[] = {{-16, -28}, {16, -6}, {-12, 22}, {18, 32}, {0, -46}};
      for (V2 s : stars) d = std::min(d, sdf::PolygonDistance(sdf::StarPoints(s, 8, 3.5f, 5, 0), q));
    }
    // A pixel with less red than the plain base is taken to be in shade, and the mark is darkened
    // there so that the pattern follows the egg's shading. Only red is compared, so a look needs a
    // shade colour with less red than its base.
    Rgba mark = base.r < e.base.r ? e.mark.Scaled(0.85f) : e.mark;
    // d is negative inside a mark. The blend is full at -0.5, half at 0 and gone at 0.5, which
    // gives an edge one pixel wide.
    return MixColor(base, mark, Clamp01(0.5f - d));
  };
}

void DrawEggs(Writer& out, int n, const EggLook& look) {
  const int W = 128, H = 160;
  const V2 c{64, 92};
  const float rx = 44, ryTop = 64, ryBottom = 50;
  Sheet sheet(W, H, 9, 1);
  Style st = Styled(look.base, look.shade, look.light, 4, 22);
  auto egg = sdf::Polygon(EggPoints(c, rx, ryTop, ryBottom));
  auto crack = CrackLine(c, rx);
  // Below the zigzag: the half that stays on the ground.
  std::vector<V2> lowerCut = crack;
  // The crack runs left to right, so the right corner must come first; swapping the two would make
  // the polygon cross itself. The corners lie well outside the egg, so only the zigzag cuts it.
  lowerCut.push_back({c.x + rx + 10, c.y + 80});
  lowerCut.push_back({c.x - rx - 10, c.y + 80});
  Sdf lower = sdf::Intersect(egg, sdf::Polygon(lowerCut));
  // The upper half reuses the same zigzag, so both halves fit together along the break.
  std::vector<V2> upperCut = crack;
  upperCut.push_back({c.x + rx + 10, c.y - 90});
  upperCut.push_back({c.x - rx - 10, c.y - 90});
  Sdf upper = sdf::Intersect(egg, sdf::Polygon(upperCut));
  Sdf shadow = sdf::Ellipse({64, 146}, 38, 8);

  // Builds one frame from back to front: rays, shadow, egg. The egg is drawn on an image of its
  // own, so angle tilts it while the shadow and rays stay still. A lift above 0 selects the broken
  // shell, and cracks is then ignored.
  auto frame = [&](float angle, int cracks, float lift, bool rays) {
    Image img(W, H);
    if (rays) {
      for (int i = 0; i < 10; ++i) {
        float a = static_cast<float>(i) * kPi / 5.0f + 0.2f;
        V2 dir{std::cos(a), std::sin(a)};
        V2 o{64, 96};
        Sdf beam = sdf::Polygon({o, o + Rot(dir, 0.12f) * 90, o + Rot(dir, -0.12f) * 90});
        img.Fill(beam, [&](V2 p, float) { return pal::kGoldLight.WithAlpha(0.75f * Smooth(80, 20, Len(p - o))); });
      }
      img.Fill(sdf::Circle({64, 96}, 40), [](V2 p, float) {
        return Hex(0xffffff).WithAlpha(0.8f * Smooth(40, 0, Len(p - V2{64, 96})));
      });
    }
    img.Fill(shadow, pal::kShadow);
    Image body(W, H);
    if (lift <= 0) {
      DrawBlob(body, egg, st, EggTexture(look, c));
      // The cracks grow frame by frame.
      if (cracks > 0) {
        // Stages 1, 2 and 3 take 3, 6 and 9 of the nine points, starting at index 3, 1 and 0, so
        // the crack spreads from the middle. The min also keeps the unsigned subtraction on the
        // next line from wrapping if more stages are added.
        size_t count = std::min(crack.size(), static_cast<size_t>(cracks * 3));
        size_t first = (crack.size() - count) / 2;
        std::vector<V2> seg(crack.begin() + static_cast<long>(first), crack.begin() + static_cast<long>(first + count));
        body.Fill(sdf::Intersect(sdf::Stroke(seg, 2.2f, 2.2f), sdf::Offset(egg, -2)), pal::kInk);
      }
    } else {
      DrawBlob(body, lower, st, EggTexture(look, c));
      // The top half needs its own image so that it can tilt by itself before it is placed 6 px to
      // the right and lift px up.
      Image top(W, H);
      DrawBlob(top, upper, st, EggTexture(look, c));
      body.Blit(top.Rotated(-0.22f), 6, static_cast<int>(-lift));
    }
    img.Blit(body.Rotated(angle), 0, 0);
    return img;
  };
  const float wobble[4] = {0.0f, 0.06f, 0.0f, -0.06f};
  for (int i = 0; i < 4; ++i) sheet.Put(frame(wobble[i], 0, 0, false), i, 0, "idle" + std::to_string(i + 1));
  for (int i = 0; i < 3; ++i) sheet.Put(frame(i % 2 ? -0.1f : 0.1f, i + 1, 0, false), 4 + i, 0, "crack" + std::to_string(i + 1));
  sheet.Put(frame(0, 0, 22, false), 7, 0, "open");
  // Same pose as the open frame with only the light added, so switching from one to the other does
  // not move the shell.
  sheet.Put(frame(0, 0, 22, true), 8, 0, "ray");
  out.Save("eggs/egg_" + std::to_string(n) + ".png", sheet, 100,
           "egg: idle 1-4 (wobble), crack 1-3 while the button is held, open (shell lifts), ray (the slug comes out)");
}

void DrawCoin(Writer& out) {
  Sheet sheet(64, 64, 4, 1);
  const float widths[4] = {1.0f, 0.62f, 0.18f, 0.62f};
  for (int i = 0; i < 4; ++i) {
    Image img(64, 64);
    float w = widths[i];
    // The half-widths come to 25, 15.5, 4.5 and 15.5 px. The floor of 3 only takes effect for
    // widths below 0.12.
    Sdf rim = sdf::Ellipse({32, 32}, std::max(3.0f, 25 * w), 25);
    DrawBlob(img, rim, Styled(pal::kGoldDark, Hex(0xc07a1e), pal::kGoldLight, 3, 6));
    // Edge-on, at width 0.18, the face and star are left out and only the rim shows.
    if (w > 0.5f) {
      Sdf face = sdf::Ellipse({32, 32}, 19 * w, 19);
      DrawBlob(img, face, Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 0, 10));
      std::vector<V2> star = sdf::StarPoints({32, 32}, 11, 5, 5, 0);
      // The star is squeezed about the coin's axis at x 32, by the same factor as the face, so it
      // seems to turn with it.
      for (V2& p : star) p.x = 32 + (p.x - 32) * w;
      Sdf s = sdf::Polygon(star);
      img.Fill(sdf::Offset(s, 1.5f), pal::kGoldDark);
      img.Fill(s, pal::kGoldLight);
    }
    // A glint that moves across as it turns.
    img.Fill(sdf::Intersect(sdf::Capsule({20 + 6.0f * static_cast<float>(i), 14}, {12 + 6.0f * static_cast<float>(i), 28}, 2.2f), rim),
             pal::kWhite.WithAlpha(0.8f));
    sheet.Put(img, i, 0, "frame" + std::to_string(i + 1));
  }
  out.Save("coin.png", sheet, 100, "coin spin, four frames");
}

void DrawDirt(Writer& out) {
  const int sizes[3] = {96, 144, 208};
  const char* names[3] = {"Small", "Medium", "Large"};
  for (int n = 1; n <= 3; ++n) {
    int S = sizes[n - 1];
    float R = static_cast<float>(S) * 0.36f;
    V2 c{static_cast<float>(S) / 2, static_cast<float>(S) / 2};
    // The wobble's strength grows with R and its frequency shrinks with it, so the three sizes
    // have lumps of similar proportion.
    Sdf base = sdf::Wobble(sdf::Ellipse(c, R * 1.1f, R * 0.9f), R * 0.16f, 2.2f / R, 40 + n);
    Sheet sheet(S, S, 4, 1);
    for (int f = 0; f < 4; ++f) {
      Image img(S, S);
      // Each frame adds a slight wobble of its own to the shared base, so the edge shimmers but
      // the patch keeps its form. That is why one outline, traced from base, can serve all four
      // sprites.
      Sdf shape = sdf::Wobble(base, 1.0f, 0.12f, 500 + n * 10 + f);
      Style st = Styled(pal::kDirt, pal::kDirtDark, pal::kDirtLight, 3.5f, R * 0.35f);
      st.gloss = false;
      DrawBlob(img, shape, st, [&](V2 p, Rgba b) {
        float g = noise::Fbm(p.x * 0.12f, p.y * 0.12f, 77 + n, 3);
        return b.Scaled(0.88f + 0.24f * g);
      });
      // Restarted for each frame on purpose: the pebbles must land in the same places with the
      // same sizes, or they would scatter anew. Only the small jiggle below depends on f. The
      // count is 7, 10 or 13 by size class.
      noise::Rng rng(900 + n);
      int pebbles = 4 + 3 * n;
      for (int i = 0; i < pebbles; ++i) {
        float a = rng.Range(0, 2 * kPi), rr = rng.Range(0, 0.75f) * R;
        V2 pc = c + V2{std::cos(a) * rr * 1.1f, std::sin(a) * rr * 0.9f};
        float pr = rng.Range(2.5f, 5.0f) * (1 + 0.2f * static_cast<float>(n));
        // Pebbles jiggle by a pixel from frame to frame, to the beat.
        pc = pc + V2{(f % 2) ? 0.6f : -0.6f, (f / 2) ? 0.5f : -0.5f} * (i % 2 ? 1.0f : -1.0f);
        DrawBlob(img, sdf::Ellipse(pc, pr * 1.2f, pr), Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 1.8f, pr));
      }
      sheet.Put(img, f, 0, "sprite" + std::to_string(f + 1));
    }
    out.Save("dirt/dirt_" + std::to_string(n) + ".png", sheet, 100,
             std::string("dirt patch, size class ") + names[n - 1] + ", sprites 1-4");
    // Last refers to the sheet just saved, so both additions must come before the next Save.
    out.Last()["size"] = names[n - 1];
    out.Last()["outline"] = OutlineJson(TraceOutline(base, c, R * 1.6f, 32), c, 100);
  }
}

void DrawPuddles(Writer& out) {
  const int sizes[2] = {160, 224};
  for (int n = 1; n <= 2; ++n) {
    int S = sizes[n - 1];
    float R = static_cast<float>(S) * 0.34f;
    V2 c{static_cast<float>(S) / 2, static_cast<float>(S) / 2};
    Sdf water = sdf::Wobble(sdf::Ellipse(c, R * 1.15f, R * 0.85f), R * 0.12f, 1.6f / R, 60 + n);
    Sheet sheet(S, S, 4, 1);
    for (int f = 0; f < 4; ++f) {
      Image img(S, S);
      Style st = Styled(pal::kWater, pal::kWaterDark, pal::kWaterLight, 3.5f, R * 0.5f);
      DrawBlob(img, water, st);
      // Ripples widen over the four frames.
      for (int k = 0; k < 2; ++k) {
        V2 rc = c + V2{(k ? 0.3f : -0.35f) * R, (k ? 0.2f : -0.15f) * R};
        // The two ripples run half a cycle apart: over the four frames t is 0, 0.25, 0.5, 0.75 for
        // the first and 0.5, 0.75, 0, 0.25 for the second. Each fades as it widens, so it is faint
        // by the time it starts again small.
        float t = std::fmod(static_cast<float>(f) / 4.0f + 0.5f * static_cast<float>(k), 1.0f);
        float rr = R * (0.12f + 0.3f * t);
        Sdf ring = sdf::Intersect(sdf::Ring(sdf::Ellipse(rc, rr * 1.3f, rr), 2.2f), sdf::Offset(water, -4));
        img.Fill(ring, pal::kWaterLight.WithAlpha(0.9f * (1 - t)));
      }
      img.Fill(sdf::Intersect(sdf::Capsule(c + V2{-R * 0.6f, -R * 0.35f}, c + V2{-R * 0.25f, -R * 0.55f}, 3), water),
               pal::kWhite.WithAlpha(0.85f));
      sheet.Put(img, f, 0, "sprite" + std::to_string(f + 1));
    }
    std::string base = "puddle/puddle_" + std::to_string(n);
    out.Save(base + ".png", sheet, 100, "puddle, sprites 1-4");
    // Must run before the rim is saved below, or the outline would be attached to the rim picture
    // instead of the puddle.
    out.Last()["outline"] = OutlineJson(TraceOutline(water, c, R * 1.6f, 32), c, 100);
    // The wet rim drawn under the water.
    Image rim(S, S);
    Sdf wet = sdf::Offset(sdf::Wobble(water, 2.5f, 0.08f, 70 + n), 7);
    // d is the signed distance to the wet edge, negative inside. The tint starts at nothing on the
    // edge and reaches its full 0.45 opacity 5 px further in, so the rim blends into the grass.
    rim.Fill(wet, [&](V2, float d) { return Hex(0x3d6b3a, 0.45f * Smooth(0.0f, -5.0f, d)); });
    out.Save(base + "_outline.png", rim, 100, "outline sprite under the puddle: the wet ground around the water");
  }
}

void DrawObstacles(Writer& out) {
  {
    Image img(128, 128);
    Sdf rock = sdf::Wobble(sdf::Polygon({{24, 70}, {34, 34}, {66, 20}, {100, 36}, {108, 76}, {84, 104}, {40, 104}}), 3, 0.05f, 5);
    rock = sdf::Offset(rock, -2);
    DrawSoftShadow(img, sdf::Moved(rock, {4, 6}), 5);
    DrawBlob(img, rock, Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 4, 26), [](V2 p, Rgba b) {
      return b.Scaled(0.9f + 0.2f * noise::Fbm(p.x * 0.08f, p.y * 0.08f, 3, 3));
    });
    img.Fill(sdf::Stroke({{52, 44}, {60, 58}, {56, 70}}, 1.6f, 1.0f), pal::kStoneDark);
    out.Save("obstacles/rock.png", img, 100, "rock obstacle");
  }
  {
    Image img(192, 96);
    Sdf log = sdf::RoundBox({96, 48}, {80, 26}, 24);
    DrawSoftShadow(img, sdf::Moved(log, {3, 6}), 5);
    DrawBlob(img, log, Styled(pal::kWood, pal::kWoodDark, pal::kWoodLight, 4, 20), [](V2 p, Rgba b) {
      // The grain lines repeat about every 9 px in y. The noise shifts them slowly along x, which
      // bends them instead of leaving ruler-straight stripes.
      float grain = std::sin(p.y * 0.7f + 3 * noise::Value(p.x * 0.05f, p.y * 0.2f, 8));
      return MixColor(b, b.Scaled(0.82f), Smooth(0.5f, 0.7f, grain));
    });
    Sdf end = sdf::Ellipse({160, 48}, 14, 24);
    DrawBlob(img, end, Styled(pal::kWoodLight, pal::kWood, pal::kCream, 3, 6));
    img.Fill(sdf::Ring(sdf::Ellipse({160, 48}, 8, 14), 2), pal::kWood);
    img.Fill(sdf::Circle({160, 48}, 2.5f), pal::kWoodDark);
    DrawBlob(img, sdf::Ellipse({66, 30}, 8, 5), Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 2.5f, 4));
    out.Save("obstacles/log.png", img, 100, "log obstacle, lying left to right");
  }
  {
    Image img(128, 128);
    V2 c{64, 64};
    DrawSoftShadow(img, sdf::Circle(c + V2{4, 6}, 50), 6);
    DrawBlob(img, sdf::Circle(c, 50), Styled(Hex(0x8a8ea6), Hex(0x5d6078), Hex(0xc8cbdc), 4, 16));
    // Hazard ring.
    Sdf ring = sdf::Ring(sdf::Circle(c, 40), 10);
    img.Fill(ring, [&](V2 p, float) {
      float a = std::atan2(p.y - c.y, p.x - c.x);
      // Eight whole cycles fit around the circle, so the stripes meet cleanly where atan2 jumps
      // from pi to -pi. A fractional count would leave a visible seam there.
      return MixColor(pal::kInk, pal::kGold, Smooth(-0.2f, 0.2f, std::sin(a * 8)));
    });
    DrawBlob(img, sdf::Circle(c, 28), Styled(Hex(0xa4a8c0), Hex(0x6e7290), Hex(0xdfe2ee), 3, 12));
    for (int i = 0; i < 4; ++i) {
      V2 b = c + Rot({19, 0}, static_cast<float>(i) * kPi * 0.5f + kPi * 0.25f);
      DrawBlob(img, sdf::Circle(b, 4), Styled(Hex(0xdfe2ee), Hex(0x8a8ea6), pal::kWhite, 2, 3));
    }
    out.Save("obstacles/stomper.png", img, 100, "stomper seen from above");
  }
  {
    Image img(128, 128);
    V2 c{64, 62};
    DrawSoftShadow(img, sdf::Circle(c + V2{4, 8}, 46), 6);
    Sdf cap = sdf::Wobble(sdf::Circle(c, 46), 1.5f, 0.08f, 12);
    DrawBlob(img, cap, Styled(pal::kRed, pal::kRedDark, Hex(0xff9aa2), 4, 22));
    const V2 spots[] = {{44, 44}, {78, 40}, {62, 70}, {90, 72}, {38, 80}, {66, 28}};
    const float r[] = {9, 7, 11, 6, 6, 5};
    // Clipping to the cap shrunk by 3 px keeps spots off the outline. As placed they all fit: the
    // one at (66, 28) reaches about 39 px from the centre of a 46 px cap. It matters once a spot
    // is moved or enlarged.
    for (int i = 0; i < 6; ++i)
      DrawBlob(img, sdf::Intersect(sdf::Circle(spots[i], r[i]), sdf::Offset(cap, -3)),
               Styled(pal::kCream, pal::kCreamDark, pal::kWhite, 0, r[i]));
    out.Save("obstacles/mushroom.png", img, 100, "stunning mushroom seen from above");
  }
}

}  // namespace

// The burst of light behind an egg that has just opened; the panel turns it slowly.
void DrawEggRays(Writer& out) {
  const int S = 256;
  const V2 o{128, 128};
  Image img(S, S);
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * kPi / 6.0f;
    const V2 dir{std::cos(a), std::sin(a)};
    // Each beam spans 0.26 rad, about 15 degrees, and they are set 30 degrees apart, so beams and
    // gaps are equally wide. The light has faded out by 124 px, short of the beam's end and of the
    // picture's edge, so no corner shows while it turns.
    Sdf beam = sdf::Polygon({o, o + Rot(dir, 0.13f) * 126, o + Rot(dir, -0.13f) * 126});
    img.Fill(beam, [&](V2 p, float) { return pal::kGoldLight.WithAlpha(0.8f * Smooth(124, 30, Len(p - o))); });
  }
  img.Fill(sdf::Circle(o, 70), [&](V2 p, float) { return Hex(0xffffff).WithAlpha(0.85f * Smooth(70, 0, Len(p - o))); });
  out.Save("eggs/rays.png", img, 100, "light burst behind an opened egg");
}

// Calls the three-argument overload once per egg. The number goes into the file name, and the last
// value of each look picks its pattern: spots, zigzag, stars.
void DrawEggs(Writer& out) {
  DrawEggRays(out);
  DrawEggs(out, 1, {pal::kCream, pal::kCreamDark, pal::kWhite, pal::kLeaf, 0});
  DrawEggs(out, 2, {Hex(0xffe0a6), Hex(0xeab66e), pal::kWhite, pal::kOrange, 1});
  DrawEggs(out, 3, {Hex(0xd8c8ff), Hex(0xa898e0), pal::kWhite, pal::kGold, 2});
}

void DrawItems(Writer& out) {
  DrawCoin(out);
  DrawDirt(out);
  DrawPuddles(out);
  DrawObstacles(out);
}

}  // namespace slugrace::art
