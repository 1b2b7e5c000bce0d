/*
 * Answers the hub's questions about the player from the running game's managers. Each read goes
 * from the game manager to the player manager and, where needed, on to the data record. A missing
 * link gives a neutral value such as zero, false or an empty name, so callers can ask before a
 * profile exists.
 */
#include "screens/HubPlayer.h"

#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

namespace {

// The profile of the running game, read each time (the player manager may come and go).
class ProfilePlayer : public HubPlayer {
 public:
  bool HasManager() const override { return Manager() != nullptr; }
  bool HasRecord() const override { return Record() != nullptr; }
  int Coins() const override {
    PlayerManager* pm = Manager();
    return pm ? pm->Coins() : 0;
  }
  float Level() const override {
    PlayerDataRef p = Record();
    return p ? p->PlayerLevel() : 0.0f;
  }
  std::string Name() const override {
    PlayerDataRef p = Record();
    return p ? p->PlayerName() : std::string();
  }
  bool IsAdmin() const override {
    PlayerManager* pm = Manager();
    return pm && pm->IsAdmin();
  }
  int ClientVersion() const override {
    PlayerManager* pm = Manager();
    return pm ? pm->ClientVersion() : 0;
  }
  void SetConnected() override {
    // Without a record the call is dropped, and nothing here repeats it later.
    if (PlayerDataRef p = Record()) p->SetConnected();
  }
  engine::EventSubscription OnCoinsUpdate(std::function<void(int, int)> handler) override {
    // The event is a static member of PlayerManager, so a handler can be subscribed before there
    // is a manager and is not tied to one instance.
    return PlayerManager::OnPlayerCoinsUpdate.Subscribe(std::move(handler));
  }
  engine::EventSubscription OnLevelUpdate(std::function<void()> handler) override {
    return PlayerManager::OnPlayerLevelUpdate.Subscribe(std::move(handler));
  }

 private:
  static PlayerManager* Manager() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->CurrentPlayer() : nullptr;
  }
  static PlayerDataRef Record() {
    PlayerManager* pm = Manager();
    return pm ? pm->CurrentPlayerData() : nullptr;
  }
};

}  // namespace

std::shared_ptr<HubPlayer> GameHubPlayer() { return std::make_shared<ProfilePlayer>(); }

}  // namespace slugrace
