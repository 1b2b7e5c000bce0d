#include <gtest/gtest.h>

#include "HubFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/FrameInput.h"
#include "screens/FrontDoorPlayer.h"
#include "screens/MenuManager.h"
#include "screens/MenuScenes.h"

namespace slugrace {
namespace {

// A first run, offline: the scripted player closes the zipper, opens the local match, picks the
// first world's first two tracks and starts; the game flow gets the match it built.
TEST(FrontDoorWalk, FromTheTitleScreenIntoALocalRaceWithTouchesOnly) {
  engine::Runtime runtime;
  engine::FrameInputHook input;
  testing::ContentScope content{testing::HubContent()};
  engine::Screen::SetSize(720, 1280);
  MenuManager::ShowZipIntro = true;
  engine::GameObject* flow = engine::GameObject::Create("Flow");
  engine::DontDestroyOnLoad(flow);
  GameManager* gm = flow->AddComponent<GameManager>();
  RegisterMenuScenes();
  RegisterWorldMapScene();
  int races = 0;
  engine::SceneManager::Register("Race", [&](engine::Scene) { ++races; });
  engine::SceneManager::LoadScene("Menu");
  FrontDoorPlayer player;
  float t = 0;
  auto run = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
      player.Frame(engine::Input::Main(), t);
      runtime.Frame(0.02f);
      t += 0.02f;
    }
  };
  run(2.0f);
  EXPECT_TRUE(player.done().empty());  // the zipper waits for the login
  gm->SetLoginState(LoginState::PlayingOffline);
  GameManager::OnLoginCompleted.Invoke(LoginState::PlayingOffline);
  run(30.0f);
  EXPECT_EQ(player.done(), (std::vector<std::string>{"zipper", "menu", "world", "track", "track", "settings", "start"}));
  ASSERT_EQ(races, 1);
  const auto& match = gm->GetSubscribedMatch();
  ASSERT_TRUE(match);
  EXPECT_EQ(match->players.size(), 5u);
  ASSERT_EQ(match->roundsData.size(), 2u);
  EXPECT_EQ(match->roundsData[0].roundMap.mapID, 101);
  EXPECT_EQ(match->roundsData[1].roundMap.mapID, 102);
}

}  // namespace
}  // namespace slugrace
