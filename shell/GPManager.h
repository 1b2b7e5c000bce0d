#pragma once
// The platform account step of the login: activation, authentication, the one-time server code
// and the sign-in or linking with it at the authentication service. On a desktop the platform
// sign-in always fails and the login goes on anonymously.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/platform/AuthService.h"

namespace slugrace {

class GPManager : public engine::Component {
 public:
  engine::IPlatformSignIn* platform = nullptr;
  engine::IAuthService* auth = nullptr;

  std::string Token;  // the server-side access code; never logged
  std::string Error;
  std::string playerID;
  bool isSignedIn() const { return !playerID.empty(); }

  // Each routine leaves its outcome in `result`.
  engine::Routine SignInWithGooglePlay(bool linkRequired, bool& result);
  engine::Routine LoginGooglePlayGames(bool& result);
  engine::Routine SignInWithGooglePlayGamesAsync(std::string authCode, bool& result);
  engine::Routine LinkWithGooglePlayGamesAsync(std::string authCode, bool& result);
  engine::Routine UnlinkGooglePlayGamesAsync();

 protected:
  void Awake() override {
    if (platform) platform->Activate();
  }
};

// The identity holder of another platform; nothing fills it on this one.
struct GameCanterManager {
  std::string Signature, TeamPlayerID, Salt, PublicKeyUrl, Error, playerID;
  unsigned long long Timestamp = 0;
  bool isSignedIn() const { return !playerID.empty(); }
};

// The authentication service counts these failures as signed in.
inline bool CountsAsSignedIn(const engine::AuthError& e) {
  return e.code == engine::IAuthService::kAlreadySignedIn || e.message.find("already signed in") != std::string::npos;
}

}  // namespace slugrace
