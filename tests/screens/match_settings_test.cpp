/*
 * Checks the match setup record, the helpers that clean room names and join codes, and the seeds
 * drawn for a match's rounds, all without building a screen. The steppers and text helpers run
 * through tables of inputs with their expected results. The two seed tests set the shared random
 * generator to a fixed state, let the code draw, set the same state again and repeat the draws by
 * hand. They therefore pass only while the code draws in the same order and takes no extra number
 * in between.
 */
#include <gtest/gtest.h>

#include <climits>

#include "../model/ContentFixture.h"
#include "engine/math/Random.h"
#include "screens/MatchSettings.h"

namespace slugrace {
namespace {

// A count of 0 means unlimited and is shown as an "8" turned by -90, so that it lies on its side.
// The cycle stops at both ends: plus at 0 stays at 0, and minus at 1 stays at 1. The count 7 is no
// step of the cycle; plus takes it to 0 and minus to 1.
TEST(MatchSettings, TriesCycleThroughOneThreeFiveAndUnlimited) {
  struct Case {
    int from;
    bool plus;
    int to;
    const char* text;
    float rotation;
  };
  const Case cases[] = {{1, true, 3, "3", 0},  {3, true, 5, "5", 0},   {5, true, 0, "8", -90}, {0, true, 0, "8", -90},
                        {0, false, 5, "5", 0}, {5, false, 3, "3", 0},  {3, false, 1, "1", 0},  {1, false, 1, "1", 0},
                        {7, true, 0, "8", -90}, {7, false, 1, "1", 0}};
  for (const Case& c : cases) {
    MatchSettings s;
    s.numTries = c.from;
    c.plus ? s.TriesPlus() : s.TriesLess();
    EXPECT_EQ(s.numTries, c.to) << c.from << (c.plus ? " +" : " -");
    EXPECT_EQ(s.TriesText(), c.text);
    EXPECT_EQ(s.TriesTextRotation(), c.rotation);
  }
}

TEST(MatchSettings, PlayersAndLapsClampAtTheirBounds) {
  MatchSettings s;
  EXPECT_EQ(s.numPlayers, 4);  // the record's own defaults; the hub sets 5 players
  // From 4 players up to 100 takes 96 presses and back down to 2 takes 98, so 200 presses run well
  // past either bound.
  for (int i = 0; i < 200; ++i) s.PlayersPlus();
  EXPECT_EQ(s.numPlayers, 100);
  for (int i = 0; i < 200; ++i) s.PlayersLess();
  EXPECT_EQ(s.numPlayers, 2);
  for (int i = 0; i < 20; ++i) s.LapsPlus();
  EXPECT_EQ(s.numLaps, 10);
  for (int i = 0; i < 20; ++i) s.LapsLess();
  EXPECT_EQ(s.numLaps, 1);
}

TEST(MatchSettings, RoomNamesKeepLettersDigitsAndSpacesTrimmed) {
  struct Case {
    const char* typed;
    const char* sent;
  };
  // Refused characters vanish without leaving a gap, so the apostrophe and the minus join their
  // neighbours. The accented letter is two UTF-8 bytes and both go, giving "RGIS 2". When nothing
  // is left after trimming, the second argument is used.
  const Case cases[] = {{"bob's room", "BOBS ROOM"}, {"  a b-c  ", "A BC"},      {"", "DEFAULT"},
                        {"!!!", "DEFAULT"},          {"   ", "DEFAULT"},        {"R\xC3\xA9gis 2", "RGIS 2"},
                        {"<script>", "SCRIPT"},      {"ROOM 42", "ROOM 42"}};
  for (const Case& c : cases) EXPECT_EQ(CleanRoomName(c.typed, "DEFAULT"), c.sent) << c.typed;
  // Typed one by one into the field: a, space, b, minus, c.
  std::string field;
  // A result of 0 means that the character is refused, so it is not appended.
  for (char32_t ch : std::u32string(U"a b-c"))
    if (char32_t kept = RoomNameCharacter(ch)) field.push_back(static_cast<char>(kept));
  EXPECT_EQ(field, "A BC");
  EXPECT_EQ(DefaultRoomName("Mossy"), "MOSSY ROOM");
  EXPECT_EQ(DefaultRoomName(""), "");
}

TEST(MatchSettings, TypingBehindTheUntouchedCodeStartsAFreshCode) {
  struct Case {
    const char* text;
    int caret;
    char32_t ch;
    bool clears;
    char32_t out;
  };
  const Case cases[] = {{"CODE", 4, U'a', true, U'A'},  {"CODE", 2, U'x', false, U'X'},
                        {"CODEX", 5, U'q', false, U'Q'}, {"AB", 2, U'7', false, U'7'},
                        {"CODE", 4, U'Z', true, U'Z'}};
  for (const Case& c : cases) {
    // Reset for each row, so that a true left by the row before cannot pass for this row's answer.
    bool clear = false;
    EXPECT_EQ(JoinCodeCharacter(c.text, c.caret, c.ch, clear), c.out) << c.text << " " << c.caret;
    EXPECT_EQ(clear, c.clears) << c.text << " " << c.caret;
  }
}

TEST(MatchSettings, ALocalMatchNamesItsPlayersAndGivesThemPaletteColours) {
  testing::ContentScope content;
  MatchSettings s;
  s.numPlayers = 6;
  s.numTries = 0;
  std::vector<MRound> rounds = {MRound(101, 5), MRound(102, INT_MAX - 1)};
  engine::Random::InitState(7);
  auto match = BuildLocalMatch(s, rounds, true, false);
  ASSERT_EQ(match->players.size(), 6u);
  // The palette repeats after four players: the fifth gets colour 1 again.
  const int colours[] = {1, 2, 3, 4, 1, 2};
  for (int i = 0; i < 6; ++i) {
    const PlayerData& p = *match->players[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.PlayerName(), "PLAYER" + std::to_string(i + 1));
    EXPECT_EQ(p.ID_client(), i);
    EXPECT_EQ(p.ID_server(), i);
    EXPECT_EQ(p.ProfileID(), i);
    EXPECT_FALSE(p.IsBot());
    EXPECT_EQ(p.PlayerColor(), GameData::GetColor(colours[i])) << i;
  }
  EXPECT_FALSE(match->attemptsPerPlayer.has_value());  // 0: unlimited
  EXPECT_TRUE(match->isProMatch);
  EXPECT_FALSE(match->showTutorial);
  // The match draws its own seeds, map then coin per round, in 0..9998.
  engine::Random::InitState(7);
  for (const Round& r : match->roundsData) {
    EXPECT_EQ(r.roundMap.mapSeed, engine::Random::Range(0, 9999));
    EXPECT_EQ(r.roundMap.coinSeed, engine::Random::Range(0, 9999));
  }
  EXPECT_EQ(match->roundsData[1].roundMap.mapID, 102);
}

TEST(MatchSettings, OnlineSeedsAreDrawnMapThenCoinRoundByRound) {
  std::vector<MRound> rounds = {MRound(1, INT_MAX - 1), MRound(2, 123456789), MRound(3, 0)};
  engine::Random::InitState(99);
  DrawOnlineSeeds(rounds);
  engine::Random::InitState(99);
  for (const MRound& r : rounds) {
    EXPECT_EQ(r.map_seed, engine::Random::Range(0, 9999));
    EXPECT_EQ(r.coins_seed, engine::Random::Range(0, 9999));
    // The upper limit given to Range is exclusive, so 9999 itself is not drawn.
    EXPECT_GE(r.map_seed, 0);
    EXPECT_LE(r.map_seed, 9998);
    EXPECT_LE(r.coins_seed, 9998);
  }
}

}  // namespace
}  // namespace slugrace
