#pragma once
// The arithmetic of the results screen: row scales and entry timings, the standings' rankings,
// the local player's match rewards and the tournament upload. Kept apart from the scene so the
// numbers can be checked without a frame loop.
#include <optional>
#include <string>
#include <vector>

#include "model/GameSettings.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"

namespace slugrace {

// "1st", "2nd", "3rd", "4th", "11th", "112th"; zero and below as bare digits.
std::string ConvertNumberToOrdinalString(int num);

struct RowScaleRule {
  float maxUserTabScale = 1.1f;
  float minUserTabScale = 0.8f;
  float userTabScaleDifference = 0.1f;
};
float ResultRowScale(int index, const RowScaleRule& rule = {});

// When each round row slides in, how long the screen then waits, and the scroll down the list.
struct RowEntrySchedule {
  std::vector<float> delays;
  float waitAfter = 0.0f;
  bool scrolls = false;
  float scrollDelay = 1.6f;
  float scrollDuration = 0.0f;
};
RowEntrySchedule ScheduleRowEntries(int rows);

// Higher total first.
bool SortByScore(const PlayerDataRef& p1, const PlayerDataRef& p2);
int TotalOf(const PlayerData& p);

// A stable copy sorted with SortByScore; each participant's match ranking is set. After the first
// round equal totals share a ranking (9, 9, 5 -> 1, 1, 3); in the first round they do not.
std::vector<PlayerDataRef> RankStandings(const std::vector<PlayerDataRef>& players, bool firstRound);

// One row of the round's arrival table.
struct RoundRow {
  PlayerDataRef player;
  int score = 0;
  int rank = 0;
  float scale = 1.0f;
};

// Applies the round table to the participants (scores and totals) and gives the round rows in
// table order. Records naming nobody are logged and skipped.
std::vector<RoundRow> ApplyRoundTable(const std::vector<PlayerDataRef>& players,
                                      std::vector<BRoundMetaData>& table, bool onlineMatch,
                                      const RowScaleRule& rule = {});

// One row of the match standings.
struct StandingsRow {
  PlayerDataRef player;
  int shownScore = 0;  // total before the round's points come in
  int addedScore = 0;
  int totalScore = 0;
  int currentRank = 0;
  std::optional<int> newRank;
  int swapIndex = -1;
  float scale = 1.0f;
  float scoreDelay = 0.0f;  // when the score animation starts; none in the first round
  bool animate = false;
};

// The standings rows: in participant order with score and swap animations after a later round,
// in sorted order without them after the first.
std::vector<StandingsRow> BuildStandings(const std::vector<PlayerDataRef>& players,
                                         const std::vector<BRoundMetaData>& table, int roundIndex,
                                         const RowScaleRule& rule = {});

// The first participant with a total above every earlier one and above 0; none when all are 0.
PlayerDataRef FindWinner(const std::vector<PlayerDataRef>& players);

struct SendEventDataHelper {
  int eventInstanceID = 0;
  int xp = 0;
  int coins = 0;
  std::optional<BSendEventData> eventData;  // none: reported without traces
};

// The local player's reward for a non-local match; none without a match ranking.
std::optional<SendEventDataHelper> ComputeMatchRewards(const RaceMatch& match, const PlayerData& local,
                                                       const GameSettings& settings);

// The traces go up only when enough rounds were recorded.
std::optional<BSendEventData> EventDataToSend(const std::vector<BEventDataToSerialize>& recorded, int roundsCount,
                                              float threshold);

// Coins the player picked up on the track over every round with a table.
int CollectedMatchCoins(const RaceMatch& match, int racePlayerID);

int ConnectedParticipants(const std::vector<PlayerDataRef>& players);
// Connected participants who appear among the viewers, each once however often the service
// reported them.
int CountViewers(const std::vector<PlayerDataRef>& players, const std::vector<int>& viewed);
// Connected participants whose id has not been seen among the viewers.
std::vector<int> PlayersToKick(const std::vector<PlayerDataRef>& players, const std::vector<int>& viewed);
std::string MissingPlayersMessage(int missing);
std::string ViewersCounter(int viewers, int expected);

}  // namespace slugrace
