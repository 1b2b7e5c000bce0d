#pragma once
// The sign-in pieces on a desktop. There is no platform account here, so the platform sign-in
// always fails and the login signs in anonymously. The anonymous session is a random token kept
// in "auth_session" of the data folder (readable by the player's account only); the player id
// is derived from it and never stored itself.
#include <filesystem>
#include <string>

#include "engine/platform/AuthService.h"

namespace engine {

class DesktopAuthService final : public IAuthService {
 public:
  static constexpr const char* kSessionFile = "auth_session";

  void Initialize(std::function<void()> done) override;
  bool SessionTokenExists() const override;
  void SignInAnonymously(AuthCallback done) override;
  void SignInWithPlatformCode(const std::string& code, AuthCallback done) override;
  void LinkWithPlatformCode(const std::string& code, AuthCallback done) override;
  void UnlinkPlatform(AuthCallback done) override;
  void SignOut() override;
  bool IsSignedIn() const override { return !playerId_.empty(); }
  std::string PlayerId() const override { return playerId_; }
  void GetPlayerName(std::function<void(const std::string&)> done) override;

  static std::filesystem::path SessionPath();

 private:
  std::string playerId_;
};

class DesktopPlatformSignIn final : public IPlatformSignIn {
 public:
  void Activate() override {}
  void Authenticate(std::function<void(bool)> done) override {
    if (done) done(false);
  }
  void RequestServerSideAccess(bool, std::function<void(const std::string&)> done) override {
    if (done) done({});
  }
};

}  // namespace engine
