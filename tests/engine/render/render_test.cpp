/*
 * Draws small scenes into an off-screen renderer and reads single pixels back to check sprites,
 * meshes, ribbons, text, clipping, sorting and PNG output. Most tests share a fixture: they queue
 * items in its render list, draw the list through its camera, then probe world points that the
 * camera maps to pixels. Other tests call the renderer directly, in pixel coordinates. Probes sit
 * away from shape edges, so that rounding at a border does not decide a result. The text tests
 * count ink over the whole frame instead, since exact glyph shapes depend on the font.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

constexpr Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The default tolerance is two steps of an 8-bit channel, enough for rounding in tinting and
// blending. Alpha is compared too, so expected colours must carry the alpha the frame ends up
// with.
bool Near(Color a, Color b, float tolerance = 2.0f / 255.0f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
         std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

// Builds tightly packed rows of four bytes per pixel in the order red, green, blue, alpha, the
// layout the tests hand to CreateTexture.
std::vector<std::uint8_t> Solid(int w, int h, Color c) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
  for (int i = 0; i < w * h; ++i) {
    px[i * 4] = Color::ToByte(c.r);
    px[i * 4 + 1] = Color::ToByte(c.g);
    px[i * 4 + 2] = Color::ToByte(c.b);
    px[i * 4 + 3] = Color::ToByte(c.a);
  }
  return px;
}

// A 100×100 frame seen by a camera of size 5 at the origin: 10 pixels per world unit,
// world (0, 0) at pixel (50, 50).
class HeadlessFrame : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use the renderer without
  // checking it again.
  void SetUp() override {
    std::string error;
    renderer = Renderer::CreateHeadless(100, 100, &error);
    ASSERT_NE(renderer, nullptr) << error;
    camera.orthographicSize = 5.0f;
    camera.position = {0, 0, -10};
    camera.backgroundColor = kBackground;
  }
  // At 10 pixels per unit the default 10-pixel picture is one world unit wide, centred on its
  // position: placed at (2, 1) it covers x 1.5 to 2.5 and y 0.5 to 1.5.
  Sprite SolidSprite(Color c, int size = 10) {
    auto px = Solid(size, size, c);
    return Sprite::FromTexture(renderer->CreateTexture(size, size, px.data()), 10.0f);
  }
  // The fraction is cut off, so a probe reads the pixel that contains the point. ReadPixel counts
  // y from the bottom, as the camera does; world (2, 1) becomes pixel (70, 60).
  Color At(Vector2 world) {
    Vector2 s = camera.WorldToScreen(world);
    return renderer->ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // Drawing leaves the list filled, so a second call shows the same items again. Tests that want a
  // new scene on the next pass call list.Clear() first.
  void Draw() {
    list.Render(*renderer, camera);
    renderer->Present();
  }
  // Members are destroyed in reverse order, so the list and the textures it holds go before the
  // renderer.
  std::unique_ptr<Renderer> renderer;
  Camera camera;
  RenderList list;
};

TEST_F(HeadlessFrame, SpriteShowsItsColourTintAndPlaceAndNothingOutside) {
  // White times the tint gives the tint itself, so the green seen below comes from the tint alone.
  list.AddSprite(SolidSprite(Color::white()), Affine2::Translation({2, 1}), kGreen, {});
  Draw();
  EXPECT_TRUE(Near(At({2, 1}), kGreen));
  EXPECT_TRUE(Near(At({2.4f, 1.4f}), kGreen));
  EXPECT_TRUE(Near(At({0, 0}), kBackground));
  EXPECT_TRUE(Near(At({2, 2.2f}), kBackground));
}

TEST_F(HeadlessFrame, AlphaBlendsOverWhatIsBelow) {
  list.AddSprite(SolidSprite(kRed), Affine2::Identity(), Color::white(), {});
  // The order of 1 puts blue above red. At half alpha the result is 0.5 × blue + 0.5 × red, hence
  // 0.5 in both channels.
  list.AddSprite(SolidSprite(kBlue), Affine2::Identity(), Color{1, 1, 1, 0.5f}, {0, 1, 0});
  Draw();
  Color c = At({0, 0});
  EXPECT_NEAR(c.r, 0.5f, 0.02f);
  EXPECT_NEAR(c.b, 0.5f, 0.02f);
}

TEST_F(HeadlessFrame, SortingLayerThenOrderThenSubmissionDecideWhichSpriteShows) {
  const SortingLayers& layers = SortingLayers::Global();
  // Layer numbers are looked up by name, so the cases hold even if the table gains layers, as long
  // as these three keep their relative order.
  int def = layers.OrderOf("Default"), trails = layers.OrderOf("Trails"), over = layers.OrderOf("OverSlugs");
  struct Case {
    DrawOrder first, second;
    Color expected;  // first is red, second blue
  };
  const Case cases[] = {
      {{def, 0, 0}, {def, 0, 0}, kBlue},        // same place: the later one
      {{def, 5, 0}, {def, 0, 0}, kRed},         // higher order in the layer
      {{over, -100, 0}, {trails, 100000, 0}, kRed},  // the layer beats any order
      {{trails, 0, 0}, {over, 0, 0}, kBlue},
  };
  for (const Case& c : cases) {
    list.Clear();
    list.AddSprite(SolidSprite(kRed), Affine2::Identity(), Color::white(), c.first);
    // Red covers x -0.5 to 0.5 and blue 0 to 1. They overlap at 0.2, where the order decides,
    // while -0.3 shows red whatever the order is.
    list.AddSprite(SolidSprite(kBlue), Affine2::Translation({0.5f, 0}), Color::white(), c.second);
    Draw();
    EXPECT_TRUE(Near(At({0.2f, 0}), c.expected)) << c.first.sortingLayer << "/" << c.first.orderInLayer;
    EXPECT_TRUE(Near(At({-0.3f, 0}), kRed));  // only the first covers this
  }
}

TEST_F(HeadlessFrame, ClipLimitsDrawingAndAnEmptyClipShowsNothing) {
  renderer->Clear(kBackground);
  Rect left{0, 0, 50, 100};
  // The clip is in frame pixels: columns 0 to 49 stay open, so the red fill reaches column 20 but
  // not column 80.
  renderer->SetClip(&left);
  renderer->FillRect({0, 0, 100, 100}, Affine2::Identity(), kRed);
  // A clip of zero width must block everything. If it were taken for "no clip", the blue fill
  // below would paint over both probed pixels.
  Rect none{30, 30, 0, 40};
  renderer->SetClip(&none);
  renderer->FillRect({0, 0, 100, 100}, Affine2::Identity(), kBlue);
  renderer->DrawSprite(SolidSprite(kBlue), Affine2::Translation({50, 50}) * Affine2::Scale({50, 50}), Color::white());
  // A null pointer lifts the clip, unlike an empty rectangle.
  renderer->SetClip(nullptr);
  EXPECT_TRUE(Near(renderer->ReadPixel(20, 50), kRed));
  EXPECT_TRUE(Near(renderer->ReadPixel(80, 50), kBackground));
}

TEST_F(HeadlessFrame, CullingMaskHidesObjectLayers) {
  list.AddSprite(SolidSprite(kRed), Affine2::Identity(), Color::white(), {0, 0, 5});
  // The third number of the draw order is the object layer, here 5. The mask has one bit per
  // layer, and this one has every bit set except bit 5.
  camera.cullingMask = ~(1u << 5);
  Draw();
  EXPECT_TRUE(Near(At({0, 0}), kBackground));
  // With only bit 5 set the same queued sprite appears, so the mask is applied at drawing time and
  // not when the sprite is added.
  camera.cullingMask = 1u << 5;
  Draw();
  EXPECT_TRUE(Near(At({0, 0}), kRed));
}

TEST_F(HeadlessFrame, RotationFlipAndSheetCellsPickTheRightTexels) {
  // 20×10 picture: left half red, right half blue; upper and lower rows differ in green.
  std::vector<std::uint8_t> px(20 * 10 * 4);
  // Each quarter gets its own colour, so a wrong flip, turn or cell shows up as a wrong colour:
  // red and blue below, yellow and cyan above.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      std::uint8_t* p = &px[(y * 20 + x) * 4];
      p[0] = x < 10 ? 255 : 0;
      p[1] = y < 5 ? 255 : 0;  // top rows of the file carry green
      p[2] = x < 10 ? 0 : 255;
      p[3] = 255;
    }
  TexturePtr tex = renderer->CreateTexture(20, 10, px.data());
  Sprite whole = Sprite::FromTexture(tex, 10.0f);  // 2 × 1 world units
  // The cell starts 10 pixels from the left and 0 from the bottom and is 10×10, which makes it one
  // world unit square.
  Sprite rightCell = Sprite::FromBottomLeftCell(tex, 10, 0, 10, 10, 10.0f);

  list.AddSprite(whole, Affine2::Translation({0, 3}), Color::white(), {});
  // The mirror swaps left and right about the centre, so the point half a unit left of it shows
  // the blue half.
  list.AddSprite(whole, Affine2::Translation({0, 0}), Color::white(), {}, /*flipX=*/true);
  list.AddSprite(whole, Affine2::Translation({0, -3}) * Affine2::RotationDegrees(90), Color::white(), {});
  list.AddSprite(rightCell, Affine2::Translation({3, 3}), Color::white(), {});
  Draw();
  EXPECT_TRUE(Near(At({-0.5f, 2.8f}), kRed));                      // plain: red on the left, lower half
  EXPECT_TRUE(Near(At({-0.5f, 3.2f}), Color{1, 1, 0, 1}));         // upper half carries green
  EXPECT_TRUE(Near(At({-0.5f, -0.2f}), kBlue));                    // flipped: blue on the left
  // Turned a quarter left: the left end points down and the lower half faces right.
  EXPECT_TRUE(Near(At({0.2f, -3.5f}), kRed));
  // A quarter turn sends local (x, y) to (-y, x). This probe is (-0.2, 0.5) from the centre, so it
  // came from local (0.5, 0.2): right half, upper rows, thus blue with green.
  EXPECT_TRUE(Near(At({-0.2f, -2.5f}), Color{0, 1, 1, 1}));
  EXPECT_TRUE(Near(At({3, 2.8f}), kBlue));                          // the sheet cell is the right half
  EXPECT_TRUE(Near(At({3, 3.2f}), Color{0, 1, 1, 1}));
}

TEST_F(HeadlessFrame, OffCentrePivotsMirrorsAndShearsPlaceTheQuad) {
  // 20×10 picture: left half red, right half blue; the upper rows carry green.
  std::vector<std::uint8_t> px(20 * 10 * 4);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      std::uint8_t* p = &px[(y * 20 + x) * 4];
      p[0] = x < 10 ? 255 : 0;
      p[1] = y < 5 ? 255 : 0;
      p[2] = x < 10 ? 0 : 255;
      p[3] = 255;
    }
  Sprite corner = Sprite::FromTexture(renderer->CreateTexture(20, 10, px.data()), 10.0f);
  corner.pivot = {0, 0};  // the lower-left corner: local x 0..2, y 0..1
  const Color yellow{1, 1, 0, 1}, cyan{0, 1, 1, 1};
  struct Case {
    const char* name;
    Affine2 map;
    Vector2 probe;
    Color expected;
  };
  // Each probe can be traced back through its map. The shear sends (x, y) to (x + y, y), so (2.5,
  // 0.9) comes from local (1.6, 0.9), which is cyan, while (0.2, 0.8) comes from x = -0.6, outside
  // the picture. Under the mirror in y, (0.5, -0.8) comes from (0.5, 0.8), the yellow quarter.
  const Case cases[] = {
      {"turned a quarter left about the corner: red low", Affine2::RotationDegrees(90), {-0.2f, 0.5f}, kRed},
      {"turned: blue high, upper rows to the left", Affine2::RotationDegrees(90), {-0.8f, 1.5f}, cyan},
      {"turned: nothing right of the pivot", Affine2::RotationDegrees(90), {0.5f, 0.5f}, kBackground},
      {"mirrored in y: green rows at the bottom", Affine2::Scale({1, -1}), {0.5f, -0.8f}, yellow},
      {"mirrored in y: plain red next to the pivot", Affine2::Scale({1, -1}), {0.5f, -0.2f}, kRed},
      {"mirrored in x: blue on the far left", Affine2::Scale({-1, 1}), {-1.5f, 0.2f}, kBlue},
      {"scaled twice: the corner grows away from the pivot", Affine2::Scale({2, 2}), {3.5f, 0.5f}, kBlue},
      {"sheared: the top moves right", Affine2{1, 1, 0, 1, 0, 0}, {2.5f, 0.9f}, cyan},
      {"sheared: the bottom-right corner stays", Affine2{1, 1, 0, 1, 0, 0}, {1.9f, 0.1f}, kBlue},
      {"sheared: left of the slanted edge is empty", Affine2{1, 1, 0, 1, 0, 0}, {0.2f, 0.8f}, kBackground},
  };
  for (const Case& c : cases) {
    list.Clear();
    list.AddSprite(corner, c.map, Color::white(), {});
    Draw();
    EXPECT_TRUE(Near(At(c.probe), c.expected)) << c.name;
  }
}

TEST_F(HeadlessFrame, MeshCoversItsTrianglesOnly) {
  Mesh m;
  // A right-angled triangle whose long side is the line x + y = 0. The point (-0.5, -0.5) is just
  // inside it, and (1, 1) would be covered only if the whole square were filled.
  m.vertices = {{{-3, -3}, kGreen, {}}, {{3, -3}, kGreen, {}}, {{-3, 3}, kGreen, {}}};
  m.indices = {0, 1, 2};
  // The list is given the mesh by address, so the mesh stays in scope until Draw has run.
  list.AddMesh(&m, Affine2::Identity(), {});
  Draw();
  EXPECT_TRUE(Near(At({-2, -2}), kGreen));
  EXPECT_TRUE(Near(At({-0.5f, -0.5f}), kGreen));
  EXPECT_TRUE(Near(At({1, 1}), kBackground));   // beyond the hypotenuse
  EXPECT_TRUE(Near(At({-4, 0}), kBackground));
}

TEST_F(HeadlessFrame, TexturedMeshMultipliesTexelsByVertexColours) {
  // A 64×1 picture: left half white, right half blue.
  std::vector<std::uint8_t> px(64 * 4, 255);
  // Clearing red and green leaves blue and alpha at 255, which turns white into opaque blue.
  for (int x = 32; x < 64; ++x) px[x * 4] = px[x * 4 + 1] = 0;
  TexturePtr tex = renderer->CreateTexture(64, 1, px.data());
  Mesh quad;
  // Texture v runs downwards like the picture's rows, so the lower corners have v = 1 and the
  // upper ones v = 0.
  quad.vertices = {{{-4, -1}, kGreen, {0, 1}}, {{4, -1}, kGreen, {1, 1}}, {{4, 1}, kGreen, {1, 0}},
                   {{-4, 1}, kGreen, {0, 0}}};
  quad.indices = {0, 1, 2, 0, 2, 3};
  list.AddMesh(&quad, Affine2::Identity(), {}, tex);
  Draw();
  // Across the quad x -4 to 4 maps to u 0 to 1, so x = -2 reads near texel 16 and x = 2 near texel
  // 48. Both are far from the colour change at 32, where filtering could mix the halves.
  EXPECT_TRUE(Near(At({-2, 0}), kGreen, 0.05f));      // white × green
  // Channels are multiplied one by one: (0, 0, 1) × (0, 1, 0) is black, and the alpha stays 1.
  EXPECT_TRUE(Near(At({2, 0}), kBackground, 0.05f));  // blue × green
  EXPECT_TRUE(Near(At({0, 2}), kBackground));
}

TEST_F(HeadlessFrame, TexturedMeshWithCoordinatesJustPastTheEdgesStillDraws) {
  // A white picture on a quad whose texture coordinates run a little past [0, 1] at one end
  // or the other, as a trail's do: the whole quad shows, tinted by its vertices.
  const auto px = Solid(4, 4, Color::white());
  TexturePtr tex = renderer->CreateTexture(4, 4, px.data());
  const struct {
    const char* name;
    float u0, u1, v0, v1;
  } cases[] = {{"in range", 0, 1, 0, 1},        {"u past 1", 0.014f, 1.014f, 0, 1},
               {"u below 0", -0.02f, 0.98f, 0, 1}, {"v past both", 0, 1, -1e-6f, 1.0f + 1e-6f},
               {"far past", -3, 4, -2, 5}};
  for (const auto& c : cases) {
    // A cleared frame and an emptied list keep the previous case's quad from hiding a failure in
    // this one.
    renderer->Clear(kBackground);
    Mesh quad;
    quad.vertices = {{{-4, -1}, kGreen, {c.u0, c.v1}}, {{4, -1}, kGreen, {c.u1, c.v1}},
                     {{4, 1}, kGreen, {c.u1, c.v0}}, {{-4, 1}, kGreen, {c.u0, c.v0}}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    list.Clear();
    list.AddMesh(&quad, Affine2::Identity(), {}, tex);
    Draw();
    // In the "far past" case u runs from -3 to 4, so x = 3.5 reads u = 3.5625. The picture is one
    // colour, so this checks that the quad shows at all, not whether coordinates are clamped or
    // repeated.
    for (const Vector2 p : {Vector2{-3.5f, 0}, Vector2{0, 0.5f}, Vector2{3.5f, -0.5f}})
      EXPECT_TRUE(Near(At(p), kGreen)) << c.name << " at " << p.x << ", " << p.y;
    EXPECT_TRUE(Near(At({0, 2}), kBackground)) << c.name;
  }
}

TEST_F(HeadlessFrame, MeshWithBadIndicesDrawsNothing) {
  Mesh m;
  m.vertices = {{{-3, -3}, kGreen, {}}, {{3, -3}, kGreen, {}}, {{-3, 3}, kGreen, {}}};
  // Only 0 to 2 are valid for three vertices. A single index out of range drops the whole mesh
  // instead of reading past the vertex array.
  m.indices = {0, 1, 7};
  list.AddMesh(&m, Affine2::Identity(), {});
  Draw();
  EXPECT_TRUE(Near(At({-2, -2}), kBackground));
}

TEST_F(HeadlessFrame, RibbonFollowsThePolylineWithItsWidth) {
  // An L-shaped path: right along y = 0, then up along x = 0, so both a level and an upright
  // stretch can be probed.
  const Vector2 pts[] = {{-4, 0}, {0, 0}, {0, 4}};
  Mesh ribbon;
  BuildRibbon(pts, {1.0f, 1.0f, kRed, kRed}, ribbon);
  // Each point of the line gives two vertices, one on either side, so three points give six.
  ASSERT_EQ(ribbon.vertices.size(), 6u);
  list.AddMesh(&ribbon, Affine2::Identity(), {});
  Draw();
  EXPECT_TRUE(Near(At({-2, 0.3f}), kRed));
  EXPECT_TRUE(Near(At({-2, -0.3f}), kRed));
  EXPECT_TRUE(Near(At({0.3f, 2}), kRed));
  // With a width of 1 the ribbon reaches 0.5 to each side of the line, so 0.3 is inside and 0.8
  // outside.
  EXPECT_TRUE(Near(At({-2, 0.8f}), kBackground));
  EXPECT_TRUE(Near(At({2, 2}), kBackground));
}

TEST(Ribbon, ColoursAndWidthsRunFromStartToEndAndDegenerateInputIsEmpty) {
  const Vector2 pts[] = {{0, 0}, {1, 0}, {1, 0}, {3, 0}};
  Mesh m;
  BuildRibbon(pts, {2.0f, 0.0f, kRed, kBlue}, m);
  ASSERT_EQ(m.vertices.size(), 6u);  // the repeated point is dropped
  // The three points left form two segments, each made of two triangles: 2 × 6 = 12 indices.
  EXPECT_EQ(m.indices.size(), 12u);
  EXPECT_EQ(m.vertices[0].color, kRed);
  EXPECT_EQ(m.vertices[5].color, kBlue);
  // The first vertex of a pair lies to the left of the direction of travel, which for a line going
  // right means above. The difference is therefore the full width and positive.
  EXPECT_FLOAT_EQ(m.vertices[0].position.y - m.vertices[1].position.y, 2.0f);
  // Width follows the distance along the line, not the point number. The second point is 1 of 3
  // units along, so the width is 2 × 2/3, about 1.33; counting points would give 1.
  EXPECT_NEAR(m.vertices[2].position.y - m.vertices[3].position.y, 2.0f * (1.0f - 1.0f / 3.0f), 1e-5f);
  EXPECT_FLOAT_EQ(m.vertices[4].position.y, m.vertices[5].position.y);

  // Once the repeat is dropped a single point remains, which makes no segment. The mesh still
  // holds the previous ribbon here, so BuildRibbon must empty it.
  const Vector2 one[] = {{1, 1}, {1, 1}};
  BuildRibbon(one, {}, m);
  EXPECT_TRUE(m.empty());
}

TEST_F(HeadlessFrame, TextDrawsInsideItsRectByAlignment) {
  TextStyle style;
  // At 10 pixels per unit this gives letters of about 15 pixels, so the word fits on one line in
  // the 80-pixel-wide rectangle.
  style.fontSize = 1.5f;  // world units
  style.color = Color::white();
  style.alignment = TextAlignment::UpperLeft;
  Rect rect{-4, 0, 8, 4};  // the upper half of the view, with a margin
  list.AddText("SLUG", style, rect, Affine2::Identity(), {});
  Draw();
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      Color c = renderer->ReadPixel(x, y);
      // Dark pixels count as background, so the faint smoothed rims of the glyphs are not taken
      // for ink.
      if (c.r < 0.25f) continue;
      // Half a pixel is added to get the pixel's centre; its corner could fall on the other side
      // of the rectangle's edge.
      Vector2 w = camera.ScreenToWorld({x + 0.5f, y + 0.5f});
      (rect.Contains(w) ? inside : outside)++;
    }
  // Without a minimum of ink, a frame with no text at all would pass the check for ink outside.
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
  // Upper-left: ink near the top-left corner, none in the lower-right of the rect.
  bool inkTopLeft = false;
  // A step of 0.1 units is one pixel, so the loops visit practically every pixel of the corner.
  for (float x = -4; x < -2; x += 0.1f)
    for (float y = 2.5f; y < 4; y += 0.1f) inkTopLeft |= At({x, y}).r > 0.5f;
  EXPECT_TRUE(inkTopLeft);
  for (float x = 2; x < 4; x += 0.1f)
    for (float y = 0; y < 1.5f; y += 0.1f) EXPECT_LT(At({x, y}).r, 0.25f);
}

// Texts are copied into the headless frame by our own code where that is exact; whatever the
// tint, shadow, place (whole or a fraction of a pixel, partly off the frame) or clip, the frame
// must come out bit for bit as SDL draws it.
TEST(TextCopies, DrawTheFrameExactlyAsSdlDoes) {
  struct Case {
    const char* name;
    Color color;
    bool shadow;
    Rect rect;
    bool clip;
  };
  const Case cases[] = {
      {"red, whole pixels", {1, 0, 0, 1}, false, {10, 10, 80, 30}, false},
      {"green with a shadow, fractions", {0.2f, 0.9f, 0.3f, 1}, true, {10.3f, 20.7f, 80, 30}, false},
      {"see-through blue", {0.1f, 0.2f, 1, 0.6f}, true, {5.5f, 40.25f, 90, 30}, false},
      {"white, off the left and top", Color::white(), true, {-30.6f, 80.4f, 90, 30}, false},
      {"orange, clipped", {1, 0.6f, 0.1f, 0.9f}, true, {10.4f, 30.6f, 80, 30}, true},
  };
  // Draws one case with a new renderer, so nothing cached by one way of drawing can reach the
  // other. If the renderer can't be created the result is empty, which the size check against 100
  // × 100 pixels catches.
  auto frame = [](const Case& c, bool own) {
    auto renderer = Renderer::CreateHeadless(100, 100);
    std::vector<Color> out;
    if (!renderer) return out;
    // This switch must come before the text is drawn; it is the one difference between the two
    // frames compared.
    renderer->SetOwnCopies(own);
    // The background has some of every colour, so a blending error in any one channel can change
    // the result.
    renderer->Clear({0.3f, 0.5f, 0.4f, 1});
    const Rect clip{20, 25, 50, 30};
    if (c.clip) renderer->SetClip(&clip);
    TextStyle style;
    style.fontSize = 17;
    style.bold = true;
    style.color = c.color;
    style.shadow = c.shadow;
    style.alignment = TextAlignment::MiddleLeft;
    renderer->DrawText("Slug 7", style, c.rect, Affine2::Identity(), 1.0f);
    renderer->SetClip(nullptr);
    renderer->Present();
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) out.push_back(renderer->ReadPixel(x, y));
    return out;
  };
  for (const Case& c : cases) {
    const std::vector<Color> sdl = frame(c, false), own = frame(c, true);
    ASSERT_EQ(sdl.size(), 10000u) << c.name;
    ASSERT_EQ(own.size(), sdl.size()) << c.name;
    int differ = 0, lit = 0;
    for (std::size_t i = 0; i < sdl.size(); ++i) {
      // Compared with ==, without the tolerance used elsewhere, because a difference of one step
      // already counts as a mismatch.
      differ += !(own[i] == sdl[i]);
      // The corner pixel (0, 0) stands for the background. Counting pixels that differ from it
      // keeps two equally blank frames from passing as equal.
      lit += !(sdl[i] == sdl[0]);
    }
    EXPECT_EQ(differ, 0) << c.name;
    EXPECT_GT(lit, 40) << c.name << ": the text must show";
  }
}

TEST_F(HeadlessFrame, WrappedTextStaysInsideANarrowRect) {
  TextStyle style;
  style.fontSize = 0.8f;
  style.wrap = true;
  style.alignment = TextAlignment::UpperCenter;
  Rect rect{-2, -4, 4, 8};
  list.AddText("slow slugs win races", style, rect, Affine2::Identity(), {});
  Draw();
  // These start values also catch a blank frame: with no ink found, bottom - top is -101 and the
  // height check fails.
  int outside = 0, top = 100, bottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      if (renderer->ReadPixel(x, y).r < 0.25f) continue;
      if (!rect.Contains(camera.ScreenToWorld({x + 0.5f, y + 0.5f}))) ++outside;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(bottom - top, 25);  // at least three lines of 8-pixel glyphs
}

TEST_F(HeadlessFrame, TextTexturesAreCachedPerTextAndSize) {
  Vector2 a = renderer->MeasureText("Slug", 20, false);
  // Measuring already puts the text in the cache, so the count is taken after the first call and
  // must not move when the same text and size are asked for again.
  std::size_t cached = renderer->cachedTextCount();
  Vector2 b = renderer->MeasureText("Slug", 20, false);
  EXPECT_EQ(renderer->cachedTextCount(), cached);
  EXPECT_EQ(a, b);
  Vector2 big = renderer->MeasureText("Slug", 40, false);
  EXPECT_EQ(renderer->cachedTextCount(), cached + 1);
  // Double the size should give about double the width; 1.6 leaves room for glyphs being rounded
  // to whole pixels.
  EXPECT_GT(big.x, a.x * 1.6f);
  EXPECT_GT(renderer->MeasureText("Slug\nSlug", 20, false).y, a.y * 1.6f);
  EXPECT_EQ(renderer->MeasureText("", 20, false), Vector2{});
  // Wrapping breaks at words to fit the width.
  Vector2 oneLine = renderer->MeasureText("slugs race along drawn paths", 20, false);
  // The fourth argument is the greatest line width. At 60% of the single line's width the text
  // needs at least two lines, which the height check confirms.
  Vector2 wrapped = renderer->MeasureText("slugs race along drawn paths", 20, false, oneLine.x * 0.6f);
  EXPECT_LE(wrapped.x, oneLine.x * 0.6f + 1.0f);
  EXPECT_GT(wrapped.y, oneLine.y * 1.6f);
  // Another font file gives other glyphs; a missing one falls back to the default.
  const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  // Four narrow letters take much more room in a fixed-width font. The font file must exist on the
  // machine: otherwise the fallback makes both widths equal and this check fails.
  EXPECT_NE(renderer->MeasureText("iiii", 20, false, 0, mono).x, renderer->MeasureText("iiii", 20, false).x);
  EXPECT_EQ(renderer->MeasureText("iiii", 20, false, 0, "/nonexistent/font.ttf"),
            renderer->MeasureText("iiii", 20, false));
}

TEST_F(HeadlessFrame, TextCacheStaysBoundedAndKeepsWhatTheFrameUses) {
  renderer->MeasureText("kept", 12, false);
  for (int frame = 0; frame < 3; ++frame) {
    renderer->MeasureText("kept", 12, false);  // drawn every frame
    // The number keeps every string new: 600 a frame and 1800 over three frames, more than the
    // 1024 the cache may hold, so older entries have to be dropped.
    for (int i = 0; i < 600; ++i) renderer->MeasureText("t" + std::to_string(frame * 600 + i), 12, false);
    EXPECT_LE(renderer->cachedTextCount(), 1024u);
    // Presenting ends the frame, so texts used before it no longer count as used by the current
    // one unless they are measured again.
    renderer->Present();
  }
  std::size_t before = renderer->cachedTextCount();
  renderer->MeasureText("kept", 12, false);
  EXPECT_EQ(renderer->cachedTextCount(), before);  // still cached, not made again
}

TEST_F(HeadlessFrame, ScreenshotRoundTripsThroughPng) {
  // The sprite covers columns 20 to 29 and, counted from the top, rows 20 to 29, so the pixel read
  // below is in its middle.
  list.AddSprite(SolidSprite(kRed), Affine2::Translation({-2.5f, 2.5f}), Color::white(), {});
  Draw();
  // A name of this process's own: other builds on the machine run the same test at once.
  auto path = std::filesystem::temp_directory_path() / ("slugrace_render_test_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(renderer->SavePNG(path, &error)) << error;
  SDL_Surface* s = IMG_Load(path.string().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 100);
  EXPECT_EQ(s->h, 100);
  // World (-2.5, 2.5) is picture column 25, row 25 from the top.
  Uint32 value = 0;
  SDL_LockSurface(s);
  // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond width × bytes
  // per pixel.
  const std::uint8_t* row = static_cast<const std::uint8_t*>(s->pixels) + 25 * s->pitch;
  // The loaded picture may have three or four bytes per pixel, so only that many are copied into
  // the zeroed value; SDL_GetRGBA then unpacks them by the surface's own format.
  std::memcpy(&value, row + 25 * s->format->BytesPerPixel, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
  SDL_FreeSurface(s);
  std::filesystem::remove(path);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
}

// Destroying an SDL renderer also frees its textures, so a picture held longer must lose its SDL
// handle at that moment. Its size remains readable, and letting go of it later must not touch SDL
// again.
TEST(RendererLifetime, PicturesMayOutliveTheirRenderer) {
  TexturePtr kept;
  {
    auto r = Renderer::CreateHeadless(10, 10);
    ASSERT_NE(r, nullptr);
    const std::uint8_t px[4] = {1, 2, 3, 4};
    kept = r->CreateTexture(1, 1, px);
    ASSERT_NE(kept->sdl(), nullptr);
  }
  EXPECT_EQ(kept->sdl(), nullptr);
  EXPECT_EQ(kept->width(), 1);
  kept.reset();  // must not free it a second time
}

TEST_F(HeadlessFrame, MissingPictureReportsItsPath) {
  std::string error;
  // A failed load returns null and names the file in the error text, so a caller can report which
  // picture is missing.
  EXPECT_EQ(renderer->LoadTexture("/nonexistent/slug.png", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/slug.png"), std::string::npos);
}

}  // namespace
