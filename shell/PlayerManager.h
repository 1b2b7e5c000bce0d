#pragma once
// The signed-in player for the whole run: the participant record every match shares, the coin
// balance, the slug roster with the selected slug, the admin and new-player flags, the client
// version number and the rounds recorded during a tournament match. After the login answer it
// fetches the profile, rebuilds the roster from the service's slugs (keeping the colours and
// names saved on the device), refreshes worlds and news when the service says they changed, and
// marks the world unlocks. Coin, level and roster changes go out through three static events.
// It keeps the model's LocalProfile (what match builders read) current.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/events/Event.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "model/SlugData.h"
#include "shell/Promise.h"

namespace slugrace {

// One round of a tournament match, recorded to be sent when the match ends.
struct EventRoundData {
  std::string trackData;
  int roundCollectedCoins = 0;
  std::string slugSeed;
  std::string slugMetaData;
  int mapID = 0;
  EventRoundData(std::string trackData_, int coins, std::string seed, std::string metaData, int mapID_)
      : trackData(std::move(trackData_)), roundCollectedCoins(coins), slugSeed(std::move(seed)),
        slugMetaData(std::move(metaData)), mapID(mapID_) {}
};

// major × 10000 + minor × 100 of "major.minor.patch"; none when the text is not three parts.
// Throws std::invalid_argument when a part is not a number.
std::optional<int> ClientVersionNumber(std::string_view version);

class PlayerManager : public engine::Component {
 public:
  using OnPlayerCoinsUpdateDelegate = engine::Event<int, int>;
  using OnPlayerLevelUpdateDelegate = engine::Event<>;
  using OnSlugRoasterUpdateDelegate = engine::Event<>;
  static inline OnPlayerCoinsUpdateDelegate OnPlayerCoinsUpdate;
  static inline OnPlayerLevelUpdateDelegate OnPlayerLevelUpdate;
  static inline OnSlugRoasterUpdateDelegate OnSlugRoasterUpdate;

  static constexpr int kStartCoins = 34;

  // ---- accessors ----
  bool IsAdmin() const { return isAdmin; }
  bool IsNewPlayer() const { return isNewPlayer; }
  int ClientVersion() const { return clientVersion; }
  int Coins() const { return coins; }
  const std::vector<SlugDataRef>& SlugsRoaster() const { return *slugsRoaster; }
  std::shared_ptr<std::vector<SlugDataRef>> SlugsRoasterRef() const { return slugsRoaster; }
  int SelectedSlugIndex() const { return selectedSlugIndex; }
  SlugDataRef SelectedSlug() const;
  bool IsLoggedIn() const { return loggedIn; }
  PlayerDataRef CurrentPlayerData() const { return playerData; }
  const std::optional<std::vector<EventRoundData>>& GetEventGhostData() const { return currentEventGhostData; }
  // The recorded tournament rounds in the service's form (ids from 0 in order); none without a list.
  std::optional<std::vector<BEventDataToSerialize>> EventRoundsToSend() const;

  // ---- operations ----
  void SetCoins(int newCoins);
  void CashInMatchCoins();
  void UpdateXp(int xp);
  void AddSlugToRoaster(SlugDataRef slugData);
  void SetSelectedSlugServerId(int serverID);
  void LoadWorldsFromSaves();
  void LoadSlugRoasterFromSaves();
  void PlayerWatchedTutorial();
  void StartNewEventMatch();
  void AddEventRoundData(const std::string& trackData, int coins, int mapID);
  void UpdateSlug(int slugID, const std::string& seed, const std::string& metaData, int cost,
                  std::function<void(const std::string&)> OnSuccess, std::function<void()> OnFail);
  std::shared_ptr<BoolPromise> OnServerUpdatedStats(const std::string& stat_name);
  void GetProfileAndProcessUser(const BLoginUser& user, std::function<void(int userID)> OnGetProfileSucceded,
                                std::function<void(const std::string&)> OnGetProfileError);

  // Whether the login state counts as signed in for the match builders (set by the login).
  void SetSignedIn(bool signedIn);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ProcessProfile(const BLoginUser& user, const BProfile& profile, std::function<void(int)> ok,
                      std::function<void(const std::string&)> fail);
  void PublishLocalProfile();

  PlayerDataRef playerData;
  bool isAdmin = false;
  bool isNewPlayer = true;
  int clientVersion = 0;
  int coins = kStartCoins;
  std::shared_ptr<std::vector<SlugDataRef>> slugsRoaster = std::make_shared<std::vector<SlugDataRef>>();
  int selectedSlugIndex = 0;
  std::optional<std::vector<EventRoundData>> currentEventGhostData;
  bool loggedIn = false;
  bool signedIn = false;
};

}  // namespace slugrace
