// Match builds: local (seed draws), online (from a service record) and tournament (client ids,
// bots, map seeds), and the participant records.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ContentFixture.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "model/RaceMatch.h"
#include "model/codec/MatchTestPack.h"
#include "model/codec/TraceText.h"

using namespace slugrace;
using slugrace::testing::ContentScope;

namespace {

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A failed
// parse is recorded and the caller goes on with an empty record.
BMatch OnlineFixture() {
  std::ifstream in(std::string(SLUGRACE_SOURCE_DIR) + "/tests/model/data/online_match.json");
  std::stringstream text;
  text << in.rdbuf();
  auto m = json_io::FromJsonText<BMatch>(text.str());
  EXPECT_TRUE(m.has_value());
  return m.value_or(BMatch{});
}

// The leading 0 differs from the ids the match builds hand out, so a test can see them being
// assigned. idServer is passed twice, and the tests choose it to match or miss a contender or the
// admin of the record.
LocalProfile Local(int idServer, bool signedIn = true) {
  LocalProfile local;
  local.participant = std::make_shared<PlayerData>(0, idServer, "me", idServer, 30, false);
  local.signedIn = signedIn;
  local.isNewPlayer = true;
  return local;
}

TEST(LocalMatch, DrawsMapThenCoinSeedPerRound) {
  ContentScope content;
  std::vector<PlayerDataRef> players{std::make_shared<PlayerData>(1, 1, "ann", 0, 0, false),
                                     std::make_shared<PlayerData>(2, 2, "bob", 0, 0, false)};
  // The constructor draws from the global generator, so it is seeded just before; a private
  // generator with the same seed then predicts the numbers.
  engine::Random::InitState(99);
  RaceMatch m(players, {MRound(4, 0), MRound(7, 0)}, 0, true, false);

  engine::XorShift128 expected(99);
  // Braced initialisers run left to right, so draws[] holds the sequence in order. Round 0 must
  // use draws 0 and 1 as map and coin seed, round 1 draws 2 and 3; one extra or swapped draw in
  // the constructor breaks the match.
  const int draws[4] = {expected.Range(0, 9999), expected.Range(0, 9999), expected.Range(0, 9999),
                        expected.Range(0, 9999)};
  ASSERT_EQ(m.roundsData.size(), 2u);
  EXPECT_EQ(m.roundsData[0].roundMap, MapInfo(4, draws[0], draws[1]));
  EXPECT_EQ(m.roundsData[1].roundMap, MapInfo(7, draws[2], draws[3]));
  EXPECT_EQ(m.matchType, MatchType::Local);
  EXPECT_EQ(m.roundsCount, 2);
  EXPECT_EQ(m.playersNum, 2);
  EXPECT_FALSE(m.attemptsPerPlayer.has_value());
  EXPECT_TRUE(m.isPlayerHost);
  EXPECT_EQ(m.ID, 0);
  EXPECT_EQ(m.players[1], players[1]);  // the caller's participants themselves
  EXPECT_EQ(players[1]->racePlayerID, 2);
  EXPECT_EQ(players[0]->playerName, "ANN");
  ASSERT_TRUE(players[0]->MatchRankingHandler());
  EXPECT_FALSE(m.IsLastRound());
  // With two rounds the last index is 1, so index 0 above is not the last.
  m.currentRoundIndex = 1;
  EXPECT_TRUE(m.IsLastRound());

  // An attempt count of 3 is kept as a limit, while the 0 passed above became an empty optional,
  // meaning no limit.
  RaceMatch limited(players, {MRound(4, 0)}, 3, false, true);
  EXPECT_EQ(limited.attemptsPerPlayer, 3);
  EXPECT_TRUE(limited.showTutorial);
  EXPECT_TRUE(limited.IsLastRound());
}

TEST(OnlineMatch, BuildsFromTheServiceRecordReusingTheLocalPlayer) {
  ContentScope content;
  auto local = Local(502);
  RaceMatch m(OnlineFixture(), local);
  EXPECT_EQ(m.matchType, MatchType::Online);
  EXPECT_EQ(m.ID, 314);
  EXPECT_EQ(m.matchJoinCode, "QX7P");
  EXPECT_EQ(m.playersNum, 3);
  EXPECT_FALSE(m.attemptsPerPlayer.has_value());  // tries 0: unlimited
  EXPECT_FALSE(m.isProMatch);
  EXPECT_TRUE(m.showTutorial);
  EXPECT_FALSE(m.isPlayerHost);  // signed in and not the admin

  ASSERT_EQ(m.players.size(), 3u);
  // Compares pointers: the match takes over the profile's own participant and writes the ids into
  // it, so the owner of the profile sees them too. Its client id is its position plus one, here 1
  // + 1 = 2.
  EXPECT_EQ(m.players[1], local.participant);
  EXPECT_EQ(local.participant->id_client, 2);
  EXPECT_EQ(local.participant->racePlayerID, 9002);
  EXPECT_EQ(m.players[0]->id_client, 1);
  EXPECT_EQ(m.players[0]->racePlayerID, 9001);
  EXPECT_EQ(m.players[0]->profileID, 501);
  EXPECT_EQ(m.players[0]->xp, 120);
  // Upper-casing has to handle accented letters, not just ASCII.
  EXPECT_EQ(m.players[2]->playerName, "ÉLODIE");
  for (const auto& p : m.players) EXPECT_TRUE(p->currentMatchHandle);

  ASSERT_EQ(m.roundsData.size(), 3u);
  EXPECT_EQ(m.roundsCount, 3);
  EXPECT_EQ(m.roundsData[1].roundMap, MapInfo(7, 21, 22));
  ASSERT_TRUE(m.GetCurrentMapInfo());
  // A new match starts at round index 0, so the current map is the first round's.
  EXPECT_EQ(m.GetCurrentMapInfo()->mapID, 4);
}

// The local player is host when it is the admin (501), when it is not signed in, or when the
// record names no admin. Being signed in as someone else, as 502 is, is the case that gives false
// while an admin is set.
TEST(OnlineMatch, TriesAndHost) {
  ContentScope content;
  BMatch record = OnlineFixture();
  record.tries_per_player = 1;
  EXPECT_EQ(RaceMatch(record, Local(502)).attemptsPerPlayer, 1);
  EXPECT_TRUE(RaceMatch(record, Local(501)).isPlayerHost);
  EXPECT_TRUE(RaceMatch(record, Local(502, /*signedIn=*/false)).isPlayerHost);
  record.admin.reset();
  EXPECT_TRUE(RaceMatch(record, Local(502)).isPlayerHost);
}

TEST(OnlineMatch, MapIdsFromTheRecord) {
  ContentScope content;
  BMatch record = OnlineFixture();
  EXPECT_EQ(record.GetMapsIDs(), (std::vector<int>{4, 7, 9}));
  record.maps_ids = "4,x";
  // GetMapsIDs() filled this with the list parsed above; unless it is reset, the new text would
  // not be read. One bad item spoils the whole list: "4,x" gives no value, not {4}.
  record.processedMapIds.reset();
  EXPECT_FALSE(record.GetMapsIDs().has_value());
  record.maps_ids = "";
  EXPECT_FALSE(record.GetMapsIDs().has_value());
  EXPECT_EQ(record.GetLevelByIndexFromRoundsData(0), nullptr);  // no world holds map 4 here
  // Index 5 lies past the record's three maps and must give null, not read out of range.
  EXPECT_EQ(record.GetLevelByIndexFromRoundsData(5), nullptr);
}

// The "AAAA" trace is filler: building a match does not reject it, as traces are dealt out later
// by AssignEventRoundData().
BContenders Human(int profileId, const char* name) {
  return BContenders(false, "AAAA", BProfile(profileId, name, 10, false), "1:1:1", "");
}
// A bot has no profile, which is normal for it, whereas a human without one is skipped and logged.
BContenders Bot() { return BContenders(true, "AAAA", std::nullopt, "", ""); }

// Humans come first in the order they are met, each once: ann and bob, with ann's second entry
// adding nobody. The local player follows at index 2, and bots fill up to players_num, here 8 - 3
// = 5 of them at indexes 3 to 7. Client ids are index + 2, so the local player gets 4 and the last
// bot 9.
TEST(TournamentMatch, HumansThenLocalThenBotsFromTwo) {
  ContentScope content;
  BCompleteEvent event;
  event.id = 77;
  event.game_event.players_num = 8;
  BEventMapRoundInfo m1, m2;
  // The bot stands between the two humans on purpose, to show that contender order does not put it
  // ahead of bob.
  m1.id = 4, m1.map_seed = "10:20", m1.contenders = {Human(100, "ann"), Bot(), Human(200, "bob")};
  m2.id = 7, m2.map_seed = "30:40", m2.contenders = {Human(100, "ann"), Bot()};
  event.maps = {m1, m2};

  auto local = Local(502);
  int startedEventMatches = 0;
  // Counts calls, since building the match must run this callback exactly once.
  local.startNewEventMatch = [&] { ++startedEventMatches; };
  engine::LogCapture log;
  RaceMatch m(event, local);

  EXPECT_EQ(m.matchType, MatchType::Event);
  EXPECT_EQ(m.ID, 77);
  ASSERT_EQ(m.players.size(), 8u);
  EXPECT_EQ(m.playersNum, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.players[i]->id_client, i + 2);
    EXPECT_EQ(m.players[i]->racePlayerID, i + 2);
    EXPECT_TRUE(m.players[i]->currentMatchHandle);
  }
  EXPECT_EQ(m.players[0]->profileID, 100);
  EXPECT_EQ(m.players[0]->id_server, 100);
  EXPECT_EQ(m.players[0]->playerName, "ANN");
  EXPECT_EQ(m.players[1]->profileID, 200);
  EXPECT_EQ(m.players[2], local.participant);
  EXPECT_EQ(startedEventMatches, 1);
  for (int i = 3; i < 8; ++i) {
    EXPECT_TRUE(m.players[i]->isBot);
    // A bot has no service id of its own, so its client id stands in; a human's id_server is the
    // profile id, as with 100 above.
    EXPECT_EQ(m.players[i]->id_server, i + 2);
    EXPECT_FALSE(m.players[i]->playerName.empty());
  }
  ASSERT_EQ(m.roundsData.size(), 2u);
  EXPECT_EQ(m.roundsData[1].roundMap, MapInfo(7, 30, 40));
  // The round keeps its contenders as they came, bot included: three here, against eight
  // participants in the match.
  EXPECT_EQ(m.roundsData[0].ghostsData.size(), 3u);
  EXPECT_FALSE(m.attemptsPerPlayer.has_value());
  EXPECT_TRUE(m.isProMatch);
  EXPECT_TRUE(log.entries().empty());
}

// One map_seed text with the two seeds expected from it, and whether the parse error must be
// logged.
struct SeedCase {
  const char* text;
  int mapSeed;
  int coinSeed;
  bool logged;
};

class TournamentSeeds : public ::testing::TestWithParam<SeedCase> {};

// Each half is read on its own and falls back to 0: "a:5" gives 0 and 5, "7:b" gives 7 and 0. A
// missing second half, as in "12", is logged as well, yet the round is still built.
TEST_P(TournamentSeeds, ParseMapAndCoinSeed) {
  ContentScope content;
  BCompleteEvent event;
  BEventMapRoundInfo map;
  map.id = 3;
  map.map_seed = GetParam().text;
  event.maps = {map};
  engine::LogCapture log;
  // A default profile has no participant and the map has no contenders, so nothing but the seed
  // can cause this log line.
  RaceMatch m(event, LocalProfile{});
  ASSERT_EQ(m.roundsData.size(), 1u);
  EXPECT_EQ(m.roundsData[0].roundMap, MapInfo(3, GetParam().mapSeed, GetParam().coinSeed));
  EXPECT_EQ(log.Contains("ERROR IN JOINING EVENT, CAN NOT PARSE MAP SEED"), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(TournamentMatch, TournamentSeeds,
                         ::testing::Values(SeedCase{"3:4", 3, 4, false}, SeedCase{"12", 12, 0, true},
                                           SeedCase{"", 0, 0, true}, SeedCase{"a:5", 0, 5, true},
                                           SeedCase{"7:b", 7, 0, true}));

TEST(TournamentMatch, HumanWithoutProfileIsSkippedAndLogged) {
  ContentScope content;
  BCompleteEvent event;
  BEventMapRoundInfo map;
  map.map_seed = "1:2";
  map.contenders = {BContenders(false, "AAAA", std::nullopt, "", ""), Human(5, "eve")};
  event.maps = {map};
  engine::LogCapture log;
  RaceMatch m(event, LocalProfile{});
  EXPECT_TRUE(log.Contains("ERROR IN JOINING EVENT, CAN NOT PARSE PLAYER DATA"));
  ASSERT_EQ(m.players.size(), 1u);
  // The skipped human uses up no client id, so eve still gets the first one, 2.
  EXPECT_EQ(m.players[0]->id_client, 2);
}

// Several tests depend on these numbers: head id 2, three points, finish index 1, and 2 skipped
// ticks on the last point. Change them together with the expectations that read them back.
std::string ThreePointTrace() {
  SlugData slug = SlugData::FromPack(2, 1, 7, 3);
  std::vector<PlayerInputPoint> points{PlayerInputPoint({-1, 0}, 0), PlayerInputPoint({0, 0.5f}, 0),
                                       PlayerInputPoint({1, 1}, 2)};
  return TraceSerializerHelper::SerializeTrace(0.05f, 1, 1.0f, slug, points, false);
}

TEST(TournamentMatch, RoundTracesGoToTheirParticipantsAndOnlyValidOnesQualify) {
  ContentScope content;
  const std::string good = ThreePointTrace();
  BCompleteEvent event;
  event.game_event.players_num = 5;
  BEventMapRoundInfo map;
  map.map_seed = "1:2";
  // The contenders cover a good and a failed human trace, then a good and an empty bot trace. Bot
  // traces go to the bot participants in order, so the good one lands on index 3 and the empty one
  // on index 4.
  map.contenders = {BContenders(false, good, BProfile(100, "ann", 0, false), "", ""),
                    BContenders(false, "0", BProfile(200, "bob", 0, false), "", ""),  // a failed drawing
                    BContenders(true, good, std::nullopt, "", ""), BContenders(true, "", std::nullopt, "", "")};
  event.maps = {map};
  auto local = Local(502);
  RaceMatch m(event, local);
  ASSERT_EQ(m.players.size(), 5u);  // ann, bob, local, two bots

  // Bots draw random slugs while the round data is dealt, so the seed keeps the result repeatable.
  engine::Random::InitState(4);
  m.AssignEventRoundData();
  const auto& qualified = m.roundsData[0].qualifiedPlayers;
  ASSERT_EQ(qualified.size(), 2u);
  EXPECT_EQ(qualified[0], m.players[0]);
  EXPECT_EQ(qualified[1], m.players[3]);

  // A human keeps the slug of its trace; a bot races a random one.
  ASSERT_TRUE(m.players[0]->AssignedSlugData());
  EXPECT_EQ(m.players[0]->AssignedSlugData()->HeadId(), 2);
  EXPECT_EQ(m.players[0]->AssignedSlugData()->slugColor, (engine::Color{0, 0, 1, 1}));
  EXPECT_TRUE(m.players[0]->HasValidTrace());
  EXPECT_EQ(m.players[0]->InputTrace()->inputPath.inputPoints.size(), 3u);
  ASSERT_TRUE(m.players[3]->AssignedSlugData());
  // Compares pointers, not looks: the bot must have a slug object of its own even if a draw
  // happened to match ann's.
  EXPECT_NE(m.players[3]->AssignedSlugData(), m.players[0]->AssignedSlugData());

  // Bob's and the second bot's traces cannot be raced: they take part in nothing.
  EXPECT_TRUE(m.players[1]->IsPartecipatingRound());
  // Taking part and having a valid trace are separate checks. Bob was handed round data, though
  // his trace is unusable, while the local player has no contender entry in this round and so does
  // not take part.
  EXPECT_FALSE(m.players[1]->HasValidTrace());
  EXPECT_FALSE(m.players[4]->HasValidTrace());
  EXPECT_FALSE(local.participant->IsPartecipatingRound());
}

TEST(PlayerData, TraceTextRoundTripThroughTheRoundData) {
  ContentScope content;
  PlayerData p(1, 1, "ann", 1, 0, false);
  // Round data lives in the match data, so this has to come before CreateUserRoundData().
  p.InitMatch();
  ASSERT_TRUE(p.CreateUserRoundData(ThreePointTrace(), false));
  const auto& trace = p.InputTrace()->inputPath;
  EXPECT_EQ(trace.nearFinishLineIndex, 1);
  EXPECT_EQ(trace.inputPoints[2].ticksSkipped, 2);
  EXPECT_EQ(trace.SerializePlayerInput(false), ThreePointTrace());
  // An unreadable text returns false and also leaves no valid trace, so the good one from before
  // is not kept. The trace reference above is not used past this point.
  EXPECT_FALSE(p.CreateUserRoundData("", false));
  EXPECT_FALSE(p.HasValidTrace());
}

TEST(RaceMatch, LastMatchKeptAsTestPack) {
  ContentScope content;
  std::vector<PlayerDataRef> players{std::make_shared<PlayerData>(1, 42, "ana", 9, 100, false)};
  RaceMatch m(players, {MRound(4, 0)}, 0, true, false);
  // A local match starts with ID 0, so 7 proves that the value came back through the text.
  m.ID = 7;
  GameData::SetLastMatchTestData(m);
  const std::string kept = GameData::GetTestMatchData();
  ASSERT_FALSE(kept.empty());
  RaceMatch back = RaceMatchFromTestPackText(kept);
  EXPECT_EQ(back.ID, 7);
  ASSERT_EQ(back.players.size(), 1u);
  EXPECT_EQ(back.players[0]->playerName, "ANA");

  // A null participant cannot be serialized. The failure is logged and the text stored earlier
  // stays in place.
  m.players.push_back(nullptr);
  engine::LogCapture log;
  GameData::SetLastMatchTestData(m);
  EXPECT_TRUE(log.Contains("CANNOT SERIALIZE MATCH TO TEST DATA"));
  EXPECT_EQ(GameData::GetTestMatchData(), kept);
}

TEST(PlayerData, InstancingErrorMessageBreaksTheLine) {
  EXPECT_EQ(SlugInstancingErrorMessage(false, "missing template slug"),
            "FAIL INSTANCING RACING SLUG:\nMISSING TEMPLATE SLUG");
  EXPECT_EQ(SlugInstancingErrorMessage(true, "x"), "FAIL INSTANCING SIMULATION SLUG:\nX");
}

// Before InitMatch() the match views fall back to white, null or false. The level needs no match:
// 500 xp is halfway along the curve, 1 + 10 * 0.5 = 6.
TEST(PlayerData, ViewsWithAndWithoutMatchData) {
  ContentScope content;
  PlayerData p(3, 40, "zoë", 41, 500, false);
  EXPECT_EQ(p.PlayerName(), "ZOË");
  EXPECT_EQ(p.PlayerColor(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(p.AssignedSlugData(), nullptr);
  EXPECT_EQ(p.MatchRankingHandler(), nullptr);
  EXPECT_FALSE(p.IsPartecipatingRound());
  EXPECT_FLOAT_EQ(p.PlayerLevel(), 6.0f);  // the fixture's level curve runs 1..11 over 0..1000 xp

  p.InitMatch();
  auto slug = std::make_shared<SlugData>();
  slug->slugColor = {0, 1, 0, 1};
  p.AssignSlugData(slug);
  EXPECT_EQ(p.PlayerColor(), slug->slugColor);
  p.GainCoins(3);
  p.GainCoins(2);
  EXPECT_EQ(p.RoundCoins(), 5);
  EXPECT_EQ(p.MatchCoins(), 5);
  // New round data zeroes the round's coins but not the match total, which stays at 3 + 2 = 5. The
  // default input has no usable trace, so the player takes part without a valid one.
  p.CreateUserRoundData(PlayerTraceInput{});
  EXPECT_EQ(p.RoundCoins(), 0);
  EXPECT_EQ(p.MatchCoins(), 5);
  EXPECT_TRUE(p.IsPartecipatingRound());
  EXPECT_FALSE(p.HasValidTrace());

  auto ranking = p.MatchRankingHandler();
  ranking->SetTotalMatchScore(10);
  // Points add to the total that was set, 10 + 5 = 15, and the race score is a separate value that
  // the round reset clears.
  ranking->AddMatchPoints(5);
  ranking->SetRaceScore(7);
  EXPECT_EQ(ranking->totalMatchScore, 15);
  ranking->ResetRoundScore();
  EXPECT_EQ(ranking->raceScore, 0);
}

TEST(RaceMatch, CurrentRoundOutOfRangeWarns) {
  // A default match has no rounds, so even index 0 is out of range; both getters warn and return
  // null.
  RaceMatch m;
  engine::LogCapture log;
  EXPECT_EQ(m.GetCurrentRound(), nullptr);
  EXPECT_TRUE(log.Contains("WARNING!: INVALID ROUND"));
  EXPECT_EQ(m.GetCurrentRoundResults(), nullptr);
  EXPECT_TRUE(log.Contains("WARNING!: NO RESULTS FOR THIS ROUND"));
  // Results are stored in the current round, so a round has to exist at index 0 first.
  m.roundsData.emplace_back(MapInfo(1, 2, 3), RoundResultData{}, std::vector<BContenders>{});
  // Seven different values make a swapped field show up; total_xp is the fourth.
  m.SetCurrentRoundResults({BRoundMetaData(1, 2, 3, 4, 5, 6, 7.5f)});
  ASSERT_EQ(m.GetCurrentRoundResults()->playerRoundResult.size(), 1u);
  EXPECT_EQ(m.GetCurrentRoundResults()->playerRoundResult[0].total_xp, 4);
}

}  // namespace
