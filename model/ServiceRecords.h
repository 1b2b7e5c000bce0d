/*
 * Plain value types that carry the game service's data between JSON and the game. For a record
 * that travels as JSON, the SLUGRACE_JSON_RECORD list decides what is read and written; a member
 * left out of it, such as the caches in BMatch, stays local. Records nest by value, and small
 * container types exist to match messages that wrap their content in a named key. BWorldData and
 * BNews are also stored in the device's save file, so changing their keys affects existing saves
 * as well as service traffic.
 */
#pragma once
// Records of the game service: field names are the JSON keys, in key order. Defaults are what
// a reply without the key gives.
#include <optional>
#include <string>
#include <vector>

#include "model/Json.h"
#include "model/MapInfo.h"

namespace slugrace {

// A forward declaration is enough, because BMatch only returns pointers to it.
class MLevel;

// ---- reply envelope -----------------------------------------------------------------------

template <class Payload, class Failure = nlohmann::ordered_json>
struct ServerMessage {
  std::string status;
  std::string code;
  std::string message;
  // The braces value-initialise the payload, so a plain type such as int starts at 0 rather than
  // undefined.
  Payload payload{};
  // With the default type this is raw JSON, null until filled, which lets a caller choose later
  // how to interpret it.
  Failure failurePayload{};
  SLUGRACE_JSON_RECORD(JF(status) JF(code) JF(message) JF(payload) JF(failurePayload))
};

// What a failure callback receives.
template <class Data = nlohmann::ordered_json>
struct HandledError {
  std::string code;
  std::string message;
  // Empty when the failure carried no data, which differs from data whose fields are all at their
  // defaults.
  std::optional<Data> dataFailure;

  HandledError() = default;
  HandledError(std::string code_, std::string mess) : code(std::move(code_)), message(std::move(mess)) {}
  HandledError(std::string code_, std::string mess, Data data)
      : code(std::move(code_)), message(std::move(mess)), dataFailure(std::move(data)) {}
};

// ---- account and profile ------------------------------------------------------------------

struct BSlugUnlockedData {
  int id = 0;
  std::string name;
  // A reply without a seed gets this text, not an empty string.
  std::string seed = "1:1:1";
  std::string meta_data;
  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(seed) JF(meta_data))
};

struct BProfile {
  int id = 0;
  std::string name;
  std::string room_name;
  bool is_online = false;
  int coins = 0;
  int xp = 0;
  std::vector<int> owned_worlds_id;
  std::vector<BSlugUnlockedData> slugs;
  bool hasDefaultName = false;

  // Spelled out because the constructor below suppresses the implicit one, and records that hold a
  // profile by value need it.
  BProfile() = default;
  // Sets only four members; the rest keep their defaults, so coins is 0, is_online is false and
  // the lists are empty.
  BProfile(int id_, std::string name_, int xp_, bool hasDefaultName_)
      : id(id_), name(std::move(name_)), xp(xp_), hasDefaultName(hasDefaultName_) {}
  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(room_name) JF(is_online) JF(coins) JF(xp) JF(owned_worlds_id) JF(slugs)
                           JF(hasDefaultName))
};

struct BUser {
  int id = 0;
  BProfile profile;
  SLUGRACE_JSON_RECORD(JF(id) JF(profile))
};

struct BGameStats {
  std::string stat_name;
  // Text even when it holds a number, so arithmetic needs a conversion first.
  std::string stat_value;
  SLUGRACE_JSON_RECORD(JF(stat_name) JF(stat_value))
};

struct BLoginUser {
  int id = 0;
  bool email_verified = false;
  BProfile profile;
  std::string socket_server;
  std::vector<BGameStats> game_stats;
  bool admin = false;
  SLUGRACE_JSON_RECORD(JF(id) JF(email_verified) JF(profile) JF(socket_server) JF(game_stats) JF(admin))
};

// Matches a message of the form {"profile": {...}}; the wrapper is needed because the profile is
// not at the root.
struct BProfileContiner {
  BProfile profile;
  SLUGRACE_JSON_RECORD(JF(profile))
};

struct BUserList {
  std::vector<BUser> players;
  SLUGRACE_JSON_RECORD(JF(players))
};

// ---- worlds, news, eggs and slugs ---------------------------------------------------------

struct BMapsUnlockedData {
  int id = 0;
  std::string name;
  int world_id = 0;
  // Text here, while MRound::map_seed is an int under the same key, so the two cannot be assigned
  // to each other.
  std::string map_seed;
  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(world_id) JF(map_seed))
};

struct BEggUnlockedData {
  int id = 0;
  // Text, unlike the numeric tot_coins, so comparing the two needs a conversion.
  std::string cost;
  int world_id = 0;
  std::string heads;
  std::string bodies;
  std::string screams;
  SLUGRACE_JSON_RECORD(JF(id) JF(cost) JF(world_id) JF(heads) JF(bodies) JF(screams))
};

struct BWorldData {
  int id = 0;
  std::string name;
  // A world that arrives without this key counts as unlocked; a locked one has to say false.
  bool is_unlocked = true;
  std::vector<BMapsUnlockedData> maps;
  std::vector<BEggUnlockedData> eggs;
  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(is_unlocked) JF(maps) JF(eggs))
};

struct BWorldsContainer {
  int worlds_version = 0;
  std::vector<BWorldData> game_worlds;
  SLUGRACE_JSON_RECORD(JF(worlds_version) JF(game_worlds))
};

// RemoveNews in SavesDataManager finds an item by its id, so two items sharing one id are removed
// one call at a time.
struct BNews {
  int id = 0;
  std::string title;
  std::string short_description;
  std::string content;
  // An int, so the JSON carries a number; making it a bool would write true or false instead.
  int is_active = 0;
  SLUGRACE_JSON_RECORD(JF(id) JF(title) JF(short_description) JF(content) JF(is_active))
};

struct BNewsContainer {
  int news_version = 0;
  std::vector<BNews> news;
  SLUGRACE_JSON_RECORD(JF(news_version) JF(news))
};

struct BEggContent {
  BSlugUnlockedData slug;
  int tot_coins = 0;
  SLUGRACE_JSON_RECORD(JF(slug) JF(tot_coins))
};

// Same keys as BEggContent but a separate type, so a handler for one cannot take the other by
// accident.
struct BSlugUpdate {
  BSlugUnlockedData slug;
  int tot_coins = 0;
  SLUGRACE_JSON_RECORD(JF(slug) JF(tot_coins))
};

// Has the same shape as BProfileContiner, again as a type of its own.
struct BEggContainer {
  BProfile profile;
  SLUGRACE_JSON_RECORD(JF(profile))
};

struct BCoinsUpdate {
  int tot_coins = 0;
  SLUGRACE_JSON_RECORD(JF(tot_coins))
};

// ---- round table --------------------------------------------------------------------------

struct BRoundMetaData {
  int player_id = 0;
  int score = 0;
  int score_total = 0;
  float time = 1.0f;
  int round_coins = 0;
  int total_coins = 0;
  int total_xp = 0;

  BRoundMetaData() = default;
  // Note the argument order differs from the key order.
  BRoundMetaData(int player_id_, int score_, int score_total_, int total_xp_, int round_coins_, int total_coins_,
                 float time_)
      : player_id(player_id_), score(score_), score_total(score_total_), time(time_), round_coins(round_coins_),
        total_coins(total_coins_), total_xp(total_xp_) {}
  // A reply without `time` reads as 0, while a record the game makes starts at 1.
  static BRoundMetaData JsonDefault() {
    // Starts from the ordinary defaults and changes only time, so a new field needs its default
    // stated just once. For example, {"score": 5} reads with time 0, while a default-constructed
    // record has time 1.
    BRoundMetaData d;
    d.time = 0.0f;
    return d;
  }
  SLUGRACE_JSON_RECORD(JF(player_id) JF(score) JF(score_total) JF(time) JF(round_coins) JF(total_coins) JF(total_xp))
};

// These texts go into the JSON as they stand, so changing a spelling changes the data, not just a
// label.
inline constexpr const char* kRoundOutcomeRegular = "Regular";
inline constexpr const char* kRoundOutcomeWinbyForfeit = "WinbyForfeit";
inline constexpr const char* kRoundOutcomeRaceCanceled = "RaceCanceled";

struct BRoundMetaDataList {
  // A reply that leaves the outcome out is taken as a regular round.
  std::string round_outcome = kRoundOutcomeRegular;
  std::vector<BRoundMetaData> round_metadata;

  BRoundMetaDataList() = default;
  // Explicit, so a bare vector does not silently become a list with the outcome Regular.
  explicit BRoundMetaDataList(std::vector<BRoundMetaData> list) : round_metadata(std::move(list)) {}
  SLUGRACE_JSON_RECORD(JF(round_outcome) JF(round_metadata))
};

// ---- matches and rounds -------------------------------------------------------------------

struct MRound {
  // 0 when a reply lacks it, -1 in a record built by the request constructor.
  int id = 0;
  std::string status;
  int map_id = 0;
  int map_seed = 0;
  int coins_seed = 0;
  std::string round_data;
  std::vector<BRoundMetaData> metadata;

  MRound() = default;
  // A request record.
  MRound(int mapID, int mapSeed) : id(-1), map_id(mapID), map_seed(mapSeed) {}
  SLUGRACE_JSON_RECORD(JF(id) JF(status) JF(map_id) JF(map_seed) JF(coins_seed) JF(round_data) JF(metadata))
};

struct BMatch {
  int id = 0;
  std::string name;
  std::string status;
  int winner_id = 0;
  bool is_public = false;
  bool is_competitive = false;
  std::string invite_code;
  int players_num = 0;
  int max_players = 0;
  int tries_per_player = 0;
  // Kept as the raw text received; GetMapsIDs turns it into numbers.
  std::string maps_ids;
  int client_version = 0;
  // Optional so that a match without an admin can be told from one whose admin has default values;
  // IsPlayerHost depends on that difference.
  std::optional<BProfile> admin;
  std::vector<BUser> players;
  std::vector<MRound> rounds;

  // Client-side caches; not sent by the service.
  std::optional<std::vector<int>> processedMapIds;
  // Like processedMapIds, this is missing from the JSON list below, so it is neither read nor
  // written. An empty optional is distinct from a stored empty vector. Copying a match copies both
  // caches.
  std::optional<std::vector<MapInfo>> mapsInfos;

  // True when the player is not signed in, the match has no admin, or the local participant
  // is the admin.
  bool IsPlayerHost(bool signedIn, int localIdServer) const;
  bool IsPlayerHost() const;
  // Not const, like the three helpers after it, so they cannot be called on a const BMatch.
  std::vector<MapInfo> GetMapsInfosFromRounds();
  // The map ids of `maps_ids`; none when it is empty or a piece is not an integer.
  std::optional<std::vector<int>> GetMapsIDs();
  const MLevel* GetLevelByIndexFromRoundsData(int index);
  const MLevel* GetLevelByIndexFromMapIDs(int index);

  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(status) JF(winner_id) JF(is_public) JF(is_competitive) JF(invite_code)
                           JF(players_num) JF(max_players) JF(tries_per_player) JF(maps_ids) JF(client_version)
                               JF(admin) JF(players) JF(rounds))
};

struct MMatchContainer {
  BMatch match;
  SLUGRACE_JSON_RECORD(JF(match))
};

struct MMatchsContainer {
  std::vector<BMatch> public_matches;
  SLUGRACE_JSON_RECORD(JF(public_matches))
};

struct MComputedRound {
  std::vector<BUser> players;
  MRound round;
  // The key appears twice in the path to the rows: round_metadata.round_metadata. The separate
  // round.metadata list has the same row type, and nothing here keeps the two in step.
  BRoundMetaDataList round_metadata;
  int winner = 0;
  SLUGRACE_JSON_RECORD(JF(players) JF(round) JF(round_metadata) JF(winner))
};

struct MMatchState {
  std::string status;
  // This record mixes in camel-case keys, unlike most of its neighbours; renaming them to match
  // would change the JSON.
  int roundNum = 0;
  std::string roundStatus;
  SLUGRACE_JSON_RECORD(JF(status) JF(roundNum) JF(roundStatus))
};

struct BCurrentStateInfo {
  int id_player = 0;
  bool all_done = false;
  bool succeeded = false;
  std::string slug_seed;
  SLUGRACE_JSON_RECORD(JF(id_player) JF(all_done) JF(succeeded) JF(slug_seed))
};

struct MTrace {
  int id = 0;
  int player_id = 0;
  std::string trace;
  SLUGRACE_JSON_RECORD(JF(id) JF(player_id) JF(trace))
};

struct MTracesContainer {
  std::vector<MTrace> traces;
  SLUGRACE_JSON_RECORD(JF(traces))
};

// ---- world tournaments (events) -----------------------------------------------------------

struct BEvent {
  int id = 0;
  std::string name;
  int duration_hours = 0;
  int players_num = 0;
  int lvl_min = 0;
  int lvl_max = 0;
  int how_many_maps = 0;
  std::string worlds;
  // An int here, whereas BContenders::is_bot is a bool, so the two differ in their JSON form.
  int is_bot_only = 0;
  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(duration_hours) JF(players_num) JF(lvl_min) JF(lvl_max) JF(how_many_maps)
                           JF(worlds) JF(is_bot_only))
};

// Holds three ids: its own id, event_id and game_event.id. The last two arrive separately, and
// this type does not check that they agree.
struct BEventInstance {
  int id = 0;
  int event_id = 0;
  std::string start;
  int status = 0;
  BEvent game_event;
  std::vector<BMapsUnlockedData> maps;
  SLUGRACE_JSON_RECORD(JF(id) JF(event_id) JF(start) JF(status) JF(game_event) JF(maps))
};

struct BEventsContainer {
  std::vector<BEventInstance> events_instances;
  SLUGRACE_JSON_RECORD(JF(events_instances))
};

struct BContenders {
  bool is_bot = false;
  std::string track_data;
  // Bots come without a profile.
  std::optional<BProfile> profile;
  std::string slug_seed;
  std::string meta_data;
  // Despite its prefix this is in the JSON list, so it is read and written. The constructor below
  // does not set it and leaves it at 0.
  int client_playerClientID = 0;

  BContenders() = default;
  BContenders(bool is_bot_, std::string track_data_, std::optional<BProfile> profile_, std::string slug_seed_,
              std::string meta_data_)
      : is_bot(is_bot_), track_data(std::move(track_data_)), profile(std::move(profile_)),
        slug_seed(std::move(slug_seed_)), meta_data(std::move(meta_data_)) {}
  SLUGRACE_JSON_RECORD(JF(is_bot) JF(track_data) JF(profile) JF(slug_seed) JF(meta_data) JF(client_playerClientID))
};

// Has the four keys of BMapsUnlockedData plus the contenders for that map.
struct BEventMapRoundInfo {
  int id = 0;
  std::string name;
  int world_id = 0;
  std::string map_seed;
  std::vector<BContenders> contenders;
  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(world_id) JF(map_seed) JF(contenders))
};

// Same keys as BEventInstance, but here each map also carries its contenders.
struct BCompleteEvent {
  int id = 0;
  int event_id = 0;
  std::string start;
  int status = 0;
  BEvent game_event;
  std::vector<BEventMapRoundInfo> maps;
  SLUGRACE_JSON_RECORD(JF(id) JF(event_id) JF(start) JF(status) JF(game_event) JF(maps))
};

struct BEventDataToSerialize {
  int id = 0;
  std::string track_data;
  std::string slug_seed;
  std::string meta_data;

  BEventDataToSerialize() = default;
  // The last three arguments are all strings, so the compiler will not notice a swap: the order is
  // track, slug seed, then meta data.
  BEventDataToSerialize(int id_, std::string track_data_, std::string slug_seed_, std::string meta_data_)
      : id(id_), track_data(std::move(track_data_)), slug_seed(std::move(slug_seed_)),
        meta_data(std::move(meta_data_)) {}
  SLUGRACE_JSON_RECORD(JF(id) JF(track_data) JF(slug_seed) JF(meta_data))
};

// Wraps the entries as {"maps": [...]}, since a bare array would have no key.
struct BSendEventData {
  std::vector<BEventDataToSerialize> maps;
  SLUGRACE_JSON_RECORD(JF(maps))
};

// Coins and xp sit at the top level here, not inside a profile as in BEggContainer.
struct BSendEventDataResponse {
  int id = 0;
  std::string name;
  int coins = 0;
  int xp = 0;
  SLUGRACE_JSON_RECORD(JF(id) JF(name) JF(coins) JF(xp))
};

// An empty record kept for the service's tooling.
struct BackEndHelpers {};

}  // namespace slugrace
