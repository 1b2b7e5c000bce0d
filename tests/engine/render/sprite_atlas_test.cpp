#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"

using namespace engine;

namespace {

constexpr const char* kManifest = R"({
  "pictures": [
    {"file": "sheet.png", "width": 4, "height": 2, "pixelsPerUnit": 2.0, "pivot": {"x": 0.5, "y": 0.0},
     "slice": {"left": 1, "right": 1, "top": 0, "bottom": 0},
     "frames": [{"name": "a", "x": 0, "y": 0, "w": 2, "h": 2}, {"name": "b", "x": 2, "y": 0, "w": 2, "h": 2}],
     "outline": [{"x": -0.5, "y": -0.5}, {"x": 0.5, "y": -0.5}, {"x": 0.0, "y": 0.5}]},
    {"file": "gone.png", "width": 8, "height": 8}
  ]})";

class AtlasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::CreateHeadless(40, 40);
    ASSERT_NE(renderer, nullptr);
    // The tests of this fixture run at once: each process makes and removes its own folder.
    folder = std::filesystem::temp_directory_path() / ("slugrace_atlas_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // 4×2: two red columns, then two blue ones.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto* px = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        std::uint8_t* p = px + y * s->pitch + x * 4;
        p[0] = x < 2 ? 255 : 0;
        p[1] = 0;
        p[2] = x < 2 ? 0 : 255;
        p[3] = 255;
      }
    ASSERT_EQ(IMG_SavePNG(s, (folder / "sheet.png").string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::unique_ptr<Renderer> renderer;
  std::filesystem::path folder;
};

TEST_F(AtlasFixture, FramesCarryTheManifestsPlacementAndDrawTheirCells) {
  std::string error;
  SpriteAtlas atlas(*renderer, kManifest, folder, &error);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(atlas.size(), 2u);
  Sprite b = atlas.Get("sheet.png", "b", &error);
  ASSERT_TRUE(b.valid()) << error;
  EXPECT_EQ(b.rect, (RectInt{2, 0, 2, 2}));
  EXPECT_FLOAT_EQ(b.pixelsPerUnit, 2.0f);
  EXPECT_EQ(b.pivot, (Vector2{0.5f, 0.0f}));
  EXPECT_EQ(b.border, (SpriteBorder{1, 1, 0, 0}));
  EXPECT_EQ(atlas.Get("sheet.png").rect, (RectInt{0, 0, 4, 2}));
  // The outline is given about the frame centre; the sprite carries it about its pivot
  // (half a unit below the centre of the 1 × 1 frame).
  ASSERT_NE(b.outline, nullptr);
  ASSERT_EQ(b.outline->size(), 3u);
  EXPECT_EQ((*b.outline)[0], (Vector2{-0.5f, 0.0f}));
  EXPECT_EQ((*b.outline)[2], (Vector2{0.0f, 1.0f}));

  // Frame b is 1 × 1 world unit standing on its pivot: blue just above the origin.
  Camera cam;
  cam.orthographicSize = 2.0f;  // 10 pixels per unit
  cam.backgroundColor = Color::black();
  RenderList list;
  list.AddSprite(b, Affine2::Identity(), Color::white(), {});
  list.Render(*renderer, cam);
  Color above = renderer->ReadPixel(20, 25), below = renderer->ReadPixel(20, 15);
  EXPECT_GT(above.b, 0.9f);
  EXPECT_LT(above.r, 0.1f);
  EXPECT_LT(below.b, 0.1f);
}

TEST_F(AtlasFixture, MissingPiecesAndBadManifestsSayWhat) {
  std::string error;
  SpriteAtlas atlas(*renderer, kManifest, folder);
  EXPECT_FALSE(atlas.Get("sheet.png", "c", &error).valid());
  EXPECT_NE(error.find("no frame c in sheet.png"), std::string::npos);
  EXPECT_FALSE(atlas.Get("nope.png", {}, &error).valid());
  EXPECT_NE(error.find("nope.png"), std::string::npos);
  EXPECT_FALSE(atlas.Get("gone.png", {}, &error).valid());  // listed, but the file is not there
  EXPECT_NE(error.find("gone.png"), std::string::npos);

  error.clear();
  SpriteAtlas bad(*renderer, "[1, 2]", folder, &error);
  EXPECT_EQ(bad.size(), 0u);
  EXPECT_FALSE(error.empty());
  error.clear();
  SpriteAtlas wrongKind(*renderer, R"({"pictures": [{"file": "x.png", "pixelsPerUnit": "many"}]})", folder, &error);
  EXPECT_FALSE(error.empty());
}

}  // namespace
