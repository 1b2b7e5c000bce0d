// The bot archive: traces added per map during a run, and looking bots up by map.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ContentFixture.h"
#include "engine/log/Log.h"
#include "model/BotArchive.h"

using namespace slugrace;
using slugrace::testing::ContentScope;

namespace {

// Map 12 is added first and third, with map 7 between. Entries keep first-seen order, and t3 joins
// the existing entry for 12 as its second trace instead of opening a third entry.
TEST(BotArchive, AddsPerMapInOrderSharingOneBot) {
  BotArchiveManager::SetArchive(std::make_shared<BotArchive>());
  BotArchiveManager::AddToArchive(12, "t1");
  BotArchiveManager::AddToArchive(7, "t2");
  BotArchiveManager::AddToArchive(12, "t3");
  const auto& maps = BotArchiveManager::Archive().mapsBots;
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0].mapID, 12);
  ASSERT_EQ(maps[0].botRaceData.size(), 2u);
  EXPECT_EQ(maps[0].botRaceData[1].raceSerializedInput, "t3");
  EXPECT_EQ(maps[1].mapID, 7);
  EXPECT_EQ(maps[0].botRaceData[0].bot, maps[1].botRaceData[0].bot);
  // The manager's archive is static state, so it is dropped here to keep it out of the next test.
  BotArchiveManager::SetArchive(nullptr);
}

TEST(BotArchive, EntryWithoutBotsDoesNotAnswer) {
  auto archive = std::make_shared<BotArchive>();
  archive->mapsBots.push_back(MapBots{});
  archive->mapsBots[0].mapID = 5;
  // A second entry for map 5, this one with a bot. The lookup has to pass over the empty first
  // entry and answer from here.
  archive->mapsBots.emplace_back(5, std::make_shared<BotData>(), "later");
  BotArchiveManager::SetArchive(archive);
  std::vector<RaceBot> bots;
  ASSERT_TRUE(BotArchiveManager::MapBotsForMap(5, bots));
  ASSERT_EQ(bots.size(), 1u);
  EXPECT_EQ(bots[0].raceSerializedInput, "later");
  // The list still holds the bot found for map 5, so a failed lookup must empty it as well as
  // return false.
  EXPECT_FALSE(BotArchiveManager::MapBotsForMap(6, bots));
  EXPECT_TRUE(bots.empty());
  BotArchiveManager::SetArchive(nullptr);
}

TEST(BotArchive, ShippedArchiveLoadsAndRecordsReadBack) {
  ::setenv("SLUGRACE_ASSETS_DIR", (std::string(SLUGRACE_SOURCE_DIR) + "/assets").c_str(), 1);
  // With no archive set, the Archive() call below has to load one from the assets directory chosen
  // above.
  BotArchiveManager::SetArchive(nullptr);
  engine::LogCapture log;
  BotArchiveManager::Archive();
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Bot archive not loaded"));
  for (const auto& e : log.entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;

  auto back = json_io::FromJsonText<BotArchive>(
      R"({"mapsBots":[{"mapID":3,"botRaceData":[{"bot":{"botID":4,"botName":"Rex","colorID":2},"raceSerializedInput":"AAA="}]}]})");
  ASSERT_TRUE(back);
  ASSERT_EQ(back->mapsBots[0].botRaceData.size(), 1u);
  EXPECT_EQ(back->mapsBots[0].botRaceData[0].bot->botName, "Rex");
  BotArchiveManager::SetArchive(nullptr);
}

TEST(BotArchive, PreviewHooks) {
  ContentScope content;
  BotData bot;
  bot.headSkinID = 3;
  // The palette has four colours, so 6 wraps round to 6 - 4 = 2, the green expected below.
  bot.colorID = 6;
  // Heads are stored from id 1 upward, so index 2 is head 3, the skin chosen above.
  content.data().headsDatabase[2]->slugHeadRunningSprite1 = "art/slug/head_3.png#running1";
  bot.UpdatePreview();
  bot.UpdateColor();
  EXPECT_EQ(bot.PreviewTexture, "art/slug/head_3.png#running1");
  EXPECT_EQ(bot.PreviewColor, (engine::Color{0, 1, 0, 1}));
  bot.headSkinID = 99;
  bot.UpdatePreview();
  EXPECT_EQ(bot.PreviewTexture, "");

  SinglePlayerRaceData race;
  race.levelID = 8;
  race.PreviewTexture = "old";
  race.ShowPreview();
  EXPECT_EQ(race.PreviewTexture, "");
}

}  // namespace
