// The content hub: palette lookups, maps across worlds, skins by id and position, random
// picks, names, and building client worlds from the service's world records.
#include <gtest/gtest.h>

#include <algorithm>

#include "ContentFixture.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "model/GameData.h"

using namespace slugrace;
using slugrace::testing::ContentScope;

namespace {

// The logged flag says whether a lookup of this id should also write an error, so a quiet fallback
// and a stray error both fail the test.
struct ColorCase {
  int id;
  engine::Color expected;
  bool logged;
};

class ColorLookup : public ::testing::TestWithParam<ColorCase> {};

// Ids 1 to 4 name a colour directly and higher ones start over after four: 5 gives the colour of
// 1, 6 that of 2, 8 that of 4 and 9 that of 1 again. Zero and negative ids do not wrap; they give
// white and an error that carries the id.
TEST_P(ColorLookup, WrapsIdsAboveFour) {
  ContentScope content;
  engine::LogCapture log;
  const auto& c = GetParam();
  EXPECT_EQ(GameData::GetColor(c.id), c.expected);
  EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Color not found: " + std::to_string(c.id)), c.logged);
}

constexpr engine::Color kRed{1, 0, 0, 1}, kYellow{1, 1, 0, 1}, kWhite{1, 1, 1, 1}, kGreen{0, 1, 0, 1};
INSTANTIATE_TEST_SUITE_P(GameData, ColorLookup,
                         ::testing::Values(ColorCase{-1, kWhite, true}, ColorCase{0, kWhite, true},
                                           ColorCase{1, kRed, false}, ColorCase{4, kYellow, false},
                                           ColorCase{5, kRed, false}, ColorCase{6, kGreen, false},
                                           ColorCase{8, kYellow, false}, ColorCase{9, kRed, false}));

// The match allows a tiny difference per channel. A blue of 1.000001 is about one millionth off
// and still gives 3, while 0.9999 is a hundred times further away, so it falls back to id 1 and
// logs once.
TEST(GameDataColors, IdOfAColourWithinTolerance) {
  ContentScope content;
  engine::LogCapture log;
  EXPECT_EQ(GameData::GetColorID({0, 0, 1, 1}), 3);
  EXPECT_EQ(GameData::GetColorID({0, 0, 1.000001f, 1}), 3);
  // This has to stand before the failing lookup below, since the capture keeps adding up entries
  // and the later count of one relies on starting from none.
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(GameData::GetColorID({0, 0, 0.9999f, 1}), 1);
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(GameData::GetColor("blue"), (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(GameData::GetColor("mauve"), kWhite);
  EXPECT_TRUE(log.Contains("Color not found: mauve"));
}

// Id 10 occurs in both worlds, but its first entry has no level. The search passes over that entry
// and goes on to the second world, so it returns levelB and not null.
TEST(GameDataMaps, FirstMapWithALevelAcrossWorlds) {
  ContentScope content;
  auto levelA = std::make_shared<MLevel>();
  auto levelB = std::make_shared<MLevel>();
  GameWorldData w1, w2;
  w1.maps = {GameMap(10, "no level yet", nullptr), GameMap(11, "a", levelA)};
  w2.maps = {GameMap(10, "b", levelB)};
  GameData::SetWorlds({w1, w2});
  EXPECT_EQ(GameData::GetMap(10), levelB);
  EXPECT_EQ(GameData::GetMap(11), levelA);
  EXPECT_EQ(GameData::GetMap(99), nullptr);
  // The full list keeps the entry without a level as well as both uses of id 10, which makes 2 + 1
  // = 3.
  EXPECT_EQ(GameData::GetAllMaps().size(), 3u);
  w2.isUnlocked = true;
  // The worlds were copied into the earlier call, so unlocking the local w2 reaches the hub only
  // when the list is set again.
  GameData::SetWorlds({w1, w2});
  auto unlocked = GameData::GetUnlockedWorlds();
  ASSERT_EQ(unlocked.size(), 1u);
  EXPECT_EQ(unlocked[0].maps[0].name, "b");
}

// Lookups by id give null for an id that is not there, while lookups by position fall back to the
// first head. Positions count from zero, so position 1 holds head 2.
TEST(GameDataSkins, ByIdAndByPosition) {
  ContentScope content;
  engine::LogCapture log;
  EXPECT_EQ(GameData::GetHeadSkinWithServerId(3)->headName, "snail");
  EXPECT_EQ(GameData::GetHeadSkinWithServerId(4), nullptr);
  EXPECT_EQ(GameData::GetScreamWithServerID(7)->screamId, 7);
  EXPECT_EQ(GameData::GetBodySkinWithServerID(2)->bodyId, 2);

  EXPECT_EQ(GameData::GetHeadSkinAtPosition(1)->headId, 2);
  // Position 3 is one past the last head and gives the first one without an error. The random pick
  // relies on this, because its draw can reach the count.
  EXPECT_EQ(GameData::GetHeadSkinAtPosition(3)->headId, 1);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(GameData::GetHeadSkinAtPosition(-1)->headId, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Head not found: -1"));
}

// The draw is used as a position, and its upper bound 4 is exclusive. Draws of 1, 2 and 3
// therefore give heads 2, 3 and 1.
TEST(GameDataSkins, RandomHeadDrawsOneToCountAndCountMeansFirst) {
  ContentScope content;
  for (int seed = 0; seed < 12; ++seed) {
    // A separate generator with the same seed predicts the draw. This holds only while the pick
    // takes its number as the first one after seeding.
    engine::XorShift128 expected(seed);
    int r = expected.Range(1, 4);
    engine::Random::InitState(seed);
    EXPECT_EQ(GameData::GetRandomizedHeadSkin()->headId, r == 3 ? 1 : r + 1) << "seed " << seed;
  }
  EXPECT_EQ(GameData::GetRandomizedBodySkin()->bodyId, 1);
}

TEST(GameDataNames, ShuffleIsAPermutation) {
  ContentScope content;
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("n" + std::to_string(i));
  content.data().namesData.slugNames = names;
  engine::Random::InitState(5);
  auto shuffled = GameData::GetSlugsNamesShuffled();
  // The order must be compared before the sort below, which rearranges the shuffled list in place.
  // The fixed seed keeps this result the same on each run.
  EXPECT_NE(shuffled, names);
  std::sort(shuffled.begin(), shuffled.end());
  auto sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(shuffled, sorted);
  // Shuffling works on a copy, so the stored names keep their order.
  EXPECT_EQ(content.data().namesData.slugNames, names);

  auto name = GameData::GetRandomizedSlugName();
  // The stored names begin with a small n, so this shows that the pick capitalises the first
  // letter.
  EXPECT_EQ(name[0], 'N');

  content.data().namesData.slugNames.clear();
  engine::LogCapture log;
  EXPECT_EQ(GameData::GetRandomizedSlugName(), "Slug");
  EXPECT_TRUE(log.Contains("No names found"));
}

// The catalogues hold just level 5, egg 1 and buy panel 3. Any other id in a world record is
// therefore a failed lookup, which the tests use on purpose.
class WorldBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& d = scope.data();
    d.levelsCatalog.levels = {LevelAssetsCatalog{5, "levels/five.json", std::make_shared<MLevel>()}};
    EggAssetsCatalog egg;
    egg.backendID = 1;
    egg.eggData.eggFrames = {"art/eggs/egg_1.png"};
    egg.eggData.eggOpenRunitmeAnimatorController = "EggOpen";
    d.eggsCatalogue.eggs = {egg};
    d.worldsBuyPanelsCatalogue.buyPanelAsset = {WorldBuyPanelAssetCatalog{3, "Shop/World3"}};
  }
  ContentScope scope;
};

// Records whose id is missing from the catalogue are dropped with an error, and the rest keep
// their order. Map 6 and egg 99 go, leaving one map and two eggs.
TEST_F(WorldBuild, MapsEggsAndBuyPanel) {
  BWorldData w;
  w.id = 3;
  w.name = "Bog";
  w.is_unlocked = false;
  w.maps = {{5, "Reeds", 3, ""}, {6, "Missing", 3, ""}};
  // Cost and head list arrive as text. The cost "abc" reads as 0 and "120" as 120; in "1,x,3" the
  // unreadable part is skipped, leaving heads 1 and 3.
  w.eggs = {{1, "abc", 3, "1,x,3", "", ""}, {1, "120", 3, "", "", ""}, {99, "5", 3, "1", "", ""}};
  engine::LogCapture log;
  GameWorldData world(w);
  EXPECT_EQ(world.id, 3);
  EXPECT_EQ(world.name, "Bog");
  EXPECT_FALSE(world.isUnlocked);
  ASSERT_EQ(world.maps.size(), 1u);
  EXPECT_EQ(world.maps[0].name, "Reeds");
  EXPECT_NE(world.maps[0].map, nullptr);
  EXPECT_TRUE(log.Contains("Error getting level from catalogue with ID: 6"));
  EXPECT_TRUE(log.Contains("MAP WITH ID: 6 NOT FOUND IN CATALOGUE"));

  // The egg without looks is left out.
  ASSERT_EQ(world.eggs.size(), 2u);
  EXPECT_TRUE(log.Contains("Error getting egg from catalogue with ID: 99"));
  EXPECT_EQ(world.eggs[0].cost, 0);
  EXPECT_EQ(world.eggs[0].eggHeads, (std::vector<int>{1, 3}));
  EXPECT_EQ(world.eggs[0].eggOpenRunitmeAnimatorController, "EggOpen");
  EXPECT_EQ(world.eggs[1].cost, 120);
  EXPECT_TRUE(world.eggs[1].eggHeads.empty());
  ASSERT_TRUE(world.buyPanelAssetData);
  EXPECT_EQ(world.buyPanelAssetData->shopPanelUIObj, "Shop/World3");
}

// World 1 is built without looking for a panel, so nothing is logged. World 2 is looked up, misses
// because the catalogue has only panel 3, and ends without a panel plus an error.
TEST_F(WorldBuild, FirstWorldHasNoBuyPanelAndLaterOnesLookItUp) {
  engine::LogCapture log;
  BWorldData first;
  first.id = 1;
  EXPECT_FALSE(GameWorldData(first).buyPanelAssetData);
  EXPECT_TRUE(log.entries().empty());
  BWorldData second;
  second.id = 2;
  EXPECT_FALSE(GameWorldData(second).buyPanelAssetData);
  EXPECT_TRUE(log.Contains("Error getting world unlock panel with ID: 2"));
}

// The path is looked up across collections and yields the collection's ID first, then the
// template's own id: the duck is template 2 in collection 4. The return value tells whether the
// pair was filled.
TEST(GameDataCatalogues, CharacterTemplateIds) {
  CharactersCatalog c;
  CharacterCollectionAsset birds;
  birds.ID = 4;
  birds.charactersCollection.charactersList = {CatalogTemplateAsset{1, "crow", "Chars/Crow"},
                                               CatalogTemplateAsset{2, "duck", "Chars/Duck"}};
  c.charactersCollections = {birds};
  std::pair<int, int> ids;
  ASSERT_TRUE(c.GetTemplateIDs("Chars/Duck", ids));
  EXPECT_EQ(ids, std::make_pair(4, 2));
  EXPECT_FALSE(c.GetTemplateIDs("Chars/Owl", ids));
}

}  // namespace
