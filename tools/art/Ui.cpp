// Interface pictures: panels, buttons, icons, bars, gauges, the title and zipper, the spinner, and
// the world icons of the map.
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {
namespace {

// Shared button palette: the wide and round buttons use all four, and the spinner starts its dots
// from kBtn, so a change here recolours that too.
const Rgba kBtn = Hex(0xffb340), kBtnDark = Hex(0xe07a1e), kBtnLight = Hex(0xffe08a), kBtnLip = Hex(0xb85a18);

// A 9-slice note for the manifest: the border widths that must not stretch.
void SliceNote(Writer& out, int border) {
  // This writes into the manifest entry that out.Last() returns, so it has to follow directly
  // after the Save it describes. A Save in between would put the borders on the wrong picture.
  out.Last()["slice"] = {{"left", border}, {"right", border}, {"top", border}, {"bottom", border}};
}

// Each shape is painted back to front: shadow, then an ink copy grown by 4 pixels, then the body,
// then highlights. The ink shows only where the body doesn't cover it, which is what makes the
// outline, so the order of the fills matters.
void DrawPanels(Writer& out) {
  {
    Image img(128, 128);
    Sdf outer = sdf::RoundBox({64, 64}, {58, 58}, 26);
    img.Fill(sdf::Moved(sdf::Offset(outer, 4), {0, 5}), pal::kShadow);
    img.Fill(sdf::Offset(outer, 4), pal::kInk);
    img.Fill(outer, pal::kCreamDark);
    // Set 4 pixels higher than the outer box and a little smaller. The outer box spans y 6 to 122
    // and this one 8 to 112, so 2 pixels of the darker cream show above and 10 below, like a thick
    // lower edge.
    img.Fill(sdf::RoundBox({64, 60}, {52, 52}, 22), pal::kCream);
    out.Save("ui/panel.png", img, 100, "panel, nine-slice");
    // The corner curves must lie inside the border or they would stretch. The inner one is the
    // deepest: it starts at 12 and has radius 22, so it ends at 34, within 40.
    SliceNote(out, 40);
  }
  for (int pressed = 0; pressed <= 1; ++pressed) {
    Image img(192, 96);
    // Pressing lowers the face while the lip stays put. Unpressed, the face ends at y 80 and the
    // lip at 88, leaving 8 pixels of lip. Pressed, the face is centred on 49 with half height 34
    // and ends at 83, leaving 5.
    float dy = pressed ? 5.0f : 0.0f;
    Sdf lip = sdf::RoundBox({96, 52}, {86, 36}, 24);
    Sdf face = sdf::RoundBox({96, 44 + dy}, {86, 36 - dy * 0.4f}, 24);
    // The outline is grown from lip and face together, so a single line runs round both and no ink
    // appears between them.
    img.Fill(sdf::Offset(sdf::Union(lip, face), 4), pal::kInk);
    img.Fill(lip, kBtnLip);
    img.Fill(face, [&](V2 p, float) {
      float t = Clamp01((p.y - (10 + dy)) / 70);
      // The pressed state swaps the two colours, so the dark shade moves to the top of the face.
      // The blend sits between 45% and 90% of the way down, which keeps the upper part flat.
      return MixColor(pressed ? kBtnDark : kBtn, pressed ? kBtn : kBtnDark, Smooth(0.45f, 0.9f, t));
    });
    img.Fill(sdf::RoundBox({96, 22 + dy}, {70, 7}, 7), kBtnLight.WithAlpha(pressed ? 0.4f : 0.8f));
    out.Save(pressed ? "ui/button_pressed.png" : "ui/button.png", img, 100,
             pressed ? "button held down, nine-slice" : "button, nine-slice");
    // The side curves start at x 10 with radius 24 and end at 34, inside the 36 pixel border.
    SliceNote(out, 36);
  }
  for (int pressed = 0; pressed <= 1; ++pressed) {
    Image img(128, 128);
    float dy = pressed ? 6.0f : 0.0f;
    // The same lip and face scheme as the wide button. The lip reaches y 124, and the 4 pixel
    // outline takes it to 128, the very edge of the canvas, so there is no room to lower or
    // enlarge it.
    Sdf lip = sdf::Circle({64, 70}, 54), face = sdf::Circle({64, 62 + dy}, 54 - dy * 0.3f);
    img.Fill(sdf::Offset(sdf::Union(lip, face), 4), pal::kInk);
    img.Fill(lip, kBtnLip);
    img.Fill(face, [&](V2 p, float) {
      // When pressed, both ends of the mix are kBtnDark, so the face becomes one flat colour.
      return MixColor(pressed ? kBtnDark : kBtn, kBtnDark, Smooth(64 + dy, 110 + dy, p.y));
    });
    img.Fill(sdf::Ellipse({50, 32 + dy}, 22, 10, -0.4f), kBtnLight.WithAlpha(pressed ? 0.4f : 0.8f));
    out.Save(pressed ? "ui/button_round_pressed.png" : "ui/button_round.png", img, 100, "round button; put an icon on top");
  }
  {
    Image back(256, 48), fill(256, 48);
    // The trough and both fills share this shape and canvas size, so a fill laid over the trough
    // lines up exactly. Only the trough carries the ink outline; the fills would show none on
    // their own.
    Sdf bar = sdf::RoundBox({128, 24}, {122, 18}, 18);
    back.Fill(sdf::Offset(bar, 4), pal::kInk);
    back.Fill(bar, Hex(0x5a4a60));
    back.Fill(sdf::RoundBox({128, 28}, {116, 10}, 10), Hex(0x463850));
    fill.Fill(bar, [](V2 p, float) { return MixColor(Hex(0x8ee05a), Hex(0x4fae4a), Smooth(14, 40, p.y)); });
    fill.Fill(sdf::RoundBox({128, 15}, {108, 4}, 4), Hex(0xd8ffb0, 0.8f));
    out.Save("ui/bar_back.png", back, 100, "progress bar trough, nine-slice");
    SliceNote(out, 20);
    out.Save("ui/bar_fill.png", fill, 100, "progress bar fill (tintable green), nine-slice");
    SliceNote(out, 20);
    Image tint(256, 48);
    // Same shape, shading span and highlight as the green fill, but in greys, so that a tint
    // supplies the hue while the light and dark parts remain.
    tint.Fill(bar, [](V2 p, float) { return MixColor(pal::kTintLight, pal::kTintShade, Smooth(14, 40, p.y)); });
    tint.Fill(sdf::RoundBox({128, 15}, {108, 4}, 4), Hex(0xffffff, 0.8f));
    out.Save("ui/bar_fill_tint.png", tint, 100, "progress bar fill in greys, to tint by a player colour; nine-slice");
    SliceNote(out, 20);
  }
  {
    // Stamina and speed gauge: a dial with a coloured arc, and a needle pointing up.
    Image dial(192, 192);
    V2 c{96, 96};
    DrawBlob(dial, sdf::Circle(c, 84), Styled(pal::kCream, pal::kCreamDark, pal::kWhite, 5, 14));
    Sdf arc = sdf::Intersect(sdf::Ring(sdf::Circle(c, 66), 14), sdf::Circle(c + V2{0, -40}, 106));
    dial.Fill(arc, [&](V2 p, float) {
      float a = std::atan2(p.x - c.x, -(p.y - c.y));  // 0 straight up, negative to the left
      // Maps the sweep from -2.2 to 2.2 radians, about 126 degrees either side of up, onto 0 to 1.
      // The left end is green, straight up gives 0.5 and pure gold, and the right end is red.
      // Angles beyond the sweep clamp to the end colours.
      float t = Clamp01((a + 2.2f) / 4.4f);
      return t < 0.5f ? MixColor(pal::kLeaf, pal::kGold, t * 2) : MixColor(pal::kGold, pal::kRed, t * 2 - 1);
    });
    for (int i = 0; i <= 8; ++i) {
      // Nine ticks, 0.55 radians apart, over the same sweep as the colours; i = 4 gives angle 0,
      // straight up. Change 2.2 and 4.4 here and in the arc's colouring together, or the ticks
      // will no longer match the colours.
      float a = -2.2f + 4.4f * static_cast<float>(i) / 8.0f;
      V2 d{std::sin(a), -std::cos(a)};
      dial.Fill(sdf::Capsule(c + d * 46, c + d * 54, 2.4f), pal::kInk);
    }
    out.Save("ui/gauge.png", dial, 100, "gauge dial for stamina and speed");
    Image needle(32, 128);
    // The two radii make the needle taper from 7 at the hub to 3 at the tip.
    Sdf n = sdf::Capsule({16, 112}, {16, 22}, 7, 3);
    DrawBlob(needle, n, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 3, 4));
    DrawBlob(needle, sdf::Circle({16, 112}, 10), Styled(Hex(0x5a4a60), pal::kInk, Hex(0x9a8aa0), 3, 5));
    out.Save("ui/needle.png", needle, 100, "gauge needle, pointing up from its pivot");
    // Pivot fractions count y from the bottom, while drawing counts it from the top. The hub is at
    // (16, 112) on a 32 by 128 canvas, so x is 16/32 = 0.5 and y is 1 - 112/128 = 0.125. Move the
    // hub and this must follow.
    out.Last()["pivot"] = {{"x", 0.5}, {"y", 0.125}};
  }
}

// ---- Icons (128 x 128, drawn full colour on transparent) ----

Image IconCoin() {
  Image img(128, 128);
  // The rim is a larger, darker disc under the face. The face has outline width 0, so no ink line
  // separates the two.
  DrawBlob(img, sdf::Circle({64, 64}, 50), Styled(pal::kGoldDark, Hex(0xc07a1e), pal::kGoldLight, 5, 10));
  DrawBlob(img, sdf::Circle({64, 64}, 38), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 0, 18));
  Sdf s = sdf::Polygon(sdf::StarPoints({64, 64}, 24, 11, 5, 0));
  img.Fill(sdf::Offset(s, 3), pal::kGoldDark);
  img.Fill(s, pal::kGoldLight);
  return img;
}

// The flag changes only the colours. Both states share one outline, so swapping the pictures
// doesn't shift the star.
Image IconStar(bool on) {
  Image img(128, 128);
  Sdf s = sdf::Offset(sdf::Polygon(sdf::StarPoints({64, 68}, 52, 24, 5, 0)), -4);
  s = sdf::Offset(s, 4);
  if (on)
    DrawBlob(img, s, Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 5, 20));
  else
    DrawBlob(img, s, Styled(Hex(0x9a90a8), Hex(0x6e647c), Hex(0xc8c0d4), 5, 20));
  return img;
}

Image IconLock() {
  Image img(128, 128);
  // The box removes everything below y 52, leaving the upper half of the ring. The straight legs,
  // 11 wide like the ring, carry on from its cut ends.
  Sdf shackle = sdf::Subtract(sdf::Ring(sdf::Circle({64, 50}, 26), 11), sdf::RoundBox({64, 78}, {40, 26}, 0));
  Sdf legs = sdf::Union(sdf::RoundBox({38.5f, 62}, {5.5f, 12}, 0), sdf::RoundBox({89.5f, 62}, {5.5f, 12}, 0));
  DrawBlob(img, sdf::Union(shackle, legs), Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 5, 6));
  // Drawn after the shackle, because the legs run down to y 74 and the body, whose top is at 54,
  // has to hide their ends.
  DrawBlob(img, sdf::RoundBox({64, 84}, {40, 30}, 10), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 5, 14));
  Sdf hole = sdf::Union(sdf::Circle({64, 78}, 7), sdf::Capsule({64, 80}, {64, 96}, 3.5f));
  img.Fill(hole, pal::kInk);
  return img;
}

Image IconArrow(bool back) {
  Image img(128, 128);
  // The polygon points left, with its tip at x 22. The forward arrow is the same shape given a
  // half turn, so an edit to these points changes both icons.
  Sdf a = sdf::Offset(sdf::Polygon({{22, 64}, {64, 24}, {64, 48}, {104, 48}, {104, 80}, {64, 80}, {64, 104}}), 3);
  if (!back) a = sdf::Transformed(a, {64, 64}, kPi, 1);
  DrawBlob(img, a, Styled(pal::kWhite, Hex(0xd8d4e0), pal::kWhite, 5, 10));
  return img;
}

Image IconPlay() {
  Image img(128, 128);
  Sdf t = sdf::Offset(sdf::Polygon({{40, 24}, {104, 64}, {40, 104}}), 6);
  DrawBlob(img, t, Styled(pal::kWhite, Hex(0xd8d4e0), pal::kWhite, 5, 10));
  return img;
}

Image IconSettings() {
  Image img(128, 128);
  // A circle whose radius varies with angle. cos(8a) peaks eight times a turn, giving eight teeth:
  // at angle 0 it is 1 and the radius is 49, at a sixteenth of a turn it is -1 and the radius is
  // 40. The narrow Smooth range makes steep flanks. The jump of atan2 at half a turn leaves no
  // seam, since cos(8a) is equal on both sides.
  Sdf gear = [](V2 p) {
    V2 q = p - V2{64, 64};
    float a = std::atan2(q.y, q.x);
    float r = 40 + 9 * Smooth(-0.2f, 0.2f, std::cos(a * 8));
    return Len(q) - r;
  };
  gear = sdf::Subtract(gear, sdf::Circle({64, 64}, 16));
  DrawBlob(img, gear, Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 5, 12));
  return img;
}

Image IconTrophy() {
  Image img(128, 128);
  Style gold = Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 5, 16);
  Sdf handles = sdf::Union(sdf::Ring(sdf::Circle({30, 44}, 14), 7), sdf::Ring(sdf::Circle({98, 44}, 14), 7));
  // The box cuts the circle flat at y 14 for the rim and leaves its round underside, which ends at
  // y 74, where the stem has already begun.
  Sdf cup = sdf::Intersect(sdf::Circle({64, 34}, 40), sdf::RoundBox({64, 50}, {38, 36}, 0));
  Sdf stem = sdf::RoundBox({64, 84}, {8, 12}, 2);
  Sdf base = sdf::RoundBox({64, 104}, {30, 10}, 5);
  // Joined before drawing so that one outline runs round the whole trophy. Drawn one by one, the
  // parts would have ink lines where they meet.
  DrawBlob(img, sdf::Union({handles, cup, stem, base}), gold);
  Sdf s = sdf::Polygon(sdf::StarPoints({64, 44}, 14, 6, 5, 0));
  img.Fill(s, pal::kGoldLight);
  return img;
}

Image IconPerson() {
  Image img(128, 128);
  Style st = Styled(pal::kBlue, pal::kBlueDark, Hex(0xa8ccff), 5, 14);
  // The box keeps y 70 to 118 of the ellipse, which gives shoulders with a flat base. The head
  // reaches down to 70 and is drawn second, so its outline lies over them.
  DrawBlob(img, sdf::Intersect(sdf::Ellipse({64, 112}, 42, 44), sdf::RoundBox({64, 94}, {50, 24}, 0)), st);
  DrawBlob(img, sdf::Circle({64, 44}, 26), st);
  return img;
}

Image IconCrown() {
  Image img(128, 128);
  Sdf crown = sdf::Offset(sdf::Polygon({{18, 96}, {14, 38}, {42, 62}, {64, 26}, {86, 62}, {114, 38}, {110, 96}}), 3);
  DrawBlob(img, crown, Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 5, 16));
  for (V2 c : {V2{40, 82}, V2{64, 82}, V2{88, 82}})
    DrawBlob(img, sdf::Circle(c, 6), Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 2.5f, 3));
  for (V2 c : {V2{14, 36}, V2{64, 24}, V2{114, 36}}) DrawBlob(img, sdf::Circle(c, 7), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 3.5f, 4));
  return img;
}

Image IconShare() {
  Image img(128, 128);
  V2 a{36, 64}, b{92, 32}, c{92, 96};
  Sdf links = sdf::Union(sdf::Capsule(a, b, 6), sdf::Capsule(a, c, 6));
  Sdf dots = sdf::Union({sdf::Circle(a, 18), sdf::Circle(b, 18), sdf::Circle(c, 18)});
  // Links and dots are merged first, so the outline doesn't cross the joints.
  DrawBlob(img, sdf::Union(links, dots), Styled(pal::kWhite, Hex(0xd8d4e0), pal::kWhite, 5, 8));
  return img;
}

Image IconQr() {
  Image img(128, 128);
  DrawBlob(img, sdf::RoundBox({64, 64}, {54, 54}, 12), Styled(pal::kWhite, Hex(0xe8e4ee), pal::kWhite, 5, 8));
  auto finder = [&](V2 c) {
    img.Fill(sdf::Ring(sdf::RoundBox(c, {13, 13}, 3), 5), pal::kInk);
    img.Fill(sdf::RoundBox(c, {5, 5}, 1), pal::kInk);
  };
  // The finder centres fall on the cell grid below, which starts at 22 with steps of 12: 34 is
  // cell 1 and 94 is cell 6.
  finder({34, 34});
  finder({94, 34});
  finder({34, 94});
  // A fixed seed, so the pattern comes out the same on each run and the picture doesn't change
  // without cause. It is decoration and encodes nothing.
  noise::Rng rng(7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      V2 c{22 + 12.0f * static_cast<float>(x), 22 + 12.0f * static_cast<float>(y)};
      bool inFinder = (x < 3 && y < 3) || (x > 3 && y < 3) || (x < 3 && y > 3);
      // Cells in the finder corners are skipped before a random number is drawn, so only the 22
      // free cells use one. Changing the corner test or the loop order therefore changes the whole
      // pattern, not just the cells concerned.
      if (inFinder || rng.Unit() < 0.45f) continue;
      img.Fill(sdf::RoundBox(c, {5, 5}, 1), pal::kInk);
    }
  return img;
}

Image IconClose() {
  Image img(128, 128);
  Sdf x = sdf::Union(sdf::Capsule({36, 36}, {92, 92}, 12), sdf::Capsule({92, 36}, {36, 92}, 12));
  DrawBlob(img, x, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 5, 8));
  return img;
}


// Shared by the speaker and copy icons. The arrow and play icons write out the same values
// themselves, so a change here doesn't reach them.
const Style kWhiteIcon = Styled(pal::kWhite, Hex(0xd8d4e0), pal::kWhite, 5, 10);

Image IconGlobe() {
  Image img(128, 128);
  V2 c{64, 64};
  DrawBlob(img, sdf::Circle(c, 48), Styled(pal::kWater, pal::kWaterDark, pal::kWaterLight, 5, 18));
  // The land is clipped to radius 46 inside the globe's 48, and the grid lines to 47, so neither
  // covers the ink outline.
  Sdf land = sdf::Intersect(sdf::Union({sdf::Ellipse({46, 48}, 18, 14, 0.4f), sdf::Ellipse({82, 76}, 16, 20, -0.3f), sdf::Ellipse({50, 92}, 10, 6)}),
                            sdf::Circle(c, 46));
  DrawBlob(img, land, Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 0, 8));
  img.Fill(sdf::Intersect(sdf::Union(sdf::Ring(sdf::Ellipse(c, 20, 48), 3), sdf::Ring(sdf::Ellipse(c, 48, 18), 3)), sdf::Circle(c, 47)),
           Hex(0xffffff, 0.5f));
  return img;
}

Image IconPeople() {
  Image img(128, 128);
  Style back = Styled(pal::kPurple, pal::kPurpleDark, Hex(0xcaa8ff), 5, 14);
  Style front = Styled(pal::kBlue, pal::kBlueDark, Hex(0xa8ccff), 5, 14);
  // The purple figure goes first so that the blue one, lower and larger, overlaps it and reads as
  // nearer.
  DrawBlob(img, sdf::Intersect(sdf::Ellipse({86, 104}, 30, 34), sdf::RoundBox({86, 90}, {36, 20}, 0)), back);
  DrawBlob(img, sdf::Circle({86, 48}, 19), back);
  DrawBlob(img, sdf::Intersect(sdf::Ellipse({50, 114}, 36, 38), sdf::RoundBox({50, 98}, {42, 20}, 0)), front);
  DrawBlob(img, sdf::Circle({50, 56}, 22), front);
  return img;
}

Image IconEnter() {
  Image img(128, 128);
  Sdf door = sdf::Subtract(sdf::RoundBox({78, 64}, {30, 46}, 8), sdf::RoundBox({78, 64}, {18, 34}, 4));
  DrawBlob(img, door, Styled(pal::kWood, pal::kWoodDark, pal::kWoodLight, 5, 8));
  // The tip reaches x 76, inside the door opening that spans 60 to 96. Drawn after the frame, the
  // arrow crosses the left post and seems to go in.
  Sdf arrow = sdf::Offset(sdf::Polygon({{14, 54}, {50, 54}, {50, 38}, {76, 64}, {50, 90}, {50, 74}, {14, 74}}), 2);
  DrawBlob(img, arrow, Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 5, 8));
  return img;
}

Image IconBell() {
  Image img(128, 128);
  Sdf bell = sdf::Union({sdf::Intersect(sdf::Circle({64, 60}, 36), sdf::RoundBox({64, 60}, {40, 40}, 0)),
                         sdf::RoundBox({64, 84}, {42, 10}, 8), sdf::Circle({64, 22}, 8)});
  DrawBlob(img, bell, Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 5, 14));
  DrawBlob(img, sdf::Circle({64, 104}, 10), Styled(pal::kGoldDark, Hex(0xc07a1e), pal::kGoldLight, 4, 5));
  return img;
}

Image IconInfo() {
  Image img(128, 128);
  DrawBlob(img, sdf::Circle({64, 64}, 50), Styled(pal::kBlue, pal::kBlueDark, Hex(0xa8ccff), 5, 16));
  img.Fill(sdf::Circle({64, 36}, 9), pal::kWhite);
  img.Fill(sdf::RoundBox({64, 76}, {8, 24}, 4), pal::kWhite);
  return img;
}

Image IconMic() {
  Image img(128, 128);
  // The box removes the ring above y 58 and leaves a U. The ring's inner radius is 26 and the
  // head's half width 18, so a gap stays between them.
  Sdf holder = sdf::Subtract(sdf::Ring(sdf::Circle({64, 58}, 30), 8), sdf::RoundBox({64, 30}, {40, 28}, 0));
  Sdf stand = sdf::Union(sdf::RoundBox({64, 98}, {4, 10}, 2), sdf::RoundBox({64, 110}, {22, 5}, 4));
  DrawBlob(img, sdf::Union(holder, stand), Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 5, 6));
  DrawBlob(img, sdf::RoundBox({64, 46}, {18, 32}, 18), Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 5, 12));
  for (int i = 0; i < 3; ++i) img.Fill(sdf::RoundBox({64, 30.0f + 11.0f * static_cast<float>(i)}, {10, 1.6f}, 1.5f), pal::kRedDark);
  return img;
}

Image IconSound(bool on) {
  Image img(128, 128);
  Sdf speaker = sdf::Offset(sdf::Polygon({{18, 48}, {40, 48}, {66, 24}, {66, 104}, {40, 80}, {18, 80}}), 3);
  DrawBlob(img, speaker, kWhiteIcon);
  if (on) {
    for (int k = 0; k < 2; ++k) {
      float r = 20 + 16 * static_cast<float>(k);
      // A triangle fanning out from the speaker cuts each ring down to an arc of about 42 degrees
      // above and below level. The two arcs have radii 20 and 36.
      Sdf wave = sdf::Intersect(sdf::Ring(sdf::Circle({66, 64}, r), 7), sdf::Polygon({{66, 64}, {126, 10}, {126, 118}}));
      DrawBlob(img, wave, kWhiteIcon);
    }
  } else {
    Sdf x = sdf::Union(sdf::Capsule({82, 48}, {110, 80}, 6), sdf::Capsule({110, 48}, {82, 80}, 6));
    DrawBlob(img, x, Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 5, 6));
  }
  return img;
}

Image IconRefresh() {
  Image img(128, 128);
  // The triangle cuts a gap at the upper right, between about 21 and 45 degrees above level. The
  // arrow head covers the gap's upper edge, near (89, 39), so moving one means moving the other.
  Sdf arc = sdf::Subtract(sdf::Ring(sdf::Circle({64, 64}, 36), 14), sdf::Polygon({{64, 64}, {128, 0}, {128, 40}}));
  Sdf head = sdf::Offset(sdf::Polygon({{88, 10}, {112, 44}, {76, 48}}), 2);
  DrawBlob(img, sdf::Union(arc, head), Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 5, 8));
  return img;
}

Image IconPlusMinus(bool plus) {
  Image img(128, 128);
  Sdf bar = sdf::RoundBox({64, 64}, {40, 12}, 8);
  // The minus bar with its own sizes swapped added across it, so both signs have the same
  // thickness and length.
  if (plus) bar = sdf::Union(bar, sdf::RoundBox({64, 64}, {12, 40}, 8));
  DrawBlob(img, bar, plus ? Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 5, 8) : Styled(pal::kRed, pal::kRedDark, Hex(0xffb0b0), 5, 8));
  return img;
}

Image IconCopy() {
  Image img(128, 128);
  DrawBlob(img, sdf::RoundBox({54, 52}, {28, 34}, 8), Styled(Hex(0xd8d4e0), Hex(0xa8a4b4), pal::kWhite, 5, 8));
  // The front sheet is drawn second and covers part of the grey one; the lines of text belong to
  // it alone.
  DrawBlob(img, sdf::RoundBox({76, 76}, {28, 34}, 8), kWhiteIcon);
  for (int i = 0; i < 3; ++i) img.Fill(sdf::RoundBox({76, 62.0f + 14.0f * static_cast<float>(i)}, {14, 3}, 2), Hex(0xa8a4b4));
  return img;
}

Image IconEdit() {
  Image img(128, 128);
  V2 a{34, 94}, b{94, 34};
  // The parts are laid out from a, the writing end, and b, the other end. The pink end and the tip
  // are drawn after the body because they cover its two round ends.
  Sdf body = sdf::Capsule(a + V2{8, -8}, b, 13);
  DrawBlob(img, body, Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 5, 8));
  DrawBlob(img, sdf::Capsule(b + V2{-6, 6}, b + V2{6, -6}, 13), Styled(pal::kPink, pal::kPinkDark, Hex(0xffd0e0), 5, 6));
  Sdf tip = sdf::Polygon({a + V2{-6, 6}, a + V2{18, 4}, a + V2{-4, -18}});
  DrawBlob(img, tip, Styled(pal::kCream, pal::kCreamDark, pal::kWhite, 4, 4));
  img.Fill(sdf::Circle(a + V2{-2, 2}, 4), pal::kInk);
  return img;
}

// The paths name what an icon is used for, which may differ from what the function draws: the
// globe is saved as online, the door as join and the bell as news.
void DrawIcons(Writer& out) {
  out.Save("ui/icons/coin.png", IconCoin());
  out.Save("ui/icons/star.png", IconStar(true), 100, "star, earned");
  out.Save("ui/icons/star_off.png", IconStar(false), 100, "star, not yet earned");
  out.Save("ui/icons/lock.png", IconLock());
  out.Save("ui/icons/back.png", IconArrow(true));
  out.Save("ui/icons/next.png", IconArrow(false));
  out.Save("ui/icons/play.png", IconPlay());
  out.Save("ui/icons/settings.png", IconSettings());
  out.Save("ui/icons/trophy.png", IconTrophy());
  out.Save("ui/icons/person.png", IconPerson());
  out.Save("ui/icons/crown.png", IconCrown());
  out.Save("ui/icons/share.png", IconShare());
  out.Save("ui/icons/qr.png", IconQr());
  out.Save("ui/icons/close.png", IconClose());
  out.Save("ui/icons/online.png", IconGlobe(), 100, "online match");
  out.Save("ui/icons/people.png", IconPeople(), 100, "local match, players");
  out.Save("ui/icons/join.png", IconEnter(), 100, "join a match");
  out.Save("ui/icons/news.png", IconBell(), 100, "news");
  out.Save("ui/icons/info.png", IconInfo());
  out.Save("ui/icons/mic.png", IconMic(), 100, "record a scream");
  out.Save("ui/icons/sound_on.png", IconSound(true));
  out.Save("ui/icons/sound_off.png", IconSound(false));
  out.Save("ui/icons/refresh.png", IconRefresh(), 100, "retry, refresh");
  out.Save("ui/icons/plus.png", IconPlusMinus(true));
  out.Save("ui/icons/minus.png", IconPlusMinus(false));
  out.Save("ui/icons/copy.png", IconCopy(), 100, "copy a code or link");
  out.Save("ui/icons/edit.png", IconEdit(), 100, "rename");
}


// The application icon: a happy slug on a green tile.
Image AppIcon() {
  Image img(512, 512);
  Sdf tile = sdf::RoundBox({256, 256}, {240, 240}, 96);
  img.Fill(sdf::Offset(tile, 8), pal::kInk);
  img.Fill(tile, [](V2 p, float) { return MixColor(Hex(0x9be06a), Hex(0x3f9a5a), Smooth(40, 480, p.y)); });
  img.Fill(sdf::Intersect(sdf::Ring(sdf::Ellipse({256, 420}, 220, 60), 14), tile), Hex(0xffffff, 0.25f));
  Style pink = Styled(pal::kPink, pal::kPinkDark, Hex(0xffd0e0), 10, 60);
  V2 h{256, 300};
  // The stalks start inside the body and end just under the eyes. Those end points, like the eye
  // centres, are absolute, while the body, smile and cheeks follow h. Moving h alone would pull
  // the face away from the eyes.
  Sdf stalks = sdf::Union(sdf::Capsule(h + V2{-60, -70}, {176, 120}, 24, 17), sdf::Capsule(h + V2{60, -70}, {340, 116}, 24, 17));
  // A smooth union rounds the joint between stalks and body, where a plain one would leave a
  // crease.
  Sdf slug = sdf::Smooth(sdf::Ellipse(h, 150, 120), stalks, 20);
  DrawSoftShadow(img, sdf::Moved(slug, {10, 16}), 12);
  DrawBlob(img, slug, pink);
  DrawEye(img, {176, 112}, 46, {0.25f, 0.3f}, 0, 10);
  DrawEye(img, {340, 108}, 46, {-0.15f, 0.3f}, 0, 10);
  std::vector<V2> smile;
  for (int i = 0; i <= 12; ++i) {
    // Since y grows downward, a larger sine is lower on the picture. The ends come out about 32
    // below h and the middle (i = 6) at 54, so the line sags into a smile.
    float a = kPi * (0.12f + 0.76f * static_cast<float>(i) / 12.0f);
    smile.push_back(h + V2{std::cos(a) * 56, 20 + std::sin(a) * 34});
  }
  img.Fill(sdf::Stroke(smile, 10, 10), pal::kInk);
  img.Fill(sdf::Ellipse(h + V2{-96, 30}, 24, 14), pal::kPinkDark.WithAlpha(0.55f));
  img.Fill(sdf::Ellipse(h + V2{96, 30}, 24, 14), pal::kPinkDark.WithAlpha(0.55f));
  return img;
}

void DrawTitleAndZipper(Writer& out) {
  {
    Image img(1024, 320);
    // The name, then a slug peeking over its last letters.
    DrawText(img, "SLUGRACE", {512, 190}, 150, Hex(0xfff27a), Hex(0xffa83c), 16);
    Style pink = Styled(pal::kPink, pal::kPinkDark, Hex(0xffd0e0), 6, 18);
    // Only the body, stalk roots, mouth and cheeks move with h. The stalk tips and eyes are
    // absolute, as in AppIcon, and have to be shifted by the same amount.
    V2 h{868, 98};
    Sdf slug = sdf::Smooth(sdf::Ellipse(h, 50, 34), sdf::Union(sdf::Capsule(h + V2{-20, -16}, {840, 40}, 9, 6), sdf::Capsule(h + V2{20, -16}, {900, 36}, 9, 6)), 8);
    DrawBlob(img, slug, pink);
    DrawEye(img, {840, 38}, 15, {0.35f, 0.35f}, 0, 4.5f);
    DrawEye(img, {900, 34}, 15, {-0.25f, 0.35f}, 0, 4.5f);
    std::vector<V2> smile;
    for (int i = 0; i <= 8; ++i) {
      float a = kPi * (0.15f + 0.7f * static_cast<float>(i) / 8.0f);
      smile.push_back(h + V2{std::cos(a) * 16, 4 + std::sin(a) * 9});
    }
    img.Fill(sdf::Stroke(smile, 3.2f, 3.2f), pal::kInk);
    img.Fill(sdf::Ellipse(h + V2{-30, 8}, 7, 4), pal::kPinkDark.WithAlpha(0.6f));
    img.Fill(sdf::Ellipse(h + V2{30, 8}, 7, 4), pal::kPinkDark.WithAlpha(0.6f));
    out.Save("ui/title.png", img, 100, "the game's name for the title screen");
    out.Save("ui/app_icon.png", AppIcon(), 100, "application icon");
  }
  {
    // Zipper teeth: a horizontal strip that tiles along x (two teeth per 32 pixels, top and bottom rows).
    Image img(32, 48);
    // Full width and with square corners, so copies laid side by side join without a gap.
    img.Fill(sdf::RoundBox({16, 24}, {16, 22}, 0), Hex(0x5a4a60));
    for (int row = 0; row < 2; ++row) {
      // Each tooth is 12 wide plus 2 of outline on either side, so one fills x 0 to 16 and the
      // other 16 to 32. Nothing crosses the tile's edge, which would show as a cut at each repeat.
      // The rows overlap in height, from 22 to 26, so the teeth seem to mesh.
      float x = row ? 24.0f : 8.0f, y = row ? 30.0f : 18.0f;
      Sdf tooth = sdf::RoundBox({x, y}, {6, 8}, 3);
      img.Fill(sdf::Offset(tooth, 2), pal::kInk);
      img.Fill(tooth, [&](V2 p, float) { return MixColor(Hex(0xe8e4f0), Hex(0xa8a0b8), Smooth(y - 8, y + 8, p.y)); });
    }
    out.Save("ui/zipper_teeth.png", img, 100, "zipper teeth, tiles along x");
    Image pull(96, 160);
    Sdf slider = sdf::RoundBox({48, 30}, {30, 22}, 10);
    Sdf tab = sdf::Subtract(sdf::RoundBox({48, 104}, {22, 46}, 20), sdf::RoundBox({48, 118}, {8, 18}, 8));
    // The slider ends at y 52 and the tab starts at 58. This piece bridges the gap, so the union
    // is one connected shape.
    Sdf link = sdf::Capsule({48, 40}, {48, 64}, 8);
    DrawBlob(pull, sdf::Union({slider, tab, link}), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 5, 12));
    out.Save("ui/zipper_pull.png", pull, 100, "zip pull, the part the player drags");
    Image hand(128, 128);
    Style skin = Styled(Hex(0xffe0c8), Hex(0xe8b898), pal::kWhite, 5, 12);
    Sdf palm = sdf::RoundBox({70, 84}, {30, 28}, 16);
    Sdf finger = sdf::Capsule({52, 72}, {52, 18}, 11);
    Sdf knuckles = sdf::Union({sdf::Capsule({74, 66}, {74, 54}, 10), sdf::Capsule({92, 70}, {94, 60}, 9)});
    Sdf thumb = sdf::Capsule({42, 92}, {28, 78}, 10);
    DrawBlob(hand, sdf::Union({palm, finger, knuckles, thumb}), skin);
    hand.Fill(sdf::Ellipse({52, 24}, 6, 5), Hex(0xffffff, 0.8f));
    out.Save("ui/hand.png", hand, 100, "pointing hand for the drag hint, pivot at the fingertip");
    // The point at (52, 10), near the top of the finger, with y turned to count from the bottom.
    // It has to follow the Save of the hand, and to change if the finger moves.
    out.Last()["pivot"] = {{"x", 52.0 / 128.0}, {"y", 1.0 - 10.0 / 128.0}};
  }
  {
    Sheet sheet(128, 128, 8, 1);
    for (int f = 0; f < 8; ++f) {
      Image img(128, 128);
      for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * kPi / 4 - kPi / 2;
        // How many steps dot i lies behind the leading dot, which is dot f. Adding 8 keeps the
        // remainder from going negative: for f = 0 and i = 1 it gives 7, not -1. Age 0 has radius
        // 12 and full colour, age 7 has radius 5 and is nearly cream. After frame 7 the lead
        // passes from dot 7 to dot 0, so the loop has no jump.
        int age = (f - i + 8) % 8;
        float r = 12 - 1.0f * static_cast<float>(age);
        V2 c = V2{64, 64} + V2{std::cos(a), std::sin(a)} * 42;
        Rgba col = MixColor(kBtn, pal::kCream, static_cast<float>(age) / 8.0f);
        DrawBlob(img, sdf::Circle(c, r), Styled(col, col.Scaled(0.8f), pal::kWhite, 4, 6));
      }
      // Columns count from 0 but the frame names from 1, so they run from frame1 to frame8.
      sheet.Put(img, f, 0, "frame" + std::to_string(f + 1));
    }
    out.Save("ui/spinner.png", sheet, 100, "loading spinner, eight frames");
  }
}

// ---- World icons ----

Image World(int n) {
  // Draws world 1 or 2 by number; any other value takes the third look, with night sky, moon and
  // mushroom. There is no check for numbers out of range.
  Image img(256, 256);
  V2 c{128, 128};
  Sdf globe = sdf::Circle(c, 110);
  Rgba sky = n == 1 ? Hex(0x8fd8ff) : (n == 2 ? Hex(0xffd890) : Hex(0x3a3a7a));
  Rgba skyLow = n == 1 ? Hex(0xd8f4ff) : (n == 2 ? Hex(0xffb070) : Hex(0x7a5ab8));
  img.Fill(sdf::Moved(sdf::Offset(globe, 6), {0, 8}), pal::kShadow);
  img.Fill(sdf::Offset(globe, 6), pal::kInk);
  img.Fill(globe, [&](V2 p, float) { return MixColor(sky, skyLow, Smooth(20, 200, p.y)); });
  Rgba ground = n == 1 ? pal::kGrass : (n == 2 ? Hex(0xf0c070) : Hex(0xb88ae8));
  Rgba groundDark = n == 1 ? pal::kGrassDark : (n == 2 ? Hex(0xd09a4a) : Hex(0x8a5ac8));
  // Two large circles centred below the globe, so only their tops, at y 150 and 170, show as
  // hills. The clip keeps them inside the glass.
  Sdf hill = sdf::Intersect(sdf::Union(sdf::Circle({70, 300}, 150), sdf::Circle({220, 320}, 150)), globe);
  Style gs = Styled(ground, groundDark, pal::kWhite, 0, 30);
  gs.gloss = false;
  DrawBlob(img, hill, gs);
  // The hills are drawn with outline width 0, because an outline on the clipped shape would also
  // follow the globe's edge. The horizon line is added here from the unclipped circles and then
  // cut to the globe.
  img.Fill(sdf::Intersect(sdf::Ring(sdf::Union(sdf::Circle({70, 300}, 150), sdf::Circle({220, 320}, 150)), 5), globe), pal::kInk);
  if (n == 1) {
    // The trunk goes before the leaves, which cover its top from y 144 to about 156.
    DrawBlob(img, sdf::RoundBox({176, 170}, {8, 26}, 4), Styled(pal::kWood, pal::kWoodDark, pal::kWoodLight, 4, 5));
    DrawBlob(img, sdf::Union({sdf::Circle({176, 126}, 30), sdf::Circle({152, 142}, 22), sdf::Circle({200, 142}, 22)}),
             Styled(pal::kLeaf, pal::kLeafDark, pal::kLeafLight, 5, 18));
    DrawBlob(img, sdf::Circle({72, 70}, 22), Styled(pal::kGold, pal::kGoldDark, pal::kGoldLight, 4, 10));
    for (V2 f : {V2{90, 190}, V2{120, 206}, V2{64, 210}}) {
      DrawBlob(img, sdf::Union({sdf::Circle(f + V2{-6, 0}, 6), sdf::Circle(f + V2{6, 0}, 6), sdf::Circle(f + V2{0, -6}, 6), sdf::Circle(f + V2{0, 6}, 6)}),
               Styled(pal::kWhite, pal::kCreamDark, pal::kWhite, 3, 4));
      img.Fill(sdf::Circle(f, 3.5f), pal::kGold);
    }
  } else if (n == 2) {
    Style cactus = Styled(Hex(0x5ab86a), Hex(0x3a8a4a), Hex(0xa0e0a0), 5, 12);
    // Trunk and arms are merged so that no ink line cuts across where the arms join.
    Sdf body = sdf::Union({sdf::Capsule({150, 200}, {150, 110}, 16), sdf::Stroke({{150, 160}, {120, 156}, {118, 130}}, 10, 9),
                           sdf::Stroke({{150, 150}, {178, 146}, {180, 118}}, 10, 9)});
    DrawBlob(img, body, cactus);
    DrawBlob(img, sdf::Circle({78, 72}, 28), Styled(pal::kOrange, pal::kOrangeDark, pal::kGoldLight, 4, 12));
    DrawBlob(img, sdf::Ellipse({80, 200}, 22, 10), Styled(pal::kStone, pal::kStoneDark, pal::kStoneLight, 4, 6));
  } else {
    // Taking a second circle, shifted up and to the right, out of the first leaves a crescent.
    DrawBlob(img, sdf::Subtract(sdf::Circle({160, 80}, 34), sdf::Circle({178, 68}, 30)), Styled(pal::kGoldLight, pal::kGold, pal::kWhite, 4, 10));
    noise::Rng rng(3);
    for (int i = 0; i < 6; ++i) {
      // Braces evaluate their values from left to right, so x is drawn before y. With the fixed
      // seed this gives the same six stars on each run; an extra draw from rng before or between
      // them would move the rest.
      V2 s{rng.Range(50, 130), rng.Range(50, 130)};
      DrawBlob(img, sdf::Polygon(sdf::StarPoints(s, 9, 4, 5, 0)), Styled(pal::kGoldLight, pal::kGold, pal::kWhite, 2.5f, 3));
    }
    Style shroom = Styled(pal::kPink, pal::kPinkDark, Hex(0xffe0ea), 5, 14);
    DrawBlob(img, sdf::RoundBox({140, 196}, {9, 18}, 5), Styled(pal::kCream, pal::kCreamDark, pal::kWhite, 4, 5));
    // The box ends at y 186, the circle's centre, so only the upper half remains as the cap. It is
    // drawn after the stem, whose top starts at 178, and hides it.
    DrawBlob(img, sdf::Intersect(sdf::Circle({140, 186}, 34), sdf::RoundBox({140, 166}, {40, 20}, 0)), shroom);
  }
  // Glass shine across the globe.
  img.Fill(sdf::Intersect(sdf::Ring(sdf::Circle(c, 96), 8), sdf::Intersect(sdf::Circle({40, 40}, 90), globe)), Hex(0xffffff, 0.45f));
  return img;
}

}  // namespace

void DrawUi(Writer& out) {
  DrawPanels(out);
  DrawIcons(out);
  DrawTitleAndZipper(out);
}

void DrawWorlds(Writer& out) {
  const char* names[] = {"garden", "desert", "night"};
  // Worlds count from 1 and the array from 0, hence n - 1. The names go only into the note; the
  // file name uses the number. A fourth world needs a name here and its own branch in World, which
  // would otherwise draw the night scene again.
  for (int n = 1; n <= 3; ++n) out.Save("worlds/world_" + std::to_string(n) + ".png", World(n), 100, std::string("world icon: ") + names[n - 1]);
}

}  // namespace slugrace::art
