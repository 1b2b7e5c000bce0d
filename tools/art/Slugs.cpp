// Slug heads and bodies (tintable sheets), face overlays, shadow, marker, sweat and effects.
#include <array>
#include <string>

#include "tools/art/Art.h"

namespace slugrace::art {
namespace {

// Builds the slug pictures as signed-distance shapes, paints them into small images, packs the
// frames into sheets and saves them with a description. For a head, PoseFor turns a HeadLook and a
// frame number into eye positions and a squash; the head, the face overlay and the traced outline
// all take that same pose, so they line up. For a body, SegmentShape and BodyTexture must get the
// same squash, or the markings slide over the skin. Frame numbers run from 1 to 4 and land in
// column q - 1.
constexpr float kHeadOutline = 2.6f;

// Sizes are pixels in a 64 x 64 cell. stalkTipY is an absolute row counted from the top, while the
// Dx values are offsets either side of x = 32. The rows of kHeads fill the fields by position, so
// reordering them changes the heads without an error.
struct HeadLook {
  float rx, ry;         // head blob
  float stalkBaseDx;    // stalk roots either side of the centre line
  float stalkTipDx, stalkTipY;
  float stalkR0, stalkR1;
  float eyeR;
  bool crest = false;
  bool cheeks = false;
  bool curly = false;
  bool freckles = false;
};

// Head n is row n - 1. The trailing flags are crest, cheeks, curly, freckles, and those left out
// stay false: the second head has a crest, the third cheeks, the fourth is curly and freckled.
const std::array<HeadLook, 4> kHeads = {{
    {20, 19, 7, 14, 9, 3.4f, 2.6f, 6.2f},
    {18, 19, 6.5f, 12, 12, 3.4f, 2.8f, 6.0f, true},
    {22, 17, 9, 15, 14, 3.6f, 3.2f, 7.2f, false, true},
    {18, 18, 6, 16, 9.5f, 3.0f, 2.2f, 5.6f, false, false, true, true},
}};

struct HeadPose {
  V2 eyeL, eyeR;
  float squashX = 1, squashY = 1;
};

// Where the eyes sit and how the head squashes for one frame; the face overlay uses the same pose.
HeadPose PoseFor(const HeadLook& h, int q, bool screaming) {
  // A quarter turn per frame: for q = 1 to 4 the sine runs 1, 0, -1, 0 and the cosine 0, -1, 0, 1,
  // so frame 4 leads back into frame 1 without a jump.
  float phase = static_cast<float>(q) * kPi * 0.5f;
  float sway = std::sin(phase) * (screaming ? 2.5f : 2.0f);
  float bob = std::cos(phase);
  HeadPose pose;
  float spread = screaming ? 4.0f : 0.0f;
  // Screaming eyes are drawn 1.15 times larger, so high ones are pushed down until their top edge
  // is 3 pixels below the cell's top; the 1.5 pixel shake then still fits. The first head gets 6.2
  // * 1.15 + 3 - 9 = 1.13 pixels, the others need none.
  float lift = screaming ? std::max(0.0f, h.eyeR * 1.15f + 3.0f - h.stalkTipY) : 0.0f;
  if (screaming) {
    // Shaking with fright: alternate the eyes out of step.
    pose.eyeL = {32 - h.stalkTipDx - spread + sway, h.stalkTipY + lift - (q % 2) * 1.5f};
    pose.eyeR = {32 + h.stalkTipDx + spread + sway, h.stalkTipY + lift - ((q + 1) % 2) * 1.5f};
    pose.squashX = 1.04f + 0.02f * bob;
    pose.squashY = 1.06f - 0.02f * bob;
  } else {
    // The bob has opposite signs for the two eyes, so one rises as the other sinks.
    pose.eyeL = {32 - h.stalkTipDx + sway, h.stalkTipY + 0.8f * bob};
    pose.eyeR = {32 + h.stalkTipDx + sway, h.stalkTipY - 0.8f * bob};
    // Width grows as height shrinks, by up to 2.5 percent each, which keeps the area nearly
    // constant.
    pose.squashX = 1.0f + 0.025f * bob;
    pose.squashY = 1.0f - 0.025f * bob;
  }
  return pose;
}

const V2 kHeadCentre{32, 37};

// The head without its stalks: the part that meets the world (its collider outline).
Sdf HeadBlob(const HeadLook& h, const HeadPose& pose) {
  using namespace sdf;
  V2 c = kHeadCentre;
  // The squash is centred on the bottom of the ellipse, so the base stays put and the top moves.
  // With ry = 19 the base is at y = 56, and a squashY of 0.975 lowers the top from 18 to 18.95.
  Sdf blob = Squashed(Ellipse(c, h.rx, h.ry), c + V2{0, h.ry}, pose.squashX, pose.squashY);
  // The cheeks are joined after the squash and so keep their place in every pose.
  if (h.cheeks) {
    blob = Smooth(blob, Circle(c + V2{-h.rx + 3, 4}, 8), 4);
    blob = Smooth(blob, Circle(c + V2{h.rx - 3, 4}, 8), 4);
  }
  return blob;
}

Sdf HeadShape(const HeadLook& h, const HeadPose& pose) {
  using namespace sdf;
  V2 c = kHeadCentre;
  std::vector<Sdf> parts{HeadBlob(h, pose)};
  for (int side = -1; side <= 1; side += 2) {
    // The roots lie inside the head ellipse, so the round ends of the stalks are swallowed by it.
    // The tips are the eye centres of the pose, which ties the stalks to the eyes that DrawFace
    // draws.
    V2 root = c + V2{static_cast<float>(side) * h.stalkBaseDx, -h.ry * 0.55f};
    V2 tip = side < 0 ? pose.eyeL : pose.eyeR;
    if (h.curly) {
      // Multiplying by -side bends the middle of the stalk 3 pixels towards the centre line on
      // both sides.
      V2 mid = Lerp(root, tip, 0.5f) + V2{static_cast<float>(side) * -3.0f, 0};
      parts.push_back(Stroke({root, mid, tip}, h.stalkR0, h.stalkR1));
    } else {
      parts.push_back(Capsule(root, tip, h.stalkR0, h.stalkR1));
    }
  }
  Sdf all = parts[0];
  // The blend starts from the head blob and adds one stalk at a time, which gives each joint a
  // fillet. A smooth union depends on the order of its parts, so reordering them can shift the
  // outline slightly.
  for (size_t i = 1; i < parts.size(); ++i) all = Smooth(all, parts[i], 3.5f);
  if (h.crest) {
    // The crest rises and falls with squashY. Its bases sit 5 pixels below this line, inside the
    // head, so no gap opens under the spikes.
    float top = c.y - h.ry * pose.squashY;
    for (int i = -1; i <= 1; ++i) {
      V2 base{c.x + static_cast<float>(i) * 5.5f, top + 5};
      V2 tipPt{c.x + static_cast<float>(i) * 7.0f, top - 4 - (i == 0 ? 3.0f : 0.0f)};
      all = Smooth(all, Capsule(base, tipPt, 3.6f, 1.2f), 2.5f);
    }
  }
  return all;
}

Image DrawHead(const HeadLook& h, int q, bool screaming) {
  Image img(64, 64);
  HeadPose pose = PoseFor(h, q, screaming);
  Sdf shape = HeadShape(h, pose);
  Style st;
  st.ink = pal::kTintInk;
  st.outline = kHeadOutline;
  st.dome = 10;
  Texture tex = nullptr;
  if (h.freckles) {
    // The freckles are at fixed cell positions, mirrored about x = 32, and darken the base colour
    // instead of replacing it, so they take the tint too.
    tex = [](V2 p, Rgba base) {
      const V2 dots[] = {{24, 36}, {27, 41}, {40, 36}, {37, 41}, {32, 29}};
      for (V2 d : dots)
        if (Len(p - d) < 1.7f) return base.Scaled(0.82f);
      return base;
    };
  }
  DrawBlob(img, shape, st, tex);
  // Belly sheen: a lighter patch where the mouth sits, still tintable.
  V2 c = kHeadCentre;
  img.Fill(sdf::Ellipse(c + V2{0, 6}, h.rx * 0.55f, h.ry * 0.4f), pal::kTintLight.WithAlpha(0.55f));
  return img;
}

Image DrawFace(const HeadLook& h, int q, bool screaming) {
  Image img(64, 64);
  HeadPose pose = PoseFor(h, q, screaming);
  V2 c = kHeadCentre;
  // This factor must match the 1.15 in PoseFor, which uses it to keep the enlarged eyes inside the
  // cell.
  float er = h.eyeR * (screaming ? 1.15f : 1.0f);
  V2 look = screaming ? V2{0, 0.1f} : V2{0.15f * std::sin(static_cast<float>(q) * kPi * 0.5f), -0.35f};
  DrawEye(img, pose.eyeL, er, look, 0, 2.2f);
  DrawEye(img, pose.eyeR, er, look, 0, 2.2f);
  if (screaming) {
    // Small pupils on top of the wide eyes.
    for (V2 e : {pose.eyeL, pose.eyeR}) {
      // The white disc covers the middle of the eye that DrawEye has just drawn, so it must come
      // before the new pupil.
      img.Fill(sdf::Circle(e, er * 0.75f), pal::kWhite);
      img.Fill(sdf::Circle(e, er * 0.28f), pal::kInk);
    }
    // The mouth pulses: 1.12 at frame 1, 1 at frame 2, 0.88 at frame 3 and 1 again at frame 4.
    float open = 1.0f + 0.12f * std::sin(static_cast<float>(q) * kPi * 0.5f);
    Sdf mouth = sdf::Ellipse(c + V2{0, 6}, 6.5f * open, 7.5f * open);
    // Painted from back to front: a rim 1.8 pixels wider than the mouth, the mouth, then the
    // tongue. The tongue's ellipse reaches 2 pixels below an unscaled mouth, so it is cut to the
    // mouth's shape.
    img.Fill(sdf::Offset(mouth, 1.8f), pal::kInk);
    img.Fill(mouth, Hex(0x7a2038));
    img.Fill(sdf::Intersect(mouth, sdf::Ellipse(c + V2{0, 12}, 5, 3.5f)), pal::kPink);
  } else {
    float bob = std::cos(static_cast<float>(q) * kPi * 0.5f);
    std::vector<V2> arc;
    for (int i = 0; i <= 8; ++i) {
      // The angle runs from 27 to 153 degrees, where the sine is positive. As y points down, the
      // middle of the arc hangs lowest and the line reads as a smile.
      float a = kPi * (0.15f + 0.7f * static_cast<float>(i) / 8.0f);
      arc.push_back(c + V2{std::cos(a) * 6.0f, 2.5f + bob * 0.4f + std::sin(a) * 4.0f});
    }
    img.Fill(sdf::Stroke(arc, 1.3f, 1.3f), pal::kInk);
    // Rosy cheeks.
    img.Fill(sdf::Ellipse(c + V2{-h.rx * 0.6f, 4}, 3.2f, 2.0f), pal::kPink.WithAlpha(0.6f));
    img.Fill(sdf::Ellipse(c + V2{h.rx * 0.6f, 4}, 3.2f, 2.0f), pal::kPink.WithAlpha(0.6f));
  }
  return img;
}

// Body segment kinds: 0 torso, 1 hip, 2 tail.
Sdf SegmentShape(int part, float sx, float sy) {
  using namespace sdf;
  V2 c{34, 34};
  Sdf s;
  if (part == 0) {
    s = Ellipse(c, 21, 22);
  } else if (part == 1) {
    s = Ellipse(c, 18, 19.5f);
  } else {
    s = Smooth(Circle(c + V2{0, -8}, 15), Capsule(c + V2{0, -8}, c + V2{0, 26}, 13, 3), 6);
  }
  return Squashed(s, c, sx, sy);
}

Texture BodyTexture(int variant, int part, float sx, float sy) {
  V2 c{34, 34};
  return [=](V2 p, Rgba base) {
    // Undoes the squash of SegmentShape about the same centre, so the markings are laid out on the
    // resting body and stretch with it.
    V2 q = c + V2{(p.x - c.x) / sx, (p.y - c.y) / sy};
    if (variant == 1) {
      // A paler stripe down the back.
      float k = Smooth(6.0f, 3.0f, std::fabs(q.x - c.x));
      return MixColor(base, pal::kTintLight, 0.6f * k);
    }
    if (variant == 2) {
      const V2 spots[3][3] = {{{24, 26}, {42, 30}, {31, 44}}, {{27, 30}, {41, 40}, {33, 22}}, {{30, 24}, {38, 34}, {34, 44}}};
      const float radius[3] = {5.0f, 4.2f, 3.2f};
      float d = 1e9f;
      for (V2 s : spots[part]) d = std::min(d, Len(q - s) - radius[part]);
      // d is negative inside a spot. The clamp gives full strength at -0.5, half at the edge and
      // none at 0.5, a soft edge about one pixel wide.
      return MixColor(base, base.Scaled(0.74f), Clamp01(0.5f - d));
    }
    // Soft bands across the body.
    float band = std::sin((q.y - c.y) * 0.55f + static_cast<float>(part));
    // Variant 3 ends up here. Adding the part number to the phase shifts the bands from one
    // segment to the next.
    return MixColor(base, base.Scaled(0.8f), Smooth(0.45f, 0.65f, band));
  };
}

void DrawHeads(Writer& out) {
  for (int n = 1; n <= 4; ++n) {
    const HeadLook& h = kHeads[n - 1];
    Sheet head(64, 64, 4, 2), face(64, 64, 4, 2);
    // The face is drawn into the tintable head as well, so a head shown without its overlay
    // (or as the black silhouette of a locked egg card) still has its eyes; the overlay then
    // restores the true whites and colours on top.
    for (int q = 1; q <= 4; ++q) {
      for (int scream = 0; scream <= 1; ++scream) {
        std::string name = (scream ? "screaming" : "running") + std::to_string(q);
        Image f = DrawFace(h, q, scream != 0);
        Image hd = DrawHead(h, q, scream != 0);
        hd.Blit(f, 0, 0);
        head.Put(hd, q - 1, scream, name);
        face.Put(f, q - 1, scream, name);
      }
    }
    std::string base = "slug/head_" + std::to_string(n);
    out.Save(base + ".png", head, 100,
             "head sheet: upper row running 1-4, lower row screaming 1-4; light grey, tint by the slug colour, "
             "then draw the _eyes overlay (same frame) untinted on top; the outlines are the head's collider "
             "paths for the running and screaming frames");
    // The outlines use frame 1, where the cosine is about zero: the running head is then
    // unsquashed and the screaming one is 1.04 by 1.06. They are attached between the two saves
    // because they belong to the head sheet's entry.
    for (int scream = 0; scream <= 1; ++scream) {
      Sdf blob = HeadBlob(h, PoseFor(h, 1, scream != 0));
      out.Last()[scream ? "screamingOutline" : "runningOutline"] =
          OutlineJson(TraceOutline(blob, kHeadCentre, 40, 16), {32, 32}, 100);
    }
    out.Save(base + "_eyes.png", face, 100, "untinted eyes and mouth over the head sheet, same layout");
  }
}

void DrawBodies(Writer& out) {
  const char* parts[] = {"torso", "hip", "tail"};
  for (int n = 1; n <= 3; ++n) {
    Sheet sheet(68, 68, 4, 3);
    for (int part = 0; part < 3; ++part) {
      for (int q = 1; q <= 4; ++q) {
        // Each part runs a quarter cycle ahead of the one before. In frame 1 the torso is at its
        // widest (1.05), the hip neutral and the tail at its narrowest (0.95), so the squeeze
        // travels along the body.
        float phase = static_cast<float>(q) * kPi * 0.5f + static_cast<float>(part) * kPi * 0.5f;
        float sx = 1 + 0.05f * std::sin(phase), sy = 1 - 0.045f * std::sin(phase);
        Image img(68, 68);
        Style st;
        st.ink = pal::kTintInk;
        st.outline = 2.6f;
        st.dome = 12;
        DrawBlob(img, SegmentShape(part, sx, sy), st, BodyTexture(n, part, sx, sy));
        sheet.Put(img, q - 1, part, std::string(parts[part]) + std::to_string(q));
      }
    }
    out.Save("slug/body_" + std::to_string(n) + ".png", sheet, 100,
             "body sheet: rows torso, hip, tail, frames 1-4 left to right; tint by the slug colour");
  }
}

void DrawSlugExtras(Writer& out) {
  {
    Image img(72, 72);
    img.Fill(sdf::Ellipse({36, 36}, 30, 30), [](V2 p, float) {
      float r = Len(p - V2{36, 36}) / 30.0f;
      return Hex(0x1a1020, 0.35f * Smooth(1.0f, 0.3f, r));
    });
    out.Save("slug/shadow.png", img, 100, "soft shadow under a slug part");
  }
  {
    // Ring under the watched slug, tintable.
    Image img(128, 128);
    Sdf ring = sdf::Ring(sdf::Circle({64, 64}, 52), 9);
    // The ring spans radius 47.5 to 56.5; the ink, 3 pixels larger each way, goes down first and
    // shows as an outline.
    img.Fill(sdf::Offset(ring, 3), pal::kTintInk.WithAlpha(0.85f));
    img.Fill(ring, pal::kTintBase);
    for (int i = 0; i < 4; ++i) {
      float a = static_cast<float>(i) * kPi * 0.5f + kPi * 0.25f;
      V2 d{std::cos(a), std::sin(a)};
      Sdf tick = sdf::Capsule(V2{64, 64} + d * 40, V2{64, 64} + d * 46, 3.5f);
      img.Fill(sdf::Offset(tick, 2.5f), pal::kTintInk);
      img.Fill(tick, pal::kTintBase);
    }
    out.Save("slug/marker.png", img, 100, "ring around a slug; tint by the player colour");
    // Arrow that points down at the slug, under the name tag.
    Image arrow(64, 64);
    Sdf tri = sdf::Offset(sdf::Polygon({{12, 14}, {52, 14}, {32, 50}}), 2);
    DrawBlob(arrow, tri, Styled(pal::kTintBase, pal::kTintShade, pal::kTintLight, 3, 8));
    out.Save("slug/marker_arrow.png", arrow, 100, "arrow over a slug; tint by the player colour");
  }
  {
    // Sweat: three levels, six frames each; drops fly up and out and fade.
    for (int level = 1; level <= 3; ++level) {
      Sheet sheet(64, 64, 6, 1);
      int drops = level * 2;
      for (int f = 0; f < 6; ++f) {
        Image img(64, 64);
        for (int i = 0; i < drops; ++i) {
          float side = (i % 2 == 0) ? -1.0f : 1.0f;
          // t is the drop's life from 0 to 1. The drops start 0.37 of a life apart and wrap, so
          // the six frames loop: drop 1 in the fifth frame is at 0.667 + 0.37 - 1 = 0.037.
          float t = std::fmod(static_cast<float>(f) / 6.0f + static_cast<float>(i) * 0.37f, 1.0f);
          // Integer division gives each left and right pair one angle: 0.9, 1.2 and 1.5 radians
          // from straight up.
          float ang = side * (0.9f + 0.3f * static_cast<float>(i / 2));
          V2 start{32 + side * 12, 26};
          V2 dir{std::sin(ang), -std::cos(ang)};
          V2 pos = start + dir * (4 + 14 * t) + V2{0, 16 * t * t};
          float r = 5.4f * (1 - 0.45f * t);
          // Teardrops hang point up whichever way they fly.
          Sdf drop = sdf::Smooth(sdf::Circle(pos, r), sdf::Capsule(pos, pos + V2{0, -r * 1.9f}, r * 0.55f, 0.3f), 2.0f);
          // Each drop gets its own image, so the blit can fade its outline and fill together.
          Image d(64, 64);
          DrawBlob(d, drop, Styled(Hex(0xf2fbff), Hex(0xb6d8ea), pal::kWhite, 1.8f, 3));
          img.Blit(d, 0, 0, 1 - 0.6f * t);
        }
        sheet.Put(img, f, 0, "frame" + std::to_string(f + 1));
      }
      out.Save("slug/sweat_" + std::to_string(level) + ".png", sheet, 100,
               "sweat overlay, level " + std::to_string(level) + " of 3, six frames; tintable");
    }
  }
  {
    // Dirt kicked up behind an off-road slug, and splashes in a puddle: six frames each, tintable.
    Sheet dirt(64, 64, 6, 1), splash(64, 64, 6, 1);
    for (int f = 0; f < 6; ++f) {
      Image a(64, 64), b(64, 64);
      // Seeding again in every frame repeats the same numbers, so a clump keeps its angle and size
      // while t moves it. Declared outside the loop, the generator would make clumps jump between
      // frames.
      noise::Rng rng(17);
      for (int i = 0; i < 5; ++i) {
        float t = std::fmod(static_cast<float>(f) / 6.0f + static_cast<float>(i) * 0.2f, 1.0f);
        float ang = rng.Range(-1.1f, 1.1f);
        V2 dir{std::sin(ang), std::cos(ang)};
        V2 pos = V2{32, 30} + dir * (4 + 22 * t);
        float r = rng.Range(2.5f, 4.0f) * (1 - 0.4f * t);
        Image clump(64, 64);
        DrawBlob(clump, sdf::Wobble(sdf::Circle(pos, r), 0.8f, 0.5f, 3 + i), Styled(Hex(0xd9d0c6), Hex(0xa89a8c), pal::kWhite, 1.6f, 2));
        a.Blit(clump, 0, 0, 1 - 0.5f * t);
      }
      // The whole splash shares one t, unlike the dirt, so it plays once from start to end: the
      // wave widens, thins and fades together.
      float t = static_cast<float>(f) / 6.0f;
      Sdf wave = sdf::Ring(sdf::Ellipse({32, 36}, 10 + 18 * t, 6 + 10 * t), 3.5f * (1 - t) + 1);
      b.Fill(wave, Hex(0xf4fbff, 0.9f * (1 - t)));
      for (int i = 0; i < 4; ++i) {
        float ang = static_cast<float>(i) * kPi * 0.5f + 0.6f;
        // The sine term lifts the droplets by up to 10 pixels at half time and lets them fall
        // again.
        V2 pos = V2{32, 34} + V2{std::cos(ang) * (8 + 14 * t), std::sin(ang) * (5 + 8 * t) - 10 * std::sin(t * kPi)};
        Image d(64, 64);
        DrawBlob(d, sdf::Circle(pos, 3.0f * (1 - 0.5f * t)), Styled(Hex(0xf2fbff), Hex(0xb6d8ea), pal::kWhite, 1.4f, 2));
        b.Blit(d, 0, 0, 1 - 0.6f * t);
      }
      dirt.Put(a, f, 0, "frame" + std::to_string(f + 1));
      splash.Put(b, f, 0, "frame" + std::to_string(f + 1));
    }
    out.Save("slug/fx_dirt.png", dirt, 100, "dirt thrown up off-road, six frames; tintable");
    out.Save("slug/fx_puddle.png", splash, 100, "splash inside a puddle, six frames; tintable");
  }
  {
    Image img(64, 64);
    img.Fill(sdf::Wobble(sdf::Ellipse({32, 32}, 22, 24), 1.5f, 0.15f, 9), [](V2 p, float d) {
      float rim = Smooth(-4.0f, 0.0f, d);
      float glint = Smooth(6.0f, 2.0f, Len(p - V2{24, 24}));
      return MixColor(pal::kTintBase.WithAlpha(0.55f + 0.3f * rim), pal::kWhite, glint * 0.8f);
    });
    out.Save("slug/trail_start.png", img, 100, "slime blob where a trail starts; tintable");
  }
}

}  // namespace

void DrawSlugs(Writer& out) {
  DrawHeads(out);
  DrawBodies(out);
  DrawSlugExtras(out);
}

}  // namespace slugrace::art
