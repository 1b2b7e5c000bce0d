// Key frames of the map, its race panel and the developer screens drawn with the game's art on
// the software renderer, written to the temp folder for a look; each checks that the element it
// shows is drawn where it stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "MapFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/FrameDraw.h"
#include "screens/dev/DeveloperScreens.h"

namespace slugrace {
namespace {

using engine::Vector2;

engine::Color Pixel(engine::Renderer& r, Vector2 screen) { return r.ReadPixel(static_cast<int>(screen.x), static_cast<int>(screen.y)); }

struct MapKeyFrames : testing::MapSceneFixture {
  static inline std::unique_ptr<engine::Renderer> renderer;
  static inline std::optional<engine::SpriteAtlas> atlas;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_map_frames";

  void RegisterScenes() override {
    std::string error;
    if (!renderer) renderer = engine::Renderer::CreateHeadless(720, 1280, &error);
    ASSERT_TRUE(renderer) << error;
    if (!atlas) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    ASSERT_TRUE(atlas.has_value()) << error;
    MapSceneOptions options;
    options.atlas = &*atlas;
    options.renderer = renderer.get();
    options.openDeveloperScreens = [] { engine::SceneManager::LoadScene("DeveloperScreens"); };
    RegisterMapScene(options);
    RegisterDeveloperScreens(&*atlas, renderer.get());
    std::filesystem::create_directories(folder);
  }
  void Save(const std::string& name) {
    engine::DrawFrame(*renderer);
    std::string error;
    ASSERT_TRUE(renderer->SavePNG(folder / (name + ".png"), &error)) << error;
  }
};

TEST_F(MapKeyFrames, TheMapWithASlugInsideTheRaceBuildingAndItsPanel) {
  SlugControllerMap& slug = Slug(0);
  LookAt((slug.SlugTargetPosition() + Dojo()->Position()) * 0.5f);
  DrawFromSlug(0, Dojo()->Position());
  ASSERT_TRUE(runtime.RunUntil([&] { return slug.slugIsInsideBuilding; }, testing::kDt, 60 * 120));
  runtime.RunFrames(30, testing::kDt);
  LookAt(Dojo()->Position() + Vector2{0.0f, -2.0f});
  runtime.Frame(testing::kDt);
  Save("map_slug_inside");
  // The first slot shows the slug's head in its colour, over the orange of an empty slot.
  MapSlugSlotUI& slot = Dojo()->Slot(1);
  engine::Canvas& canvas = *slot.button->canvas();
  const Vector2 head = canvas.CanvasToScreen(slot.slugImage->canvasRect().center());
  const engine::Color c = Pixel(*renderer, head);
  const engine::Color want = slug.SlugColor();
  EXPECT_LT(std::fabs(c.r - want.r) + std::fabs(c.g - want.g) + std::fabs(c.b - want.b), 1.0f)
      << c.r << "," << c.g << "," << c.b;

  Press(Dojo()->Position());
  Release(Dojo()->Position());
  ASSERT_TRUE(Map()->buildingDetailCanvas->IsShown());
  runtime.Frame(testing::kDt);
  Save("map_race_panel");
  // The panel's cream covers the map beside the slug, and the track preview shows above it.
  const engine::Color side = Pixel(*renderer, {100, 400});
  EXPECT_GT(side.r, 0.9f);
  EXPECT_GT(side.b, 0.7f);
  const engine::Color preview = Pixel(*renderer, {140, 740});
  EXPECT_LT(preview.b, 0.9f) << "not the blank white of a missing picture";
}

TEST_F(MapKeyFrames, TheDeveloperScreens) {
  engine::SceneManager::LoadScene("DeveloperScreens");
  runtime.RunFrames(3, testing::kDt);
  Save("developer_screens");
  engine::SceneManager::LoadScene("SlugTestLoadMap");
  runtime.RunFrames(3, testing::kDt);
  Save("test_map");
  // The raw map picture fills the middle: its meadow green shows there.
  const engine::Color meadow = Pixel(*renderer, {100, 520});
  EXPECT_GT(meadow.g, meadow.r + 0.1f);
}

}  // namespace
}  // namespace slugrace
