/*
 * Signs the player in through the platform in two stages: the platform authenticates and hands out
 * a code, then the authentication service uses that code to sign in or to link the current
 * session. SignInWithGooglePlay chains the stages and stops at the first failure. Each stage
 * starts a callback request and looks once per frame for its answer. Outcomes are written through
 * bool references, so the caller's variable must outlive the routine.
 */
#include "shell/GPManager.h"

#include <memory>
#include <optional>

#include "engine/log/Log.h"
#include "engine/platform/StoredSettings.h"

namespace slugrace {

namespace {

// Waits for one callback of the authentication service.
struct AuthWait {
  // Needed beside `error`, because an empty error means success: without it a success would look
  // like no answer yet.
  bool done = false;
  std::optional<engine::AuthError> error;
};

}  // namespace

engine::Routine GPManager::SignInWithGooglePlay(bool linkRequired, bool& result) {
  bool loggedIn = false;
  co_await LoginGooglePlayGames(loggedIn);
  if (!loggedIn) {
    result = false;
    co_return;
  }
  if (linkRequired) {
    engine::Log::Info("TRY LINKING ACCOUNT");
    // Token was filled by the login above. The inner routine writes straight into the caller's
    // `result`.
    co_await LinkWithGooglePlayGamesAsync(Token, result);
  } else {
    co_await SignInWithGooglePlayGamesAsync(Token, result);
  }
}

engine::Routine GPManager::LoginGooglePlayGames(bool& result) {
  result = false;
  if (!platform) {
    Error = "Failed to retrieve Google play games authorization code";
    engine::Log::Warning("Login Unsuccessful");
    co_return;
  }
  // Held by a shared pointer because the callback can outlast this routine: a late answer then
  // lands in live memory. The empty optional means no answer yet, which a plain bool could not
  // tell from a refusal.
  auto authenticated = std::make_shared<std::optional<bool>>();
  platform->Authenticate([authenticated](bool ok) { *authenticated = ok; });
  while (!authenticated->has_value()) co_await engine::NextFrame();
  if (!**authenticated) {
    Error = "Failed to retrieve Google play games authorization code";
    engine::Log::Warning("Login Unsuccessful");
    co_return;
  }
  engine::Log::Info("Login with Google Play games successful.");
  auto code = std::make_shared<std::optional<std::string>>();
  platform->RequestServerSideAccess(true, [code](const std::string& c) { *code = c; });
  while (!code->has_value()) co_await engine::NextFrame();
  // An empty code is an answer too: it ends the wait and counts as a failure, leaving Token as it
  // was.
  if ((*code)->empty()) {
    Error = "Failed to retrieve Google play games authorization code";
    engine::Log::Warning("Login Unsuccessful");
    co_return;
  }
  Token = **code;
  result = true;
}

// The code is taken by value because the routine suspends, and a reference might not last until it
// resumes.
engine::Routine GPManager::SignInWithGooglePlayGamesAsync(std::string authCode, bool& result) {
  result = false;
  if (!auth) co_return;
  auto wait = std::make_shared<AuthWait>();
  auth->SignInWithPlatformCode(authCode, [wait](const std::optional<engine::AuthError>& e) {
    wait->error = e;
    wait->done = true;
  });
  while (!wait->done) co_await engine::NextFrame();
  // An "already signed in" error takes the success path as well, so the player id is read and the
  // account is marked as linked in both cases.
  if (!wait->error || CountsAsSignedIn(*wait->error)) {
    engine::StoredSettings::SetInt("LinkedAccount", 1);
    playerID = auth->PlayerId();
    engine::Log::Info("SignIn is successful.");
    result = true;
    co_return;
  }
  Error = wait->error->message;
  // A failed attempt also clears the id of an earlier session, so isSignedIn() turns false.
  playerID.clear();
  engine::Log::Warning("Play Games sign-in failed: " + wait->error->message);
}

engine::Routine GPManager::LinkWithGooglePlayGamesAsync(std::string authCode, bool& result) {
  result = false;
  if (!auth) co_return;
  auto wait = std::make_shared<AuthWait>();
  auth->LinkWithPlatformCode(authCode, [wait](const std::optional<engine::AuthError>& e) {
    wait->error = e;
    wait->done = true;
  });
  while (!wait->done) co_await engine::NextFrame();
  if (!wait->error) {
    engine::Log::Info("Link is successful.");
    engine::StoredSettings::SetInt("LinkedAccount", 1);
    result = true;
    co_return;
  }
  if (wait->error->code == engine::IAuthService::kAccountAlreadyLinked) {
    engine::Log::Info("This user is already linked with another account. Log in instead.");
    // The session is still the anonymous one: it only counts as linked once the linked account
    // itself is signed in.
    auth->SignOut();
    // From here `result` is the outcome of the sign-in, which also stores "LinkedAccount" when it
    // succeeds.
    co_await SignInWithGooglePlayGamesAsync(authCode, result);
    co_return;
  }
  engine::Log::Warning("Play Games link failed: " + wait->error->message);
}

// There is no `result` here: the outcome goes to the log only.
engine::Routine GPManager::UnlinkGooglePlayGamesAsync() {
  if (!auth) co_return;
  auto wait = std::make_shared<AuthWait>();
  auth->UnlinkPlatform([wait](const std::optional<engine::AuthError>& e) {
    wait->error = e;
    wait->done = true;
  });
  while (!wait->done) co_await engine::NextFrame();
  if (!wait->error) {
    engine::Log::Info("Unlink is successful.");
  } else {
    engine::Log::Warning("Unlink failed: " + wait->error->message);
  }
}

}  // namespace slugrace
