/*
 * Checks the rules behind the results screen as plain functions, without a scene or frames.
 * Participants and a round's records go in; ranked rows, standings, rewards and upload data come
 * out. The functions share state through each player's ranking handler: applying a table or
 * building standings writes race scores, totals and rankings there, and the reward calculation
 * reads the ranking back. A ranking must therefore be set before rewards are computed.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "race/results/ResultRules.h"
#include "tests/race/results/ResultMatch.h"

namespace slugrace {
namespace {

// Builds a participant whose player id and race id are the same, so a record with that id finds
// it. InitMatch runs before the ranking handler is used.
PlayerDataRef Player(int id, int total, bool connected = true) {
  auto p = std::make_shared<PlayerData>(id, 0, "P" + std::to_string(id), 0, 0, false);
  p->SetRaceID(id);
  p->InitMatch();
  p->MatchRankingHandler()->SetTotalMatchScore(total);
  p->isConnected = connected;
  return p;
}

using testing::ResultRecord;

TEST(ResultRules, OrdinalStrings) {
  // The teens break the last-digit rule, in 112 as well as in 11 to 13. Zero and negative numbers
  // get no suffix.
  const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                               {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                               {112, "112th"}, {0, "0"},   {-3, "-3"},   {102, "102nd"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(ConvertNumberToOrdinalString(n), text) << n;
}

TEST(ResultRules, RowScalesStepDownToTheFloor) {
  // Each row is 0.1 smaller than the one before until the fourth reaches 0.8, where the scale
  // stays so that long lists remain readable.
  const float expected[] = {1.1f, 1.0f, 0.9f, 0.8f, 0.8f, 0.8f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(ResultRowScale(i), expected[i], 1e-6f) << i;
}

TEST(ResultRules, RowEntryTimings) {
  RowEntrySchedule five = ScheduleRowEntries(5);
  // Entries are half a second apart, except the fifth, which follows after 0.4. Five rows also
  // need scrolling, while the three checked below do not.
  const float delays[] = {0.1f, 0.6f, 1.1f, 1.6f, 2.0f};
  ASSERT_EQ(five.delays.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(five.delays[i], delays[i], 1e-5f);
  EXPECT_NEAR(five.waitAfter, 3.4f, 1e-5f);
  EXPECT_TRUE(five.scrolls);
  EXPECT_NEAR(five.scrollDuration, 0.72f, 1e-5f);
  EXPECT_FLOAT_EQ(five.scrollDelay, 1.6f);

  RowEntrySchedule three = ScheduleRowEntries(3);
  EXPECT_FALSE(three.scrolls);
  EXPECT_NEAR(three.waitAfter, 2.6f, 1e-5f);
  EXPECT_TRUE(ScheduleRowEntries(0).delays.empty());
}

// The flag marks the first round. Without it equal totals share a place and the next place is
// skipped, giving 1, 1, 3; with it places are handed out one by one as 1, 2, 3. Tied players keep
// their list order both times.
TEST(ResultRules, RankingsShareTiesOnlyAfterTheFirstRound) {
  std::vector<PlayerDataRef> players = {Player(1, 5), Player(2, 9), Player(3, 9)};
  std::vector<PlayerDataRef> later = RankStandings(players, false);
  EXPECT_EQ(later[0], players[1]);
  EXPECT_EQ(later[1], players[2]);
  EXPECT_EQ(later[2], players[0]);
  EXPECT_EQ(players[1]->MatchRankingHandler()->currentMatchRanking, 1);
  EXPECT_EQ(players[2]->MatchRankingHandler()->currentMatchRanking, 1);
  EXPECT_EQ(players[0]->MatchRankingHandler()->currentMatchRanking, 3);

  RankStandings(players, true);
  EXPECT_EQ(players[1]->MatchRankingHandler()->currentMatchRanking, 1);
  EXPECT_EQ(players[2]->MatchRankingHandler()->currentMatchRanking, 2);
  EXPECT_EQ(players[0]->MatchRankingHandler()->currentMatchRanking, 3);
}

TEST(ResultRules, RoundTableScoresRowsAndTotals) {
  engine::LogCapture log;
  std::vector<PlayerDataRef> players = {Player(1, 4), Player(2, 7), Player(3, 2)};
  // A leftover score from an earlier round, there to show that a player without a record is reset
  // to 0.
  players[2]->MatchRankingHandler()->SetRaceScore(99);
  // Id 9 matches nobody. Its record yields no row, but it is logged and its place stays taken.
  std::vector<BRoundMetaData> table = {ResultRecord(2, 5, 12, 3), ResultRecord(9, 1, 1), ResultRecord(1, 2, 6, 1)};

  // A guest of an online match takes the service's totals; its coins come from the race record.
  std::vector<RoundRow> rows = ApplyRoundTable(players, table, true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].player, players[1]);
  EXPECT_EQ(rows[0].rank, 1);
  EXPECT_NEAR(rows[0].scale, 1.1f, 1e-6f);
  EXPECT_EQ(rows[1].player, players[0]);
  EXPECT_EQ(rows[1].rank, 3);  // the skipped record still takes its place
  // The scale follows the place in the table and not the row's index: third place gives 1.1 - 2 *
  // 0.1 = 0.9.
  EXPECT_NEAR(rows[1].scale, 0.9f, 1e-6f);
  EXPECT_EQ(players[1]->MatchRankingHandler()->totalMatchScore, 12);
  EXPECT_EQ(players[1]->MatchRankingHandler()->raceScore, 0);  // not racing this round
  EXPECT_EQ(players[1]->MatchCoins(), 0) << "the table's coins are not gained a second time";
  EXPECT_EQ(players[2]->MatchRankingHandler()->raceScore, 0);  // no record
  EXPECT_TRUE(log.Contains("METADATA: Player not found: no participant with id 9"));
  // The line shows 7, the total before the service's 12 was taken over.
  EXPECT_TRUE(log.Contains("Player:P2  Score:5   Total:7"));

  // A local match writes the participants' totals into the table; the host gains no coins here.
  std::vector<PlayerDataRef> local = {Player(1, 4), Player(2, 7)};
  std::vector<BRoundMetaData> localTable = {ResultRecord(2, 5, 0, 3), ResultRecord(1, 2, 0, 1)};
  // With the last argument false the totals flow the other way, from the participants into the
  // table, so the zeros become 7 and 4.
  ApplyRoundTable(local, localTable, false);
  EXPECT_EQ(localTable[0].score_total, 7);
  EXPECT_EQ(localTable[1].score_total, 4);
  EXPECT_EQ(local[0]->MatchCoins(), 0);
}

TEST(ResultRules, EmptyTableLeavesTotalsAndZeroesScores) {
  std::vector<PlayerDataRef> players = {Player(1, 4), Player(2, 7)};
  players[0]->MatchRankingHandler()->SetRaceScore(3);
  std::vector<BRoundMetaData> table;
  // No records give no rows, yet the participants are still visited: the old race score of 3 is
  // cleared and the totals stay.
  EXPECT_TRUE(ApplyRoundTable(players, table, false).empty());
  EXPECT_EQ(players[0]->MatchRankingHandler()->raceScore, 0);
  std::vector<StandingsRow> rows = BuildStandings(players, table, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].shownScore, 4);
  EXPECT_EQ(rows[0].totalScore, 4);
  EXPECT_EQ(rows[0].addedScore, 0);
  // Player 2 leads 7 to 4 from the second list position, so the rows trade target places even
  // though nobody scored.
  EXPECT_EQ(rows[1].swapIndex, 0);
  EXPECT_EQ(rows[0].swapIndex, 1);
}

TEST(ResultRules, LaterRoundStandingsAnimateTowardsTheSortedPlaces) {
  // The totals already hold the round's points when the standings are built.
  std::vector<PlayerDataRef> players = {Player(1, 9), Player(2, 9), Player(3, 20)};
  std::vector<BRoundMetaData> table = {ResultRecord(3, 8, 20), ResultRecord(1, 1, 9), ResultRecord(2, 3, 9)};
  std::vector<StandingsRow> rows = BuildStandings(players, table, 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].player, players[2]);
  // The display starts from the total without this round's points, 20 - 8 = 12, and counts up by 8
  // to the full 20.
  EXPECT_EQ(rows[2].shownScore, 12);
  EXPECT_EQ(rows[2].addedScore, 8);
  EXPECT_EQ(rows[2].totalScore, 20);
  // Before the swap a row carries its list position as its rank, and newRank holds the place it
  // moves to.
  EXPECT_EQ(rows[2].currentRank, 3);
  EXPECT_EQ(rows[2].newRank, std::optional<int>(1));
  EXPECT_EQ(rows[2].swapIndex, 0);
  EXPECT_NEAR(rows[2].scoreDelay, 1.9f, 1e-5f);
  // Players 1 and 2 both hold 9 behind the 20, so from the second round on they share second
  // place.
  EXPECT_EQ(rows[0].newRank, std::optional<int>(2));
  EXPECT_EQ(rows[1].newRank, std::optional<int>(2));
  EXPECT_TRUE(rows[0].animate);
  EXPECT_EQ(players[2]->MatchRankingHandler()->raceScore, 8);
}

TEST(ResultRules, FirstRoundStandingsAreSortedWithoutAnimation) {
  std::vector<PlayerDataRef> players = {Player(1, 5), Player(2, 9), Player(3, 9)};
  std::vector<StandingsRow> rows = BuildStandings(players, {}, 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].player, players[1]);
  EXPECT_EQ(rows[1].player, players[2]);
  // Equal totals are numbered one after the other in the first round, so the second 9 gets place 2
  // and not 1.
  EXPECT_EQ(rows[1].newRank, std::optional<int>(2));
  EXPECT_EQ(rows[2].totalScore, 5);
  for (const StandingsRow& r : rows) {
    EXPECT_FALSE(r.animate);
    // Rows that are already sorted have nowhere to move, which -1 stands for.
    EXPECT_EQ(r.swapIndex, -1);
  }
}

TEST(ResultRules, WinnerIsTheFirstStrictlyHighestAboveZero) {
  EXPECT_EQ(FindWinner({Player(1, 0), Player(2, 0)}), nullptr);
  std::vector<PlayerDataRef> players = {Player(1, 3), Player(2, 7), Player(3, 7)};
  // A later equal total does not replace the leader, so of the two players with 7 the one listed
  // first wins.
  EXPECT_EQ(FindWinner(players), players[1]);
}

// Coins run from 1000 for first place to 250 for fourth. The xp curve ends below zero on purpose
// of the clamping case, at -100.
GameSettings RewardSettings() {
  GameSettings s;
  s.matchCoinsCurve = engine::AnimationCurve::Linear(1.0f, 1000.0f, 4.0f, 250.0f);
  s.matchXPCurve = engine::AnimationCurve::Linear(1.0f, 500.0f, 4.0f, -100.0f);
  return s;
}

TEST(ResultRules, RewardsByMatchKindAndRanking) {
  GameSettings settings = RewardSettings();
  // First place gives 1000 * 0.04 = 40 coins and 500 * 0.04 = 20 xp. Fourth gives 250 * 0.04 = 10
  // coins, and its -4 xp is raised to 0. Online halves the earned part only: 40 becomes 20, while
  // the 7 collected coins stay whole.
  struct Case {
    MatchType type;
    int ranking;
    int coins;
    int xp;
  } cases[] = {
      // base = 4 / 100 * 5 / 5 = 0.04
      {MatchType::Event, 1, 40 + 7, 20},
      {MatchType::Test, 4, 10 + 7, 0},   // a negative curve value gives no experience
      {MatchType::Online, 1, 20 + 7, 10},  // halved online
  };
  for (const Case& c : cases) {
    RaceMatch match;
    match.ID = 77;
    match.matchType = c.type;
    match.roundsCount = 5;
    for (int i = 1; i <= 4; ++i) match.players.push_back(Player(i, 0));
    PlayerData& local = *match.players[0];
    local.GainCoins(7);
    local.MatchRankingHandler()->SetCurrentMatchRanking(c.ranking);
    std::optional<SendEventDataHelper> info = ComputeMatchRewards(match, local, settings);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->eventInstanceID, 77);
    EXPECT_EQ(info->coins, c.coins) << static_cast<int>(c.type);
    EXPECT_EQ(info->xp, c.xp) << static_cast<int>(c.type);
    // The reward calculation leaves the traces out; they are attached separately when they
    // qualify.
    EXPECT_FALSE(info->eventData);
  }
  RaceMatch match;
  match.players.push_back(Player(1, 0));
  // No ranking was set for this player, so there is no reward to compute and the result is empty.
  EXPECT_FALSE(ComputeMatchRewards(match, *match.players[0], settings));
}

TEST(ResultRules, TracesGoUpOnlyPastTheThreshold) {
  std::vector<BEventDataToSerialize> three = {{1, "a", "s", "m"}, {2, "b", "s", "m"}, {3, "c", "s", "m"}};
  // Three of four is exactly 0.75, so reaching the threshold is enough. Two of four is 0.5 and
  // sends nothing.
  std::optional<BSendEventData> sent = EventDataToSend(three, 4, 0.75f);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->maps.size(), 3u);
  EXPECT_EQ(sent->maps[1].track_data, "b");
  three.pop_back();
  EXPECT_FALSE(EventDataToSend(three, 4, 0.75f));
  // A match with zero rounds has no meaningful share and must also send nothing.
  EXPECT_FALSE(EventDataToSend(three, 0, 0.75f));
}

TEST(ResultRules, CollectedCoinsAndViewers) {
  RaceMatch match;
  // The middle round stays without records, and the sum has to pass over it: player 1 collects 4 +
  // 5 = 9.
  match.roundsData.resize(3);
  match.roundsData[0].roundResults.playerRoundResult = {ResultRecord(1, 0, 0, 4), ResultRecord(2, 0, 0, 9)};
  match.roundsData[2].roundResults.playerRoundResult = {ResultRecord(1, 0, 0, 5)};
  EXPECT_EQ(CollectedMatchCoins(match, 1), 9);
  EXPECT_EQ(CollectedMatchCoins(match, 3), 0);

  std::vector<PlayerDataRef> players = {Player(1, 0), Player(2, 0, false), Player(3, 0), Player(4, 0)};
  EXPECT_EQ(ConnectedParticipants(players), 3);
  // Player 1 has viewed, twice over, and player 2 is already gone, so only 3 and 4 are left to
  // remove.
  EXPECT_EQ(PlayersToKick(players, {1, 1}), (std::vector<int>{3, 4}));
  EXPECT_EQ(MissingPlayersMessage(1), "1 players is not ready, if you proceed they will be kicked from match");
  EXPECT_EQ(MissingPlayersMessage(2), "2 players are not ready, if you proceed they will be kicked from match");
  EXPECT_EQ(ViewersCounter(2, 3), "2/3");
}

TEST(ResultRules, ViewersCountEachConnectedPlayerOnce) {
  // Player 2 has left; 9 never took part.
  std::vector<PlayerDataRef> players = {Player(1, 0), Player(2, 0, false), Player(3, 0)};
  // In the last case 3 is repeated and 2 has left, so of four reported views only those of 3 and 1
  // count.
  const struct {
    std::vector<int> viewed;
    int expected;
  } cases[] = {
      {{}, 0},
      {{1}, 1},
      {{1, 1, 1}, 1},  // the service repeated one viewer
      {{2}, 0},        // a leaver's view does not count
      {{9, 9}, 0},
      {{3, 1, 3, 2}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountViewers(players, c.viewed), c.expected) << ::testing::PrintToString(c.viewed);
  }
}

}  // namespace
}  // namespace slugrace
