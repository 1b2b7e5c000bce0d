#include "screens/HubPlayer.h"

namespace slugrace {

namespace {

// Until the profile is wired in the hub sees no player manager.
class NoPlayer : public HubPlayer {
 public:
  bool HasManager() const override { return false; }
  bool HasRecord() const override { return false; }
  int Coins() const override { return 0; }
  float Level() const override { return 0.0f; }
  std::string Name() const override { return {}; }
  int ClientVersion() const override { return 0; }
  void SetConnected() override {}
  engine::EventSubscription OnCoinsUpdate(std::function<void(int, int)>) override { return {}; }
  engine::EventSubscription OnLevelUpdate(std::function<void()>) override { return {}; }
};

}  // namespace

std::shared_ptr<HubPlayer> GameHubPlayer() { return std::make_shared<NoPlayer>(); }

}  // namespace slugrace
