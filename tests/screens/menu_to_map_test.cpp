// From the menu to the single-player map with a finger: the menu shows its single-player
// button once the map is registered, and a tap on it opens the map with its four slugs.
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameInput.h"
#include "screens/MenuManager.h"
#include "screens/MenuScenes.h"
#include "screens/map/MapManager.h"
#include "screens/map/MapScene.h"

namespace slugrace {
namespace {

TEST(MenuToMap, TheSinglePlayerButtonOpensTheMap) {
  engine::Runtime runtime;
  engine::FrameInputHook input;
  testing::ContentScope content{testing::HubContent()};
  engine::Screen::SetSize(720, 1280);
  engine::Input::Main().Reset();
  MenuManager::ShowZipIntro = false;
  engine::GameObject* flow = engine::GameObject::Create("Flow");
  engine::DontDestroyOnLoad(flow);
  flow->AddComponent<GameManager>();
  RegisterMenuScenes();
  RegisterMapScene({});
  engine::SceneManager::LoadScene("Menu");
  runtime.RunFrames(5 * 50, 0.02f);  // the buttons come up a few seconds after the menu opens

  MenuManager* menu = engine::FindObjectOfType<MenuManager>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->singlePlayButton, nullptr);
  ASSERT_TRUE(menu->singlePlayButton->activeInHierarchy()) << "shown because the map is there";
  engine::Canvas* canvas = menu->singlePlayButton->canvas();
  ASSERT_NE(canvas, nullptr);
  const engine::Vector2 at = canvas->CanvasToScreen(menu->singlePlayButton->canvasRect().center());
  engine::Input::Main().PointerDown(0, at);
  runtime.Frame(0.02f);
  engine::Input::Main().PointerUp(0, at);
  ASSERT_TRUE(runtime.RunUntil(
      [] {
        MapManager* map = engine::FindObjectOfType<MapManager>();
        return map && map->slugs.size() == 4u;
      },
      0.02f, 600));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Map");
  engine::SceneManager::ClearRegistry();
}

}  // namespace
}  // namespace slugrace
