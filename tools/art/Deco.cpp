// Decorations around the track: trees, bushes, flowers, rocks and little characters, four frames each.
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {
namespace {

// Frames 0 and 2 both give about zero, so a part driven by this alone passes through its rest pose
// twice per cycle, and the step from the last frame back to the first is no larger than the
// others.
float Beat(int f) { return std::sin(static_cast<float>(f) * kPi * 0.5f); }  // 0, 1, 0, -1 over the frames

// Kinds 1 and 3 get a round canopy with apples or blossoms, kind 2 a tiered pine. Layers are
// painted bottom up, from shadow to canopy to details, so each later step covers the earlier ones.
Image Tree(int kind, int f) {
  const int S = 192;
  Image img(S, S);
  V2 c{96, 96};
  float sway = 2.0f * Beat(f);
  DrawSoftShadow(img, sdf::Circle(c + V2{10, 12}, 70), 10);
  Style leaf = Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 4.5f, 30);
  if (kind == 2) leaf = Styled(Hex(0x3f9a5a), Hex(0x26704a), Hex(0x7ccf80), 4.5f, 30);
  if (kind == 3) leaf = Styled(Hex(0xffa8c8), Hex(0xe07aa0), Hex(0xffe0ee), 4.5f, 30);
  Sdf canopy;
  if (kind == 1 || kind == 3) {
    std::vector<Sdf> blobs{sdf::Circle(c, 48)};
    for (int i = 0; i < 7; ++i) {
      float a = static_cast<float>(i) * 2 * kPi / 7 + 0.3f;
      // Seven lobes sit on a ring of radius 44, with radii cycling through 26, 29 and 32. Odd
      // lobes take the full sway and even ones half, so the crown changes shape a little instead
      // of sliding as one piece.
      blobs.push_back(sdf::Circle(c + V2{std::cos(a) * 44 + sway * (i % 2 ? 1.0f : 0.5f), std::sin(a) * 44}, 26 + static_cast<float>(i % 3) * 3));
    }
    canopy = blobs[0];
    for (size_t i = 1; i < blobs.size(); ++i) canopy = sdf::Smooth(canopy, blobs[i], 6);
  } else {
    // A pine: three tiers of soft-pointed stars, each smaller and turned a little.
    canopy = sdf::Offset(sdf::Polygon(sdf::StarPoints(c, 76, 54, 11, 0.06f * Beat(f))), 2);
  }
  // The noise depends on pixel position and kind but not on the frame, so the mottling stays still
  // while the canopy edge moves.
  DrawBlob(img, canopy, leaf, [&](V2 p, Rgba b) { return b.Scaled(0.93f + 0.12f * noise::Fbm(p.x * 0.05f, p.y * 0.05f, 11 + kind, 3)); });
  // Inner clumps give the round canopies depth.
  for (int i = 0; i < 4 && kind != 2; ++i) {
    float a = static_cast<float>(i) * kPi * 0.5f + 0.8f;
    V2 pc = c + V2{std::cos(a) * 22 + sway, std::sin(a) * 22};
    // Cutting away a circle shifted by (5, 5) leaves a crescent on the upper left, as y points
    // down. At its widest it is about 18 + 7.1 - 16 = 9 px.
    DrawBlob(img, sdf::Subtract(sdf::Circle(pc, 18), sdf::Circle(pc + V2{5, 5}, 16)), Styled(leaf.shade, leaf.shade, leaf.base, 0, 4));
  }
  if (kind == 2) {
    for (int tier = 1; tier <= 2; ++tier) {
      // The lowest tier is the canopy already drawn with radius 76; these two add radii 52 and 28,
      // with 9 and 7 points. They shift sideways by half the sway, whereas the lowest one turns.
      float r = 76 - 24 * static_cast<float>(tier);
      Sdf t = sdf::Offset(sdf::Polygon(sdf::StarPoints(c + V2{sway * 0.5f, 0}, r, r * 0.7f, 11 - 2 * tier, 0.3f * static_cast<float>(tier))), 2);
      DrawBlob(img, t, Styled(leaf.base, leaf.shade, leaf.light, 3.5f, r * 0.4f));
    }
  }
  if (kind == 3) {
    // The generator restarts from the same seed on every call, so the blossoms keep their places
    // through all four frames.
    noise::Rng rng(5);
    for (int i = 0; i < 9; ++i) {
      // Braces fix the order of evaluation, x before y. With parentheses the compiler could swap
      // the two draws and change the layout.
      V2 pc = c + V2{rng.Range(-50, 50), rng.Range(-50, 50)};
      DrawBlob(img, sdf::Circle(pc, 5), Styled(pal::kWhite, pal::kCreamDark, pal::kWhite, 2, 3));
    }
  }
  if (kind == 1) {
    const V2 apples[] = {{70, 70}, {120, 84}, {92, 122}, {128, 124}};
    for (V2 a : apples) DrawBlob(img, sdf::Circle(a + V2{sway, 0}, 7), Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 2.5f, 4));
  }
  return img;
}

Image Bush(int kind, int f) {
  Image img(128, 128);
  V2 c{64, 68};
  // Scales the three radii but not their centres, so the bush breathes between 0.97 and 1.03 of
  // its size in place.
  float k = 1 + 0.03f * Beat(f);
  DrawSoftShadow(img, sdf::Ellipse(c + V2{6, 10}, 50, 32), 7);
  Style st = Styled(kind == 2 ? Hex(0x6fc28a) : pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 4, 16);
  if (kind == 3) st = Styled(Hex(0x8ad05a), Hex(0x5a9a3a), Hex(0xc8f090), 4, 16);
  Sdf bush = sdf::Union({sdf::Circle(c + V2{-22, 6}, 24 * k), sdf::Circle(c + V2{20, 8}, 26 * k), sdf::Circle(c + V2{0, -12}, 28 * k)});
  DrawBlob(img, bush, st);
  noise::Rng rng(40 + kind);
  Rgba berry = kind == 1 ? pal::kRed : (kind == 2 ? pal::kBlue : pal::kWhite);
  for (int i = 0; i < 6; ++i) {
    V2 pc = c + V2{rng.Range(-36, 36), rng.Range(-28, 22)};
    // Keeps berries at least 6 px inside the outline. A rejected spot is not retried, so six is
    // the upper limit, and as both coordinates are drawn before the test, a skip does not shift
    // the spots that follow.
    if (bush(pc) > -6) continue;
    if (kind == 3) {
      Sdf petal = sdf::Polygon(sdf::StarPoints(pc, 7, 3.5f, 5, static_cast<float>(f) * 0.2f));
      DrawBlob(img, petal, Styled(pal::kWhite, pal::kCreamDark, pal::kWhite, 2, 3));
      img.Fill(sdf::Circle(pc, 2), pal::kGold);
    } else {
      DrawBlob(img, sdf::Circle(pc, 5), Styled(berry, berry.Scaled(0.7f), pal::kWhite, 2, 3));
    }
  }
  return img;
}

Image Flower(int kind, int f) {
  Image img(64, 64);
  V2 c{32, 32};
  float turn = 0.12f * Beat(f);
  Rgba petal = kind == 1 ? pal::kWhite : (kind == 2 ? pal::kRed : pal::kPurple);
  Rgba petalShade = kind == 1 ? pal::kCreamDark : (kind == 2 ? pal::kRedDark : pal::kPurpleDark);
  // Two leaves under the bloom.
  for (int side = -1; side <= 1; side += 2)
    DrawBlob(img, sdf::Ellipse(c + V2{static_cast<float>(side) * 14, 10}, 10, 5, static_cast<float>(side) * 0.5f), Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 2.5f, 4));
  int n = kind == 2 ? 5 : (kind == 1 ? 8 : 6);
  // Cosine runs a quarter cycle apart from the sine in turn: the bloom is widest at frame 0 and
  // narrowest at frame 2, where turn is about zero. This keeps those two frames from looking
  // alike.
  float pulse = 1 + 0.06f * std::cos(static_cast<float>(f) * kPi * 0.5f);
  std::vector<Sdf> petals;
  for (int i = 0; i < n; ++i) {
    float a = turn + static_cast<float>(i) * 2 * kPi / static_cast<float>(n);
    V2 d{std::cos(a), std::sin(a)};
    petals.push_back(sdf::Ellipse(c + d * (11 * pulse), kind == 1 ? 5.0f : 8.0f, kind == 1 ? 10.0f : 9.0f, a + kPi * 0.5f));
  }
  // The petals are joined into one shape before painting, and the gold centre goes on last to
  // cover their inner ends.
  DrawBlob(img, sdf::Union(petals), Styled(petal, petalShade, pal::kWhite, 2.5f, 5));
  DrawBlob(img, sdf::Circle(c, 6.5f), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 2.2f, 4));
  return img;
}

Image DecoRock(int kind, int f) {
  Image img(96, 96);
  noise::Rng rng(70 + kind);
  // The kind doubles as the number of rocks.
  int count = kind;
  for (int i = 0; i < count; ++i) {
    // A single rock stays at (48, 50) and draws no random offset; two or three are scattered
    // around that point.
    V2 pc{48 + (count > 1 ? rng.Range(-16, 16) : 0), 50 + (count > 1 ? rng.Range(-12, 12) : 0)};
    // More rocks means smaller ones: the base radius is 26 for one, 20 for two and 14 for three,
    // each varied by up to 3.
    float r = 26 - 6 * static_cast<float>(count - 1) + rng.Range(-3, 3);
    // The last argument differs for every rock of kinds 1 to 3 (307, then 314 and 315, then 321 to
    // 323), so no two share it.
    Sdf rock = sdf::Wobble(sdf::Ellipse(pc, r * 1.2f, r), r * 0.15f, 0.08f, 300 + kind * 7 + i);
    DrawSoftShadow(img, sdf::Moved(rock, {3, 5}), 4);
    DrawBlob(img, rock, Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 3.5f, r * 0.7f));
  }
  // A grass tuft that sways with the beat.
  float sway = 2.5f * Beat(f);
  for (int i = -1; i <= 1; ++i) {
    V2 root{24 + 6.0f * static_cast<float>(i), 76};
    // Sway is added to the tip and not to the root, so the blade bends from a fixed foot. The
    // outer blades lean 5 px outwards and rise 12 px, against 16 for the middle one.
    Sdf blade = sdf::Capsule(root, root + V2{static_cast<float>(i) * 5 + sway, -16 + std::fabs(static_cast<float>(i)) * 4}, 2.6f, 0.8f);
    DrawBlob(img, blade, Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 1.8f, 2));
  }
  return img;
}

// Kind 1 is the ladybird, kind 2 the frog, and any other value gives the bee.
Image Critter(int kind, int f) {
  Image img(96, 96);
  V2 c{48, 50};
  if (kind == 1) {
    // Ladybird, wing cases opening a little on the off-beats.
    float open = (f % 2 == 1) ? 0.18f : 0.0f;
    DrawSoftShadow(img, sdf::Circle(c + V2{3, 5}, 24), 4);
    DrawBlob(img, sdf::Circle(c + V2{0, -22}, 11), Styled(Hex(0x3a3040), pal::kInk, Hex(0x6a6070), 3, 5));
    for (int side = -1; side <= 1; side += 2) {
      Sdf wing = sdf::Intersect(sdf::Circle(c, 24), sdf::RoundBox(c + V2{static_cast<float>(side) * 12, 0}, {12, 26}, 0));
      // Both wing cases turn about a point 18 px above the body centre, close to the head, by
      // opposite angles.
      wing = sdf::Transformed(wing, c + V2{0, -18}, static_cast<float>(side) * open, 1);
      DrawBlob(img, wing, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 3, 10), [&](V2 p, Rgba b) {
        const V2 dots[] = {{-12, -6}, {-8, 10}, {12, -6}, {8, 10}};
        // Takes the pixel back through the wing's turn about the same pivot before comparing, so
        // the dots travel with the case. With open = 0 this reduces to p - c - d, which puts each
        // dot at c + d.
        for (V2 d : dots)
          if (Len(Rot(p - (c + V2{0, -18}), -static_cast<float>(side) * open) + V2{0, -18} - d) < 5) return pal::kInk;
        return b;
      });
    }
    for (int side = -1; side <= 1; side += 2) img.Fill(sdf::Circle(c + V2{static_cast<float>(side) * 5, -26}, 2.5f), pal::kWhite);
  } else if (kind == 2) {
    // Frog: throat puffs and an eye blink at frame 4.
    float puff = (f == 2) ? 1.0f : 0.0f;
    DrawSoftShadow(img, sdf::Ellipse(c + V2{3, 6}, 30, 26), 5);
    Style st = Styled(Hex(0x6ccf5a), Hex(0x3f9a45), Hex(0xb8f09a), 3.5f, 14);
    for (int side = -1; side <= 1; side += 2) {
      // Legs are painted before the body, which then hides their inner ends.
      DrawBlob(img, sdf::Ellipse(c + V2{static_cast<float>(side) * 24, 14}, 10, 16, static_cast<float>(side) * -0.4f), st);
      DrawBlob(img, sdf::Ellipse(c + V2{static_cast<float>(side) * 24, -10}, 6, 9, static_cast<float>(side) * 0.4f), st);
    }
    DrawBlob(img, sdf::Ellipse(c, 26, 24), st);
    if (puff > 0) DrawBlob(img, sdf::Circle(c + V2{0, -14}, 9), Styled(Hex(0xf8e8a0), Hex(0xd8c070), pal::kWhite, 2.5f, 5));
    for (int side = -1; side <= 1; side += 2) {
      V2 e = c + V2{static_cast<float>(side) * 13, -18};
      DrawBlob(img, sdf::Circle(e, 9), st);
      // f counts from 0, so the blink falls on the fourth picture and the throat puff on the
      // third.
      DrawEye(img, e, 6.5f, {0, -0.3f}, f == 3 ? 0.85f : 0, 2.2f);
    }
  } else {
    // Bee: wings up and down.
    float flap = Beat(f);
    DrawSoftShadow(img, sdf::Ellipse(c + V2{3, 10}, 16, 20), 4);
    for (int side = -1; side <= 1; side += 2) {
      // As flap goes from -1 to 1, the wing centre moves from 15 to 21 px off the middle while its
      // first radius shrinks from 17 to 11, which reads as the wing lifting.
      Sdf wing = sdf::Ellipse(c + V2{static_cast<float>(side) * (18 + 3 * flap), -6}, 14 - 3 * flap, 10, static_cast<float>(side) * (0.5f + 0.3f * flap));
      // The outline is a slightly larger wing in ink laid underneath. The wing colour has alpha
      // 0.9, so a trace of the ink shows through.
      img.Fill(sdf::Offset(wing, 2.5f), pal::kInk);
      img.Fill(wing, Hex(0xe8f6ff, 0.9f));
    }
    DrawBlob(img, sdf::Ellipse(c + V2{0, 4}, 15, 22), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 3.5f, 10),
             [&](V2 p, Rgba b) { return MixColor(b, Hex(0x3a3040), Band(p.y - c.y, 12.0f, 5.0f)); });
    DrawBlob(img, sdf::Circle(c + V2{0, -20}, 10), Styled(Hex(0x3a3040), pal::kInk, Hex(0x6a6070), 3, 5));
    DrawEye(img, c + V2{-5, -22}, 4, {0, -0.5f}, 0, 1.5f);
    DrawEye(img, c + V2{5, -22}, 4, {0, -0.5f}, 0, 1.5f);
  }
  return img;
}


// Desert and night dressings.
Image Cactus(int kind, int f) {
  Image img(128, 128);
  Style green = Styled(Hex(0x5ab86a), Hex(0x3a8a4a), Hex(0xa0e0a0), 4, 14);
  if (kind == 1) {
    // Barrel cactus from above: ribs and a flower that opens with the beat.
    V2 c{64, 64};
    DrawSoftShadow(img, sdf::Circle(c + V2{5, 7}, 42), 6);
    Sdf barrel = [c](V2 p) {
      V2 q = p - c;
      float a = std::atan2(q.y, q.x);
      // The radius swings between 37 and 43 over ten ribs. The jump of atan2 from pi to -pi leaves
      // no seam, because cos(10a) is the same at both ends. The result only approximates a true
      // distance.
      return Len(q) - (40 + 3 * std::cos(a * 10));
    };
    DrawBlob(img, barrel, green, [&](V2 p, Rgba b) {
      float a = std::atan2(p.y - c.y, p.x - c.x);
      // Adding kPi flips the cosine, so the darkening to 82% falls in the grooves, where the
      // radius is 37, and not on the ribs.
      return MixColor(b, b.Scaled(0.82f), Smooth(0.7f, 0.95f, std::cos(a * 10 + kPi)));
    });
    for (int i = 0; i < 10; ++i) {
      float a = static_cast<float>(i) * kPi / 5;
      // Steps of 36 degrees put every spine on a rib crest. Each runs from radius 36 to 44, just
      // past the crest at 43.
      V2 sp = c + V2{std::cos(a), std::sin(a)} * 36;
      img.Fill(sdf::Capsule(sp, sp + V2{std::cos(a), std::sin(a)} * 8, 1.2f), pal::kCream);
    }
    float open = 1 + 0.12f * Beat(f);
    std::vector<Sdf> petals;
    for (int i = 0; i < 6; ++i) {
      float a = static_cast<float>(i) * kPi / 3;
      // The beat moves the petal centres between about 7.9 and 10.1 px from the middle while their
      // size stays fixed, so the flower opens without growing.
      petals.push_back(sdf::Ellipse(c + V2{std::cos(a), std::sin(a)} * 9 * open, 5, 9, a + kPi * 0.5f));
    }
    DrawBlob(img, sdf::Union(petals), Styled(pal::kPink, pal::kPinkDark, Hex(0xffe0ea), 2.5f, 4));
    DrawBlob(img, sdf::Circle(c, 5), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 2, 3));
  } else {
    // Prickly pear pads.
    const V2 pads[] = {{64, 84}, {40, 56}, {86, 50}, {62, 32}};
    const float rot[] = {0.0f, -0.6f, 0.6f, 0.1f};
    for (int i = 0; i < 4; ++i) {
      // Only the top pad moves, by 1.5 px up or down; the fruit and the other pads hold still.
      V2 c = pads[i] + V2{0, i == 3 ? -1.5f * Beat(f) : 0.0f};
      Sdf pad = sdf::Ellipse(c, 17, 24, rot[i]);
      // Only the first, lowest pad casts a shadow. It is drawn before the other pads, so it cannot
      // darken them.
      if (i == 0) DrawSoftShadow(img, sdf::Moved(pad, {4, 6}), 5);
      DrawBlob(img, pad, green);
      // The three spots sit at (-7, -4), (0, 4) and (7, -4) from the pad centre and are rotated
      // with the pad.
      for (int k = 0; k < 3; ++k) img.Fill(sdf::Circle(c + Rot({static_cast<float>(k - 1) * 7, static_cast<float>(k % 2) * 8 - 4}, rot[i]), 1.6f), pal::kCream);
    }
    DrawBlob(img, sdf::Circle({62, 10}, 6), Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 2.5f, 3));
  }
  return img;
}

// The kind must be 1 or 2, as kind - 1 indexes tables with two rows.
Image GlowShroom(int kind, int f) {
  Image img(96, 96);
  float glow = 0.5f + 0.5f * std::cos(static_cast<float>(f) * kPi * 0.5f);
  Rgba cap = kind == 1 ? Hex(0x6ee0e8) : Hex(0xc88aff);
  Rgba capDark = kind == 1 ? Hex(0x38a8c0) : Hex(0x8a58d0);
  const V2 spots[2][3] = {{{48, 52}, {28, 70}, {70, 66}}, {{40, 50}, {64, 60}, {46, 74}}};
  const float size[2][3] = {{22, 12, 14}, {18, 16, 11}};
  for (int i = 0; i < 3; ++i) {
    V2 c = spots[kind - 1][i];
    float r = size[kind - 1][i];
    // The edges are given in falling order, so the halo fades outwards: for r = 20 the smooth
    // factor is 1 at 12 px, 0.5 at 24 and 0 at 36. All halos are painted before any cap, so none
    // washes over a neighbour.
    img.Fill(sdf::Circle(c, r * 1.8f), [&](V2 p, float) { return cap.WithAlpha(0.35f * glow * Smooth(r * 1.8f, r * 0.6f, Len(p - c))); });
  }
  for (int i = 0; i < 3; ++i) {
    V2 c = spots[kind - 1][i];
    float r = size[kind - 1][i];
    DrawBlob(img, sdf::Circle(c, r), Styled(MixColor(cap, pal::kWhite, 0.25f * glow), capDark, pal::kWhite, 3, r * 0.6f));
    img.Fill(sdf::Circle(c + V2{-r * 0.3f, -r * 0.25f}, r * 0.22f), pal::kWhite.WithAlpha(0.85f));
  }
  return img;
}

// The size is the side of one cell; each call below passes the canvas size its drawing function
// creates, such as 192 for Tree. Labels count from 1 although f counts from 0.
void SaveFour(Writer& out, const std::string& rel, int size, const std::function<Image(int)>& frame, const std::string& note) {
  Sheet sheet(size, size, 4, 1);
  for (int f = 0; f < 4; ++f) sheet.Put(frame(f), f, 0, "frame" + std::to_string(f + 1));
  out.Save(rel, sheet, 100, note + ", frames 1-4");
}

}  // namespace

void DrawDeco(Writer& out) {
  for (int n = 1; n <= 3; ++n) {
    std::string s = std::to_string(n);
    SaveFour(out, "deco/tree_" + s + ".png", 192, [n](int f) { return Tree(n, f); }, "tree seen from above");
    SaveFour(out, "deco/bush_" + s + ".png", 128, [n](int f) { return Bush(n, f); }, "bush");
    SaveFour(out, "deco/flower_" + s + ".png", 64, [n](int f) { return Flower(n, f); }, "flower");
    SaveFour(out, "deco/rock_" + s + ".png", 96, [n](int f) { return DecoRock(n, f); }, "rocks with a grass tuft");
    // Listed in the order of the branches in Critter; a fourth variant would need a name here as
    // well, or the index runs past the end.
    const char* names[] = {"ladybird", "frog", "bee"};
    SaveFour(out, "deco/critter_" + s + ".png", 96, [n](int f) { return Critter(n, f); }, std::string("decor character: ") + names[n - 1]);
  }
  SaveFour(out, "deco/cactus_1.png", 128, [](int f) { return Cactus(1, f); }, "desert: barrel cactus in flower");
  SaveFour(out, "deco/cactus_2.png", 128, [](int f) { return Cactus(2, f); }, "desert: prickly pear");
  SaveFour(out, "deco/glowshroom_1.png", 96, [](int f) { return GlowShroom(1, f); }, "night: glowing mushrooms, cyan");
  SaveFour(out, "deco/glowshroom_2.png", 96, [](int f) { return GlowShroom(2, f); }, "night: glowing mushrooms, violet");
}

}  // namespace slugrace::art
