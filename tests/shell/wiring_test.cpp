// The game-flow object's hooks reach the service for real once signed in: the invitation join
// (leaving a running online match first), the channel's status, and the logout when the game
// closes.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "tests/shell/LoginWorld.h"

namespace {

using namespace slugrace;
using slugrace::testing::LoginWorld;

std::vector<std::string> Paths(LoginWorld& w) {
  std::vector<std::string> paths;
  for (const auto& r : w.service.Requests()) paths.push_back(r["path"]);
  return paths;
}

TEST(Wiring, AnInvitationJoinsAfterLeavingTheRunningMatchAndTheGameLogsOutWhenItCloses) {
  LoginWorld w;
  ASSERT_EQ(w.Start(), "");
  w.Build();
  for (const char* scene : {"WorldMap", "Lobby"}) engine::SceneManager::Register(scene, [](engine::Scene) {});
  w.game->Login();
  ASSERT_TRUE(w.RunUntil([&] { return w.LoginEnded(); }));
  ASSERT_EQ(w.completed, LoginState::ConnectedAnonymously);
  EXPECT_EQ(w.game->GetConnectionStatus(), 1) << "the channel is connected";

  engine::SceneManager::LoadScene("WorldMap");
  w.game->DeepLinkManager_Event_DeepLinkActivation("ABC123");
  ASSERT_TRUE(w.RunUntil([&] { return w.game->GetSubscribedMatch() != nullptr; }));
  EXPECT_EQ(w.game->GetSubscribedMatch()->ID, 55);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Lobby");
  auto requests = w.service.Requests();
  const auto& join = requests.back();
  EXPECT_EQ(join["path"], "match/join");
  EXPECT_EQ(join["fields"][0][1], "ABC123");
  EXPECT_EQ(join["fields"][1][1], std::to_string(w.parts.player->ClientVersion()));

  // In the lobby a second invitation asks first; YES leaves, then joins.
  w.game->DeepLinkManager_Event_DeepLinkActivation("XYZ789");
  TextBox* ask = TextBox::FindOpen("JOIN MATCH");
  ASSERT_NE(ask, nullptr);
  ask->PressButton(1);
  ASSERT_TRUE(w.RunUntil([&] {
    auto p = Paths(w);
    return p.size() >= 2 && p[p.size() - 2] == "match/leave" && p.back() == "match/join";
  }));

  const std::size_t before = Paths(w).size();
  w.game->ExitMatch();
  engine::Application::Quit();
  w.runtime->Frame(0.02f);
  const auto after = Paths(w);
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back(), "logout");
  engine::SceneManager::ClearRegistry();
}

}  // namespace
