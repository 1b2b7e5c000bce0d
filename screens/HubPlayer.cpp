#include "screens/HubPlayer.h"

#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

namespace {

// The signed-in player's profile, looked up on every read: the hub outlives no login.
class ProfilePlayer : public HubPlayer {
 public:
  bool HasManager() const override { return Manager() != nullptr; }
  bool HasRecord() const override { return Record() != nullptr; }
  int Coins() const override {
    PlayerManager* p = Manager();
    return p ? p->Coins() : 0;
  }
  float Level() const override {
    PlayerDataRef r = Record();
    return r ? r->PlayerLevel() : 0.0f;
  }
  std::string Name() const override {
    PlayerDataRef r = Record();
    return r ? r->PlayerName() : std::string();
  }
  int ClientVersion() const override {
    PlayerManager* p = Manager();
    return p ? p->ClientVersion() : 0;
  }
  void SetConnected() override {
    if (PlayerDataRef r = Record()) r->SetConnected();
  }
  engine::EventSubscription OnCoinsUpdate(std::function<void(int, int)> handler) override {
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
    PlayerManager* p = Manager();
    return p ? p->CurrentPlayerData() : nullptr;
  }
};

}  // namespace

std::shared_ptr<HubPlayer> GameHubPlayer() { return std::make_shared<ProfilePlayer>(); }

}  // namespace slugrace
