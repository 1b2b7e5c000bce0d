// A large picture scaled up far past the screen is copied only where it shows, and kept
// scaled between frames while the scale holds; either way every screen pixel shows the
// picture pixel the full copy would put there, as the view moves, flipped or not.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/test_pictures.h"

using namespace engine;
using render_test::WritePng;

namespace {

constexpr int kSide = 512;
// The quadrants of the picture, top-left, top-right, bottom-left, bottom-right (image rows
// from the top), with a thin grid line every 64 pixels so an offset shows.
const Color kQuadrant[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
constexpr Color kLine{0, 0, 0, 1};

Color PictureAt(int u, int v) {
  if (u % 64 == 0 || v % 64 == 0) return kLine;
  return kQuadrant[(v < kSide / 2 ? 0 : 2) + (u < kSide / 2 ? 0 : 1)];
}

// With an alpha channel, or without one (an opaque picture, copied without blending).
std::filesystem::path WritePicture(bool alpha) {
  return WritePng(alpha ? "rgba.png" : "rgb.png", kSide, kSide, alpha, [](int u, int v) {
    const Color c = PictureAt(u, v);
    return SDL_Color{Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), 255};
  });
}

bool Near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}

TEST(VisibleCopy, ScaledPictureShowsTheRightPixelsFrameAfterFrame) {
  auto renderer = Renderer::CreateHeadless(240, 160);
  ASSERT_TRUE(renderer);
  struct Case {
    bool alpha, flipX, flipY;
  };
  const float scale = 5.5f;
  for (const Case c : {Case{true, false, false}, Case{true, true, false}, Case{true, false, true},
                       Case{true, true, true}, Case{false, false, false}, Case{false, true, false}}) {
    TexturePtr picture = renderer->LoadTexture(WritePicture(c.alpha));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->opaque(), !c.alpha);
    // The view moves a little (inside a kept picture's margin) and then far.
    const Vector2 offsets[] = {{-900, -700}, {-900, -700}, {-900, -700}, {-930, -690}, {-1700, -300}, {-1700, -300}};
    int checked = 0;
    for (const Vector2 o : offsets) {
      renderer->Clear({0.5f, 0.5f, 0.5f, 1});
      const Affine2 map = Affine2::Translation(o) * Affine2::Scale({scale, scale});
      renderer->DrawQuad(picture.get(), {0, 0, kSide, kSide}, Rect{0, 0, kSide, kSide}, map, Color::white(), c.flipX,
                         c.flipY);
      for (int y = 2; y < 160; y += 7)
        for (int x = 3; x < 240; x += 7) {
          // The picture pixel under this screen pixel's centre (screen y up, rows down).
          const float lx = (static_cast<float>(x) + 0.5f - o.x) / scale;
          const float ly = (static_cast<float>(y) + 0.5f - o.y) / scale;
          float u = lx, v = static_cast<float>(kSide) - ly;
          if (c.flipX) u = static_cast<float>(kSide) - u;
          if (c.flipY) v = static_cast<float>(kSide) - v;
          // Pixels within a screen pixel of a grid line or an edge may go either way.
          const float du = std::fabs(u - 64.0f * std::round(u / 64.0f)), dv = std::fabs(v - 64.0f * std::round(v / 64.0f));
          if (du < 1.5f / scale + 0.5f || dv < 1.5f / scale + 0.5f) continue;
          const Color want = PictureAt(static_cast<int>(u), static_cast<int>(v));
          ASSERT_TRUE(Near(renderer->ReadPixel(x, y), want))
              << "screen " << x << "," << y << " picture " << u << "," << v << " flip " << c.flipX << c.flipY;
          ++checked;
        }
      renderer->Present();
    }
    EXPECT_GT(checked, 1500);
  }
}

}  // namespace

namespace {

// Turned, scaled, flipped and mirrored copies land every picture pixel where the map puts it.
TEST(VisibleCopy, TurnedPictureShowsTheRightPixels) {
  auto renderer = Renderer::CreateHeadless(240, 160);
  ASSERT_TRUE(renderer);
  TexturePtr picture = renderer->LoadTexture(WritePicture(true));
  ASSERT_TRUE(picture);
  struct Case {
    float degrees;
    bool flipX, flipY, mirror;
  };
  const Case cases[] = {{30, false, false, false}, {-75, true, false, false}, {140, false, true, false},
                        {200, true, true, true}, {10, false, false, true}};
  const RectInt part{64, 128, 256, 192};  // a part of the picture, as an atlas frame is
  const Rect local{-1.0f, -0.75f, 2.0f, 1.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    renderer->Clear({0.5f, 0.5f, 0.5f, 1});
    const Affine2 map = Affine2::Translation({120, 80}) * Affine2::RotationDegrees(c.degrees) *
                        Affine2::Scale({60.0f, c.mirror ? -60.0f : 60.0f});
    renderer->DrawQuad(picture.get(), part, local, map, Color::white(), c.flipX, c.flipY);
    Affine2 back;
    ASSERT_TRUE(map.TryInverse(back));
    int checked = 0, background = 0;
    for (int y = 1; y < 160; y += 3)
      for (int x = 1; x < 240; x += 3) {
        const Vector2 l = back.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        float u = (l.x - local.x) / local.width * part.width, v = (local.yMax() - l.y) / local.height * part.height;
        if (c.flipX) u = part.width - u;
        if (c.flipY) v = part.height - v;
        const Color got = renderer->ReadPixel(x, y);
        const float pu = part.x + u, pv = part.y + v;
        // Near an edge or a grid line a pixel may go either way.
        const float du = std::fabs(pu - 64.0f * std::round(pu / 64.0f)), dv = std::fabs(pv - 64.0f * std::round(pv / 64.0f));
        if (du < 3.0f || dv < 3.0f || std::fabs(u) < 3.0f || std::fabs(v) < 3.0f ||
            std::fabs(u - part.width) < 3.0f || std::fabs(v - part.height) < 3.0f)
          continue;
        if (u < 0 || v < 0 || u > part.width || v > part.height) {
          ASSERT_TRUE(Near(got, {0.5f, 0.5f, 0.5f, 1})) << x << "," << y;
          ++background;
          continue;
        }
        ASSERT_TRUE(Near(got, PictureAt(static_cast<int>(pu), static_cast<int>(pv)))) << x << "," << y;
        ++checked;
      }
    EXPECT_GT(checked, 300);
    EXPECT_GT(background, 300);
    renderer->Present();
  }
}

// A blended picture whose rows are clear at their ends (a round tree in a square picture)
// shows, scaled, mirrored or not and partly off the frame, the picture pixel under each screen
// pixel's centre where that is not clear, and the ground elsewhere.
TEST(VisibleCopy, ClearEndsOfRowsShowTheGroundAndTheRestThePicture) {
  auto renderer = Renderer::CreateHeadless(200, 120);
  ASSERT_TRUE(renderer);
  constexpr int kW = 48, kH = 24;
  auto first = [](int row) { return (row * 7) % 20; };
  auto end = [](int row) { return kW - (row * 5) % 17 - (row == 5 ? 28 : 0); };  // row 5 holds nothing
  auto colour = [](int u, int v) { return SDL_Color{static_cast<Uint8>(u * 5), static_cast<Uint8>(v * 10), 128, 255}; };
  const auto path = WritePng("clear_ends.png", kW, kH, true, [&](int u, int v) {
    SDL_Color c = colour(u, v);
    c.a = u >= first(v) && u < end(v) ? 255 : 0;
    return c;
  });
  ASSERT_FALSE(path.empty());
  TexturePtr picture = renderer->LoadTexture(path);
  ASSERT_TRUE(picture);
  struct Case {
    Vector2 at, scale;
    bool flipX, flipY;
  };
  const Case cases[] = {{{5.3f, 7.6f}, {3.3f, 2.7f}, false, false}, {{5.3f, 7.6f}, {3.3f, 2.7f}, true, false},
                        {{-40.2f, 20.1f}, {4.1f, 3.9f}, false, true}, {{60.7f, -10.4f}, {2.2f, 5.1f}, true, true},
                        {{80.5f, 30.5f}, {0.7f, 0.6f}, true, false}};
  const SDL_Color ground{100, 110, 120, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x << " scale " << c.scale.x << " flip " << c.flipX << c.flipY);
    renderer->Clear(Color::FromBytes(ground.r, ground.g, ground.b, 255));
    const Affine2 map = Affine2::Translation(c.at) * Affine2::Scale(c.scale);
    renderer->DrawQuad(picture.get(), {0, 0, kW, kH}, Rect{0, 0, kW, kH}, map, Color::white(), c.flipX, c.flipY);
    int shown = 0, clear = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) {
        float u = (x + 0.5f - c.at.x) / c.scale.x, v = kH - (y + 0.5f - c.at.y) / c.scale.y;
        // A centre on a pixel boundary of the picture may go either way.
        if (std::fabs(u - std::round(u)) < 0.01f || std::fabs(v - std::round(v)) < 0.01f) continue;
        if (c.flipX) u = kW - u;
        if (c.flipY) v = kH - v;
        const int pu = static_cast<int>(std::floor(u)), pv = static_cast<int>(std::floor(v));
        const bool inside = pu >= 0 && pu < kW && pv >= 0 && pv < kH && pu >= first(pv) && pu < end(pv);
        const SDL_Color want = inside ? colour(pu, pv) : ground;
        const Color got = renderer->ReadPixel(x, y);
        ASSERT_EQ(Color::ToByte(got.r), want.r) << x << "," << y;
        ASSERT_EQ(Color::ToByte(got.g), want.g) << x << "," << y;
        ASSERT_EQ(Color::ToByte(got.b), want.b) << x << "," << y;
        (inside ? shown : clear) += 1;
      }
    EXPECT_GT(shown, 50);
    EXPECT_GT(clear, 50);
    renderer->Present();
  }
}

}  // namespace

namespace {

// A turned copy written into the frame keeps its place between what was drawn before it and
// what is drawn after it.
TEST(VisibleCopy, TurnedCopyKeepsTheDrawingOrder) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_TRUE(renderer);
  TexturePtr picture = renderer->LoadTexture(WritePicture(true));
  ASSERT_TRUE(picture);
  renderer->Clear({0.5f, 0.5f, 0.5f, 1});
  renderer->FillScreenRect({0, 0, 200, 100}, {1, 0, 0, 1});
  // The picture's white bottom-right quadrant, turned a little, over the middle.
  const Affine2 map = Affine2::Translation({100, 50}) * Affine2::RotationDegrees(20) * Affine2::Scale({1, 1});
  renderer->DrawQuad(picture.get(), {300, 300, 150, 150}, Rect{-40, -40, 80, 80}, map, Color::white());
  renderer->FillScreenRect({0, 0, 100, 100}, {0, 0, 1, 1});
  EXPECT_TRUE(Near(renderer->ReadPixel(90, 50), {0, 0, 1, 1})) << "drawn after the turned copy";
  EXPECT_TRUE(Near(renderer->ReadPixel(110, 50), {1, 1, 1, 1})) << "the turned copy over what was before";
  EXPECT_TRUE(Near(renderer->ReadPixel(190, 5), {1, 0, 0, 1})) << "what was before, beside it";
}

}  // namespace

namespace {

// A scaled, unturned copy tints and blends each pixel as a turned one does: by the picture's
// own alpha times the tint's, over what was drawn before it, and under what comes after.
TEST(VisibleCopy, ScaledCopyTintsAndBlendsInDrawingOrder) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_TRUE(renderer);
  // Left half opaque red, right half blue at alpha 128 (rows from the top).
  const auto path = WritePng("halves.png", 32, 16, true, [](int u, int) {
    return u < 16 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 128};
  });
  ASSERT_FALSE(path.empty());
  TexturePtr picture = renderer->LoadTexture(path);
  ASSERT_TRUE(picture);
  struct Case {
    Color tint;
    bool flipX;
    Color left, right;  // expected over the grey ground
  };
  const float a = 128.0f / 255.0f, q = 0.5f * a;
  const Case cases[] = {
      {Color::white(), false, {1, 0, 0, 1}, {0.5f * (1 - a), 0.5f * (1 - a), 0.5f + 0.5f * a, 1}},
      {Color::white(), true, {0.5f * (1 - a), 0.5f * (1 - a), 0.5f + 0.5f * a, 1}, {1, 0, 0, 1}},
      {{1, 1, 1, 0.5f}, false, {0.75f, 0.25f, 0.25f, 1}, {0.5f * (1 - q), 0.5f * (1 - q), 0.5f + 0.5f * q, 1}},
      {{0.5f, 1, 1, 1}, false, {0.5f, 0, 0, 1}, {0.5f * (1 - a), 0.5f * (1 - a), 0.5f + 0.5f * a, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tint " << c.tint.r << "," << c.tint.a << " flip " << c.flipX);
    renderer->Clear({0, 0, 0, 1});
    renderer->FillScreenRect({0, 0, 200, 100}, {0.5f, 0.5f, 0.5f, 1});
    // 32 × 16 scaled 5 times, at a fraction of a pixel, part of it past the left edge.
    const Affine2 map = Affine2::Translation({-20.3f, 10.6f}) * Affine2::Scale({5, 5});
    renderer->DrawQuad(picture.get(), {0, 0, 32, 16}, Rect{0, 0, 32, 16}, map, c.tint, c.flipX);
    renderer->FillScreenRect({150, 0, 50, 100}, {0, 1, 0, 1});  // over the copy's right end
    EXPECT_TRUE(Near(renderer->ReadPixel(20, 50), c.left)) << "left half";
    EXPECT_TRUE(Near(renderer->ReadPixel(120, 50), c.right)) << "right half";
    EXPECT_TRUE(Near(renderer->ReadPixel(100, 5), {0.5f, 0.5f, 0.5f, 1})) << "below the copy";
    EXPECT_TRUE(Near(renderer->ReadPixel(160, 50), {0, 1, 0, 1})) << "drawn after the copy";
    // The copy's edges land where the map puts them: x from -20.3 to 139.7, y from 10.6 to 90.6.
    EXPECT_TRUE(Near(renderer->ReadPixel(139, 50), c.right)) << "last column inside";
    EXPECT_TRUE(Near(renderer->ReadPixel(140, 50), {0.5f, 0.5f, 0.5f, 1})) << "first column outside";
    EXPECT_TRUE(Near(renderer->ReadPixel(120, 10), {0.5f, 0.5f, 0.5f, 1})) << "the row under the copy";
    EXPECT_TRUE(Near(renderer->ReadPixel(120, 11), c.right)) << "its bottom row";
    renderer->Present();
  }
}

}  // namespace

namespace {

// Copies placed far past the screen, or scaled beyond any picture size, draw what the map
// says and nothing else.
TEST(VisibleCopy, FarOffAndHugeCopiesKeepToTheFrame) {
  auto renderer = Renderer::CreateHeadless(64, 48);
  ASSERT_TRUE(renderer);
  TexturePtr picture = renderer->LoadTexture(WritePicture(false));
  ASSERT_TRUE(picture);
  const Color ground{0.5f, 0.5f, 0.5f, 1};
  struct Case {
    const char* what;
    Affine2 map;
    bool shows;
    Color at;  // the colour at the frame's centre when it shows
  };
  // Picture pixel (100, 400) (bottom-left quadrant, blue) scaled a million times under the centre.
  const float big = 1e6f;
  const Case cases[] = {
      {"far right", Affine2::Translation({1e12f, 0}), false, ground},
      {"far below", Affine2::Translation({0, -1e12f}) * Affine2::Scale({3, 3}), false, ground},
      {"huge", Affine2::Translation({32.0f - 100.5f * big, 24.0f - (kSide - 400.5f) * big}) * Affine2::Scale({big, big}),
       true, kQuadrant[2]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    renderer->Clear(ground);
    renderer->DrawQuad(picture.get(), {0, 0, kSide, kSide}, Rect{0, 0, kSide, kSide}, c.map, Color::white());
    for (const auto& [x, y] : {std::pair{0, 0}, {32, 24}, {63, 47}})
      EXPECT_TRUE(Near(renderer->ReadPixel(x, y), c.shows ? c.at : ground)) << x << "," << y;
    renderer->Present();
  }
}

}  // namespace

namespace {

// A camera's clear may be left out only where opaque pictures hide all of it: what was in the
// frame before never shows, and a gap or a see-through picture still shows the background.
TEST(VisibleCopy, CameraClearUnderOpaquePicturesNeverLetsTheLastFrameShow) {
  auto renderer = Renderer::CreateHeadless(100, 100);
  ASSERT_TRUE(renderer);
  TexturePtr picture = renderer->LoadTexture(WritePicture(false));
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture->opaque());
  const Color lastFrame{1, 0, 1, 1}, background{1, 1, 0, 1};
  Camera camera;  // 9 units across, world (0, 0) at the frame's centre
  camera.orthographicSize = 4.5f;
  camera.position = {0, 0, -10};
  camera.backgroundColor = background;
  struct Case {
    const char* what;
    float gap;    // world units between the picture's two halves
    float alpha;  // of the right half
    bool backgroundShows;
  };
  const Case cases[] = {
      {"halves meet", 0.0f, 1.0f, false},
      {"halves overlap", -0.3f, 1.0f, false},  // their outer edges still past the view's
      {"a gap between them", 0.15f, 1.0f, true},
      {"see-through right half", 0.0f, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sprite left = Sprite::FromTexture(picture, 51.2f), right = left;  // 10 × 10 units whole
    left.rect = {0, 0, kSide / 2, kSide};
    right.rect = {kSide / 2, 0, kSide / 2, kSide};
    RenderList list;
    list.AddSprite(left, Affine2::Translation({-2.5f - c.gap / 2, 0}), Color::white(), {});
    list.AddSprite(right, Affine2::Translation({2.5f + c.gap / 2, 0}), {1, 1, 1, c.alpha}, {});
    renderer->Clear(lastFrame);
    list.Render(*renderer, camera);
    int backgroundPixels = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const Color got = renderer->ReadPixel(x, y);
        ASSERT_FALSE(got.r > 0.9f && got.g < 0.6f && got.b > 0.2f) << "the last frame shows at " << x << "," << y;
        if (Near(got, background)) ++backgroundPixels;
      }
    EXPECT_EQ(backgroundPixels > 0, c.backgroundShows && c.alpha == 1.0f) << backgroundPixels;
    if (c.alpha < 1.0f) {
      // Inside the white bottom-right quadrant: half white over the background.
      EXPECT_TRUE(Near(renderer->ReadPixel(75, 25), {1, 1, 0.5f, 1}));
    }
    renderer->Present();
  }
}

}  // namespace
