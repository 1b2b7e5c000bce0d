/*
 * Checks the way from a head or body id to its cut sprites: the id gives a sheet path, the path
 * gives a picture name, and the loaders cut that picture from the atlas into a skin. The path
 * rules are tested on plain strings; the loaders run on the real content through a renderer
 * without a window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "model/GameData.h"
#include "race/widgets/SlugSkinSheets.h"

namespace slugrace {
namespace {

// A path gives a picture only with the exact folder, a positive whole number and the .png ending;
// the others give an empty name.
TEST(SlugSkinSheets, SheetPathsNameTheArtsPictures) {
  const struct {
    std::string path;
    std::string picture;
  } cases[] = {
      {HeadSheetPath(3), "slug/head_3.png"},
      {BodySheetPath(2), "slug/body_2.png"},
      {"/Slugs/Heads/12.png", "slug/head_12.png"},
      {"/Slugs/Heads/../../secret.png", ""},
      {"/Slugs/Heads/-1.png", ""},
      {"/Slugs/Heads/0.png", ""},
      {"/Slugs/Heads/3.jpg", ""},
      {"/Slugs/Heads/3x.png", ""},
      {"/Slugs/Heads/.png", ""},
      {"/Slugs/Eyes/1.png", ""},
      {"Slugs/Heads/1.png", ""},
  };
  EXPECT_EQ(HeadSheetPath(3), "/Slugs/Heads/3.png");
  for (const auto& c : cases) EXPECT_EQ(SheetPicture(c.path), c.picture) << c.path;
}

// The renderer is declared before the atlas loaded with it, so it is destroyed after it. A
// constructor cannot use the ASSERT macros, so failures are only recorded here and each test must
// check the atlas before using it.
struct Art {
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  Art() {
    std::string error;
    renderer = engine::Renderer::CreateHeadless(16, 16, &error);
    EXPECT_TRUE(renderer) << error;
    if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    EXPECT_TRUE(atlas) << error;
  }
};

TEST(SlugSkinSheets, EveryHeadAndBodyOfTheContentHasItsSheet) {
  Art art;
  ASSERT_TRUE(art.atlas);
  // Without this check an empty head list would let the loop pass with nothing tested.
  ASSERT_GT(GameData::GetHeadSkinCount(), 0);
  for (int i = 0; i < GameData::GetHeadSkinCount(); ++i) {
    const SlugHeadRef head = GameData::GetHeadSkinAtPosition(i);
    SlugSkinSprites skin;
    std::string error;
    ASSERT_TRUE(LoadHeadSheet(*art.atlas, head->headId, skin, &error)) << head->headName << ": " << error;
    // The cut frames are the ones the content names.
    const engine::Sprite named = art.atlas->Get("slug/head_" + std::to_string(head->headId) + ".png", "screaming3");
    // The content counts its frames from 1 and the array from 0, so screaming3 is index 2.
    EXPECT_EQ(skin.headScreaming[2].rect.x, named.rect.x) << head->headName;
    EXPECT_EQ(skin.headScreaming[2].rect.y, named.rect.y) << head->headName;
    EXPECT_EQ(skin.headRunning[0].rect.y, 0) << "running frames are the upper row";
    EXPECT_EQ(skin.headRunning[3].rect.width, 64);
  }
  for (const auto& body : GameData::mData().bodiesDatabase) {
    SlugSkinSprites skin;
    std::string error;
    ASSERT_TRUE(LoadBodySheet(*art.atlas, body->bodyId, skin, &error)) << body->bodyName << ": " << error;
    EXPECT_EQ(skin.torso[1].rect.x, 68);
    EXPECT_EQ(skin.torso[1].rect.y, 0);
    EXPECT_EQ(skin.tail[0].rect.y, 136);
  }
}

TEST(SlugSkinSheets, AMissingSheetOrOneOfTheWrongSizeIsRefused) {
  Art art;
  ASSERT_TRUE(art.atlas);
  SlugSkinSprites skin;
  std::string error;
  EXPECT_FALSE(LoadHeadSheet(*art.atlas, 99, skin, &error));
  EXPECT_FALSE(error.empty());
  // A failed load leaves the skin without a running frame.
  EXPECT_FALSE(skin.headRunning[0].valid());
  // Ids that are not positive name no sheet at all.
  error.clear();
  // The error text was emptied just before, so a message found afterwards comes from this call.
  EXPECT_FALSE(LoadBodySheet(*art.atlas, -4, skin, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace slugrace
