/*
 * Sign-in calls are answered inside the call itself, from public fields a test fills in
 * beforehand, so a login runs through its callbacks without waiting for a frame or a thread. An
 * answer left unset means success, and the auth double keeps a signed-in flag that its getters and
 * sign-out depend on. The transport works the other way round: it stores each request with its
 * failure handler and stays silent until the test fails the latest one.
 */
#pragma once
// Test doubles of the platform's sign-in pieces: an authentication service and a platform
// account whose answers a test sets up front, with a record of what the login asked of them.
#include <optional>
#include <string>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/platform/AuthService.h"

namespace slugrace::testing {

class ScriptedAuthService final : public engine::IAuthService {
 public:
  // What the next calls answer (none: success).
  std::optional<engine::AuthError> anonymousAnswer;
  std::optional<engine::AuthError> platformSignInAnswer;
  std::optional<engine::AuthError> linkAnswer;
  // Independent of signedIn_, so a test can report a stored session while nobody is signed in yet.
  bool sessionToken = false;
  std::string playerId = "player-0042";
  // Entries stand in call order and carry the code, for example "signin:one-time-code"; unlinking
  // and name lookups leave no entry.
  std::vector<std::string> calls;

  void Initialize(std::function<void()> done) override {
    calls.push_back("init");
    done();
  }
  bool SessionTokenExists() const override { return sessionToken; }
  void SignInAnonymously(engine::AuthCallback done) override {
    calls.push_back("anonymous");
    Answer(anonymousAnswer, done);
  }
  void SignInWithPlatformCode(const std::string& code, engine::AuthCallback done) override {
    calls.push_back("signin:" + code);
    Answer(platformSignInAnswer, done);
  }
  void LinkWithPlatformCode(const std::string& code, engine::AuthCallback done) override {
    calls.push_back("link:" + code);
    if (linkAnswer) {
      done(linkAnswer);
      return;
    }
    done(std::nullopt);
  }
  void UnlinkPlatform(engine::AuthCallback done) override { done(std::nullopt); }
  void SignOut() override {
    calls.push_back("signout");
    // The flag is cleared before SignedOut fires, so handlers already see IsSignedIn() false. A
    // repeated SignOut is recorded but raises no event.
    if (std::exchange(signedIn_, false)) SignedOut.Invoke();
  }
  bool IsSignedIn() const override { return signedIn_; }
  std::string PlayerId() const override { return signedIn_ ? playerId : std::string(); }
  void GetPlayerName(std::function<void(const std::string&)> done) override { done("Player"); }

 private:
  // "Already signed in" answers leave the service signed in as well.
  void Answer(const std::optional<engine::AuthError>& answer, const engine::AuthCallback& done) {
    // Flag and event come before done, so the callback finds the service signed in.
    if (!answer) {
      signedIn_ = true;
      SignedIn.Invoke();
    } else if (answer->code == kAlreadySignedIn || answer->message.find("already signed in") != std::string::npos) {
      // The state changes without a SignedIn event, and done still receives the error.
      signedIn_ = true;
    }
    done(answer);
  }
  bool signedIn_ = false;
};

class ScriptedPlatformSignIn final : public engine::IPlatformSignIn {
 public:
  bool authenticates = false;
  std::string code = "one-time-code";
  int authentications = 0;

  void Activate() override {}
  void Authenticate(std::function<void(bool)> done) override {
    ++authentications;
    done(authenticates);
  }
  void RequestServerSideAccess(bool, std::function<void(const std::string&)> done) override { done(code); }
};

// A REST transport whose transfers the test fails by hand.
class ScriptedTransportForShell final : public engine::IHttpTransport {
 public:
  struct Sent {
    engine::HttpRequest request;
    engine::HttpFailureHandler onFailure;
  };
  engine::HttpRequestId Send(engine::HttpRequest request, engine::HttpReplyHandler,
                             engine::HttpFailureHandler onFailure) override {
    sent.push_back({std::move(request), std::move(onFailure)});
    // The id is the count after adding, so the first request gets 1.
    return sent.size();
  }
  void Cancel(engine::HttpRequestId) override {}
  void Poll() override {}
  void FailLast(const std::string& text) {
    // The handler is copied because it may call Send, which can reallocate the vector under a
    // reference. At least one request must have been sent.
    auto f = sent.back().onFailure;
    if (f) f(text);
  }
  std::vector<Sent> sent;
};

}  // namespace slugrace::testing
