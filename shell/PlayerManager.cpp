/*
 * Keeps the player's state for the run and fills it from the login answer.
 * GetProfileAndProcessUser fetches the profile, ProcessProfile rebuilds player, coins and roster
 * from it, then starts a refresh through OnServerUpdatedStats for stale data, and a join over
 * those promises reports success or failure. Whatever changes the participant, the sign-in flag or
 * the new-player flag must call PublishLocalProfile afterwards, because the shared record holds
 * copies. Service callbacks reach the manager through a Ref, since it may be gone when an answer
 * arrives.
 */
#include "shell/PlayerManager.h"

#include <exception>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "engine/platform/StoredSettings.h"
#include "model/GameData.h"
#include "model/SavesDataManager.h"
#include "model/TextUtil.h"
#include "online/Server.h"
#include "shell/GameManager.h"

namespace slugrace {

namespace {

// Turns a failed parse into an exception, so a version with a bad part differs from one with the
// wrong number of parts.
int StrictInt(std::string_view text) {
  auto v = text::ParseInt(text);
  if (!v) throw std::invalid_argument("not a number: " + std::string(text));
  return *v;
}

}  // namespace

// The third part must exist but is neither parsed nor counted: "1.4.2" and "1.4.9" both give
// 10400, while "1.4" gives none. Minor numbers must stay below 100, or 1.100 would equal 2.0.
std::optional<int> ClientVersionNumber(std::string_view version) {
  auto parts = text::Split(version, '.');
  if (parts.size() != 3) return std::nullopt;
  return StrictInt(parts[0]) * 10000 + StrictInt(parts[1]) * 100;
}

// Publishes the defaults early, so the shared record is filled before Start reads the stored flag.
void PlayerManager::Awake() { PublishLocalProfile(); }

void PlayerManager::Start() {
  // A device without the key reads as 1, a new player, until PlayerWatchedTutorial stores 0.
  isNewPlayer = engine::StoredSettings::GetInt("isNewPlayer", 1) == 1;
  PublishLocalProfile();
}

void PlayerManager::OnDestroy() {
  LocalProfile& local = CurrentLocalProfile();
  // Clears the shared record only while it still names this manager's player, so a record
  // published since for another participant survives.
  if (local.participant == playerData) local = LocalProfile{};
}

void PlayerManager::PublishLocalProfile() {
  LocalProfile& local = CurrentLocalProfile();
  local.participant = playerData;
  local.signedIn = signedIn;
  local.isNewPlayer = isNewPlayer;
  engine::Ref<PlayerManager> self(this);
  local.startNewEventMatch = [self] {
    if (PlayerManager* p = self.get()) p->StartNewEventMatch();
  };
}

// Goes through the publish step because match builders read the copy in the shared record, not
// this field.
void PlayerManager::SetSignedIn(bool value) {
  signedIn = value;
  PublishLocalProfile();
}

SlugDataRef PlayerManager::SelectedSlug() const {
  // An empty roster ends here too, since the index starts at 0 and the size is 0. Callers must
  // expect null.
  if (selectedSlugIndex < 0 || selectedSlugIndex >= static_cast<int>(slugsRoaster->size())) return nullptr;
  return (*slugsRoaster)[static_cast<std::size_t>(selectedSlugIndex)];
}

std::optional<std::vector<BEventDataToSerialize>> PlayerManager::EventRoundsToSend() const {
  // None means no list was started; a started match without rounds gives an empty list. The
  // round's coins are not part of what is sent.
  if (!currentEventGhostData) return std::nullopt;
  // Each round goes under its map's id: the service files the drawing with that track.
  std::vector<BEventDataToSerialize> out;
  for (const EventRoundData& r : *currentEventGhostData)
    out.emplace_back(r.mapID, r.trackData, r.slugSeed, r.slugMetaData);
  return out;
}

void PlayerManager::SetCoins(int newCoins) {
  // Listeners still read the old balance during the event.
  OnPlayerCoinsUpdate.Invoke(coins, newCoins);
  coins = newCoins;
}

// Unlike SetCoins, the balance changes before the event, so listeners that call Coins() read the
// new one. With 34 coins and 10 from the match they get (34, 44). Without a player the event still
// goes out, with two equal values.
void PlayerManager::CashInMatchCoins() {
  const int old = coins;
  coins += playerData ? playerData->MatchCoins() : 0;
  OnPlayerCoinsUpdate.Invoke(old, coins);
}

void PlayerManager::UpdateXp(int xp) {
  if (playerData) playerData->xp = xp;
  OnPlayerLevelUpdate.Invoke();
}

// Listeners run before GameData receives the roster, so during the event this manager's list is
// the current one.
void PlayerManager::AddSlugToRoaster(SlugDataRef slugData) {
  slugsRoaster->push_back(std::move(slugData));
  OnSlugRoasterUpdate.Invoke();
  GameData::UpdateSlugRoaster(slugsRoaster);
}

// Picks the first slug with this id. An unknown id leaves the index as it was but is still saved,
// and ProcessProfile looks for it again when it rebuilds the roster.
void PlayerManager::SetSelectedSlugServerId(int serverID) {
  for (std::size_t i = 0; i < slugsRoaster->size(); ++i) {
    if ((*slugsRoaster)[i] && (*slugsRoaster)[i]->serverID == serverID) {
      selectedSlugIndex = static_cast<int>(i);
      break;
    }
  }
  SavesDataManager::SaveSelectedSlug(serverID);
}

void PlayerManager::LoadWorldsFromSaves() {
  // A first offline start has no saved worlds: the shipped ones stay, or there is nothing to race.
  if (SavesDataManager::WorldsData().empty()) return;
  std::vector<GameWorldData> worlds;
  for (const BWorldData& w : SavesDataManager::WorldsData()) worlds.emplace_back(w);
  GameData::SetWorlds(std::move(worlds));
}

void PlayerManager::LoadSlugRoasterFromSaves() {
  // The list is emptied in place, not replaced, so holders of SlugsRoasterRef see the new content.
  // No roster event is raised here.
  slugsRoaster->clear();
  for (const SlugDataRef& s : *SavesDataManager::SlugsData()) slugsRoaster->push_back(s);
}

void PlayerManager::PlayerWatchedTutorial() {
  // Only the first call has work to do; later ones write nothing to the settings.
  if (!isNewPlayer) return;
  engine::StoredSettings::SetInt("isNewPlayer", 0);
  isNewPlayer = false;
  PublishLocalProfile();
}

// Emplacing on an existing list replaces it with an empty one, so rounds of an earlier match are
// dropped.
void PlayerManager::StartNewEventMatch() { currentEventGhostData.emplace(); }

void PlayerManager::AddEventRoundData(const std::string& trackData, int roundCoins, int mapID) {
  // A round recorded without StartNewEventMatch starts the list itself instead of being lost.
  if (!currentEventGhostData) currentEventGhostData.emplace();
  // Both stay empty when there is no player or no assigned slug; the round is recorded all the
  // same.
  std::string seed, metaData;
  if (playerData)
    if (SlugDataRef slug = playerData->AssignedSlugData()) slug->GetSerializedSeeds(seed, metaData);
  currentEventGhostData->emplace_back(trackData, roundCoins, std::move(seed), std::move(metaData), mapID);
}

// Sends one slug change to the service. Without a client OnFail runs before this call returns;
// otherwise the outcome comes through the callbacks. Either callback may be empty.
void PlayerManager::UpdateSlug(int slugID, const std::string& seed, const std::string& metaData, int cost,
                               std::function<void(const std::string&)> OnSuccess, std::function<void()> OnFail) {
  Server* server = Server::Instance();
  if (!server) {
    engine::Log::Warning("SLUG UPDATED KO");
    if (OnFail) OnFail();
    return;
  }
  engine::Ref<PlayerManager> self(this);
  // The REST client may report one failure twice; the caller hears of it once.
  auto failed = std::make_shared<bool>(false);
  server->POST_SlugUpdate(
      slugID, seed, metaData, cost, false,
      [self, metaData, OnSuccess](const BSlugUpdate& payload) {
        engine::Log::Info("SLUG UPDATED");
        // The new balance is the service's total, not a local subtraction of `cost`. It is set
        // before OnSuccess, so the caller already reads it.
        if (PlayerManager* p = self.get()) p->SetCoins(payload.tot_coins);
        if (OnSuccess) OnSuccess(metaData);
      },
      [OnFail, failed](const HandledError<>&) {
        engine::Log::Warning("SLUG UPDATED KO");
        // exchange returns the earlier value: false on the first report, which goes on, and true
        // on a repeat, which stops here. The flag is shared because copies of the callback must
        // see the same one.
        if (std::exchange(*failed, true)) return;
        if (OnFail) OnFail();
      });
}

// Starts the refresh that a changed stat asks for. The promise gives true when the data is stored,
// false when the request failed, and is rejected when there is no client.
std::shared_ptr<BoolPromise> PlayerManager::OnServerUpdatedStats(const std::string& stat_name) {
  auto promise = std::make_shared<BoolPromise>();
  Server* server = Server::Instance();
  auto failed = [promise, stat_name](const HandledError<>& e) {
    engine::Log::Warning("SERVER STAT INFO ERROR " + stat_name + e.message);
    // A failed request resolves to false instead of rejecting, so whoever waits must check the
    // values too. A repeated report is ignored by the settled promise.
    promise->Resolve(false);
  };
  if (stat_name == "worlds_version") {
    if (!server) {
      promise->Reject("no service client");
      return promise;
    }
    server->GET_GetWorlds(
        [promise](const BWorldsContainer& container) {
          engine::Log::Info("WORLDS GET OK");
          std::vector<GameWorldData> worlds;
          for (const BWorldData& w : container.game_worlds) worlds.emplace_back(w);
          GameData::SetWorlds(std::move(worlds));
          SavesDataManager::SaveWorlds(container.game_worlds);
          // Written after the worlds themselves, because the next login skips the download when
          // this number is up to date.
          engine::StoredSettings::SetInt("worlds_version", container.worlds_version);
          engine::StoredSettings::SetInt("ForcedWorldUpdatedRequired", 0);
          promise->Resolve(true);
        },
        failed);
  } else if (stat_name == "news_version") {
    if (!server) {
      promise->Reject("no service client");
      return promise;
    }
    server->GET_GetNews(
        [promise](const BNewsContainer& container) {
          engine::Log::Info("NEWS GET OK");
          SavesDataManager::SaveNews(container.news);
          // The news is already saved, so a missing GameManager only skips showing it now.
          if (GameManager* gm = GameManager::Instance()) gm->SetNews(container.news);
          engine::StoredSettings::SetInt("news_version", container.news_version);
          promise->Resolve(true);
        },
        failed);
  } else {
    // A stat this client doesn't know must not block the login, so it counts as done. No version
    // is stored for it here.
    engine::Log::Info("SERVER STAT " + stat_name + " NOT HANDLED");
    promise->Resolve(true);
  }
  return promise;
}

void PlayerManager::GetProfileAndProcessUser(const BLoginUser& user, std::function<void(int)> OnGetProfileSucceded,
                                             std::function<void(const std::string&)> OnGetProfileError) {
  Server* server = Server::Instance();
  if (!server) {
    if (OnGetProfileError) OnGetProfileError("LOGINFAIL: Cannot Get profile: no service client");
    return;
  }
  engine::Ref<PlayerManager> self(this);
  // The profile answer and its failure each reach the login once, whatever the client reports.
  auto settled = std::make_shared<bool>(false);
  server->GET_GetProfile(
      true,
      [self, user, OnGetProfileSucceded, OnGetProfileError, settled](const BProfileContiner& container) {
        // Both callbacks share `settled`, so a failure after a success is dropped as well as a
        // repeat of either.
        if (std::exchange(*settled, true)) return;
        engine::Log::Info("PROFILE GET OK");
        if (PlayerManager* p = self.get()) p->ProcessProfile(user, container.profile, OnGetProfileSucceded,
                                                             OnGetProfileError);
      },
      [OnGetProfileError, settled](const HandledError<>& e) {
        if (std::exchange(*settled, true)) return;
        engine::Log::Warning("PROFILE GET KO");
        if (OnGetProfileError) OnGetProfileError("LOGINFAIL: Cannot Get profile info: " + e.message);
      });
}

// Runs in two stages: the player state is rebuilt at once, inside a try that turns an exception
// into `fail`, then the join waits for the refreshes before unlocks and success.
void PlayerManager::ProcessProfile(const BLoginUser& user, const BProfile& profile, std::function<void(int)> ok,
                                   std::function<void(const std::string&)> fail) {
  std::vector<std::shared_ptr<BoolPromise>> promises;
  // Starts true, so only a proven match with the stored version counts as the same installation.
  bool newlyInstalled = true;
  try {
    playerData = std::make_shared<PlayerData>(0, user.id, profile.name, profile.id, profile.xp, false);
    coins = user.profile.coins;  // the login answer's balance, not the profile's
    // Old and new are equal on purpose: listeners redraw the balance without seeing a gain or
    // loss.
    OnPlayerCoinsUpdate.Invoke(coins, coins);
    isAdmin = user.admin;

    // A copy, so the search for twins below works on a fixed list while the roster is cleared and
    // refilled.
    const std::vector<SlugDataRef> saved = *SavesDataManager::SlugsData();
    const int savedSelected = SavesDataManager::SelectedSlugServerID();
    slugsRoaster->clear();
    for (const BSlugUnlockedData& s : profile.slugs) {
      // The service supplies seed, meta data and id. Colour and name come from the saved slug with
      // the same id; a slug not yet known on the device gets a random colour.
      auto slug = std::make_shared<SlugData>(s.seed, s.meta_data, s.id);
      SlugDataRef twin;
      for (const SlugDataRef& t : saved)
        if (t && t->serverID == s.id) {
          twin = t;
          break;
        }
      if (twin) {
        slug->slugColor = twin->slugColor;
        slug->slugName = twin->slugName;
      } else {
        slug->slugColor = GameData::GetRandomizedColor();
      }
      // Taken before the push, the size is the place this slug is about to get: for the third slug
      // it is 2.
      if (s.id == savedSelected) selectedSlugIndex = static_cast<int>(slugsRoaster->size());
      slugsRoaster->push_back(std::move(slug));
    }
    OnSlugRoasterUpdate.Invoke();
    GameData::UpdateSlugRoaster(slugsRoaster);
    LoadWorldsFromSaves();

    // The inner try keeps an unreadable version from failing the login; it only counts as a new
    // installation.
    try {
      std::optional<int> app = ClientVersionNumber(engine::Application::version());
      if (app) {
        clientVersion = *app;
      } else {
        engine::Log::Warning("CLIENT VERSION NOT PARSED");
      }
      std::optional<int> stored = ClientVersionNumber(engine::StoredSettings::GetString("BuildVersion", "0.0.0"));
      if (!stored) engine::Log::Warning("CLIENT VERSION NOT PARSED");
      // With "1.4.0" stored, 1.4.2 compares 10400 to 10400 and is not new, while 1.5.0 gives 10500
      // and is. A first run compares against 0 from "0.0.0".
      newlyInstalled = !(app && stored && *app == *stored);
      if (newlyInstalled) engine::Log::Info("CLIENT HAS AN UPDATED VERSION");
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("CLIENT VERSION PARSE ERROR: ") + e.what());
      newlyInstalled = true;
    }

    if (GameManager* gm = GameManager::Instance()) gm->SetNews(SavesDataManager::News());

    // Worlds are fetched regardless of their version number when a flag asks for it, after an
    // installation or update, or when there are none to race on.
    bool forcedWorldUpdate = engine::StoredSettings::GetInt("ForcedWorldUpdatedRequired", 0) == 1 || newlyInstalled ||
                             GameData::GetAllWorlds().empty();
    for (const BGameStats& stat : user.game_stats) {
      if (engine::StoredSettings::HasKey(stat.stat_name)) {
        auto serverValue = text::ParseInt(stat.stat_value);
        // A stored 7 against the service's 7 is skipped, against 8 it is fetched. A missing key or
        // an unreadable value also leads to a fetch.
        if (serverValue && engine::StoredSettings::GetInt(stat.stat_name, 0) >= *serverValue) continue;
      }
      // The next line requests the worlds anyway, so the forced request below would be a second
      // one.
      if (stat.stat_name == "worlds_version") forcedWorldUpdate = false;
      promises.push_back(OnServerUpdatedStats(stat.stat_name));
    }
    if (forcedWorldUpdate) promises.push_back(OnServerUpdatedStats("worlds_version"));
  } catch (const std::exception& e) {
    if (fail) fail(std::string("LOGINFAIL: Cannot init profile data: ") + e.what());
    return;
  }
  // The participant is a new object by now, so the record must be published again. This happens
  // before the join, which may finish much later.
  PublishLocalProfile();

  engine::Ref<PlayerManager> self(this);
  // Copied, because the join's callback can run after this method has returned and its reference
  // parameters are gone.
  std::vector<int> owned = profile.owned_worlds_id;
  const int userId = user.id;
  // With nothing to refresh, the list is empty and the success callback runs inside this call.
  PromiseAll(
      promises,
      [self, owned, userId, ok, fail, newlyInstalled](const std::vector<bool>& results) {
        for (bool r : results) {
          if (!r) {
            if (fail) fail("LOGINFAIL: Cannot Get profile: Error during server infos update");
            return;
          }
        }
        bool first = true;
        for (GameWorldData& w : GameData::GetAllWorlds()) {
          // The first world is open to everyone, whatever the profile owns. This has to follow the
          // refreshes, since SetWorlds replaces the worlds being marked.
          w.isUnlocked = first || std::find(owned.begin(), owned.end(), w.id) != owned.end();
          first = false;
        }
        if (ok) ok(userId);
        // Stored only after success: a login that failed on the way still counts as newly
        // installed next time and fetches the worlds again.
        if (newlyInstalled) engine::StoredSettings::SetString("BuildVersion", engine::Application::version());
        // Set after `ok`, so code in that callback can't yet rely on IsLoggedIn() for this login.
        if (PlayerManager* p = self.get()) p->loggedIn = true;
      },
      [fail](const std::string& error) {
        if (fail) fail("LOGINFAIL: Cannot Get profile: Error during server infos update:" + error);
      });
}

}  // namespace slugrace
