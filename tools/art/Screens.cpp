// Animated interface pieces and the single-player map: beat-driven stars and slug buttons,
// checkpoints and drawing marks, grade banners, attempt icons, the map picture and its race building.
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {
namespace {

float Pulse(int f) { return std::sin(static_cast<float>(f) * kPi * 0.5f); }

void DrawStars(Writer& out) {
  for (int on = 0; on <= 1; ++on) {
    Sheet sheet(96, 96, 4, 1);
    for (int f = 0; f < 4; ++f) {
      Image img(96, 96);
      float k = 1 + (on ? 0.06f : 0.02f) * Pulse(f);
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
      Sdf box = sdf::RoundBox({64, 64}, {54 + grow, 54 + grow}, 22);
      img.Fill(sdf::Moved(sdf::Offset(box, 4), {0, 5}), pal::kShadow);
      img.Fill(sdf::Offset(box, 4), pal::kInk);
      Rgba rim = sel ? pal::kGold : Hex(0xd8d0e4);
      img.Fill(box, rim);
      img.Fill(sdf::RoundBox({64, 64}, {44, 44}, 16), sel ? pal::kCream : Hex(0xf2eef6));
      if (sel) {
        // Sparkles running round the frame.
        for (int i = 0; i < 4; ++i) {
          float t = (static_cast<float>(i) + static_cast<float>(f) * 0.25f) / 4.0f;
          float a = t * 2 * kPi;
          V2 p = V2{64, 64} + V2{std::cos(a), std::sin(a)} * 58;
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
    img.Fill(ring, [](V2 p, float) {
      float a = std::atan2(p.y - 64, p.x - 64);
      return std::sin(a * 6) > 0 ? pal::kTintBase : pal::kTintShade;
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
    img.Fill(sdf::Circle({16, 16}, 13), [](V2 p, float d) {
      float glint = Smooth(5.0f, 1.0f, Len(p - V2{12, 11}));
      return MixColor(pal::kTintBase.WithAlpha(0.75f + 0.25f * Smooth(-3, 0, d)), pal::kWhite, glint);
    });
    out.Save("track/trace_dot.png", img, 100, "trace brush dot; tint by the slug colour");
  }
}

void DrawBanners(Writer& out) {
  // Grade ribbons shown after drawing: fast (green), good (gold), slow (red).
  const Rgba cols[3][2] = {{pal::kLeaf, pal::kLeafDark}, {pal::kGold, pal::kGoldDark}, {pal::kRed, pal::kRedDark}};
  const char* names[3] = {"fast", "good", "slow"};
  for (int i = 0; i < 3; ++i) {
    Image img(384, 128);
    Rgba c = cols[i][0], d = cols[i][1];
    for (int side = -1; side <= 1; side += 2) {
      float x0 = 192 + static_cast<float>(side) * 150, x1 = 192 + static_cast<float>(side) * 186;
      Sdf tail = sdf::Polygon({{x0, 52}, {x1, 52}, {x1 - static_cast<float>(side) * 14, 76}, {x1, 100}, {x0, 100}});
      DrawBlob(img, tail, Styled(d, d.Scaled(0.8f), c, 4, 6));
    }
    Sdf band = sdf::RoundBox({192, 64}, {160, 34}, 10);
    DrawBlob(img, band, Styled(c, d, Hex(0xffffff), 4, 14));
    img.Fill(sdf::RoundBox({192, 42}, {146, 4}, 4), Hex(0xffffff, 0.45f));
    out.Save(std::string("ui/banner_") + names[i] + ".png", img, 100, std::string("grade ribbon: ") + names[i] + "; text goes on top");
  }
}

void DrawAttempts(Writer& out) {
  for (int used = 0; used <= 1; ++used) {
    Image img(64, 64);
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
  const int W = 1280, H = 960;
  const float ppu = 32;
  auto river = [](V2 p) {
    float y = 300 + 120 * std::sin(p.x * 0.006f) + 40 * std::sin(p.x * 0.017f + 1);
    return std::fabs(p.y - y) - 34;
  };
  auto path = [](V2 p) {
    float x = 640 + 160 * std::sin(p.y * 0.008f);
    float d1 = std::fabs(p.x - x) - 18;
    float y = 700 + 60 * std::sin(p.x * 0.01f);
    float d2 = std::fabs(p.y - y) - 16;
    return std::min(d1, d2);
  };
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      Rgba c = GrassAt(p, 1.0f / 48.0f, 88, 0, 0);
      float dp = path(p) + 2 * (noise::Value(p.x * 0.1f, p.y * 0.1f, 3) - 0.5f);
      c = MixColor(c, pal::kInk, Clamp01(2.0f - std::fabs(dp)) * 0.6f);
      c = MixColor(c, TrackAt(p, 1.0f / 40.0f, 45, 0), Clamp01(-0.5f - dp));
      float dr = river(p);
      Rgba water = MixColor(pal::kWater, pal::kWaterDark, Smooth(-34, 0, dr) * 0.5f);
      float wave = std::sin(p.x * 0.08f + p.y * 0.05f + 3 * noise::Value(p.x * 0.02f, p.y * 0.02f, 6));
      if (wave > 0.92f) water = MixColor(water, pal::kWaterLight, 0.8f);
      c = MixColor(c, pal::kInk, Clamp01(3.0f - std::fabs(dr)));
      c = MixColor(c, water, Clamp01(-1.5f - dr));
      img.Blend(x, y, c, 1);
    }
  noise::Rng rng(12);
  for (int i = 0; i < 40; ++i) {
    V2 p{rng.Range(20, W - 20.0f), rng.Range(20, H - 20.0f)};
    if (river(p) < 40 || path(p) < 30) continue;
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
  auto pathX = [](float y) { return 640 + 160 * std::sin(y * 0.008f); };
  float crossY = 0, best = 1e9f;
  for (int y = 0; y < H / 2; ++y) {
    float d = std::fabs(river({pathX(static_cast<float>(y)), static_cast<float>(y)}) + 34);
    if (d < best) best = d, crossY = static_cast<float>(y);
  }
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
    DrawBlob(b, roof, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 5, 18), [&](V2 p, Rgba base) {
      return std::fmod(p.x + 400.0f, 32.0f) < 16 ? base : base.Scaled(0.85f).WithAlpha(1);
    });
    DrawBlob(b, sdf::RoundBox(c + V2{0, 36}, {18, 24}, 10), Styled(Hex(0x5a3a30), Hex(0x3a2418), Hex(0x8a6a5c), 4, 8));
    // The flag waves to the beat.
    V2 pole{96, 28};
    b.Fill(sdf::Capsule(pole, pole + V2{0, -26}, 2.5f), pal::kInk);
    float wave = 3 * Pulse(f);
    Sdf flag = sdf::Polygon({pole + V2{2, -26}, pole + V2{34, -24 + wave}, pole + V2{34, -8 + wave}, pole + V2{2, -10}});
    b.Fill(sdf::Offset(flag, 2), pal::kInk);
    b.Fill(flag, [&](V2 p, float) {
      int cx = static_cast<int>(std::floor((p.x - pole.x) / 8)), cy = static_cast<int>(std::floor((p.y - pole.y + 26) / 8));
      return ((cx + cy) % 2 == 0) ? pal::kWhite : pal::kInk;
    });
    dojo.Put(b, f, 0, "frame" + std::to_string(f + 1));
  }
  out.Save("map/race_building.png", dojo, 100, "race building on the single-player map, four frames");
}

}  // namespace

void DrawScreens(Writer& out) {
  DrawStars(out);
  DrawSlugButtons(out);
  DrawTrackMarks(out);
  DrawBanners(out);
  DrawAttempts(out);
  DrawMap(out);
}

}  // namespace slugrace::art
