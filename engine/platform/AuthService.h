#pragma once
// The platform's sign-in pieces, as the login flow needs them: an authentication service
// (anonymous sign-in with a kept session, sign-in and linking with a platform code, the player's
// id and name, and its notices) and a platform account sign-in that hands out a one-time server
// code. Results arrive through callbacks on the main loop. Desktop implementations are in
// DesktopAuth.h; tests script their own.
#include <functional>
#include <optional>
#include <string>

#include "engine/events/Event.h"

namespace engine {

struct AuthError {
  int code = 0;
  std::string message;
  // A refused or failed request of the service (as opposed to a fault of the service's library).
  bool requestFailure = true;
};

// None on success.
using AuthCallback = std::function<void(const std::optional<AuthError>&)>;

class IAuthService {
 public:
  // The service's codes the login reads.
  static constexpr int kAlreadySignedIn = 10000;
  static constexpr int kAccountAlreadyLinked = 10003;

  virtual ~IAuthService() = default;

  virtual void Initialize(std::function<void()> done) = 0;
  // A session of an earlier anonymous sign-in is kept on the device.
  virtual bool SessionTokenExists() const = 0;
  virtual void SignInAnonymously(AuthCallback done) = 0;
  virtual void SignInWithPlatformCode(const std::string& code, AuthCallback done) = 0;
  virtual void LinkWithPlatformCode(const std::string& code, AuthCallback done) = 0;
  virtual void UnlinkPlatform(AuthCallback done) = 0;
  virtual void SignOut() = 0;
  virtual bool IsSignedIn() const = 0;
  // Empty until signed in. A secret of the player's account: never log or show it.
  virtual std::string PlayerId() const = 0;
  virtual void GetPlayerName(std::function<void(const std::string&)> done) = 0;

  Event<> SignedIn;
  Event<int> SignInFailed;
  Event<> SignedOut;
  Event<> Expired;
};

// The platform's player account (a games service sign-in).
class IPlatformSignIn {
 public:
  virtual ~IPlatformSignIn() = default;
  virtual void Activate() = 0;
  // True when the player is signed in to the platform account.
  virtual void Authenticate(std::function<void(bool success)> done) = 0;
  // A one-time code for the authentication service; empty when none could be had.
  virtual void RequestServerSideAccess(bool forceRefresh, std::function<void(const std::string& code)> done) = 0;
};

}  // namespace engine
