/*
 * Builds matches from a service record, a local player list or an event, and keeps each
 * participant's match and round state. The constructors number the participants, give them fresh
 * match data through InitMatch and lay out the rounds; currentRoundIndex then selects the round
 * that the accessors work on. Traces and slugs arrive later: CreateUserRoundData replaces a
 * participant's round data, so it must run before AssignSimSlug and AssignRaceSlug store their
 * controllers there. Two process-wide objects, the slug makers and the local profile, link this
 * code to the layers above.
 */
#include "model/RaceMatch.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "model/GameData.h"
#include "model/TextUtil.h"

namespace slugrace {

// ---- PlayerData ---------------------------------------------------------------------------

PlayerData::PlayerData(int id_client_, int id_server_, std::string_view playerName_, int profileID_, int xp_,
                       bool isBot_)
    : id_client(id_client_),
      id_server(id_server_),
      playerName(ToUpperName(playerName_)),
      profileID(profileID_),
      xp(xp_),
      isBot(isBot_) {}

PlayerData::PlayerData(const BUser& user, int id_client_)
    : id_client(id_client_),
      id_server(user.id),
      playerName(ToUpperName(user.profile.name)),
      profileID(user.profile.id),
      racePlayerID(user.id),
      xp(user.profile.xp) {}

// White covers both a participant outside a match and one whose slug has not been assigned yet.
engine::Color PlayerData::PlayerColor() const {
  if (!currentMatchHandle || !currentMatchHandle->assignedSlugData) return engine::Color::white();
  return currentMatchHandle->assignedSlugData->slugColor;
}

SlugDataRef PlayerData::AssignedSlugData() const {
  return currentMatchHandle ? currentMatchHandle->assignedSlugData : nullptr;
}

// The level is worked out from xp on each call, so UpdateXp has nothing else to refresh.
float PlayerData::PlayerLevel() const {
  return GameData::Settings().XPLevelThresholdCurve.Evaluate(static_cast<float>(xp));
}

SlugControllerSim* PlayerData::SimSlug() const {
  return currentRoundHandle ? currentRoundHandle->slugSimController : nullptr;
}

SlugControllerRace* PlayerData::RaceSlug() const {
  return currentRoundHandle ? currentRoundHandle->slugRaceController : nullptr;
}

std::shared_ptr<PlayerInputTraceData> PlayerData::InputTrace() const {
  return currentRoundHandle ? currentRoundHandle->inputTrace : nullptr;
}

// True even for a trace that cannot be raced; HasValidTrace adds that check.
bool PlayerData::IsPartecipatingRound() const { return currentRoundHandle && currentRoundHandle->inputTrace; }

bool PlayerData::HasValidTrace() const { return IsPartecipatingRound() && currentRoundHandle->inputTrace->inputPath.IsValid(); }

std::shared_ptr<RankingHandler> PlayerData::MatchRankingHandler() const {
  return currentMatchHandle ? currentMatchHandle->rankingHandler : nullptr;
}

// Replaces the whole object, so the slug, ranking and match coins of an earlier match do not carry
// over. Code still holding the old pointer keeps seeing the old values.
void PlayerData::InitMatch() { currentMatchHandle = std::make_shared<PlayerMatchData>(); }

void PlayerData::AssignSlugData(SlugDataRef slug) {
  if (!currentMatchHandle) InitMatch();
  currentMatchHandle->assignedSlugData = std::move(slug);
}

// Round and match totals are kept separately because new round data starts again at 0 while the
// match total runs on. A missing handle just skips its own total.
void PlayerData::GainCoins(int coins) {
  if (currentRoundHandle) currentRoundHandle->collectedCoins += coins;
  if (currentMatchHandle) currentMatchHandle->collectedCoins += coins;
}

// The trace is stored even when the result is false, so IsPartecipatingRound can be true while
// HasValidTrace is not.
bool PlayerData::CreateUserRoundData(std::string_view input, bool sobstituteInputSlugWithRandomOne) {
  SlugDataRef decodedSlug;
  auto trace = std::make_shared<PlayerInputTraceData>(input, decodedSlug);
  currentRoundHandle = std::make_shared<PlayerRoundData>();
  currentRoundHandle->inputTrace = trace;
  // The trace's speeds were already computed from the decoded slug; a random one replaces only the
  // match slug. If the text yields no slug and none is substituted, the slug assigned earlier
  // stays.
  SlugDataRef slug = sobstituteInputSlugWithRandomOne ? std::make_shared<SlugData>(true) : decodedSlug;
  if (slug) AssignSlugData(slug);
  return trace->inputPath.IsValid();
}

// Leaves the match slug alone, even if the trace carries one of its own.
void PlayerData::CreateUserRoundData(PlayerTraceInput trace) {
  currentRoundHandle = std::make_shared<PlayerRoundData>();
  currentRoundHandle->inputTrace = std::make_shared<PlayerInputTraceData>(std::move(trace));
}

std::string SlugInstancingErrorMessage(bool simulationSlug, std::string_view failure) {
  return std::string(simulationSlug ? "FAIL INSTANCING SIMULATION SLUG:" : "FAIL INSTANCING RACING SLUG:") + "\n" +
         ToUpperName(failure);
}

// One instance, created on first use and returned by reference, so makers registered through it
// are seen by later calls.
SlugInstancing& CurrentSlugInstancing() {
  static SlugInstancing instancing;
  return instancing;
}

namespace {
void ShowSlugFailure(bool simulationSlug, const std::string& failure) {
  const std::string message = SlugInstancingErrorMessage(simulationSlug, failure);
  engine::Log::Error(message);
  // The log entry comes first, so the failure is recorded even when no scene has registered a way
  // to show it.
  if (const auto& show = CurrentSlugInstancing().showFatalError) show("FATAL ERROR", message);
}
}  // namespace

// A missing maker, a maker that throws and a maker that returns null all end in the same catch, so
// callers have just a null result to handle. Exceptions not derived from std::exception pass
// through.
SlugControllerRace* PlayerData::AssignRaceSlug(engine::Transform* slugContainer, float unscaledtimeToTicksConverter) {
  try {
    const auto& make = CurrentSlugInstancing().makeRaceSlug;
    if (!make) throw std::runtime_error("no race slug template");
    SlugControllerRace* slug = make(*this, slugContainer, unscaledtimeToTicksConverter);
    if (!slug) throw std::runtime_error("the race slug template made no slug");
    // Without round data the slug is still returned, but RaceSlug will not find it.
    if (currentRoundHandle) currentRoundHandle->slugRaceController = slug;
    return slug;
  } catch (const std::exception& e) {
    ShowSlugFailure(false, e.what());
    return nullptr;
  }
}

// Follows the same failure path as AssignRaceSlug, with the message naming the simulation slug.
SlugControllerSim* PlayerData::AssignSimSlug(engine::Transform* slugContainer) {
  try {
    const auto& make = CurrentSlugInstancing().makeSimSlug;
    if (!make) throw std::runtime_error("no simulation slug template");
    SlugControllerSim* slug = make(*this, slugContainer);
    if (!slug) throw std::runtime_error("the simulation slug template made no slug");
    if (currentRoundHandle) currentRoundHandle->slugSimController = slug;
    return slug;
  } catch (const std::exception& e) {
    ShowSlugFailure(true, e.what());
    return nullptr;
  }
}

LocalProfile& CurrentLocalProfile() {
  static LocalProfile profile;
  return profile;
}

// ---- RaceMatch ----------------------------------------------------------------------------

RaceMatch::RaceMatch(const BMatch& backendMatch, const LocalProfile& local) {
  // A copy is needed because GetMapsInfosFromRounds stores its result in the match it is called
  // on, and the argument is const.
  BMatch match = backendMatch;
  matchType = MatchType::Online;
  ID = match.id;
  isPlayerHost = match.IsPlayerHost(local.signedIn, local.participant ? local.participant->id_server : 0);
  playersNum = match.players_num;
  // Zero or a negative count leaves attemptsPerPlayer without a value.
  if (match.tries_per_player >= 1) attemptsPerPlayer = match.tries_per_player;
  matchJoinCode = match.invite_code;

  for (std::size_t i = 0; i < match.players.size(); ++i) {
    const BUser& user = match.players[i];
    // Client ids follow the record's order from 1, so the third player listed gets 3.
    const int clientId = static_cast<int>(i) + 1;
    // The entry whose profile id equals the local id_server reuses the existing shared
    // participant, so match changes reach the player's profile too; the others get new objects.
    if (local.participant && user.profile.id == local.participant->id_server) {
      local.participant->racePlayerID = user.id;
      local.participant->id_client = clientId;
      players.push_back(local.participant);
    } else {
      players.push_back(std::make_shared<PlayerData>(user, clientId));
    }
  }
  // The local participant may still hold data from an earlier match, so it is reset along with the
  // new ones.
  for (auto& p : players) p->InitMatch();

  roundsCount = static_cast<int>(match.rounds.size());
  auto infos = match.GetMapsInfosFromRounds();
  if (static_cast<int>(infos.size()) != roundsCount) engine::Log::Error("ERROR IN MATCH CREATION, MAPS COUNT MISMATCH");
  for (std::size_t i = 0; i < infos.size() && static_cast<int>(i) < roundsCount; ++i)
    roundsData.emplace_back(infos[i], RoundResultData{}, std::vector<BContenders>{});

  isProMatch = match.is_competitive;
  showTutorial = local.isNewPlayer;

  // A match joined while it is under way says so in its record.
  currentMatchBackendStatus = match.status;
  for (std::size_t i = 0; i < match.rounds.size(); ++i) {
    const std::string& status = match.rounds[i].status;
    // If several rounds have one of these statuses, the last one wins. If none has, the round
    // number stays -1 and ReportedBackendState returns nothing.
    if (status == "tracing" || status == "computing" || status == "viewing") {
      currentMatchBackendRoundNum = static_cast<int>(i);
      currentMatchBackendRoundStatus = status;
    }
  }
}

void RaceMatch::RecordBackendState(const MMatchState& state) {
  currentMatchBackendStatus = state.status;
  currentMatchBackendRoundStatus = state.roundStatus;
  currentMatchBackendRoundNum = state.roundNum;
}

std::optional<MMatchState> RaceMatch::ReportedBackendState() const {
  // A report can carry a match status without naming a round; it is then withheld here, though the
  // status stays readable in its field.
  if (currentMatchBackendRoundNum < 0) return std::nullopt;
  MMatchState state;
  state.status = currentMatchBackendStatus;
  state.roundNum = currentMatchBackendRoundNum;
  state.roundStatus = currentMatchBackendRoundStatus;
  return state;
}

RaceMatch::RaceMatch(std::vector<PlayerDataRef> players_, const std::vector<MRound>& rounds, int attempts,
                     bool competitive, bool showTutorial_) {
  matchType = MatchType::Local;
  // The count has to be read before players_ is moved from below.
  playersNum = static_cast<int>(players_.size());
  if (attempts > 0) attemptsPerPlayer = attempts;
  players = std::move(players_);
  isProMatch = competitive;
  roundsCount = static_cast<int>(rounds.size());
  for (const auto& r : rounds) {
    // The seeds are drawn into named variables because C++ leaves the evaluation order of
    // constructor arguments open; drawn inside the call, map and coin seeds could swap.
    const int mapSeed = engine::Random::Range(0, 9999);
    const int coinSeed = engine::Random::Range(0, 9999);
    roundsData.emplace_back(MapInfo(r.map_id, mapSeed, coinSeed), RoundResultData{}, std::vector<BContenders>{});
  }
  for (auto& p : players) {
    p->InitMatch();
    // The ids are not assigned here, so callers must give the participants distinct id_client
    // values beforehand.
    p->racePlayerID = p->id_client;
  }
  showTutorial = showTutorial_;
}

RaceMatch::RaceMatch(const BCompleteEvent& eventContainer, const LocalProfile& local) {
  matchType = MatchType::Event;
  ID = eventContainer.id;
  roundsCount = static_cast<int>(eventContainer.maps.size());

  // One counter runs through recorded players, the local participant and bots: with three recorded
  // players they get 2, 3 and 4, the local participant 5 and the first bot 6.
  int nextClientId = 2;
  for (const auto& map : eventContainer.maps) {
    for (const auto& contender : map.contenders) {
      // Recorded bots get no participant here; the fill-up loop below creates bots, and
      // AssignEventRoundData later hands them these recordings.
      if (contender.is_bot) continue;
      if (!contender.profile) {
        engine::Log::Error("ERROR IN JOINING EVENT, CAN NOT PARSE PLAYER DATA");
        continue;
      }
      const BProfile& profile = *contender.profile;
      // The same player can appear on several maps, so a profile id already in the list is not
      // added again.
      bool known = false;
      for (const auto& p : players) known = known || p->profileID == profile.id;
      if (known) continue;
      auto p = std::make_shared<PlayerData>(nextClientId, profile.id, profile.name, profile.id, 0, false);
      p->racePlayerID = nextClientId;
      p->InitMatch();
      players.push_back(std::move(p));
      ++nextClientId;
    }
  }

  if (local.participant) {
    local.participant->id_client = nextClientId;
    local.participant->racePlayerID = nextClientId;
    // Runs after the new ids are set and before InitMatch, so any match data present after the
    // callback is replaced by a fresh object.
    if (local.startNewEventMatch) local.startNewEventMatch();
    local.participant->InitMatch();
    players.push_back(local.participant);
    ++nextClientId;
  }

  // Bots fill the places still free: 4 participants and a players_num of 6 give two bots. With
  // enough participants the loop adds none. A bot uses its client id as server and profile id as
  // well.
  while (static_cast<int>(players.size()) < eventContainer.game_event.players_num) {
    auto bot = std::make_shared<PlayerData>(nextClientId, nextClientId, GameData::GetRandomizedSlugName(),
                                            nextClientId, 0, true);
    bot->racePlayerID = nextClientId;
    bot->InitMatch();
    players.push_back(std::move(bot));
    ++nextClientId;
  }

  for (std::size_t i = 0; i < eventContainer.maps.size() && static_cast<int>(i) < roundsCount; ++i) {
    const auto& map = eventContainer.maps[i];
    // The text holds map seed and coin seed, so "123:456" gives 123 and 456. A part that cannot be
    // read is logged and becomes 0, and the round is still added, which keeps round indexes in
    // step with the event's maps.
    auto pieces = text::Split(map.map_seed, ':');
    std::optional<int> mapSeed = text::ParseInt(pieces[0]);
    std::optional<int> coinSeed = pieces.size() >= 2 ? text::ParseInt(pieces[1]) : std::nullopt;
    if (map.map_seed.empty() || pieces.size() < 2 || !mapSeed || !coinSeed)
      engine::Log::Error("ERROR IN JOINING EVENT, CAN NOT PARSE MAP SEED");
    roundsData.emplace_back(MapInfo(map.id, mapSeed.value_or(0), coinSeed.value_or(0)), RoundResultData{},
                            map.contenders);
  }

  attemptsPerPlayer.reset();
  // Taken from the finished list, so it can exceed the event's players_num when more players were
  // recorded.
  playersNum = static_cast<int>(players.size());
  isProMatch = true;
  showTutorial = local.isNewPlayer;
}

void RaceMatch::AssignEventRoundData() {
  Round* round = GetCurrentRound();
  if (!round) return;
  // Clearing first lets this run again for the same round without listing participants twice.
  round->qualifiedPlayers.clear();
  // These point into ghostsData, which must not be changed while the pools are in use.
  std::vector<const BContenders*> bots, humans;
  for (const auto& c : round->ghostsData) (c.is_bot ? bots : humans).push_back(&c);

  for (auto& participant : players) {
    // A bot takes the first bot recording left, while a human needs the one with the same profile
    // id. A participant without a recording is skipped with its round data untouched.
    auto& pool = participant->isBot ? bots : humans;
    auto it = pool.begin();
    if (!participant->isBot) {
      while (it != pool.end() && !((*it)->profile && (*it)->profile->id == participant->profileID)) ++it;
    }
    if (it == pool.end()) continue;
    // The bot flag doubles as the request for a random slug, so humans keep the one decoded from
    // their recording.
    const bool valid = participant->CreateUserRoundData((*it)->track_data, participant->isBot);
    // Removing the recording stops the next bot from receiving the same one.
    pool.erase(it);
    // A recorded trace that cannot be raced leaves its participant out of the round.
    if (valid) {
      round->InsertQualifiedPlayer(participant);
    } else {
      engine::Log::Warning("EVENT PLAYER " + participant->playerName + " NOT QUALIFIED: INVALID TRACE");
    }
  }
}

// The pointer refers to an element of roundsData, so adding rounds can invalidate it; fetch it
// again rather than keep it.
Round* RaceMatch::GetCurrentRound() {
  if (currentRoundIndex < 0 || currentRoundIndex >= static_cast<int>(roundsData.size())) {
    engine::Log::Warning("WARNING!: INVALID ROUND");
    return nullptr;
  }
  return &roundsData[static_cast<std::size_t>(currentRoundIndex)];
}

RoundResultData* RaceMatch::GetCurrentRoundResults() {
  Round* r = GetCurrentRound();
  if (!r) {
    engine::Log::Warning("WARNING!: NO RESULTS FOR THIS ROUND");
    return nullptr;
  }
  return &r->roundResults;
}

std::optional<MapInfo> RaceMatch::GetCurrentMapInfo() {
  Round* r = GetCurrentRound();
  if (!r) return std::nullopt;
  return r->roundMap;
}

// With no valid round the metadata is discarded, after the warning from GetCurrentRound.
void RaceMatch::SetCurrentRoundResults(std::vector<BRoundMetaData> metadata) {
  if (Round* r = GetCurrentRound()) r->roundResults.playerRoundResult = std::move(metadata);
}

// ---- BMatch -------------------------------------------------------------------------------

bool BMatch::IsPlayerHost(bool signedIn, int localIdServer) const {
  // Someone not signed in, or a match without an admin, counts as hosted by this player; otherwise
  // the ids decide.
  return !signedIn || !admin || localIdServer == admin->id;
}

bool BMatch::IsPlayerHost() const {
  const auto& local = CurrentLocalProfile();
  return IsPlayerHost(local.signedIn, local.participant ? local.participant->id_server : 0);
}

// Each call rebuilds the cached list from the rounds. GetLevelByIndexFromRoundsData reads that
// cache, so after rounds change this must be called again.
std::vector<MapInfo> BMatch::GetMapsInfosFromRounds() {
  std::vector<MapInfo> infos;
  infos.reserve(rounds.size());
  for (const auto& r : rounds) infos.emplace_back(r.map_id, r.map_seed, r.coins_seed);
  mapsInfos = infos;
  return infos;
}

std::optional<std::vector<int>> BMatch::GetMapsIDs() {
  // Once a list has been parsed it is reused, even if maps_ids changes later. Failed parses are
  // not stored, so they are tried again.
  if (processedMapIds && !processedMapIds->empty()) return processedMapIds;
  if (maps_ids.empty()) return std::nullopt;
  std::vector<int> ids;
  // "4,7,12" gives 4, 7 and 12, while one unreadable piece rejects the whole list rather than
  // shifting the indexes of those after it.
  for (auto piece : text::Split(maps_ids, ',')) {
    auto id = text::ParseInt(piece);
    if (!id) return std::nullopt;  // a list we cannot read shows no tracks
    ids.push_back(*id);
  }
  processedMapIds = ids;
  return ids;
}

// Null means the index is outside the rounds or the lookup found no map. The returned pointer does
// not own the map.
const MLevel* BMatch::GetLevelByIndexFromRoundsData(int index) {
  if (!mapsInfos) GetMapsInfosFromRounds();
  if (index < 0 || index >= static_cast<int>(mapsInfos->size())) return nullptr;
  return GameData::GetMap((*mapsInfos)[static_cast<std::size_t>(index)].mapID).get();
}

// Indexes the list from maps_ids instead of the rounds, so an empty or unreadable list also gives
// null.
const MLevel* BMatch::GetLevelByIndexFromMapIDs(int index) {
  auto ids = GetMapsIDs();
  if (!ids || index < 0 || index >= static_cast<int>(ids->size())) return nullptr;
  return GameData::GetMap((*ids)[static_cast<std::size_t>(index)]).get();
}

}  // namespace slugrace
