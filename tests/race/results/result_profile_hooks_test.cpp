// The results screen's rewards and tournament rounds come from the signed-in player's profile.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "race/results/ResultManager.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace {

using namespace slugrace;

// Uses the real services instead of fakes. They look the profile up on every call, so one set of
// hooks works both before and after the profile is attached.
TEST(ResultProfileHooks, RewardsAndRecordedRoundsGoThroughThePlayersProfile) {
  engine::Runtime runtime;
  auto* flow = engine::GameObject::Create("GameManager");
  auto* gm = flow->AddComponent<GameManager>();
  auto* player = flow->AddComponent<PlayerManager>();
  ResultServices s = ServerResultServices();
  ASSERT_TRUE(s.localCoins && s.grantRewards && s.recordedEventRounds && s.localPlayer);
  // Without a profile the hooks fall back to zero coins and no recorded rounds.
  EXPECT_EQ(s.localCoins(), 0) << "no profile on the flow object yet";
  EXPECT_FALSE(s.recordedEventRounds().has_value());

  gm->playerManager = player;
  EXPECT_EQ(s.localCoins(), PlayerManager::kStartCoins);
  std::vector<std::pair<int, int>> coins;
  int levels = 0;
  auto a = PlayerManager::OnPlayerCoinsUpdate.Subscribe([&](int prev, int now) { coins.emplace_back(prev, now); });
  auto b = PlayerManager::OnPlayerLevelUpdate.Subscribe([&] { ++levels; });
  // The arguments are new totals: the purse becomes 500 whatever it held before, and listeners
  // hear the old and new values in one update.
  s.grantRewards(500, 90);
  EXPECT_EQ(player->Coins(), 500);
  EXPECT_EQ(coins, (std::vector<std::pair<int, int>>{{PlayerManager::kStartCoins, 500}}));
  EXPECT_EQ(levels, 1);

  // The match is opened before its round is added, and the hook then returns that one round.
  player->StartNewEventMatch();
  player->AddEventRoundData("TRACE", 4, 2);
  auto rounds = s.recordedEventRounds();
  ASSERT_TRUE(rounds.has_value());
  ASSERT_EQ(rounds->size(), 1u);
  EXPECT_EQ((*rounds)[0].track_data, "TRACE");
}

}  // namespace
