// Buying an egg with the game's own REST client against the stand-in service, which keeps each
// user's coins and slugs and decides on its own whether an egg is paid for.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "EggFixture.h"
#include "online/Server.h"
#include "tests/online/OnlineTestKit.h"

namespace slugrace {
namespace {

using testing::EggWorld;
using testing::FakeShop;

TEST(EggShopService, ABoughtEggHatchesASavedSlugAndTheServiceTakesTheCoins) {
  slugrace::testing::StandInService service;
  const std::string why = service.Start();
  ASSERT_TRUE(why.empty()) << why << " (scripts/setup installs node and the stand-in's modules)";
  setenv(Server::kBasePathEnvironment, service.api().c_str(), 1);
  slugrace::testing::RecordingShell shell;
  EggWorld world(true);
  Server* server = engine::GameObject::Create("Server")->AddComponent<Server>();
  server->SetShell(&shell);
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      world.runtime->Frame(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  std::optional<BLoginUser> login;
  server->POST_LoginAnonymous("t", "i", true, [&](const BLoginUser& u) { login = u; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return login.has_value(); }));
  const std::string user = std::to_string(login->id);
  auto serviceSlugs = [&] {
    auto body = service.Control("slugs?user=" + user, {}, true);
    return body ? nlohmann::json::parse(*body) : nlohmann::json();
  };

  EggShopUI* card = world.canvas.Add<EggShopUI>();
  FakeShop boxes;
  card->services.showBox = [&](const std::string& t, const std::string& m, std::vector<TextBoxButton> b) {
    boxes.boxes.push_back({t, m, std::move(b)});
  };
  const GameWorldData& garden = world.World(1);
  ASSERT_FALSE(garden.eggs.empty());
  const int price = garden.eggs[0].cost;
  card->InitEgg(&garden.eggs[0], garden.id, garden.name, false);

  const std::size_t starters = serviceSlugs().size();  // new users come with slugs of their own
  // The device and the service agree on 1000 coins: the egg hatches.
  ASSERT_TRUE(service.Control("coins", {{"user", user}, {"coins", "1000"}}));
  world.player->SetCoins(1000);
  world.Advance(1.5f);
  card->UI_Event_BuyEgg();
  ASSERT_TRUE(runUntil([&] { return !world.player->SlugsRoaster().empty() || !boxes.boxes.empty(); }));
  ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].title << ": " << boxes.boxes[0].message;
  ASSERT_EQ(world.player->SlugsRoaster().size(), 1u);
  const SlugDataRef slug = world.player->SlugsRoaster()[0];
  EXPECT_EQ(world.player->Coins(), 1000 - price);
  const nlohmann::json kept = serviceSlugs();
  ASSERT_EQ(kept.size(), starters + 1);
  EXPECT_EQ(kept.back()["id"].get<int>(), slug->serverID);
  std::string seed, meta;
  slug->GetSerializedSeeds(seed, meta);
  EXPECT_EQ(kept.back()["seed"].get<std::string>(), seed);
  ASSERT_TRUE(slug->slugHeadSkin) << "the egg hatches a head of the content";
  const auto& heads = garden.eggs[0].eggHeads;
  EXPECT_NE(std::find(heads.begin(), heads.end(), slug->HeadId()), heads.end());
  // Saved: a fresh read of the save file has it.
  SavesDataManager::Unload();
  ASSERT_TRUE(SavesDataManager::SlugsData());
  ASSERT_EQ(SavesDataManager::SlugsData()->size(), 1u);
  EXPECT_EQ(SavesDataManager::SlugsData()->at(0)->serverID, slug->serverID);
  EXPECT_EQ(SavesDataManager::SlugsData()->at(0)->HeadId(), slug->HeadId());
  // And the next profile the service sends lists it.
  std::optional<BProfileContiner> profile;
  server->GET_GetProfile(true, [&](const BProfileContiner& p) { profile = p; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return profile.has_value(); }));
  ASSERT_EQ(profile->profile.slugs.size(), starters + 1);
  EXPECT_EQ(profile->profile.slugs.back().id, slug->serverID);
  EXPECT_EQ(profile->profile.coins, 1000 - price);

  // The device thinks it can pay, the service knows better: nothing is charged or hatched.
  ASSERT_TRUE(service.Control("coins", {{"user", user}, {"coins", std::to_string(price - 1)}}));
  world.Advance(1.5f);
  card->UI_Event_BuyEgg();
  ASSERT_TRUE(runUntil([&] { return !boxes.boxes.empty(); }));
  EXPECT_EQ(boxes.boxes[0].title, "NOT ENOUGH COINS");
  EXPECT_EQ(boxes.boxes[0].message, "Cannot buy egg");
  EXPECT_EQ(world.player->SlugsRoaster().size(), 1u);
  EXPECT_EQ(world.player->Coins(), 1000 - price);
  EXPECT_EQ(serviceSlugs().size(), starters + 1);

  // A locked world's egg is not for sale, whatever the device sends.
  boxes.boxes.clear();
  ASSERT_TRUE(service.Control("coins", {{"user", user}, {"coins", "5000"}}));
  const GameWorldData& desert = world.World(2);
  EggShopUI* lockedCard = world.canvas.Add<EggShopUI>();
  lockedCard->services.showBox = card->services.showBox;
  lockedCard->InitEgg(&desert.eggs[0], desert.id, desert.name, false);  // as if the device thought it unlocked
  ASSERT_TRUE(runUntil([&] { return !server->IsRequestActive(RequestEnum::BuyEgg); }));
  lockedCard->UI_Event_BuyEgg();
  ASSERT_TRUE(runUntil([&] { return !boxes.boxes.empty(); }));
  EXPECT_EQ(boxes.boxes[0].title, "UNHADLED ERROR");
  EXPECT_EQ(serviceSlugs().size(), starters + 1);
  unsetenv(Server::kBasePathEnvironment);
}

}  // namespace
}  // namespace slugrace
