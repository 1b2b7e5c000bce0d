// Animated interface pieces and the single-player map: beat-driven stars and slug buttons,
// checkpoints and drawing marks, grade banners, attempt icons, the map picture and its race building.
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {
namespace {

// Gives 0, 1, 0, -1 for frames 0 to 3, so a motion built on it swings both ways and closes after
// four frames.
float Pulse(int f) { return std::sin(static_cast<float>(f) * kPi * 0.5f); }

void DrawStars(Writer& out) {
  for (int on = 0; on <= 1; ++on) {
    Sheet sheet(96, 96, 4, 1);
    for (int f = 0; f < 4; ++f) {
      Image img(96, 96);
      float k = 1 + (on ? 0.06f : 0.02f) * Pulse(f);
      // The earned star swells from an outer radius of 38 to about 40.3 in the second frame and
      // shrinks to 35.7 in the fourth; the other one moves a third as much. Growing the polygon by
      // 3 rounds its tips.
      Sdf s = sdf::Offset(sdf::Polygon(sdf::StarPoints({48, 50}, 38 * k, 18 * k, 5, on ? 0.05f * Pulse(f) : 0)), 3);
      if (on) {
        DrawBlob(img, s, Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 4, 16));
        // A twinkle that moves round the tips.
        V2 tip = V2{48, 50} + Rot({0, -34}, static_cast<float>(f) * 2 * kPi / 5);
        Sdf spark = sdf::Polygon(sdf::StarPoints(tip, 9, 2.5f, 4, 0));
        img.Fill(spark, pal::kWhite);
      } else {
        DrawBlob(img, s, Styled(Hex(0x9a90a8), Hex(0x6e647c), Hex(0xc8c0d4), 4, 16));
      }
      sheet.Put(img, f, 0, "frame" + std::to_string(f + 1));
    }
    out.Save(on ? "ui/star_on.png" : "ui/star_off.png", sheet, 100,
             on ? "upgrade star, earned, four frames" : "upgrade star, not earned, four frames");
  }
}

void DrawSlugButtons(Writer& out) {
  for (int sel = 0; sel <= 1; ++sel) {
    Sheet sheet(128, 128, 4, 1);
    for (int f = 0; f < 4; ++f) {
      Image img(128, 128);
      float grow = sel ? 2.0f * Pulse(f) : 0.0f;
      // Just the outer box breathes, by 2 pixels either way. The inner panel stays at a half-size
      // of 44, so the rim changes between 8 and 12 pixels and whatever stands on the panel keeps
      // still.
      Sdf box = sdf::RoundBox({64, 64}, {54 + grow, 54 + grow}, 22);
      img.Fill(sdf::Moved(sdf::Offset(box, 4), {0, 5}), pal::kShadow);
      img.Fill(sdf::Offset(box, 4), pal::kInk);
      Rgba rim = sel ? pal::kGold : Hex(0xd8d0e4);
      img.Fill(box, rim);
      img.Fill(sdf::RoundBox({64, 64}, {44, 44}, 16), sel ? pal::kCream : Hex(0xf2eef6));
      if (sel) {
        // Sparkles running round the frame.
        for (int i = 0; i < 4; ++i) {
          // The sparkles stand a quarter turn apart and advance a sixteenth of a turn per frame.
          // In the last frame the first one is at 67.5 degrees; one more step would put it at 90,
          // where the second one starts, so the loop has no jump.
          float t = (static_cast<float>(i) + static_cast<float>(f) * 0.25f) / 4.0f;
          float a = t * 2 * kPi;
          V2 p = V2{64, 64} + V2{std::cos(a), std::sin(a)} * 58;
          // At radius 58 a sparkle could sit at 122 and its arm of 9 would reach 131, past the
          // picture. The clamp to 12..116 keeps the arms between 3 and 125, and flattens the round
          // course along the sides.
          p.x = std::clamp(p.x, 12.0f, 116.0f);
          p.y = std::clamp(p.y, 12.0f, 116.0f);
          img.Fill(sdf::Polygon(sdf::StarPoints(p, 9, 3, 4, 0)), pal::kWhite);
        }
      }
      sheet.Put(img, f, 0, "frame" + std::to_string(f + 1));
    }
    out.Save(sel ? "ui/slug_button_selected.png" : "ui/slug_button_unselected.png", sheet, 100,
             std::string("slug selector button, ") + (sel ? "selected" : "not selected") + ", four frames");
  }
}

void DrawTrackMarks(Writer& out) {
  {
    Image img(128, 128);
    Sdf ring = sdf::Ring(sdf::Circle({64, 64}, 48), 12);
    img.Fill(sdf::Offset(ring, 3.5f), pal::kTintInk);
    // The sine of six times the angle gives six light and six dark sectors. Using a whole number
    // matters: atan2 jumps from pi to -pi on the left side, and the sine is zero on both sides of
    // that jump, so no seam shows.
    img.Fill(ring, [](V2 p, float) {
      float a = std::atan2(p.y - 64, p.x - 64);
      return MixColor(pal::kTintShade, pal::kTintBase, Smooth(-0.2f, 0.2f, std::sin(a * 6)));
    });
    out.Save("track/checkpoint.png", img, 100, "checkpoint ring; tint by the slug colour when reached");
  }
  {
    Image img(64, 64);
    Sdf x = sdf::Union(sdf::Capsule({18, 18}, {46, 46}, 7), sdf::Capsule({46, 18}, {18, 46}, 7));
    DrawBlob(img, x, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 3.5f, 5));
    out.Save("track/hit_marker.png", img, 100, "mark where a drawn path runs into an obstacle");
  }
  {
    // Slime dot drawn under the finger while a path is traced; tintable.
    Image img(32, 32);
    // The dot is three quarters opaque inside and grows solid over the last 3 pixels before the
    // edge, which leaves a visible rim. The glint is full within 1 pixel of (12, 11) and gone at
    // 5.
    img.Fill(sdf::Circle({16, 16}, 13), [](V2 p, float d) {
      float glint = Smooth(5.0f, 1.0f, Len(p - V2{12, 11}));
      return MixColor(pal::kTintBase.WithAlpha(0.75f + 0.25f * Smooth(-3, 0, d)), pal::kWhite, glint);
    });
    out.Save("track/trace_dot.png", img, 100, "trace brush dot; tint by the slug colour");
  }
  {
    // The ring that turns around every drawing target (start, checkpoints, finish): white
    // dashes with arrow heads, so it shows on any ground; it flies off when reached and
    // pulses red when missed.
    Image img(256, 256);
    const V2 c{128, 128};
    // Six dashes share the circle, one per 60 degrees. At radius 104 that is about 109 pixels
    // each, of which the arc and its arrow head take about 87; the rest is the gap.
    for (int i = 0; i < 6; ++i) {
      const float a0 = 2 * kPi * static_cast<float>(i) / 6.0f;
      std::vector<V2> arc;
      for (int k = 0; k <= 8; ++k) {
        const float a = a0 + 0.62f * static_cast<float>(k) / 8.0f;
        arc.push_back(c + V2{std::cos(a), std::sin(a)} * 104);
      }
      const float tipA = a0 + 0.78f;
      // This out is a direction and hides the Writer of the same name inside the loop, so the save
      // has to stay after it. The vector along is the tangent towards growing angles, which is
      // clockwise on screen because y points down.
      const V2 along{-std::sin(tipA), std::cos(tipA)}, out{std::cos(tipA), std::sin(tipA)};
      const V2 tip = c + out * 104 + along * 6;
      Sdf dash = sdf::Union(sdf::Stroke(arc, 9, 9),
                            sdf::Polygon({tip, c + out * 122 - along * 16, c + out * 86 - along * 16}));
      // The outer corners of the arrow heads lie about 123 pixels from the centre; with 4 pixels
      // of ink they reach 127, just inside the half-size of 128. A larger ring or thicker ink
      // would be cut off at the sides.
      img.Fill(sdf::Offset(dash, 4), pal::kInk.WithAlpha(0.8f));
      img.Fill(dash, pal::kWhite);
    }
    out.Save("track/target_ring.png", img, 100, "turning ring around a drawing target; white, tintable");
  }
}

void DrawBanners(Writer& out) {
  // Grade ribbons shown after drawing: fast (green), good (gold), slow (red), out (purple).
  const Rgba cols[4][2] = {{pal::kLeaf, pal::kLeafDark},
                           {pal::kGold, pal::kGoldDark},
                           {pal::kRed, pal::kRedDark},
                           {pal::kPurple, pal::kPurpleDark}};
  const char* names[4] = {"fast", "good", "slow", "out"};
  for (int i = 0; i < 4; ++i) {
    Image img(384, 128);
    Rgba c = cols[i][0], d = cols[i][1];
    // The tails come first so that the band covers their roots: on the left the tail runs from x =
    // 42 out to 6, and the band starts at 32. The notch is 14 pixels deep, so its point is at x =
    // 20.
    for (int side = -1; side <= 1; side += 2) {
      float x0 = 192 + static_cast<float>(side) * 150, x1 = 192 + static_cast<float>(side) * 186;
      Sdf tail = sdf::Polygon({{x0, 52}, {x1, 52}, {x1 - static_cast<float>(side) * 14, 76}, {x1, 100}, {x0, 100}});
      // The tails use the darker tone as their base and a still darker shade, which sets them
      // behind the band.
      DrawBlob(img, tail, Styled(d, d.Scaled(0.8f), c, 4, 6));
    }
    Sdf band = sdf::RoundBox({192, 64}, {160, 34}, 10);
    DrawBlob(img, band, Styled(c, d, Hex(0xffffff), 4, 14));
    img.Fill(sdf::RoundBox({192, 42}, {146, 4}, 4), Hex(0xffffff, 0.45f));
    // The name goes into both the path and the note, so renaming a grade also changes the ref that
    // the manifest gives for it.
    out.Save(std::string("ui/banner_") + names[i] + ".png", img, 100, std::string("grade ribbon: ") + names[i] + "; text goes on top");
  }
}

void DrawAttempts(Writer& out) {
  for (int used = 0; used <= 1; ++used) {
    Image img(64, 64);
    // A round body joined to a capsule that narrows towards the top, with the joint smoothed so
    // that no crease shows in the ink line.
    Sdf drop = sdf::Smooth(sdf::Circle({32, 38}, 17), sdf::Capsule({32, 38}, {32, 8}, 12, 2), 6);
    if (used)
      DrawBlob(img, drop, Styled(Hex(0x9a90a8), Hex(0x6e647c), Hex(0xc8c0d4), 3.5f, 8));
    else
      DrawBlob(img, drop, Styled(pal::kWater, pal::kWaterDark, pal::kWaterLight, 3.5f, 8));
    out.Save(used ? "ui/icons/attempt_used.png" : "ui/icons/attempt.png", img, 100,
             used ? "drawing attempt, spent" : "drawing attempt, left");
  }
  {
    Image img(128, 128);
    Sdf up = sdf::Offset(sdf::Polygon({{64, 18}, {108, 62}, {80, 62}, {80, 106}, {48, 106}, {48, 62}, {20, 62}}), 3);
    DrawBlob(img, up, Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 5, 10));
    out.Save("ui/icons/upgrade.png", img);
    Image check(128, 128);
    DrawBlob(check, sdf::Stroke({{28, 66}, {54, 92}, {102, 36}}, 12, 12), Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 5, 8));
    out.Save("ui/icons/check.png", check);
  }
}

void DrawMap(Writer& out) {
  // The single-player map picture: meadow, a winding river with a bridge and dirt paths; 32 pixels a unit.
  const int W = 1024, H = 768;
  const float ppu = 32;
  // Negative inside the river, which is 68 pixels wide measured vertically. This is a vertical
  // distance and not the nearest one, so the river looks narrower where it runs steeply.
  auto river = [](V2 p) {
    float y = 250 + 100 * std::sin(p.x * 0.007f) + 34 * std::sin(p.x * 0.019f + 1);
    return std::fabs(p.y - y) - 34;
  };
  // Two dirt paths, one running down around x = 512 and one across around y = 560; the minimum of
  // the two distances joins them without an ink line through the crossing.
  auto path = [](V2 p) {
    float x = 512 + 140 * std::sin(p.y * 0.008f);
    float d1 = std::fabs(p.x - x) - 18;
    float y = 560 + 50 * std::sin(p.x * 0.01f);
    float d2 = std::fabs(p.y - y) - 16;
    return std::min(d1, d2);
  };
  GroundTheme garden;
  ThemeNamed("garden", &garden);
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      Rgba c = FlatGroundAt(p, garden, 64, 0);
      // The noise moves the edge a little, so the path border looks uneven. The checks for plants
      // further down use the smooth path.
      float dp = path(p) + 2 * (noise::Value(p.x * 0.1f, p.y * 0.1f, 3) - 0.5f);
      // Ink first, track second: at dp = 0 there is 60% ink and no track, while at dp = -1.5 the
      // track is complete and hides the ink. That leaves the line at the edge alone.
      c = MixColor(c, pal::kInk, Clamp01(2.0f - std::fabs(dp)) * 0.6f);
      c = MixColor(c, FlatTrackAt(p, garden, 64), Clamp01(-0.5f - dp));
      float dr = river(p);
      Rgba water = MixColor(pal::kWater, pal::kWaterDark, Smooth(-34, 0, dr) * 0.5f);
      float wave = std::sin(p.x * 0.08f + p.y * 0.05f + 3 * noise::Value(p.x * 0.02f, p.y * 0.02f, 6));
      if (wave > 0.92f) water = MixColor(water, pal::kWaterLight, 0.8f);
      // The river is mixed in after the path and so covers it where they cross; the bridge is
      // painted over that spot later. The bank ink is full within 2 pixels of the edge, and the
      // water is complete from 2.5 pixels inside.
      c = MixColor(c, pal::kInk, Clamp01(3.0f - std::fabs(dr)));
      c = MixColor(c, water, Clamp01(-1.5f - dr));
      img.Blend(x, y, c, 1);
    }
  // A fixed seed gives the same plants on each run.
  noise::Rng rng(12);
  for (int i = 0; i < 40; ++i) {
    // Both numbers are drawn before the position is tested, so changing the margins below adds or
    // removes plants without moving the others. The braces also guarantee that x is drawn before
    // y.
    V2 p{rng.Range(20, W - 20.0f), rng.Range(20, H - 20.0f)};
    if (river(p) < 40 || path(p) < 30) continue;
    // Every third index is a bush, the others are flowers. The position is the middle of the
    // plant, and the wider margin on the river side leaves room for a bush with its outline.
    if (i % 3 == 0) {
      DrawSoftShadow(img, sdf::Circle(p + V2{6, 8}, 30), 6);
      DrawBlob(img, sdf::Union({sdf::Circle(p, 28), sdf::Circle(p + V2{-18, 10}, 18), sdf::Circle(p + V2{18, 10}, 18)}),
               Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 4, 16));
    } else {
      for (int k = 0; k < 5; ++k) {
        float a = static_cast<float>(k) * 2 * kPi / 5;
        img.Fill(sdf::Circle(p + V2{std::cos(a), std::sin(a)} * 5, 4.5f), i % 2 ? pal::kWhite : pal::kPink);
      }
      img.Fill(sdf::Circle(p, 3), pal::kGold);
    }
  }
  // A wooden bridge where the path crosses the river, planks across the path.
  auto pathX = [](float y) { return 512 + 140 * std::sin(y * 0.008f); };
  float crossY = 0, best = 1e9f;
  for (int y = 0; y < H / 2; ++y) {
    // Adding back the half-width of 34 turns the river function into the plain distance from its
    // centre line, so the smallest value marks the crossing. The search covers the upper half of
    // the map in whole pixels, where that centre line runs.
    float d = std::fabs(river({pathX(static_cast<float>(y)), static_cast<float>(y)}) + 34);
    if (d < best) best = d, crossY = static_cast<float>(y);
  }
  // Seven planks 17 pixels apart reach about 58 pixels to each side of the crossing, well past the
  // half-width of 34. Each is 15 high, and the ink fills the 2 pixels between neighbours. Taking
  // pathX at each plank's own y makes the bridge follow the bend.
  for (int i = -3; i <= 3; ++i) {
    float y = crossY + 17.0f * static_cast<float>(i);
    DrawBlob(img, sdf::RoundBox({pathX(y), y}, {34, 7.5f}, 3), Styled(pal::kWood, pal::kWoodDark, pal::kWoodLight, 3, 5));
  }
  out.Save("map/map.png", img, ppu, "single-player map picture");

  // The race building: a round tent with a chequered flag.
  Sheet dojo(192, 192, 4, 1);
  for (int f = 0; f < 4; ++f) {
    Image b(192, 192);
    V2 c{96, 110};
    DrawSoftShadow(b, sdf::Ellipse(c + V2{8, 44}, 78, 22), 8);
    DrawBlob(b, sdf::RoundBox(c + V2{0, 20}, {70, 40}, 12), Styled(pal::kCream, pal::kCreamDark, pal::kWhite, 5, 14));
    Sdf roof = sdf::Offset(sdf::Polygon({c + V2{-84, 0}, c + V2{0, -70}, c + V2{84, 0}}), 6);
    // Stripes of 16 pixels in a period of 32: at x = 8 the band is 1 and the base colour stays, at
    // x = 24 it is 0 and the colour is darkened to 85%. The painter applies this to the shade tone
    // as well, so the stripes run on through the shadow.
    DrawBlob(b, roof, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 5, 18), [&](V2 p, Rgba base) {
      return MixColor(base.Scaled(0.85f), base, Band(p.x, 32.0f, 16.0f));
    });
    DrawBlob(b, sdf::RoundBox(c + V2{0, 36}, {18, 24}, 10), Styled(Hex(0x5a3a30), Hex(0x3a2418), Hex(0x8a6a5c), 4, 8));
    // The flag waves to the beat.
    V2 pole{96, 28};
    b.Fill(sdf::Capsule(pole, pole + V2{0, -26}, 2.5f), pal::kInk);
    float wave = 3 * Pulse(f);
    // The edge at the pole stays fixed while the free end moves 3 pixels up and down, following
    // the same beat as the other four-frame pieces.
    Sdf flag = sdf::Polygon({pole + V2{2, -26}, pole + V2{34, -24 + wave}, pole + V2{34, -8 + wave}, pole + V2{2, -10}});
    b.Fill(sdf::Offset(flag, 2), pal::kInk);
    b.Fill(flag, [&](V2 p, float) {
      // Squares of 8 pixels, counted from the top of the flag at rest. When the free end rises
      // above that, the row becomes -1: floor keeps it a full row instead of merging it with row
      // 0, and an odd negative sum still counts as dark, since its remainder is -1 and not 0.
      int cx = static_cast<int>(std::floor((p.x - pole.x) / 8)), cy = static_cast<int>(std::floor((p.y - pole.y + 26) / 8));
      return ((cx + cy) % 2 == 0) ? pal::kWhite : pal::kInk;
    });
    dojo.Put(b, f, 0, "frame" + std::to_string(f + 1));
  }
  out.Save("map/race_building.png", dojo, 100, "race building on the single-player map, four frames");

  // A slug house: a snail-shell dome with a round door; the map's resting place.
  {
    Image house(192, 192);
    V2 c{96, 112};
    DrawSoftShadow(house, sdf::Ellipse(c + V2{8, 46}, 76, 20), 8);
    DrawBlob(house, sdf::Circle(c, 62), Styled(pal::kPurple, pal::kPurpleDark, Hex(0xd0b0ff), 5, 18));
    // Rings of radius 48, 34 and 20, each shifted about 7 pixels up and left. The radius shrinks
    // by 14 per step, more than the shift, so the rings nest without touching and suggest a coiled
    // shell.
    for (int k = 0; k < 3; ++k)
      house.Fill(sdf::Ring(sdf::Circle(c + V2{-6.0f * static_cast<float>(k), -4.0f * static_cast<float>(k)},
                                       48.0f - 14.0f * static_cast<float>(k)),
                           2.5f),
                 pal::kPurpleDark);
    DrawBlob(house, sdf::RoundBox(c + V2{0, 36}, {20, 26}, 18), Styled(pal::kWood, pal::kWoodDark, pal::kWoodLight, 4, 8));
    house.Fill(sdf::Circle(c + V2{10, 40}, 3), pal::kGold);
    out.Save("map/house.png", house, 100, "slug house on the single-player map");
  }
  // A mushroom that pops up when a slug comes near.
  {
    Image mush(128, 128);
    V2 c{64, 70};
    DrawSoftShadow(mush, sdf::Ellipse(c + V2{4, 44}, 40, 10), 6);
    DrawBlob(mush, sdf::RoundBox(c + V2{0, 24}, {14, 22}, 8), Styled(pal::kCream, pal::kCreamDark, pal::kWhite, 4, 8));
    Sdf cap = sdf::Union(sdf::Ellipse(c + V2{0, -4}, 50, 34), sdf::RoundBox(c + V2{0, 8}, {50, 8}, 6));
    DrawBlob(mush, cap, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 4, 14));
    for (V2 d : {V2{-24, -10}, V2{14, -20}, V2{28, 0}, V2{-4, 2}})
      DrawBlob(mush, sdf::Circle(c + d, 7), Styled(pal::kWhite, pal::kCreamDark, pal::kWhite, 2, 3));
    out.Save("map/mushroom.png", mush, 100, "hidden mushroom on the single-player map");
  }
}


void DrawResultsArt(Writer& out) {
  // Medals for the first three places.
  const Rgba metal[3][3] = {{pal::kGold, pal::kGoldDark, pal::kGoldLight},
                            {Hex(0xd8dce8), Hex(0x9aa0b4), pal::kWhite},
                            {Hex(0xe0a070), Hex(0xb06a3a), Hex(0xffd0a8)}};
  const Rgba ribbon[3] = {pal::kRed, pal::kBlue, pal::kLeaf};
  for (int i = 0; i < 3; ++i) {
    Image img(128, 128);
    for (int side = -1; side <= 1; side += 2) {
      float x = 64 + static_cast<float>(side) * 14;
      // Each ribbon leans 10 pixels inwards on its way down: the right one runs from x = 68..88 at
      // the top to 58..78, the left one from 40..60 to 50..70. They cross behind the disc, which
      // is painted afterwards and covers their lower ends.
      Sdf band = sdf::Polygon({{x - 10, 4}, {x + 10, 4}, {x + 10 - static_cast<float>(side) * 10, 64}, {x - 10 - static_cast<float>(side) * 10, 64}});
      DrawBlob(img, band, Styled(ribbon[i], ribbon[i].Scaled(0.75f), pal::kWhite, 4, 4));
    }
    DrawBlob(img, sdf::Circle({64, 80}, 40), Styled(metal[i][0], metal[i][1], metal[i][2], 5, 14));
    img.Fill(sdf::Ring(sdf::Circle({64, 80}, 30), 3), metal[i][1]);
    // The outline takes the light metal tone and the digits a darkened one, so the number looks
    // engraved instead of inked like other text.
    DrawText(img, std::to_string(i + 1), {64, 80}, 40, metal[i][1].Scaled(0.8f), metal[i][1].Scaled(0.65f), 3, metal[i][2]);
    out.Save("ui/icons/medal_" + std::to_string(i + 1) + ".png", img, 100, "medal for place " + std::to_string(i + 1));
  }
  {
    // Photo-finish frame: a camera viewfinder with corner brackets, transparent inside.
    Image img(256, 192);
    // Subtracting the inner box leaves a border 16 pixels wide. The ink grows 4 pixels to both
    // sides of it, which brings the outer edge exactly to the border of the picture.
    Sdf frame = sdf::Subtract(sdf::RoundBox({128, 96}, {124, 92}, 18), sdf::RoundBox({128, 96}, {108, 76}, 8));
    img.Fill(sdf::Offset(frame, 4), pal::kInk);
    img.Fill(frame, pal::kWhite);
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sy = -1; sy <= 1; sy += 2) {
        V2 c{128 + static_cast<float>(sx) * 92, 96 + static_cast<float>(sy) * 60};
        // The arms start in the corner point and run 22 pixels back towards the middle; the minus
        // signs turn each bracket to face inwards.
        Sdf l = sdf::Union(sdf::Capsule(c, c + V2{-static_cast<float>(sx) * 22, 0}, 3.5f), sdf::Capsule(c, c + V2{0, -static_cast<float>(sy) * 22}, 3.5f));
        img.Fill(l, pal::kRed);
      }
    DrawBlob(img, sdf::Circle({226, 26}, 9), Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 3, 4));
    out.Save("ui/photo_frame.png", img, 100, "photo-finish frame, nine-slice; the middle stays clear");
    // Last() means the entry just saved, so this must come before the next save.
    out.Last()["slice"] = {{"left", 48}, {"right", 48}, {"top", 48}, {"bottom", 48}};
  }
  {
    // A pill for short texts (names, counters, codes).
    Image img(128, 64);
    Sdf pill = sdf::RoundBox({64, 32}, {58, 24}, 24);
    img.Fill(sdf::Offset(pill, 3.5f), pal::kInk);
    img.Fill(pill, Hex(0x5a4a60));
    img.Fill(sdf::RoundBox({64, 24}, {46, 8}, 8), Hex(0x6e5e76));
    out.Save("ui/pill.png", img, 100, "dark pill behind short texts, nine-slice");
    // The pill starts at x = 6 and its round end has radius 24, so the curve finishes at x = 30,
    // and likewise 30 from the right. A smaller slice would stretch the curve; top and bottom
    // leave 4 rows to stretch.
    out.Last()["slice"] = {{"left", 30}, {"right", 30}, {"top", 30}, {"bottom", 30}};
  }
  {
    // The results backdrop: a garden dusk gradient crossed by faint slime trails, with confetti
    // that stays clear of the middle where the tables stand.
    const int W = 360, H = 640;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        float n = noise::Fbm(p.x / 90, p.y / 90, 11, 4);
        Rgba top = Hex(0x2f7a55), bottom = Hex(0x1d4f3c);
        img.Blend(x, y, MixColor(MixColor(top, bottom, p.y / static_cast<float>(H)), Hex(0x3c8a60), 0.25f * n), 1);
      }
    for (int k = 0; k < 5; ++k) {
      float y0 = 70 + 125.0f * static_cast<float>(k);
      float phase = 1.3f * static_cast<float>(k);
      // A wavy band 12 pixels high that also slopes by about 22 pixels to each side of the middle.
      // The phase differs from trail to trail, so the five don't run parallel.
      auto trail = [=](V2 p) {
        float y = y0 + 22 * std::sin(p.x * 2 * kPi / 300 + phase) + 0.12f * (p.x - 180);
        return std::fabs(p.y - y) - 6;
      };
      img.Fill(trail, Hex(0x7fd48a, 0.18f));
    }
    noise::Rng rng(7);
    const Rgba confetti[4] = {pal::kGold, pal::kPink, Hex(0x7fc8ff), Hex(0xfff6c0)};
    for (int i = 0; i < 70; ++i) {
      float x = rng.Range(4, W - 4.0f);
      float y = rng.Range(4, H - 4.0f);
      // Drops four out of five pieces in the middle on average, so a few still land there. The
      // extra random number is drawn just for pieces in that area, and the rotation just for
      // pieces that are kept, so changing these limits rearranges all the later confetti.
      if (x > 40 && x < W - 40 && y > 60 && y < H - 40 && rng.Unit() < 0.8f) continue;
      Rgba c = confetti[i % 4].WithAlpha(0.85f);
      V2 a{x, y};
      // Half a turn is enough, because a capsule looks the same when turned by 180 degrees.
      V2 d = Rot({4, 0}, rng.Range(0, kPi));
      img.Fill(sdf::Capsule(a - d, a + d, 1.8f), c);
    }
    out.Save("ui/results_back.png", img, 100, "results screen backdrop, stretched to the screen");
  }
  {
    // The sliding panel of scene changes: a seamless tile of little slug trails on green.
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        float n = noise::Fbm(p.x / 64, p.y / 64, 5, 2, 4);
        img.Blend(x, y, MixColor(Hex(0x3fa05a), Hex(0x54b86a), n), 1);
      }
    for (int k = 0; k < 2; ++k) {
      float y0 = 64 + 128.0f * static_cast<float>(k);
      auto wave = [=](V2 p) {
        // One sine period spans the 256 pixels of the tile, so the trail leaves on the right at
        // the height where it enters on the left. With 18 of swing and 7 of half-width, the two
        // trails keep to y = 39..89 and 167..217, clear of the top and bottom edges.
        float y = y0 + 18 * std::sin((p.x + 64.0f * static_cast<float>(k)) * 2 * kPi / 256);
        return std::fabs(p.y - y) - 7;
      };
      img.Fill(wave, Hex(0x8ee08a, 0.6f));
    }
    for (int k = 0; k < 2; ++k) {
      // Evaluates the trail formula above at the slug's own x, so the slug sits on its trail: the
      // first at (64, 82), the second at (192, 192). Change the two formulas together.
      V2 c{64 + 128.0f * static_cast<float>(k), 64 + 128.0f * static_cast<float>(k) + 18 * std::sin((64 + 128.0f * static_cast<float>(k) + 64.0f * static_cast<float>(k)) * 2 * kPi / 256)};
      Style st = Styled(pal::kPink, pal::kPinkDark, Hex(0xffd0e0), 3, 8);
      Sdf stalks = sdf::Union(sdf::Capsule(c + V2{-6, -6}, c + V2{-12, -20}, 3, 2), sdf::Capsule(c + V2{6, -6}, c + V2{10, -20}, 3, 2));
      DrawBlob(img, sdf::Smooth(sdf::Ellipse(c, 16, 12), stalks, 3), st);
      DrawEye(img, c + V2{-12, -22}, 4.5f, {0.3f, 0}, 0, 2);
      DrawEye(img, c + V2{10, -22}, 4.5f, {0.3f, 0}, 0, 2);
    }
    out.Save("ui/transition.png", img, 100, "sliding panel of scene changes, seamless tile");
  }
}


// The hub's scrolling map: the three worlds side by side, joined by a dotted trail, with a clearing
// where each world's icon stands.
void DrawHubMap(Writer& out) {
  const int W = 2048, H = 512;
  GroundTheme themes[3];
  ThemeNamed("garden", &themes[0]);
  ThemeNamed("desert", &themes[1]);
  ThemeNamed("night", &themes[2]);
  // The borders stand near x = 683 and 1366, the thirds of the strip, and swing by 40 pixels. k
  // also shifts the phase, so the two lines differ.
  auto border = [](float y, int k) { return 683.0f * static_cast<float>(k) + 40 * std::sin(y * 0.02f + static_cast<float>(k)); };
  auto trailY = [](float x) { return 300 + 90 * std::sin(x * 0.0046f); };
  // The height comes from the trail, so the trail passes through the centre of each clearing:
  // about y = 390, 210 and 390.
  const V2 spots[3] = {{340, trailY(340)}, {1024, trailY(1024)}, {1708, trailY(1708)}};
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      // Which world: blend across the wavy borders over a couple of pixels.
      float w1 = Clamp01(p.x - border(p.y, 1) + 0.5f), w2 = Clamp01(p.x - border(p.y, 2) + 0.5f);
      // Garden turns into desert at the first border, and that result into night at the second.
      // The order matters: w1 is already 1 in the night part, where w2 has to win.
      Rgba c = MixColor(MixColor(FlatGroundAt(p, themes[0], 64, 0), FlatGroundAt(p, themes[1], 64, 0), w1),
                        FlatGroundAt(p, themes[2], 64, 0), w2);
      // Ink along the borders.
      float db = std::min(std::fabs(p.x - border(p.y, 1)), std::fabs(p.x - border(p.y, 2)));
      c = MixColor(c, pal::kInk, 0.35f * Clamp01(2.0f - db));
      for (int k = 0; k < 3; ++k) {
        // Distance to a circle of radius 92. As on the single-player map, the ink goes on first
        // and the clearing then covers its inner side.
        float d = Len(p - spots[k]) - 92;
        Rgba clearing = k == 0 ? themes[0].patch : themes[k].rim;
        c = MixColor(c, pal::kInk, 0.6f * Clamp01(2.5f - std::fabs(d)));
        c = MixColor(c, MixColor(clearing, themes[k].track, 0.5f), Clamp01(-1.5f - d));
      }
      img.Blend(x, y, c, 1);
    }
  // The trail: dashes between the clearings.
  for (float x = 10; x < W; x += 34) {
    V2 a{x, trailY(x)}, b{x + 16, trailY(x + 16)};
    bool inClearing = false;
    // Both ends are tested against 100, a little more than the clearing's 92, so the cream cap of
    // a dash reaches no nearer than about 94.
    for (V2 sp : spots) inClearing = inClearing || Len(a - sp) < 100 || Len(b - sp) < 100;
    if (inClearing) continue;
    Sdf dash = sdf::Capsule(a, b, 6);
    img.Fill(sdf::Offset(dash, 3), pal::kInk);
    img.Fill(dash, pal::kCream);
  }
  noise::Rng rng(8);
  for (int i = 0; i < 70; ++i) {
    V2 p{rng.Range(20, W - 20.0f), rng.Range(30, H - 20.0f)};
    bool nearSpot = std::fabs(p.y - trailY(p.x)) < 50;
    for (V2 sp : spots) nearSpot = nearSpot || Len(p - sp) < 130;
    float b1 = border(p.y, 1), b2 = border(p.y, 2);
    // The position is drawn before this test, so a rejected plant doesn't shift the ones after it.
    // The 130 from a clearing is its radius plus room for the widest plant.
    if (nearSpot || std::fabs(p.x - b1) < 40 || std::fabs(p.x - b2) < 40) continue;
    // Compares with the borders at the plant's own height, because they swing too far for a fixed
    // x to tell the worlds apart.
    int world = p.x < b1 ? 0 : (p.x < b2 ? 1 : 2);
    if (world == 0) {
      DrawSoftShadow(img, sdf::Circle(p + V2{6, 8}, 26), 6);
      DrawBlob(img, sdf::Union({sdf::Circle(p, 24), sdf::Circle(p + V2{-16, 8}, 16), sdf::Circle(p + V2{16, 8}, 16)}),
               Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 4, 14));
    } else if (world == 1) {
      Sdf cactus = sdf::Union({sdf::Capsule(p + V2{0, 20}, p + V2{0, -22}, 9), sdf::Stroke({p + V2{0, 2}, p + V2{-16, 0}, p + V2{-17, -14}}, 6, 5),
                               sdf::Stroke({p + V2{0, -4}, p + V2{15, -6}, p + V2{16, -18}}, 6, 5)});
      DrawBlob(img, cactus, Styled(Hex(0x5ab86a), Hex(0x3a8a4a), Hex(0xa0e0a0), 4, 8));
    } else {
      // A faint glow under the mushroom-sized dot: 30% strong up to 6 pixels from the middle and
      // gone at 26, the edge of the circle, so no rim shows.
      img.Fill(sdf::Circle(p, 26), [&](V2 q, float) { return Hex(0x9ef0ff).WithAlpha(0.3f * Smooth(26, 6, Len(q - p))); });
      DrawBlob(img, sdf::Circle(p, 10), Styled(Hex(0x6ee0e8), Hex(0x38a8c0), pal::kWhite, 3, 6));
    }
  }
  for (int i = 0; i < 30; ++i) {
    // The border at y = 0 plus 30 is about x = 1432, while the border swings no further right than
    // 1406, so the stars stay on the night side at any height.
    V2 st{rng.Range(border(0, 2) + 30, W - 10.0f), rng.Range(10, H - 10.0f)};
    img.Fill(sdf::Polygon(sdf::StarPoints(st, 5, 1.8f, 4, 0)), Hex(0xfff6c0, 0.9f));
  }
  out.Save("worlds/map_strip.png", img, 100, "the hub's scrolling map: garden, desert and night side by side");
  nlohmann::ordered_json anchors = nlohmann::ordered_json::array();
  // Worlds count from 1 here, and the anchors come from the same spots that placed the clearings,
  // so icons follow when a spot moves.
  for (int k = 0; k < 3; ++k) anchors.push_back({{"world", k + 1}, {"x", std::round(spots[k].x)}, {"y", std::round(spots[k].y)}});
  out.Last()["anchors"] = anchors;
  // Replaces the shorter note passed to the save above.
  out.Last()["note"] = "the hub's scrolling map: garden, desert and night side by side; anchors are the clearings "
                       "(pixels from the top-left) where the world icons stand";
}

}  // namespace

// The parts share nothing but the writer, and each random sequence starts from its own seed, so
// the order here just sets the order of the manifest entries.
void DrawScreens(Writer& out) {
  DrawStars(out);
  DrawSlugButtons(out);
  DrawTrackMarks(out);
  DrawBanners(out);
  DrawAttempts(out);
  DrawMap(out);
  DrawResultsArt(out);
  DrawHubMap(out);
}

}  // namespace slugrace::art
