/*
 * Checks the Base64 text of a race match in both directions against one fixed sample, and shows
 * which fields do not survive the trip unchanged. FixtureMatch builds that sample as an object;
 * tests alter a fresh copy, write it through RaceMatchToTestPack or SerializeRaceMatchToTestPack,
 * and read it with the matching reader. Altering the pack between the two steps puts nulls where
 * they are needed. Damaged input must end in CodecError, while the Try form turns a refusal into
 * an empty result and a log entry.
 */
#include "model/codec/MatchTestPack.h"

#include <gtest/gtest.h>

#include "CodecContent.h"
#include "TestBytes.h"
#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"

namespace {

using namespace slugrace;
using codec::CodecError;
using codec_test::Hex;

constexpr const char* kFixtureText =
    "CQcAAAABAAAA/////wEAAQAAAAcBAAAAKgAAAPz///8DAAAAQW5hCQAAACoAAABkAAAAAAEAAAAAAgAAAAQEAAAA0gQAAC4WAAABAQAAAAMBAAAAKg"
    "AAAPv///8EAAAAQUE9PQQHAAAAAQAAAAIAAAD/";

class MatchTestPack : public codec_test::CodecContentTest {
 protected:
  static RaceMatch FixtureMatch() {
    RaceMatch match;
    match.ID = 7;
    match.isProMatch = true;
    match.showTutorial = false;
    auto player = std::make_shared<PlayerData>(1, 42, "Ana", 9, 100, false);
    player->playerName = "Ana";  // as written by a writer that kept the case
    player->racePlayerID = 42;
    match.players.push_back(player);
    Round first(MapInfo(4, 1234, 5678), RoundResultData{}, {});
    first.testRaceTracesBank.traces.push_back(MTrace{1, 42, "AA=="});
    match.roundsData.push_back(first);
    // The empty vector is typed because emplace_back forwards its arguments and cannot deduce a
    // type from bare braces, which the direct Round call above accepts.
    match.roundsData.emplace_back(MapInfo(7, 1, 2), RoundResultData{}, std::vector<BContenders>{});
    return match;
  }
};

TEST_F(MatchTestPack, FixtureBothWays) {
  EXPECT_EQ(SerializeRaceMatchToTestPack(FixtureMatch()), kFixtureText);

  const RaceMatch m = RaceMatchFromTestPackText(kFixtureText);
  EXPECT_EQ(m.matchType, MatchType::Test);
  EXPECT_EQ(m.ID, 7);
  EXPECT_EQ(m.playersNum, 1);
  EXPECT_FALSE(m.attemptsPerPlayer.has_value());
  EXPECT_TRUE(m.isProMatch);
  EXPECT_TRUE(m.isPlayerHost);
  EXPECT_EQ(m.currentRoundIndex, 0);
  ASSERT_EQ(m.players.size(), 1u);
  const auto& p = *m.players[0];
  EXPECT_EQ(p.id_client, 1);
  EXPECT_EQ(p.id_server, 42);
  // The fixture holds the name in mixed case; a round trip returns it in capitals.
  EXPECT_EQ(p.playerName, "ANA");
  EXPECT_EQ(p.profileID, 9);
  EXPECT_EQ(p.racePlayerID, 42);
  EXPECT_EQ(p.xp, 100);
  EXPECT_FALSE(p.isBot);
  EXPECT_TRUE(p.currentMatchHandle) << "InitMatch ran";
  EXPECT_EQ(m.roundsCount, 2);
  ASSERT_EQ(m.roundsData.size(), 2u);
  EXPECT_EQ(m.roundsData[0].roundMap, MapInfo(4, 1234, 5678));
  ASSERT_EQ(m.roundsData[0].testRaceTracesBank.traces.size(), 1u);
  EXPECT_EQ(m.roundsData[0].testRaceTracesBank.traces[0].player_id, 42);
  EXPECT_EQ(m.roundsData[0].testRaceTracesBank.traces[0].trace, "AA==");
  EXPECT_EQ(m.roundsData[1].roundMap, MapInfo(7, 1, 2));
  EXPECT_TRUE(m.roundsData[1].testRaceTracesBank.traces.empty());
}

// Cuts the sample at each length below the full one. Starting at 0 includes the empty text, which
// is an error here, unlike in the simulation and trace readers.
TEST_F(MatchTestPack, EveryStrictPrefixFailsCleanly) {
  const auto bytes = *engine::Base64Decode(kFixtureText);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_THROW(RaceMatchFromTestPackText(engine::Base64Encode(prefix)), CodecError) << n;
  }
}

// Sets fields that do not come back as given. Tries of none and of 0 both read back as none, so an
// explicit 0 is lost, while 3 stays 3. The host flag is written as true whatever the match says.
// roundsCount 9 is packed as 0 and read as 2, the length of the round list. showTutorial reaches
// the pack but reads back false.
TEST_F(MatchTestPack, TriesHostFlagCountAndTutorial) {
  struct Case {
    std::optional<int> tries;
    std::int32_t written;
    std::optional<int> readBack;
  };
  for (const Case c : {Case{std::nullopt, -1, std::nullopt}, Case{0, 0, std::nullopt}, Case{3, 3, 3}}) {
    RaceMatch match = FixtureMatch();
    match.attemptsPerPlayer = c.tries;
    match.isPlayerHost = false;
    match.playersNum = 5;
    match.showTutorial = true;
    match.roundsCount = 9;
    const auto pack = RaceMatchToTestPack(match);
    EXPECT_EQ(pack.attemptsPerPlayer, c.written);
    EXPECT_EQ(pack.playersNum, 1);  // the participants, not the field
    EXPECT_TRUE(pack.isPlayerHost);
    EXPECT_EQ(pack.roundsCount, 0);
    EXPECT_TRUE(pack.showTutorial);
    const RaceMatch back = RaceMatchFromTestPackText(SerializeRaceMatchToTestPack(match));
    EXPECT_EQ(back.attemptsPerPlayer, c.readBack);
    EXPECT_TRUE(back.isPlayerHost);
    EXPECT_FALSE(back.showTutorial);
    EXPECT_EQ(back.roundsCount, 2);
  }
}

TEST_F(MatchTestPack, NonAsciiAndEmptyNamesSurvive) {
  RaceMatch match = FixtureMatch();
  match.players[0]->playerName = "Jos\xC3\xA9";
  auto second = std::make_shared<PlayerData>(2, 43, "", 10, 0, true);
  match.players.push_back(second);
  const RaceMatch back = RaceMatchFromTestPackText(SerializeRaceMatchToTestPack(match));
  ASSERT_EQ(back.players.size(), 2u);
  EXPECT_EQ(back.players[0]->playerName, "JOS\xC3\x89");
  EXPECT_EQ(back.players[1]->playerName, "");
  EXPECT_TRUE(back.players[1]->isBot);
  // An empty name from an older writer arrives as a null text and reads as empty too.
  auto pack = RaceMatchToTestPack(match);
  (*pack.players)[1]->playerName.reset();
  EXPECT_EQ(RaceMatchFromTestPack(pack).players[1]->playerName, "");
}

// Each copy of the valid pack gets one null: a whole list, a participant, a round or a trace. The
// trace case goes through round 0, where the fixture put a trace, so there is a list to extend.
TEST_F(MatchTestPack, NullPartsFail) {
  const auto valid = RaceMatchToTestPack(FixtureMatch());
  std::vector<codec::RaceMatchSerializablePack> cases(5, valid);
  cases[0].players.reset();
  cases[1].roundsInfo.reset();
  cases[2].players->emplace_back(std::nullopt);
  cases[3].roundsInfo->emplace_back(std::nullopt);
  (*cases[4].roundsInfo)[0]->tracesBank->traces->emplace_back(std::nullopt);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_THROW(RaceMatchFromTestPackText(engine::Base64Encode(codec::EncodePack(cases[i]))), CodecError) << i;
  }
  EXPECT_THROW(RaceMatchFromTestPackText("/w=="), CodecError);

  RaceMatch withNull = FixtureMatch();
  withNull.players.push_back(nullptr);
  EXPECT_THROW(SerializeRaceMatchToTestPack(withNull), CodecError);
  // The capture has to exist before the Try call, which reports its refusal through the log
  // instead of throwing.
  engine::LogCapture capture;
  EXPECT_FALSE(TrySerializeRaceMatchToTestPack(withNull).has_value());
  EXPECT_TRUE(capture.Contains("Match test pack not written: Match with a null participant"));
}

// The pack encoder and SlugStats are two separate routes to this text, so a change to the layout
// of one must be matched in the other.
TEST(SlugStatsPack, SixBytesAndTheSlugStatsTextAgree) {
  const codec::SlugStatsPack pack{1, 0, 2, 0, 0, 1};
  EXPECT_EQ(engine::Base64Encode(codec::EncodePack(pack)), "BgEAAgAAAQ==");
  EXPECT_EQ(SlugStats(1, 0, 2, 0, 0, 1).ToBinayString(), "BgEAAgAAAQ==");
  EXPECT_EQ(codec::DecodePack<codec::SlugStatsPack>(*engine::Base64Decode("BgEAAgAAAQ==")), pack);
}

}  // namespace
