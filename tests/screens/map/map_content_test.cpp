// The shipped map content: every race building names a track that exists and bots whose trace
// texts decode into traces that can be raced, with their slugs; every spawn point and building
// lies on the map picture, and the reader refuses what it cannot use.
#include <gtest/gtest.h>

#include <cmath>

#include "model/GameData.h"
#include "model/PlayerTraceInput.h"
#include "screens/map/MapContent.h"

namespace slugrace {
namespace {

TEST(MapContent, TheShippedMapHasRacesThatCanBeRunAndEverythingOnThePicture) {
  std::string error;
  const std::optional<MapSceneContent> content = MapSceneContent::Load(&error);
  ASSERT_TRUE(content) << error;
  ASSERT_GE(content->spawnPoints.size(), 1u);
  const engine::Vector2 half = content->mapSize * 0.5f;
  auto onMap = [&](engine::Vector2 p) { return std::fabs(p.x) < half.x && std::fabs(p.y) < half.y; };
  for (engine::Vector2 p : content->spawnPoints) EXPECT_TRUE(onMap(p)) << p.x << "," << p.y;
  int races = 0;
  for (const MapBuildingContent& b : content->buildings) {
    SCOPED_TRACE(b.name);
    EXPECT_TRUE(onMap(b.position));
    EXPECT_GE(b.slots, 1);
    if (!b.race) continue;
    ++races;
    EXPECT_NE(GameData::GetMap(b.race->levelID), nullptr) << "level " << b.race->levelID;
    EXPECT_FALSE(b.raceName.empty());
    ASSERT_FALSE(b.race->raceBots.empty());
    for (const RaceBot& bot : b.race->raceBots) {
      ASSERT_NE(bot.bot, nullptr);
      SlugDataRef slug;
      const PlayerTraceInput trace(bot.raceSerializedInput, slug);
      EXPECT_TRUE(trace.IsValid()) << bot.bot->botName;
      ASSERT_NE(slug, nullptr) << bot.bot->botName;
      EXPECT_NE(slug->slugHeadSkin, nullptr) << bot.bot->botName;
    }
  }
  EXPECT_GE(races, 1);
}

TEST(MapContent, TheReaderRefusesTextThatIsNotAMap) {
  struct Case {
    const char* text;
    const char* why;
  };
  for (const Case c : {Case{"not json", ""}, Case{"{\"spawnPoints\": []}", "the map has no spawn point"},
                       Case{"{}", "the map has no spawn point"}}) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(MapSceneContent::Parse(c.text, &error));
    EXPECT_FALSE(error.empty());
    if (*c.why) {
      EXPECT_EQ(error, c.why);
    }
  }
  std::string error;
  const auto ok = MapSceneContent::Parse(R"({"spawnPoints": [{"x": 1, "y": 2}], "buildings": [{"name": "A"}]})", &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->buildings[0].slots, 3) << "missing fields keep their defaults";
  EXPECT_FALSE(ok->buildings[0].race.has_value());
}

}  // namespace
}  // namespace slugrace
