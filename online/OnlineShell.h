#pragma once
// What the REST client and the match event channel need of the game-flow object (message
// boxes, the loading overlay, the connection state, scene changes). The shell implements it and
// hands it to Server::SetShell and SocketServer::SetShell; tests put a recorder in its place.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slugrace {

// The game's connection to its service, as the shell shows it. The game-flow object defines it
// (NotConnected 0, Reconnecting 1, Connected 2); the online layer names the values it sets.
enum class ConnectionState : int;
inline constexpr ConnectionState kConnectionNotConnected = static_cast<ConnectionState>(0);
inline constexpr ConnectionState kConnectionConnected = static_cast<ConnectionState>(2);

// One button of a global message box: caption and what a press does (may be empty).
struct OnlineBoxButton {
  std::string caption;
  std::function<void()> onClick;
};

class IOnlineShell {
 public:
  virtual ~IOnlineShell() = default;

  // Loading overlay.
  virtual void ShowLoader(std::string_view text) = 0;
  virtual void HideLoader() = 0;
  virtual void HideLoaderWithFailFeedback() = 0;
  // The overlay's own "UNHANDLED SERVER ERROR" box with "RETRY" (runs retry) and "BACK".
  virtual void ShowError(std::string_view text, std::function<void()> retry) = 0;

  virtual void ShowGlobalErrorBox(std::string_view title, std::string_view message,
                                  std::vector<OnlineBoxButton> buttons, bool hasPriority) = 0;
  virtual void SetConnectionLost(ConnectionState state) = 0;
  // The game's own log (the on-screen one when shown).
  virtual void Log(std::string_view text) = 0;

  // Match subscription and scene flow, for "BACK TO LOGIN" and "RESET IN OFFLINE MODE".
  virtual bool HasSubscribedMatch() const = 0;
  // Leaves the subscribed match; exactly the action of the outcome runs.
  virtual void UnsubscribeMatch(std::function<void()> onComplete, std::function<void()> onFail) = 0;
  virtual void LoadSceneWithTransition(std::string_view scene) = 0;
  virtual void AbortMatchAndReturnToWorldMap(bool forceOffline) = 0;

  // The player's client version (major × 10000 + minor × 100), sent with "match/join".
  virtual int ClientVersion() const = 0;

  // Whether the shell knows the subscribed match, so match events of other rooms can be
  // dropped; and that match's id (none while no match is subscribed).
  virtual bool KnowsMatches() const { return false; }
  virtual std::optional<int> SubscribedMatchId() const { return std::nullopt; }
};

}  // namespace slugrace
