/*
 * Carries calls between the game flow and the online layer. Connect() stores lambdas in the game's
 * services, through which leave, logout, retry, status and join requests reach the server and
 * socket. The remaining methods go the other way, passing the online layer's calls on to the game,
 * the loading overlay or the player. The overlay and the player may be null, in which case their
 * calls do nothing or return 0. Until Connect() has run, the game finds these hooks as they were
 * before.
 */
#include "shell/GameOnlineShell.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "shell/GameManager.h"
#include "shell/LoadingCanvas.h"
#include "shell/PlayerManager.h"

namespace slugrace {

// The hooks hold Refs to the server and socket rather than the references passed in, so one called
// after its target is destroyed takes a fallback. Hooks not assigned here, such as Login or Log,
// keep their value.
void GameOnlineShell::Connect(Server& server, SocketServer& socket, std::function<void()> stopMenuMusic) {
  engine::Ref<Server> srv(&server);
  engine::Ref<SocketServer> sock(&socket);
  ShellServices& s = game_.services;
  s.POST_LeaveMatch = [srv](int matchId, std::function<void()> ok, std::function<void(const HandledError<>&)> fail) {
    Server* server = srv.get();
    if (!server) {
      // Fails within the call itself, so a caller waiting to change scene is still answered.
      if (fail) fail(HandledError<>("000", "REQUEST ABORTED: POST"));
      return;
    }
    // The client may report one failure twice; the flow moves on once.
    auto done = std::make_shared<bool>(false);
    server->POST_LeaveMatch(
        matchId,
        [ok, done](const Server::Json&) {
          // Both callbacks share one flag and exchange returns its old value: the first answer
          // reads false and goes through, a second reads true and is dropped, even if it is of the
          // other kind.
          if (!std::exchange(*done, true) && ok) ok();
        },
        [fail, done](const HandledError<>& e) {
          if (!std::exchange(*done, true) && fail) fail(e);
        });
  };
  s.POST_Logout = [srv] {
    if (Server* server = srv.get())
      server->POST_Logout(
          false, [](const Server::Json&) { engine::Log::Info("LOGOUT OK"); },
          [](const HandledError<>& e) { engine::Log::Info("LOGOUT FAILED: " + e.message); });
  };
  s.RetryLastFailedRequest = [srv] {
    if (Server* server = srv.get()) server->RetryLastFailedRequest();
  };
  // A destroyed socket gives 2, not the 3 that means reconnecting.
  s.GetConnectionStatus = [sock] { return sock ? sock->GetConnectionStatus() : 2; };
  s.CloseSocket = [sock] {
    if (SocketServer* socket = sock.get()) socket->CloseSocket();
  };
  GameManager* game = &game_;
  s.AbortMatchAndJoininvitation = [srv, game, stopMenuMusic](const std::string& code) {
    // Everything is captured by value, since the join may run after this hook has returned, once
    // the leave request is answered.
    auto join = [srv, game, stopMenuMusic, code] {
      Server* server = srv.get();
      if (!server) {
        engine::Log::Warning("Cannot join room: no service client");
        return;
      }
      server->POST_JoinRoom(
          code, true,
          [game, stopMenuMusic](const MMatchContainer& container) {
            // Keeps an exception from the music hook, the id check or the subscription from
            // escaping into the server's callback; it ends as a warning in the log.
            try {
              if (stopMenuMusic) stopMenuMusic();
              if (container.match.id == 0) throw std::runtime_error("no match in the answer");
              // The answer can arrive late, so the raw pointer is compared with the current
              // instance before it is used.
              if (GameManager::Instance() == game) game->Event_SuscribeMatch(container.match);
            } catch (const std::exception& e) {
              engine::Log::Warning(std::string("Error in parsing join room data: ") + e.what());
            }
          },
          [](const HandledError<>& e) { engine::Log::Warning("Cannot join room: " + e.message); });
    };
    const auto& match = game->GetSubscribedMatch();
    if (match && match->matchType == MatchType::Online) {
      // join serves as both callbacks, so a failed leave does not block the invitation. Matches of
      // other types skip the leave request.
      game->Event_UnsuscribeMatch(join, join);
    } else {
      join();
    }
  };
}

void GameOnlineShell::ShowLoader(std::string_view text) {
  if (loading_) loading_->ShowLoader(text);
}
void GameOnlineShell::HideLoader() {
  if (loading_) loading_->HideLoader();
}
void GameOnlineShell::HideLoaderWithFailFeedback() {
  if (loading_) loading_->HideLoaderWithFailFeedback();
}
// Without an overlay the retry callback is dropped, not run.
void GameOnlineShell::ShowError(std::string_view text, std::function<void()> retry) {
  if (loading_) loading_->ShowError(text, std::move(retry));
}

void GameOnlineShell::ShowGlobalErrorBox(std::string_view title, std::string_view message,
                                         std::vector<OnlineBoxButton> buttons, bool hasPriority) {
  std::vector<TextBoxButton> boxButtons;
  // Rebuilds each button as the text box's own type, keeping the order given.
  for (auto& b : buttons) boxButtons.emplace_back(b.caption, b.onClick);
  game_.ShowGlobalErrorBox(title, message, boxButtons, hasPriority);
}

void GameOnlineShell::SetConnectionLost(ConnectionState state) { game_.SetConnectionLost(state); }
void GameOnlineShell::Log(std::string_view text) { game_.Log(text); }
bool GameOnlineShell::HasSubscribedMatch() const { return static_cast<bool>(game_.GetSubscribedMatch()); }
void GameOnlineShell::UnsubscribeMatch(std::function<void()> onComplete, std::function<void()> onFail) {
  game_.Event_UnsuscribeMatch(std::move(onComplete), std::move(onFail));
}
void GameOnlineShell::LoadSceneWithTransition(std::string_view scene) { game_.ChangeSceneWhitTransition(scene); }
void GameOnlineShell::AbortMatchAndReturnToWorldMap(bool forceOffline) {
  game_.AbortMatchAndReturnToWorldMap(forceOffline);
}
int GameOnlineShell::ClientVersion() const { return player_ ? player_->ClientVersion() : 0; }
std::optional<int> GameOnlineShell::SubscribedMatchId() const { return game_.SubscribedMatchId(); }

}  // namespace slugrace
