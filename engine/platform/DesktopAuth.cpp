/*
 * Signs a player in under an id derived from a token file in the data folder. SignInAnonymously
 * reuses a valid stored token or creates and saves one, hashes it into the id and then tells
 * listeners. Being signed in means no more than a non-empty playerId_, and callbacks run before
 * the methods return.
 */
#include "engine/platform/DesktopAuth.h"

#include <sys/stat.h>

#include "engine/crypto/SecureRandom.h"
#include "engine/crypto/Sha256.h"
#include "engine/platform/Files.h"

namespace engine {

namespace {

constexpr const char* kHex = "0123456789abcdef";

bool ValidToken(const std::string& token) {
  if (token.size() != 64) return false;
  return token.find_first_not_of(kHex) == std::string::npos;
}

// Trims the line end that SignInAnonymously adds when saving. An unreadable or malformed token
// gives an empty string, which the callers take as no session.
std::string ReadToken() {
  auto text = ReadWholeFile(DesktopAuthService::SessionPath());
  if (!text) return {};
  std::string token = *text;
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  return ValidToken(token) ? token : std::string();
}

}  // namespace

std::filesystem::path DesktopAuthService::SessionPath() { return DataFolder() / kSessionFile; }

void DesktopAuthService::Initialize(std::function<void()> done) {
  if (done) done();
}

bool DesktopAuthService::SessionTokenExists() const { return !ReadToken().empty(); }

void DesktopAuthService::SignInAnonymously(AuthCallback done) {
  if (IsSignedIn()) {
    if (done) done(AuthError{kAlreadySignedIn, "The player is already signed in.", true});
    return;
  }
  std::string token = ReadToken();
  if (token.empty()) {
    auto fresh = SecureRandomText(kHex, 64);
    if (!fresh) {
      SignInFailed.Invoke(1);
      if (done) done(AuthError{1, "no random source for a new session", true});
      return;
    }
    std::string error;
    // Saved before the player counts as signed in, so a failed write leaves them signed out
    // instead of with an id that the next start could not derive again.
    if (!WriteFileAtomic(SessionPath(), *fresh + "\n", &error)) {
      SignInFailed.Invoke(2);
      if (done) done(AuthError{2, "cannot keep the session: " + error, true});
      return;
    }
    ::chmod(SessionPath().c_str(), S_IRUSR | S_IWUSR);
    token = *fresh;
  }
  // The same token gives the same id. It is set before SignedIn is invoked, so listeners already
  // see IsSignedIn as true.
  playerId_ = Sha256Hex("slugrace-player:" + token).substr(0, 32);
  SignedIn.Invoke();
  if (done) done(std::nullopt);
}

void DesktopAuthService::SignInWithPlatformCode(const std::string&, AuthCallback done) {
  if (done) done(AuthError{3, "platform sign-in is not available on this device", true});
}

void DesktopAuthService::LinkWithPlatformCode(const std::string&, AuthCallback done) {
  if (done) done(AuthError{3, "platform sign-in is not available on this device", true});
}

void DesktopAuthService::UnlinkPlatform(AuthCallback done) {
  if (done) done(AuthError{3, "platform sign-in is not available on this device", true});
}

void DesktopAuthService::SignOut() {
  if (playerId_.empty()) return;
  // The token file stays, so the next anonymous sign-in brings back the same id.
  playerId_.clear();
  SignedOut.Invoke();
}

void DesktopAuthService::GetPlayerName(std::function<void(const std::string&)> done) {
  if (done) done(IsSignedIn() ? "Player" : "");
}

}  // namespace engine
