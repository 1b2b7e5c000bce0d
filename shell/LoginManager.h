#pragma once
// The login sequence: the authentication service (anonymously, or through the platform account
// linked once), the game service's "app_id/login" with an application token made from the
// authentication service's player id, the client version check, the profile, and the match
// event channel. The login is complete only once the channel is connected; the outcome reaches
// the caller (GameManager::Login) through one of three actions.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "engine/platform/AuthService.h"
#include "model/ServiceRecords.h"

namespace slugrace {

class SocketServer;
class PlayerManager;
class GPManager;
class OverlayPanel;
struct GameCanterManager;

// The outcome of comparing the service's "game_version" with the application's.
enum class VersionCheck { UpToDate, MinorUpdate, MajorUpdate, NotParsed, Error };
// Logs "CLIENT VERSION NOT PARSED" or "ERROR IN VERSION CHECK: ..." as it goes. A user of none
// reads as version "0.0.0".
VersionCheck CheckClientVersion(const BLoginUser* user, std::string_view appVersion);

class LoginManager : public engine::Component {
 public:
  static constexpr const char* kIvAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

  SocketServer* socketServer = nullptr;
  float socketServerTimeOut = 8.0f;
  GPManager* googlePlayManager = nullptr;
  GameCanterManager* gameCenterManager = nullptr;
  float googlePlayTimeoutSec = 5.0f;
  engine::IAuthService* auth = nullptr;
  // The 32-character application key shared with the game service; never logged or shown.
  std::string applicationKey;
  // Why the game cannot go online (no service or key configured); empty when it can.
  std::string unavailableReason;
  // The drawn login panel (none: headless without a panel).
  OverlayPanel* loginCanvas = nullptr;

  using OnSignInSucceded = std::function<void(bool linkedAccount)>;
  using OnSignInFailed = std::function<void(const std::string& error)>;
  using OnWrongVersion = std::function<void(const std::string& text)>;

  // The whole sequence. `result` is false when it failed before the game service was asked,
  // true once the login request went out; the outcome arrives through the three actions.
  engine::Routine LogIn(PlayerManager* playerManager, OnSignInSucceded success, OnSignInFailed failure,
                        OnWrongVersion wrongVersion, bool* result = nullptr);
  engine::Routine SignInAnonymouslyAsync();
  // The Base64 token of `inputData` and, in `iv`, the 16-character IV sent beside it; none
  // (and `iv` empty) when the key is not 32 characters or the generator fails.
  std::optional<std::string> AESEncryption(std::string_view inputData, std::string& iv) const;
  void CloseLoginPanel();
  void OnSocketConnected(bool isConnected);
  void SetStatus(std::string_view status);
  void SetException(const engine::AuthError* ex);
  engine::Routine SignInWithFacebookAsync(std::string accessToken);
  void GetPlayerName();
  bool isLoggedIn() const { return serverLoggedIn; }
  // The wait for the match event channel: at most socketServerTimeOut seconds of game time.
  engine::Routine StartSocketServerRoutine(int userID, std::string address, OnSignInSucceded success,
                                           OnSignInFailed failure);

  bool crossPlatformSignedIn = false;
  bool signedIn = false;
  bool socketServerConnected = false;
  bool serverLoggedIn = false;
  // The texts of the login panel.
  const std::string& logginInText() const { return accountLabel_; }
  const std::string& debugStatusText() const { return status_; }
  const std::string& debugExceptionText() const { return exception_; }
  bool loginPanelShown() const { return panelShown_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowLoginPanel();
  void SetAccountLabel(std::string label);

  std::string accountLabel_;
  std::string status_;
  std::string exception_;
  bool panelShown_ = false;
  std::optional<engine::AuthError> anonymousFailure_;
  engine::EventSubscription socketSub_;
  engine::EventSubscription signedInSub_, failedSub_, signedOutSub_, expiredSub_;
};

}  // namespace slugrace
