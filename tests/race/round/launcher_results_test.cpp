// The command-line start hands the art to the results scene it registers, so the rows, the
// winner card and the recap are drawn with it in the running game.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "race/results/ResultManager.h"
#include "race/round/LocalMatchLauncher.h"
#include "shell/GameManager.h"

namespace slugrace {
namespace {

TEST(LocalMatchStart, TheResultsSceneDrawsWithTheGamesArt) {
  engine::Runtime runtime;
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(72, 128, &error);
  ASSERT_TRUE(renderer) << error;
  auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
  ASSERT_TRUE(atlas) << error;
  LocalMatchOptions o;
  o.players = 2;
  ASSERT_TRUE(StartLocalMatch(o, &*atlas, renderer.get(), &error)) << error;
  runtime.Frame(1.0f / 60.0f);
  GameManager::Instance()->ChangeSceneNoTransition("Result");
  runtime.Frame(1.0f / 60.0f);
  ResultManager* result = engine::FindObjectOfType<ResultManager>();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->atlas, &*atlas);
  EXPECT_TRUE(result->nextButton()->sprite.valid());
  engine::SceneManager::ClearRegistry();
}

}  // namespace
}  // namespace slugrace
