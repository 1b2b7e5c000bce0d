#pragma once
// The client-side model of every kind of match: participants, rounds and their results.
// Participants and slugs are shared references: the local participant is one object shared by
// the player's profile and every match it joins.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/MapInfo.h"
#include "model/PlayerTraceInput.h"
#include "model/ServiceRecords.h"
#include "model/SlugData.h"

namespace engine {
class Transform;
}

namespace slugrace {

class SlugControllerSim;
class SlugControllerRace;

enum class MatchType : int { Local = 0, Online = 1, Event = 2, Test = 3 };

struct RoundResultData {
  std::vector<BRoundMetaData> playerRoundResult;
};

class PlayerData;
using PlayerDataRef = std::shared_ptr<PlayerData>;

struct Round {
  MapInfo roundMap;
  RoundResultData roundResults;
  std::vector<BContenders> ghostsData;
  std::vector<PlayerDataRef> qualifiedPlayers;
  MTracesContainer testRaceTracesBank;

  Round() = default;
  Round(MapInfo roundMap_, RoundResultData roundResults_, std::vector<BContenders> ghostsData_)
      : roundMap(roundMap_), roundResults(std::move(roundResults_)), ghostsData(std::move(ghostsData_)) {}

  void InsertQualifiedPlayer(PlayerDataRef player) { qualifiedPlayers.push_back(std::move(player)); }
};

class RankingHandler {
 public:
  int totalMatchScore = 0;
  int raceScore = 0;
  std::optional<int> currentMatchRanking;

  void SetTotalMatchScore(int score) { totalMatchScore = score; }
  void AddMatchPoints(int added) { totalMatchScore += added; }
  void SetRaceScore(int score) { raceScore = score; }
  void ResetRoundScore() { raceScore = 0; }
  void SetCurrentMatchRanking(int ranking) { currentMatchRanking = ranking; }
};

struct PlayerMatchData {
  std::shared_ptr<RankingHandler> rankingHandler = std::make_shared<RankingHandler>();
  SlugDataRef assignedSlugData;
  int collectedCoins = 0;
};

struct PlayerRoundData {
  // Owned by their scene objects; set when the slugs are placed.
  SlugControllerSim* slugSimController = nullptr;
  SlugControllerRace* slugRaceController = nullptr;
  std::shared_ptr<PlayerInputTraceData> inputTrace;
  int collectedCoins = 0;
  bool qualifiedInRound = false;
};

class PlayerData {
 public:
  int id_client = 0;
  int id_server = 0;
  std::string playerName;
  int profileID = 0;
  int racePlayerID = 0;
  int xp = 0;
  bool isBot = false;
  bool isConnected = true;
  std::shared_ptr<PlayerMatchData> currentMatchHandle;
  std::shared_ptr<PlayerRoundData> currentRoundHandle = std::make_shared<PlayerRoundData>();

  PlayerData() = default;
  PlayerData(int id_client, int id_server, std::string_view playerName, int profileID, int xp, bool isBot);
  PlayerData(const BUser& user, int id_client);

  int ID_client() const { return id_client; }
  int ID_server() const { return id_server; }
  int ID_racePlayerID() const { return racePlayerID; }
  const std::string& PlayerName() const { return playerName; }
  int ProfileID() const { return profileID; }
  bool IsBot() const { return isBot; }
  int XP() const { return xp; }
  bool IsConnected() const { return isConnected; }
  engine::Color PlayerColor() const;
  SlugDataRef AssignedSlugData() const;
  float PlayerLevel() const;
  SlugControllerSim* SimSlug() const;
  SlugControllerRace* RaceSlug() const;
  std::shared_ptr<PlayerInputTraceData> InputTrace() const;
  bool IsPartecipatingRound() const;
  std::shared_ptr<RankingHandler> MatchRankingHandler() const;
  int RoundCoins() const { return currentRoundHandle ? currentRoundHandle->collectedCoins : 0; }
  int MatchCoins() const { return currentMatchHandle ? currentMatchHandle->collectedCoins : 0; }

  void SetClientId(int id) { id_client = id; }
  void SetRaceID(int id) { racePlayerID = id; }
  void SetName(std::string name) { playerName = std::move(name); }
  void UpdateXp(int newXp) { xp = newXp; }
  void SetConnected() { isConnected = true; }
  void SetDisconnected() { isConnected = false; }

  void InitMatch();
  void AssignSlugData(SlugDataRef slug);
  void GainCoins(int coins);
  // New round data with the trace read from a text; the decoded slug (or a new random one when
  // the flag is set) becomes the match slug. Returns whether the trace can be raced.
  bool CreateUserRoundData(std::string_view input, bool sobstituteInputSlugWithRandomOne);
  void CreateUserRoundData(PlayerTraceInput trace);
  // A participant can run this round: it has a trace that can be raced.
  bool HasValidTrace() const;
  // The participant's race slug (simulation slug) made under the container by the scene's maker
  // (CurrentSlugInstancing) and kept in the round data; when it cannot be made, the "FATAL ERROR"
  // box is shown and none is returned.
  SlugControllerRace* AssignRaceSlug(engine::Transform* slugContainer, float unscaledtimeToTicksConverter);
  SlugControllerSim* AssignSimSlug(engine::Transform* slugContainer);
};

// Who makes the participants' slugs: the stage and the simulation register their makers (the
// slug templates live above the model), and the race scene how a failure is shown. A maker
// throws when it cannot make the slug.
struct SlugInstancing {
  std::function<SlugControllerRace*(PlayerData&, engine::Transform*, float converter)> makeRaceSlug;
  std::function<SlugControllerSim*(PlayerData&, engine::Transform*)> makeSimSlug;
  std::function<void(const std::string& title, const std::string& message)> showFatalError;
};
SlugInstancing& CurrentSlugInstancing();

// The message of the "FATAL ERROR" box shown when a participant's slug cannot be placed in
// the scene: "FAIL INSTANCING RACING SLUG:" (or "...SIMULATION SLUG:"), a line break, then the
// failure in upper case.
std::string SlugInstancingErrorMessage(bool simulationSlug, std::string_view failure);

// What the match builders need from the signed-in player's profile, which lives above the
// model; the player's profile keeps it current.
struct LocalProfile {
  PlayerDataRef participant;
  bool signedIn = false;
  bool isNewPlayer = false;
  std::function<void()> startNewEventMatch;
};
LocalProfile& CurrentLocalProfile();

class RaceMatch {
 public:
  int ID = 0;
  int playersNum = 0;
  std::optional<int> attemptsPerPlayer;
  bool isProMatch = true;
  bool showTutorial = false;
  std::vector<PlayerDataRef> players;
  std::vector<Round> roundsData;
  std::string currentMatchBackendStatus;
  std::string currentMatchBackendRoundStatus;
  // The round of the service's last report; -1 until one names a round.
  int currentMatchBackendRoundNum = -1;
  MatchType matchType = MatchType::Local;
  bool isPlayerHost = true;
  int currentRoundIndex = 0;
  int roundsCount = 0;
  std::string matchJoinCode;

  RaceMatch() = default;
  // Keeps what the service reported of the match, so a screen that comes up after the report
  // can still act on it.
  void RecordBackendState(const MMatchState& state);
  // The last report that names a round, if any.
  std::optional<MMatchState> ReportedBackendState() const;
  // Online match from the service's match record.
  explicit RaceMatch(const BMatch& backendMatch, const LocalProfile& local = CurrentLocalProfile());
  // Local match; only `map_id` of each round is used. Seeds are drawn from the engine's
  // generator, map seed then coin seed per round.
  RaceMatch(std::vector<PlayerDataRef> players, const std::vector<MRound>& rounds, int attempts, bool competitive,
            bool showTutorial);
  // Tournament match from the answer to joining it.
  explicit RaceMatch(const BCompleteEvent& eventContainer, const LocalProfile& local = CurrentLocalProfile());

  // Gives the participants of the current tournament round their recorded traces.
  void AssignEventRoundData();
  Round* GetCurrentRound();
  RoundResultData* GetCurrentRoundResults();
  std::optional<MapInfo> GetCurrentMapInfo();
  void SetCurrentRoundResults(std::vector<BRoundMetaData> metadata);
  bool IsLastRound() const { return roundsCount == currentRoundIndex + 1; }
};

}  // namespace slugrace
