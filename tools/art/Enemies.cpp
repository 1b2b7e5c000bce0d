// Enemies: the mole and its hole, the chameleon with its tongue, the burrower, the gate, meteors.
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {
namespace {

const Rgba kMole = Hex(0x8a6a5c), kMoleDark = Hex(0x5e463e), kMoleLight = Hex(0xb8978a);
const Rgba kHole = Hex(0x3a2418);
const Rgba kCham = Hex(0x5cc46a), kChamDark = Hex(0x2f9a55), kChamLight = Hex(0xa8ec8a);

// The hole in the ground; rise 0..1 heaps the soil as the mole digs up.
Image Hole(int frame, float rise, bool open, float scatter) {
  Image img(128, 128);
  V2 c{64, 70};
  // The generator restarts from the same seed on each call, so the seven crumbs keep their angles
  // and sizes in every frame. A seed that depended on frame would make them jump around the rim
  // instead of trembling in place.
  noise::Rng rng(31);
  Sdf mound = sdf::Wobble(sdf::Ellipse(c, 44 + 6 * rise, 30 + 5 * rise), 2.5f, 0.09f, 7);
  Style dirt = Styled(pal::kDirt, pal::kDirtDark, pal::kDirtLight, 3.5f, 14 + 10 * rise);
  dirt.gloss = false;
  DrawBlob(img, mound, dirt);
  if (open) {
    Sdf hole = sdf::Ellipse(c + V2{0, 2}, 26, 16);
    // The ink goes down first on the ellipse grown by 2.5 px. The hole then covers its middle and
    // leaves that margin as the outline.
    img.Fill(sdf::Offset(hole, 2.5f), pal::kInk);
    img.Fill(hole, [&](V2 p, float) { return MixColor(kHole, Hex(0x120a08), Smooth(-8.0f, 10.0f, p.y - c.y)); });
  } else if (rise > 0) {
    // Cracks in the heap before the mole breaks through.
    img.Fill(sdf::Stroke({c + V2{-14, -2}, c + V2{-4, 4}, c + V2{6, -3}, c + V2{16, 3}}, 1.8f * rise + 0.6f, 1.0f), pal::kDirtDark);
  }
  for (int i = 0; i < 7; ++i) {
    float a = rng.Range(0, 2 * kPi);
    // The sign flips with the parity of both frame and crumb, so neighbours tremble in opposite
    // directions: crumb 0 is shifted by 0.8 px in frame 0 and by -0.8 px in frame 1.
    float wig = (frame % 2 ? 1.0f : -1.0f) * (i % 2 ? 0.8f : -0.8f);
    // Scatter pushes the crumbs outwards on an ellipse, from 40 by 26 px at 0 to 58 by 38 px at 1,
    // so soil seems thrown clear of the mound.
    V2 pc = c + V2{std::cos(a) * (40 + 18 * scatter), std::sin(a) * (26 + 12 * scatter)} + V2{wig, -wig};
    float r = rng.Range(3, 6);
    Style crumb = Styled(pal::kDirtLight, pal::kDirt, pal::kCream, 2, r);
    crumb.gloss = false;
    DrawBlob(img, sdf::Circle(pc, r), crumb);
  }
  return img;
}

// The mole itself, up to out (0..1) of its head above the ground, bob -1..1.
Image Mole(float out, float bob) {
  Image img(128, 128);
  // Picture y grows downwards, so a positive bob has to be subtracted to lift the mole: bob 1 puts
  // the centre at y 60, bob -1 at y 72.
  V2 c{64, 66 - 6 * bob};
  // The mole comes out by growing, not by being clipped at the ground. Nearly every offset and
  // radius below is multiplied by s, which is 0.78 for out 0.45 and 1 when fully out; a new
  // feature must be scaled too or it will drift off the face.
  float s = 0.6f + 0.4f * out;
  Sdf head = sdf::Ellipse(c, 30 * s, 28 * s);
  // Paws come before the head so that the head covers their inner edges. The claws start 4 * s
  // apart and end 5 * s apart, which fans them slightly.
  for (int side = -1; side <= 1; side += 2) {
    Sdf paw = sdf::Ellipse(c + V2{static_cast<float>(side) * 26 * s, 16 * s}, 11 * s, 8 * s);
    DrawBlob(img, paw, Styled(pal::kPink, pal::kPinkDark, pal::kWhite, 3, 5));
    for (int k = -1; k <= 1; ++k)
      img.Fill(sdf::Capsule(c + V2{static_cast<float>(side) * 26 * s + static_cast<float>(k) * 4 * s, 20 * s},
                            c + V2{static_cast<float>(side) * 26 * s + static_cast<float>(k) * 5 * s, 26 * s}, 1.6f),
               pal::kCream);
  }
  // The noise lies in 0..1, so brightness varies between 0.92 and 1.08 of the shaded colour, in
  // patches about 2.5 px wide.
  DrawBlob(img, head, Styled(kMole, kMoleDark, kMoleLight, 3.5f, 16), [&](V2 p, Rgba b) {
    return b.Scaled(0.92f + 0.16f * noise::Value(p.x * 0.4f, p.y * 0.4f, 5));
  });
  img.Fill(sdf::Ellipse(c + V2{0, 8 * s}, 16 * s, 12 * s), kMoleLight);
  DrawBlob(img, sdf::Ellipse(c + V2{0, 2 * s}, 7 * s, 5.5f * s), Styled(pal::kPink, pal::kPinkDark, pal::kWhite, 2.5f, 4));
  // Squinting, short-sighted eyes.
  for (int side = -1; side <= 1; side += 2) {
    V2 e = c + V2{static_cast<float>(side) * 11 * s, -9 * s};
    std::vector<V2> arc;
    for (int i = 0; i <= 6; ++i) {
      // The angles run from 1.15 to 1.85 pi, where the sine is negative. Multiplied by -3 it gives
      // positive y, so the line sags below e, deepest (3 * s) at the middle point i = 3.
      float a = kPi * (1.15f + 0.7f * static_cast<float>(i) / 6.0f);
      arc.push_back(e + V2{std::cos(a) * 5 * s, std::sin(a) * -3 * s});
    }
    img.Fill(sdf::Stroke(arc, 1.8f, 1.8f), pal::kInk);
  }
  img.Fill(sdf::RoundBox(c + V2{0, 12 * s}, {3.5f * s, 3 * s}, 1), pal::kWhite);
  img.Fill(sdf::Ring(sdf::RoundBox(c + V2{0, 12 * s}, {3.5f * s, 3 * s}, 1), 1.2f), pal::kInk);
  return img;
}

void DrawMole(Writer& out) {
  Sheet sheet(128, 128, 4, 5);
  // Read as a loop, the bobs go middle, up, middle, down, so the last frame leads back into the
  // first without a jump.
  const float bobs[4] = {0, 1, 0, -1};
  for (int i = 0; i < 4; ++i) sheet.Put(Hole(i, 0, true, 0), i, 0, "moleTerrainOnlyFrame" + std::to_string(i + 1));
  // The heap swells with rises of 0.35, 0.7 and 1.05 while the hole stays closed, which makes Hole
  // draw cracks that widen with each frame.
  for (int i = 0; i < 3; ++i)
    sheet.Put(Hole(i, 0.35f * static_cast<float>(i + 1), false, 0.1f * static_cast<float>(i)), i, 1,
              "moleTerrainPreComeOutFrame" + std::to_string(i + 1));
  // The hole is now open and the heap sinks from rise 0.5 to 0.25, while the crumbs fly from
  // scatter 0.6 out to 1. The mole for these two moments sits in columns 2 and 3 of the same row,
  // as a separate layer.
  for (int i = 0; i < 2; ++i) sheet.Put(Hole(i, 0.5f - 0.25f * static_cast<float>(i), true, 0.6f + 0.4f * static_cast<float>(i)), i, 2, "moleTerrainComeOutFrame" + std::to_string(i + 1));
  for (int i = 0; i < 2; ++i) sheet.Put(Mole(0.45f + 0.35f * static_cast<float>(i), 0), 2 + i, 2, "moleComeOutFrame" + std::to_string(i + 1));
  for (int i = 0; i < 4; ++i) sheet.Put(Mole(1, bobs[i]), i, 3, "moleIdleFrame" + std::to_string(i + 1));
  for (int i = 0; i < 4; ++i) sheet.Put(Hole(i, 0, true, 0.5f), i, 4, "moleOutTerrainIdleFrame" + std::to_string(i + 1));
  out.Save("enemies/mole.png", sheet, 100,
           "mole: row 1 hole only (hidden), row 2 the heap cracking (peeking), row 3 hole and mole coming out, "
           "row 4 the mole out, row 5 the hole under the mole; hole frames go on the hole renderer, mole frames on top");
}

// Chameleon parts, all facing up: the tongue shoots along +y of the picture's up direction.
// Body and head share one origin: laid over each other they make the whole animal, head in front.
Image ChamBody(int mood) {
  Image img(192, 192);
  V2 c{96, 116};
  Rgba base = mood == 1 ? Hex(0xc8d85a) : (mood == 2 ? Hex(0x7ad06a) : kCham);
  Style st = Styled(base, kChamDark, kChamLight, 4, 22);
  // Legs and tail are drawn before the body, which hides the hips and the tail's root. The hips
  // lie 22 px from the centre line, inside the 32 px half-width of the body; a narrower body would
  // expose the joints.
  for (int side = -1; side <= 1; side += 2)
    for (int k = 0; k < 2; ++k) {
      float fs = static_cast<float>(side);
      float y = -20 + 44 * static_cast<float>(k);
      // Only the knee and foot move up by 8 px when attacking. The hip stays put, so the leg still
      // meets the body.
      float lift = mood == 2 ? -8.0f : 0.0f;
      V2 hip = c + V2{fs * 22, y};
      V2 knee = c + V2{fs * 44, y - 10 + lift};
      V2 foot = c + V2{fs * 52, y + 6 + lift};
      DrawBlob(img, sdf::Smooth(sdf::Capsule(hip, knee, 10, 8), sdf::Capsule(knee, foot, 8, 7), 4), st);
      for (int t = -1; t <= 1; ++t)
        DrawBlob(img, sdf::Circle(foot + V2{fs * 4 + static_cast<float>(t) * 3, 6 + std::fabs(static_cast<float>(t)) * -2}, 3.6f), st);
    }
  // The tail: a sweep to one side ending in a curl.
  V2 tailEnd = c + V2{30, 62};
  // The second circle trims the ring to an open hook. The ring follows a circle whose top is at y
  // 162, while the trimming circle only begins at y 168, so the upper part is cut away.
  Sdf tail = sdf::Smooth(sdf::Capsule(c + V2{0, 30}, tailEnd, 14, 9),
                         sdf::Intersect(sdf::Ring(sdf::Circle(tailEnd + V2{12, -4}, 12), 8), sdf::Circle(tailEnd + V2{12, 10}, 20)), 4);
  DrawBlob(img, tail, st);
  Sdf body = sdf::Ellipse(c, 32, 40);
  DrawBlob(img, body, st, [&](V2 p, Rgba b) {
    float band = std::sin((p.y - c.y) * 0.2f);
    return MixColor(b, b.Scaled(0.86f), Smooth(0.6f, 0.8f, band));
  });
  // A crest of bumps along the spine.
  for (int i = 0; i < 4; ++i)
    DrawBlob(img, sdf::Circle(c + V2{0, -14 + 14.0f * static_cast<float>(i)}, 5), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 2.5f, 4));
  return img;
}

Image ChamHead(int kind) {
  // kind: 0 idle, 1 alerted, 2 attacking (mouth open), 3 recovery (dizzy)
  Image img(192, 192);
  // The head sits 44 px above the body centre used in ChamBody, on a canvas of equal size. Its
  // lower edge at about y 102 overlaps the body's top at y 76, so the two layers join without an
  // offset.
  V2 c{96, 72};
  Rgba base = kind == 1 ? Hex(0xc8d85a) : kCham;
  Style st = Styled(base, kChamDark, kChamLight, 4, 18);
  Sdf head = sdf::Smooth(sdf::Ellipse(c, 36, 30), sdf::Ellipse(c + V2{0, -26}, 24, 22), 10);
  DrawBlob(img, head, st);
  if (kind == 2) {
    Sdf mouth = sdf::Ellipse(c + V2{0, -30}, 18, 14);
    img.Fill(sdf::Offset(mouth, 3), pal::kInk);
    img.Fill(mouth, Hex(0x8a2040));
    img.Fill(sdf::Ellipse(c + V2{0, -26}, 9, 8), pal::kPink);
  } else {
    std::vector<V2> smile;
    for (int i = 0; i <= 8; ++i) {
      float t = static_cast<float>(i) / 8.0f;
      // When dizzy the mouth makes two full waves. With i from 0 to 8 the sine takes the values 0,
      // 1, 0, -1 and so on, so nine points are just enough to hit every crest; fewer would flatten
      // the wave.
      smile.push_back(c + V2{-18 + 36 * t, -34 + (kind == 3 ? 3 * std::sin(t * 4 * kPi) : -5 * std::sin(t * kPi))});
    }
    img.Fill(sdf::Stroke(smile, 2, 2), pal::kInk);
  }
  for (int side = -1; side <= 1; side += 2) {
    V2 e = c + V2{static_cast<float>(side) * 30, 0};
    DrawBlob(img, sdf::Circle(e, 15), Styled(base, kChamDark, kChamLight, 3.5f, 8));
    if (kind == 3) {
      std::vector<V2> spiral;
      for (int i = 0; i <= 20; ++i) {
        float t = static_cast<float>(i) / 20.0f;
        // The radius grows from 0 to 8 px over two turns, which keeps the spiral within the white
        // disc of radius 9 drawn below it.
        spiral.push_back(e + Rot({8 * t, 0}, t * 4 * kPi));
      }
      img.Fill(sdf::Circle(e, 9), pal::kWhite);
      img.Fill(sdf::Stroke(spiral, 1.5f, 1.5f), pal::kInk);
    } else {
      DrawEye(img, e, 9, {0, kind == 0 ? -0.2f : -0.8f}, 0, 2.5f);
      // Multiplying x by side mirrors the brow, so on both eyes the end nearer the middle of the
      // head is the higher one.
      if (kind == 1) img.Fill(sdf::Capsule(e + V2{-10.0f * static_cast<float>(side), -16}, e + V2{8.0f * static_cast<float>(side), -11}, 2.4f), pal::kInk);
    }
  }
  return img;
}

void DrawChameleon(Writer& out) {
  Sheet sheet(192, 192, 4, 2);
  sheet.Put(ChamBody(0), 0, 0, "idleBody");
  sheet.Put(ChamBody(1), 1, 0, "alertedBody");
  sheet.Put(ChamBody(2), 2, 0, "attackingBody");
  Image eye(192, 192);
  DrawBlob(eye, sdf::Circle({96, 96}, 30), Styled(kCham, kChamDark, kChamLight, 4, 14));
  DrawEye(eye, {96, 96}, 19, {0.3f, -0.6f}, 0, 3);
  sheet.Put(eye, 3, 0, "eye");
  sheet.Put(ChamHead(0), 0, 1, "idleHead");
  sheet.Put(ChamHead(1), 1, 1, "alertedHead");
  sheet.Put(ChamHead(2), 2, 1, "attackingHead");
  sheet.Put(ChamHead(3), 3, 1, "recoveryHead");
  // The mouth position in this text is typed by hand. If the centre or the mouth in ChamHead
  // moves, it has to be updated as well.
  out.Save("enemies/chameleon.png", sheet, 100,
           "chameleon, facing up: bodies idle, alerted, attacking and a turret eye; heads idle, alerted, attacking "
           "(open mouth), recovery (dizzy); a body and a head at the same origin make the whole animal, the "
           "tongue leaves the mouth at (96, 40) of the head frame");

  Image tongue(32, 128);
  // The strip fills the full height with square ends, and its shading depends on x alone.
  // Stretching it along y therefore distorts nothing and shows no outline across the ends.
  Sdf strip = sdf::RoundBox({16, 64}, {9, 64}, 0);
  tongue.Fill(strip, [](V2 p, float) {
    float k = std::fabs(p.x - 16) / 9.0f;
    Rgba c = MixColor(pal::kPink, pal::kPinkDark, Smooth(0.4f, 1.0f, k));
    return MixColor(c, pal::kInk, Smooth(0.78f, 0.92f, k));
  });
  tongue.Fill(sdf::RoundBox({13, 64}, {1.5f, 64}, 0), Hex(0xffc0d2, 0.8f));
  out.Save("enemies/tongue.png", tongue, 100, "tongue strip, stretched along y from its bottom edge");
  // This amends the entry of the strip just saved, so it must stay ahead of the next Save. With y
  // at 0 the bottom edge stays fixed while the tongue lengthens.
  out.Last()["pivot"] = {{"x", 0.5}, {"y", 0.0}};
  Image tip(64, 64);
  DrawBlob(tip, sdf::Circle({32, 32}, 20), Styled(pal::kPink, pal::kPinkDark, Hex(0xffd0dc), 4, 10));
  out.Save("enemies/tongue_tip.png", tip, 100, "sticky tongue tip");
}

void DrawBurrower(Writer& out) {
  Sheet sheet(128, 128, 4, 1);
  sheet.Put(Hole(0, 0.3f, false, 0), 0, 0, "soil");
  for (int f = 0; f < 3; ++f) {
    // Unlike the mole, the worm is painted straight onto the hole image, so each frame is complete
    // and needs no second layer.
    Image img = Hole(f, 0, true, 0.3f);
    // The steps are 0.4, 0.7 and 1. Together with the moving centre they lift the worm's upper end
    // from y 57.2 in the first frame to y 44 in the last, and the eyes follow that end.
    float out01 = 0.4f + 0.3f * static_cast<float>(f);
    V2 c{64, 66 - 8 * out01};
    Style st = Styled(pal::kPurple, pal::kPurpleDark, Hex(0xcaa8ff), 3.5f, 12);
    Sdf worm = sdf::Capsule(c + V2{0, 10}, c + V2{0, -14 * out01}, 17, 15);
    DrawBlob(img, worm, st, [&](V2 p, Rgba b) { return MixColor(b, b.Scaled(0.85f), Smooth(0.45f, 0.75f, std::sin(p.y * 0.5f))); });
    DrawEye(img, c + V2{-7, -14 * out01 - 2}, 5.5f, {0, -0.4f}, f == 0 ? 0.5f : 0);
    DrawEye(img, c + V2{7, -14 * out01 - 2}, 5.5f, {0, -0.4f}, f == 0 ? 0.5f : 0);
    sheet.Put(img, f + 1, 0, "frame" + std::to_string(f + 1));
  }
  out.Save("enemies/burrower.png", sheet, 100, "burrower: closed soil, then frames 1-3 coming out of its hole");
}

void DrawGateAndMeteor(Writer& out) {
  Image gate(256, 64);
  Sdf bar = sdf::RoundBox({128, 32}, {118, 18}, 8);
  DrawBlob(gate, bar, Styled(pal::kWood, pal::kWoodDark, pal::kWoodLight, 4, 12));
  // The shape shrunk by 5 px leaves a wooden border around the stripes. The factor 0.7071 is 1 /
  // sqrt(2), which turns x - y into true distance across the 45 degree stripes, so the other two
  // numbers are in pixels.
  gate.Fill(sdf::Offset(bar, -5), [](V2 p, float) {
    return MixColor(pal::kCream, pal::kRed, Band((p.x - p.y) * 0.7071f, 25.5f, 12.7f));
  });
  for (float x : {24.0f, 232.0f}) DrawBlob(gate, sdf::Circle({x, 32}, 9), Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 3, 5));
  out.Save("enemies/door.png", gate, 100, "closing gate bar, scaled along y as it closes");

  Sheet meteor(96, 96, 2, 1);
  Image fall(96, 96);
  // The flame tapers upwards to y 10 because the meteor falls down the picture. The rock is drawn
  // over its wide lower end.
  Sdf flame = sdf::Smooth(sdf::Circle({48, 56}, 22), sdf::Capsule({48, 56}, {48, 10}, 18, 2), 8);
  fall.Fill(flame, [](V2 p, float) { return MixColor(pal::kGold, pal::kRed, Smooth(60, 10, p.y)); });
  DrawBlob(fall, sdf::Wobble(sdf::Circle({48, 60}, 16), 2, 0.15f, 4), Styled(Hex(0x8a6a6a), Hex(0x5a3a40), Hex(0xc8a0a0), 3, 10));
  meteor.Put(fall, 0, 0, "falling");
  Image impact(96, 96);
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * kPi / 4;
    V2 d{std::cos(a), std::sin(a)};
    // The spikes begin 18 px from the centre, within the core of radius 20 drawn after them, so
    // their blunt inner ends stay hidden.
    DrawBlob(impact, sdf::Capsule(V2{48, 48} + d * 18, V2{48, 48} + d * 40, 6, 2), Styled(pal::kGold, pal::kOrange, pal::kGoldLight, 2.5f, 4));
  }
  DrawBlob(impact, sdf::Wobble(sdf::Circle({48, 48}, 20), 2, 0.15f, 8), Styled(pal::kOrange, pal::kRed, pal::kGoldLight, 3, 10));
  meteor.Put(impact, 1, 0, "impact");
  out.Save("enemies/meteor.png", meteor, 100, "meteor: falling, impact (white at impact by its colour)");
}

}  // namespace

void DrawEnemies(Writer& out) {
  DrawMole(out);
  DrawChameleon(out);
  DrawBurrower(out);
  DrawGateAndMeteor(out);
}

}  // namespace slugrace::art
