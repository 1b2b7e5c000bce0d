/*
 * Works out the numbers behind a race's results: row places, sizes and timings, match standings,
 * the winner, end rewards and who has yet to view the round. Scores live in each player's ranking
 * handler, which several functions here both read and write, so call order matters.
 * ApplyRoundTable comes first and settles scores and totals; BuildStandings then ranks by those
 * totals through RankStandings, and ComputeMatchRewards needs the stored ranking. A player without
 * a handler counts as having a total of 0. Player references are dereferenced unchecked, so lists
 * must hold no null entries.
 */
#include "race/results/ResultRules.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace slugrace {

std::string ConvertNumberToOrdinalString(int num) {
  if (num <= 0) return std::to_string(num);
  const int lastTwo = num % 100;
  // The teens are tested on the last two digits before the last digit is looked at, so 111 gives
  // "111th" while 121 gives "121st".
  if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13) return std::to_string(num) + "th";
  switch (num % 10) {
    case 1:
      return std::to_string(num) + "st";
    case 2:
      return std::to_string(num) + "nd";
    case 3:
      return std::to_string(num) + "rd";
    default:
      return std::to_string(num) + "th";
  }
}

// Shrinks linearly down to a floor: with a maximum of 1.0, a difference of 0.1 and a minimum of
// 0.7, index 2 gives 0.8 and index 5 gives 0.7.
float ResultRowScale(int index, const RowScaleRule& rule) {
  return std::max(rule.minUserTabScale,
                  rule.maxUserTabScale - rule.userTabScaleDifference * static_cast<float>(index));
}

// Each delay is absolute, not a gap from the row before. Five rows start at 0.1, 0.6, 1.1, 1.6 and
// 2.0; the running value ends at 2.4, so waitAfter is 3.4, and the two rows beyond the third give
// a scroll of 0.72. With no rows, waitAfter is still 1.1.
RowEntrySchedule ScheduleRowEntries(int rows) {
  RowEntrySchedule s;
  float d = 0.1f;
  for (int k = 0; k < rows; ++k) {
    s.delays.push_back(d);
    d += k < 3 ? 0.5f : 0.4f;
  }
  s.waitAfter = d + 1.0f;
  s.scrolls = rows > 3;
  if (s.scrolls) s.scrollDuration = static_cast<float>(rows - 3) * 0.36f;
  return s;
}

int TotalOf(const PlayerData& p) {
  auto h = p.MatchRankingHandler();
  return h ? h->totalMatchScore : 0;
}

// Highest total first. The comparison must stay strict, since std::stable_sort requires equal
// elements to compare false both ways.
bool SortByScore(const PlayerDataRef& p1, const PlayerDataRef& p2) { return TotalOf(*p2) < TotalOf(*p1); }

// Returns a sorted copy but also stores the ranking in the shared handlers. Totals of 50, 30, 30,
// 10 rank 1, 2, 2, 4; in the first round ties are not shared, giving 1, 2, 3, 4. Tied players keep
// their incoming order.
std::vector<PlayerDataRef> RankStandings(const std::vector<PlayerDataRef>& players, bool firstRound) {
  std::vector<PlayerDataRef> sorted = players;
  std::stable_sort(sorted.begin(), sorted.end(), SortByScore);
  int previous = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    int ranking = static_cast<int>(i) + 1;
    if (!firstRound && i > 0 && TotalOf(*sorted[i]) == TotalOf(*sorted[i - 1])) ranking = previous;
    if (auto h = sorted[i]->MatchRankingHandler()) h->SetCurrentMatchRanking(ranking);
    previous = ranking;
  }
  return sorted;
}

namespace {

// The pointer owns nothing, so it must not be kept beyond the life of the player's handler.
RankingHandler* HandlerOf(const PlayerData& p) { return p.MatchRankingHandler().get(); }

void SetRaceScore(const PlayerData& p, int score) {
  if (RankingHandler* h = HandlerOf(p)) h->SetRaceScore(score);
}

const BRoundMetaData* FindRecord(const std::vector<BRoundMetaData>& table, int id) {
  for (const BRoundMetaData& r : table)
    if (r.player_id == id) return &r;
  return nullptr;
}

}  // namespace

// Changes the caller's table as well as the players: in a local match score_total is written back,
// and BuildStandings later reads it from there.
std::vector<RoundRow> ApplyRoundTable(const std::vector<PlayerDataRef>& players,
                                      std::vector<BRoundMetaData>& table, bool onlineMatch,
                                      const RowScaleRule& rule) {
  // Coins are not taken from the table: every device gained what the race record shows taken
  // (the table has no row for a slug that picked coins up but never arrived).
  for (const PlayerDataRef& p : players)
    if (!FindRecord(table, p->racePlayerID)) SetRaceScore(*p, 0);

  std::vector<RoundRow> rows;
  for (std::size_t i = 0; i < table.size(); ++i) {
    BRoundMetaData& record = table[i];
    auto it = std::find_if(players.begin(), players.end(),
                           [&](const PlayerDataRef& p) { return p->racePlayerID == record.player_id; });
    if (it == players.end()) {
      engine::Log::Info("METADATA: Player not found: no participant with id " + std::to_string(record.player_id));
      continue;
    }
    const PlayerDataRef& p = *it;
    SetRaceScore(*p, record.score);
    // Place and scale follow the table index, not the number of rows built, so a skipped unknown
    // id leaves a gap: places 1 and 3 if the second record has no player.
    rows.push_back({p, record.score, static_cast<int>(i) + 1, ResultRowScale(static_cast<int>(i), rule)});
    engine::Log::Info("Player:" + p->playerName + "  Score:" + std::to_string(record.score) +
                      "   Total:" + std::to_string(TotalOf(*p)));
    RankingHandler* h = HandlerOf(*p);
    if (onlineMatch) {
      if (h) h->SetTotalMatchScore(record.score_total);
    } else {
      // The round table of a local match is filled from the participants.
      record.score_total = TotalOf(*p);
    }
  }

  for (const PlayerDataRef& p : players)
    if (!p->IsPartecipatingRound()) SetRaceScore(*p, 0);
  return rows;
}

std::vector<StandingsRow> BuildStandings(const std::vector<PlayerDataRef>& players,
                                         const std::vector<BRoundMetaData>& table, int roundIndex,
                                         const RowScaleRule& rule) {
  std::vector<StandingsRow> rows;
  // The first round has no earlier order to move from, so rows are created already sorted, with
  // final totals and ranks.
  if (roundIndex == 0) {
    std::vector<PlayerDataRef> sorted = RankStandings(players, true);
    for (std::size_t j = 0; j < sorted.size(); ++j) {
      StandingsRow row;
      row.player = sorted[j];
      row.shownScore = row.totalScore = TotalOf(*sorted[j]);
      row.currentRank = static_cast<int>(j) + 1;
      row.newRank = row.currentRank;
      row.scale = ResultRowScale(static_cast<int>(j), rule);
      rows.push_back(row);
    }
    return rows;
  }

  // Ranking uses the totals the handlers hold now, before the loop below writes any, so they must
  // already include this round.
  std::vector<PlayerDataRef> sorted = RankStandings(players, false);
  // A working copy from which matched records are removed, so one record cannot serve two rows.
  std::vector<BRoundMetaData> unused = table;
  for (std::size_t j = 0; j < players.size(); ++j) {
    const PlayerDataRef& p = players[j];
    StandingsRow row;
    row.player = p;
    row.currentRank = static_cast<int>(j) + 1;
    if (auto h = p->MatchRankingHandler()) row.newRank = h->currentMatchRanking;
    // Rows stay in the incoming order; this is the index the row has to move to in the sorted
    // list.
    row.swapIndex = static_cast<int>(std::find(sorted.begin(), sorted.end(), p) - sorted.begin());
    row.scale = ResultRowScale(static_cast<int>(j), rule);
    row.scoreDelay = 0.2f * static_cast<float>(j) + 1.5f;
    row.animate = true;
    auto record = std::find_if(unused.begin(), unused.end(),
                               [&](const BRoundMetaData& r) { return r.player_id == p->racePlayerID; });
    RankingHandler* h = HandlerOf(*p);
    if (record != unused.end()) {
      if (h) {
        h->SetTotalMatchScore(record->score_total);
        h->SetRaceScore(record->score);
      }
      // The row starts from the total before this round: a total of 45 with 15 scored shows 30,
      // then 15 is added.
      row.shownScore = record->score_total - record->score;
      row.addedScore = record->score;
      row.totalScore = record->score_total;
      unused.erase(record);
    } else {
      if (h) h->SetRaceScore(0);
      row.shownScore = row.totalScore = TotalOf(*p);
    }
    rows.push_back(row);
  }
  return rows;
}

// Only totals above zero can win, so the result is null when nobody scored. On a tie the earliest
// player in the list wins.
PlayerDataRef FindWinner(const std::vector<PlayerDataRef>& players) {
  PlayerDataRef winner;
  int best = 0;
  for (const PlayerDataRef& p : players) {
    const int total = TotalOf(*p);
    if (total > best) {
      best = total;
      winner = p;
    }
  }
  return winner;
}

std::optional<SendEventDataHelper> ComputeMatchRewards(const RaceMatch& match, const PlayerData& local,
                                                       const GameSettings& settings) {
  auto h = local.MatchRankingHandler();
  if (!h || !h->currentMatchRanking) return std::nullopt;
  // The reward grows with match size: 4 players over 5 rounds give 0.04, and 10 rounds double that
  // to 0.08.
  const float base = static_cast<float>(match.players.size()) / 100.0f * static_cast<float>(match.roundsCount) / 5.0f;
  float coinsBase = base;
  float xpBase = base;
  if (match.matchType == MatchType::Online) {
    coinsBase = base * settings.coinsWinGainOnlineMultiplier;
    xpBase = base * settings.xpWinGainOnlineMultiplier;
  }
  const float r = static_cast<float>(*h->currentMatchRanking);
  // Halves round to the even number, so 2.5 becomes 2, and a negative curve value cannot take
  // coins away.
  const int rewardCoins =
      std::max(0, static_cast<int>(engine::Mathf::RoundHalfEven(coinsBase * settings.matchCoinsCurve.Evaluate(r))));
  const int xp = std::max(0, static_cast<int>(engine::Mathf::RoundHalfEven(xpBase * settings.matchXPCurve.Evaluate(r))));
  SendEventDataHelper info;
  info.eventInstanceID = match.ID;
  info.xp = xp;
  info.coins = local.MatchCoins() + rewardCoins;
  return info;
}

// A share exactly at the threshold is enough: 3 recorded of 5 rounds is 0.6, which passes 0.5 but
// not 0.7. The check on roundsCount also prevents a division by zero.
std::optional<BSendEventData> EventDataToSend(const std::vector<BEventDataToSerialize>& recorded, int roundsCount,
                                              float threshold) {
  if (roundsCount <= 0) return std::nullopt;
  if (threshold > static_cast<float>(recorded.size()) / static_cast<float>(roundsCount)) return std::nullopt;
  BSendEventData data;
  data.maps = recorded;
  return data;
}

int CollectedMatchCoins(const RaceMatch& match, int racePlayerID) {
  int collected = 0;
  for (const Round& round : match.roundsData)
    for (const BRoundMetaData& r : round.roundResults.playerRoundResult)
      if (r.player_id == racePlayerID) collected += r.round_coins;
  return collected;
}

int ConnectedParticipants(const std::vector<PlayerDataRef>& players) {
  return static_cast<int>(std::count_if(players.begin(), players.end(), [](const PlayerDataRef& p) { return p->isConnected; }));
}

// Counts players rather than entries in viewed, so repeated ids or ids of disconnected players do
// not raise the result.
int CountViewers(const std::vector<PlayerDataRef>& players, const std::vector<int>& viewed) {
  return static_cast<int>(std::count_if(players.begin(), players.end(), [&](const PlayerDataRef& p) {
    return p->isConnected && std::find(viewed.begin(), viewed.end(), p->racePlayerID) != viewed.end();
  }));
}

// The counterpart of CountViewers: every connected player is either counted there or listed here.
std::vector<int> PlayersToKick(const std::vector<PlayerDataRef>& players, const std::vector<int>& viewed) {
  std::vector<int> ids;
  for (const PlayerDataRef& p : players)
    if (p->isConnected && std::find(viewed.begin(), viewed.end(), p->racePlayerID) == viewed.end())
      ids.push_back(p->racePlayerID);
  return ids;
}

std::string MissingPlayersMessage(int missing) {
  return std::to_string(missing) + " players " + (missing == 1 ? "is" : "are") +
         " not ready, if you proceed they will be kicked from match";
}

std::string ViewersCounter(int viewers, int expected) { return std::to_string(viewers) + "/" + std::to_string(expected); }

}  // namespace slugrace
