// The player's profile: balance, level and roster events, tournament rounds, the client version
// number, the once-only promises, and the profile step against the stand-in service (which
// server stats send which requests, how the roster is rebuilt, which worlds are unlocked).
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "model/GameData.h"
#include "shell/Promise.h"
#include "tests/shell/LoginWorld.h"

namespace {

using namespace slugrace;
using slugrace::testing::LoginWorld;

// These tests check the player's profile at two levels. This fixture runs a PlayerManager alone,
// with its saves in a separate folder and a listener that records each balance change. The
// ProfileStep tests use LoginWorld instead: Start comes first, then stored settings, saves and
// scripted answers are put in place, then Build provides the player, and RunUntil waits for a
// callback. They then compare the requests the service received with the resulting player, world
// and settings state. The version number and promise tests need neither setup.
class PlayerWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saves go to a folder of this test's own.
    setenv("SLUGRACE_DATA_DIR", data.path().c_str(), 1);
    // Both stores are refreshed after the variable is set, so values held from an earlier test are
    // not taken for this folder's.
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
    runtime = std::make_unique<engine::Runtime>();
    player = engine::GameObject::Create("Player")->AddComponent<PlayerManager>();
    coinsSub = PlayerManager::OnPlayerCoinsUpdate.Subscribe([this](int prev, int now) {
      coinEvents.emplace_back(prev, now);
      // Reading the balance from inside the event shows whether listeners run before or after the
      // new value is stored.
      seenDuring = player->Coins();
    });
  }
  void TearDown() override {
    // The event belongs to the class, not to this player, and its listener uses both the fixture
    // and the player. It is therefore removed before the runtime goes.
    coinsSub = {};
    runtime.reset();
    unsetenv("SLUGRACE_DATA_DIR");
    // The same refresh as in SetUp, now with the variable gone, keeps this test's values from
    // reaching the next one.
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
  }
  // Members are destroyed in reverse order, so the folder object outlives the runtime and the
  // subscription declared below it.
  slugrace::testing::TempDir data;
  std::unique_ptr<engine::Runtime> runtime;
  PlayerManager* player = nullptr;
  std::vector<std::pair<int, int>> coinEvents;
  int seenDuring = -1;
  engine::EventSubscription coinsSub;
};

TEST_F(PlayerWorld, CoinsChangeWithTheirEventsAndListenersStillSeeTheOldBalance) {
  EXPECT_EQ(player->Coins(), PlayerManager::kStartCoins);
  player->SetCoins(50);
  // The start balance is 34, so SetCoins(50) reports (34, 50). The listener still reads 34, which
  // means the event fires before the balance is assigned.
  EXPECT_EQ(coinEvents.back(), std::make_pair(34, 50));
  EXPECT_EQ(seenDuring, 34);
  EXPECT_EQ(player->Coins(), 50);

  // No participant yet: cashing in adds nothing but still tells the listeners.
  player->CashInMatchCoins();
  EXPECT_EQ(coinEvents.back(), std::make_pair(50, 50));
}

TEST_F(PlayerWorld, SelectionEventsAndTournamentRoundsFollowTheRoster) {
  int rosterEvents = 0;
  auto sub = PlayerManager::OnSlugRoasterUpdate.Subscribe([&] { ++rosterEvents; });
  for (int id : {11, 12, 13}) player->AddSlugToRoaster(std::make_shared<SlugData>("1:1:1", "", id));
  EXPECT_EQ(rosterEvents, 3);
  ASSERT_NE(GameData::mData().playerSlugRoaster, nullptr);
  EXPECT_EQ(GameData::mData().playerSlugRoaster->size(), 3u);
  player->SetSelectedSlugServerId(12);
  EXPECT_EQ(player->SelectedSlug()->serverID, 12);
  player->SetSelectedSlugServerId(99);  // unknown: the selection stays, the id is still saved
  EXPECT_EQ(player->SelectedSlug()->serverID, 12);
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), 99);

  // No list at all and an empty list are different states: there is no value until the first round
  // is added, while StartNewEventMatch leaves a list with nothing in it.
  EXPECT_FALSE(player->GetEventGhostData().has_value());
  EXPECT_FALSE(player->EventRoundsToSend().has_value());
  player->AddEventRoundData("T1", 3, 4);  // creates the list
  player->StartNewEventMatch();
  EXPECT_TRUE(player->GetEventGhostData()->empty());
  // The arguments are track data, collected coins and map id, so this round carries 5 coins and
  // goes out under id 6.
  player->AddEventRoundData("T2", 5, 6);
  player->AddEventRoundData("T3", 0, 7);
  const auto rounds = player->EventRoundsToSend();
  // T1 was dropped by StartNewEventMatch, which leaves T2 and T3 in the order they were added. T3
  // is sent although it collected 0 coins.
  ASSERT_EQ(rounds->size(), 2u);
  EXPECT_EQ((*rounds)[0].id, 6) << "a round goes under its map's id";
  EXPECT_EQ((*rounds)[1].id, 7);
  EXPECT_EQ((*rounds)[1].track_data, "T3");
  EXPECT_EQ((*player->GetEventGhostData())[0].roundCollectedCoins, 5);
  EXPECT_EQ((*player->GetEventGhostData())[0].mapID, 6);
  // The match builders reach the same list through the model's profile hook.
  CurrentLocalProfile().startNewEventMatch();
  EXPECT_TRUE(player->GetEventGhostData()->empty());
}

TEST(ClientVersion, NumberOfThreeParts) {
  // 2 * 10000 + 4 * 100 = 20400. The third part does not count, so versions that differ only there
  // compare equal.
  EXPECT_EQ(ClientVersionNumber("2.4.7"), 20400);
  EXPECT_EQ(ClientVersionNumber("2.4.1"), ClientVersionNumber("2.4.7"));
  EXPECT_EQ(ClientVersionNumber("0.1.0"), 100);
  // Bad input fails in two ways: a wrong number of parts gives no value, while a part that is not
  // a number throws. Callers have to allow for both.
  EXPECT_EQ(ClientVersionNumber("1.2"), std::nullopt);
  EXPECT_THROW(ClientVersionNumber("1.x.0"), std::invalid_argument);
}

TEST(Promises, TheFirstResolutionWinsAndTheJoinReportsOnce) {
  auto a = std::make_shared<BoolPromise>(), b = std::make_shared<BoolPromise>();
  int all = 0, rejected = 0;
  std::vector<bool> values;
  PromiseAll({a, b}, [&](const std::vector<bool>& v) { ++all, values = v; }, [&](const std::string&) { ++rejected; });
  a->Resolve(true);
  a->Resolve(false);  // a second report of the same request changes nothing
  a->Reject("late");
  // Three reports on a count as one, and the join still waits for b.
  EXPECT_EQ(all, 0);
  b->Resolve(false);
  EXPECT_EQ(all, 1);
  // The values follow the order of the list passed in, and a keeps its first answer, true. A false
  // value is still a resolution and does not reject the join.
  EXPECT_EQ(values, (std::vector<bool>{true, false}));
  b->Reject("later");
  EXPECT_EQ(rejected, 0);

  auto c = std::make_shared<BoolPromise>(), d = std::make_shared<BoolPromise>();
  PromiseAll({c, d}, [&](const std::vector<bool>&) { ++all; }, [&](const std::string&) { ++rejected; });
  c->Reject("no client");
  d->Resolve(true);
  // One rejection ends the join with a single report, and the later d->Resolve(true) adds nothing.
  // The counter all therefore stays at the 1 left by the first join.
  EXPECT_EQ(rejected, 1);
  EXPECT_EQ(all, 1);
  // An empty list resolves at once with no values, so 10 is added to the 1 from before, giving 11.
  // A null reject handler is accepted.
  PromiseAll({}, [&](const std::vector<bool>& v) { all += v.empty() ? 10 : 0; }, nullptr);
  EXPECT_EQ(all, 11);
}

TEST(ProfileStep, ServerStatsDecideWhichRequestsGoOut) {
  // Taken from the running application so that the table holds for whatever version is built.
  const std::string app = engine::Application::version();
  struct Row {
    const char* what;
    // No value means that the setting is not written at all, which differs from a stored 0.
    std::optional<int> storedWorlds;
    std::string buildVersion;
    int forced;
    bool savedWorlds;
    std::vector<BGameStats> stats;
    std::vector<std::string> requests;  // after "profile"
    bool notHandledLog;
  };
  // Three things each bring on the world request: a stored version of 2 against the server's 3, a
  // stored build of 0.0.0, or the forced flag. The patch row swaps only the last part, so 1.4.2
  // would become 1.4.9, and expects no request. A stat outside the handled ones is logged and does
  // not stop the login.
  const std::vector<Row> rows = {
      {"all current", 3, app, 0, true, {{"worlds_version", "3"}}, {}, false},
      {"newer worlds", 2, app, 0, true, {{"worlds_version", "3"}}, {"world/get-all"}, false},
      {"new install", 3, "0.0.0", 0, true, {{"worlds_version", "3"}}, {"world/get-all"}, false},
      {"forced flag", 3, app, 1, true, {{"worlds_version", "3"}}, {"world/get-all"}, false},
      // Without saved worlds the shipped ones stay in the hub, so it is not empty.
      {"no saved worlds", 3, app, 0, false, {{"worlds_version", "3"}}, {}, false},
      {"newer news", 3, app, 0, true, {{"worlds_version", "3"}, {"news_version", "2"}}, {"news/get"}, false},
      {"same minor, other patch", 3, app.substr(0, app.rfind('.')) + ".9", 0, true, {{"worlds_version", "3"}}, {},
       false},
      {"a stat we do not handle", 3, app, 0, true, {{"game_version", "0.1.0"}}, {}, true},
      {"no stats, no forced update", std::nullopt, app, 0, true, {}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new world for each row keeps requests and log lines of one row out of the next row's
    // checks.
    LoginWorld w;
    ASSERT_EQ(w.Start(), "");
    if (row.storedWorlds) engine::StoredSettings::SetInt("worlds_version", *row.storedWorlds);
    engine::StoredSettings::SetString("BuildVersion", row.buildVersion);
    engine::StoredSettings::SetInt("ForcedWorldUpdatedRequired", row.forced);
    if (row.savedWorlds) {
      BWorldData world;
      world.id = 1;
      world.name = "Garden";
      SavesDataManager::SaveWorlds({world});
    }
    w.Build();
    BLoginUser user;
    user.id = 6;
    user.profile.coins = 77;
    user.game_stats = row.stats;
    std::optional<int> ok;
    std::string error;
    w.parts.player->GetProfileAndProcessUser(user, [&](int id) { ok = id; }, [&](const std::string& e) { error = e; });
    // Either callback ends the wait, so a failure shows up as its error text below and not as a
    // timeout.
    ASSERT_TRUE(w.RunUntil([&] { return ok.has_value() || !error.empty(); }));
    EXPECT_EQ(error, "");
    EXPECT_EQ(ok, 6);
    std::vector<std::string> paths;
    for (const auto& r : w.service.Requests()) paths.push_back(r["path"]);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "profile");
    // The whole remainder is compared, so an extra, missing or reordered request fails the row.
    // The ASSERT above guarantees that begin() + 1 is valid.
    EXPECT_EQ(std::vector<std::string>(paths.begin() + 1, paths.end()), row.requests);
    EXPECT_EQ(w.log.Contains("SERVER STAT game_version NOT HANDLED"), row.notHandledLog);
    EXPECT_EQ(w.parts.player->Coins(), 77);  // the login answer's balance, not the profile's
    EXPECT_TRUE(w.parts.player->IsLoggedIn());
    // Only the 0.0.0 build is replaced by the running version. The row that differs in its patch
    // keeps the string it had stored.
    EXPECT_EQ(engine::StoredSettings::GetString("BuildVersion", ""),
              row.buildVersion == "0.0.0" ? app : row.buildVersion);
    if (!row.requests.empty() && row.requests[0] == "world/get-all") {
      EXPECT_EQ(engine::StoredSettings::GetInt("worlds_version", 0), 3);  // the stand-in's answer
      // The default of 9 tells a flag that was reset to 0 from one that is missing.
      EXPECT_EQ(engine::StoredSettings::GetInt("ForcedWorldUpdatedRequired", 9), 0);
    }
  }
}

TEST(ProfileStep, TheRosterKeepsSavedLooksAndTheFirstAndOwnedWorldsAreUnlocked) {
  LoginWorld w;
  ASSERT_EQ(w.Start(), "");
  // The service sends slug 21 with the seed 1:2:1, not this 1:1:1, so the saved name and colour
  // can only be carried over by matching the id.
  auto twin = std::make_shared<SlugData>("1:1:1", "", 21);
  twin->slugName = "SPEEDY";
  twin->slugColor = GameData::GetColor(3);
  SavesDataManager::SaveRoaster(std::make_shared<std::vector<SlugDataRef>>(std::vector<SlugDataRef>{twin}));
  // Slug 22 is not in the saved roster and comes only with the profile answer, so the selection
  // has to be settled after the roster is rebuilt.
  SavesDataManager::SaveSelectedSlug(22);
  std::vector<BWorldData> worlds(3);
  for (int i = 0; i < 3; ++i) worlds[static_cast<std::size_t>(i)].id = i + 1;
  SavesDataManager::SaveWorlds(worlds);
  engine::StoredSettings::SetString("BuildVersion", engine::Application::version());
  // Build and world version both match the server's, so no world request goes out and the three
  // saved worlds stay in use.
  engine::StoredSettings::SetInt("worlds_version", 3);
  w.service.Script("profile", {{"status", "OK"},
                               {"payload", R"({"profile":{"id":40,"name":"Ann","xp":250,"owned_worlds_id":[3],)"
                                           R"("slugs":[{"id":21,"seed":"1:2:1","meta_data":""},)"
                                           R"({"id":22,"seed":"2:1:1","meta_data":""}]}})"}});
  w.Build();
  int rosterEvents = 0;
  auto sub = PlayerManager::OnSlugRoasterUpdate.Subscribe([&] { ++rosterEvents; });
  BLoginUser user;
  user.id = 6;
  user.admin = true;
  user.game_stats = {{"worlds_version", "3"}};
  std::optional<int> ok;
  w.parts.player->GetProfileAndProcessUser(user, [&](int id) { ok = id; }, nullptr);
  ASSERT_TRUE(w.RunUntil([&] { return ok.has_value(); }));
  PlayerManager& p = *w.parts.player;
  ASSERT_EQ(p.SlugsRoaster().size(), 2u);
  EXPECT_EQ(p.SlugsRoaster()[0]->slugName, "SPEEDY");
  EXPECT_EQ(p.SlugsRoaster()[0]->slugColor, GameData::GetColor(3));
  EXPECT_NE(GameData::GetColorID(p.SlugsRoaster()[1]->slugColor), 0) << "a palette colour";
  EXPECT_EQ(p.SelectedSlug()->serverID, 22);
  // The rebuild announces two slugs with one event, unlike AddSlugToRoaster, which fires once for
  // each slug.
  EXPECT_EQ(rosterEvents, 1);
  EXPECT_TRUE(p.IsAdmin());
  ASSERT_NE(p.CurrentPlayerData(), nullptr);
  // The id of the login user, 6, and the id of the profile, 40, are separate numbers and must not
  // be swapped.
  EXPECT_EQ(p.CurrentPlayerData()->id_server, 6);
  EXPECT_EQ(p.CurrentPlayerData()->profileID, 40);
  EXPECT_EQ(p.CurrentPlayerData()->xp, 250);
  // This compares pointers: the model's hook has to hold the same object as the player, not an
  // equal copy.
  EXPECT_EQ(CurrentLocalProfile().participant, p.CurrentPlayerData());
  std::vector<bool> unlocked;
  for (const auto& world : GameData::GetAllWorlds()) unlocked.push_back(world.isUnlocked);
  // World 1 is open because it comes first, world 3 because owned_worlds_id lists it, and world 2
  // stays locked.
  EXPECT_EQ(unlocked, (std::vector<bool>{true, false, true}));

  // A failed world list fails the whole profile step with its text.
  engine::StoredSettings::SetInt("ForcedWorldUpdatedRequired", 1);
  w.service.Script("world/get-all", {{"status", "KO"}, {"code", "BROKEN"}, {"message", "no"}});
  std::string error;
  w.parts.player->GetProfileAndProcessUser(user, nullptr, [&](const std::string& e) { error = e; });
  ASSERT_TRUE(w.RunUntil([&] { return !error.empty(); }));
  // The caller gets the step's own text; the service's code and message do not appear in it.
  EXPECT_EQ(error, "LOGINFAIL: Cannot Get profile: Error during server infos update");
}

}  // namespace

namespace {

TEST(ProfileStep, ASlugUpdateSetsTheBalanceOnSuccessAndReportsAFailureOnce) {
  LoginWorld w;
  ASSERT_EQ(w.Start(), "");
  w.Build();
  PlayerManager& p = *w.parts.player;
  std::string sentMeta;
  // A counter and not a flag, because the test has to tell one failure report from two.
  int fails = 0;
  p.UpdateSlug(9, "1:2:3", "2:1:0:0:0:0:0", 200, [&](const std::string& m) { sentMeta = m; }, [&] { ++fails; });
  ASSERT_TRUE(w.RunUntil([&] { return !sentMeta.empty() || fails > 0; }));
  EXPECT_EQ(sentMeta, "2:1:0:0:0:0:0");
  // The new balance is the total the service returns. It is not worked out from the 200 passed in.
  EXPECT_EQ(p.Coins(), 80);  // the stand-in's tot_coins
  EXPECT_TRUE(w.log.Contains("SLUG UPDATED"));
  auto requests = w.service.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back()["path"], "slug/update");

  w.service.Script("slug/update", {{"status", "KO"}, {"code", "SLUG-UPDATE-NOT-ENOUGH-COINS"}, {"message", "no"}});
  p.UpdateSlug(9, "1:2:3", "3:1:0:0:0:0:0", 500, [&](const std::string& m) { sentMeta = m; }, [&] { ++fails; });
  // Only fails is checked here, since sentMeta still holds the text of the first update and would
  // end the wait at once.
  ASSERT_TRUE(w.RunUntil([&] { return fails > 0; }));
  // The condition never holds, so this call just runs up to its limit, and its result is ignored
  // on purpose.
  w.RunUntil([] { return false; }, 1.5);  // any second report of the refusal would come by now
  EXPECT_EQ(fails, 1);
  EXPECT_EQ(p.Coins(), 80);
  EXPECT_TRUE(w.log.Contains(engine::LogLevel::Warning, "SLUG UPDATED KO"));
}

}  // namespace

namespace {

TEST_F(PlayerWorld, AnOfflineStartWithoutSavedWorldsKeepsTheShippedOnes) {
  // Other tests of this program replace the worlds: start from the shipped ones.
  std::vector<slugrace::GameWorldData> content;
  for (const slugrace::BWorldData& w : slugrace::GameData::mData().contentWorlds) content.emplace_back(w);
  // The worlds are global model data that a new runtime does not reset, so they are rebuilt from
  // the content list before being counted.
  slugrace::GameData::SetWorlds(content);
  const std::size_t shipped = slugrace::GameData::GetAllWorlds().size();
  // With an empty map the comparison at the end would hold without proving anything.
  ASSERT_GT(shipped, 0u);
  player->LoadWorldsFromSaves();
  EXPECT_EQ(slugrace::GameData::GetAllWorlds().size(), shipped) << "nothing saved: the map keeps its worlds";
}

}  // namespace
