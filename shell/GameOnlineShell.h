#pragma once
// Joins the game-flow object and the online layer both ways: the REST client and the match
// event channel see the game through this IOnlineShell (boxes, the drawn loading overlay, the
// connection state, scene changes), and Connect() fills the game-flow object's service hooks
// with the real requests (leave, logout, retry, the invitation join, the channel's status).
#include <functional>
#include <optional>
#include <string>

#include "online/OnlineShell.h"

namespace slugrace {

class GameManager;
class LoadingCanvas;
class PlayerManager;
class Server;
class SocketServer;

class GameOnlineShell final : public IOnlineShell {
 public:
  GameOnlineShell(GameManager& game, LoadingCanvas* loading, PlayerManager* player)
      : game_(game), loading_(loading), player_(player) {}

  // Fills `game.services` with the requests of `server` and `socket` (both outlive the game-flow
  // object's use of them: they sit on its own object). `stopMenuMusic` runs before a join.
  void Connect(Server& server, SocketServer& socket, std::function<void()> stopMenuMusic);

  void ShowLoader(std::string_view text) override;
  void HideLoader() override;
  void HideLoaderWithFailFeedback() override;
  void ShowError(std::string_view text, std::function<void()> retry) override;
  void ShowGlobalErrorBox(std::string_view title, std::string_view message, std::vector<OnlineBoxButton> buttons,
                          bool hasPriority) override;
  void SetConnectionLost(ConnectionState state) override;
  void Log(std::string_view text) override;
  bool HasSubscribedMatch() const override;
  void UnsubscribeMatch(std::function<void()> onComplete, std::function<void()> onFail) override;
  void LoadSceneWithTransition(std::string_view scene) override;
  void AbortMatchAndReturnToWorldMap(bool forceOffline) override;
  int ClientVersion() const override;
  bool KnowsMatches() const override { return true; }
  std::optional<int> SubscribedMatchId() const override;

 private:
  GameManager& game_;
  LoadingCanvas* loading_;
  PlayerManager* player_;
};

}  // namespace slugrace
