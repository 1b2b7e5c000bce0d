#pragma once
// What the world map reads of the signed-in player: coins, level, name and client version,
// and the notices when coins or level change. The game's profile fills it; tests fake it.
#include <functional>
#include <memory>
#include <string>

#include "engine/events/Event.h"

namespace slugrace {

class HubPlayer {
 public:
  virtual ~HubPlayer() = default;
  // A player manager is there (online creation needs one).
  virtual bool HasManager() const = 0;
  // A signed-in player record is there.
  virtual bool HasRecord() const = 0;
  virtual int Coins() const = 0;
  virtual float Level() const = 0;
  virtual std::string Name() const = 0;
  // An administrator of the service sees the developer tools of the hub.
  virtual bool IsAdmin() const { return false; }
  virtual int ClientVersion() const = 0;
  virtual void SetConnected() = 0;
  virtual engine::EventSubscription OnCoinsUpdate(std::function<void(int previous, int current)> handler) = 0;
  virtual engine::EventSubscription OnLevelUpdate(std::function<void()> handler) = 0;
};

// The player of the running game (none until a profile exists).
std::shared_ptr<HubPlayer> GameHubPlayer();

}  // namespace slugrace
