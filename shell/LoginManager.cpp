/*
 * Takes the player from authentication to a connected match event channel. LogIn signs in,
 * encrypts the player id into a token and posts it; the reply handler checks the version and
 * passes the user to PlayerManager, whose success starts StartSocketServerRoutine. The coroutines
 * and the event handlers meet in member flags: authentication events write signedIn, and the
 * socket event writes socketServerConnected, which the last routine polls. The order of the steps
 * matters, since each one needs what the step before it produced.
 */
#include "shell/LoginManager.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/log/Log.h"
#include "engine/platform/StoredSettings.h"
#include "model/TextUtil.h"
#include "online/Server.h"
#include "online/ServiceConfig.h"
#include "online/SocketServer.h"
#include "shell/GPManager.h"
#include "shell/GameManager.h"
#include "shell/OverlayPanel.h"
#include "shell/PlayerManager.h"

namespace slugrace {

namespace {

// Throws on text that is not a number, so that the single catch in CheckClientVersion turns a bad
// part into VersionCheck::Error.
int VersionPart(std::string_view part) {
  auto v = text::ParseInt(part);
  if (!v) throw std::invalid_argument("not a number: " + std::string(part));
  return *v;
}

// Shared by a waiting coroutine and the service's callback through a shared_ptr, so a late answer
// still writes to live memory if the coroutine is gone.
struct AuthWait {
  bool done = false;
  std::optional<engine::AuthError> error;
};

}  // namespace

VersionCheck CheckClientVersion(const BLoginUser* user, std::string_view appVersion) {
  std::string server = "0.0.0";
  if (user) {
    for (const BGameStats& s : user->game_stats) {
      if (s.stat_name == "game_version") {
        server = s.stat_value;
        break;
      }
    }
  }
  const auto serverParts = text::Split(server, '.');
  const auto appParts = text::Split(appVersion, '.');
  if (serverParts.size() != 3 || appParts.size() != 3) {
    engine::Log::Warning("CLIENT VERSION NOT PARSED");
    return VersionCheck::NotParsed;
  }
  try {
    const int appMajor = VersionPart(appParts[0]), serverMajor = VersionPart(serverParts[0]);
    if (appMajor < serverMajor) return VersionCheck::MajorUpdate;
    const int appMinor = VersionPart(appParts[1]), serverMinor = VersionPart(serverParts[1]);
    // A newer major already outranks any minor of the service.
    if (appMajor == serverMajor && appMinor < serverMinor) return VersionCheck::MinorUpdate;
    // Parsed only to reject text: 1.4.x against 1.4.0 ends as Error instead of UpToDate.
    VersionPart(appParts[2]);
    VersionPart(serverParts[2]);
    return VersionCheck::UpToDate;
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("ERROR IN VERSION CHECK: ") + e.what());
    return VersionCheck::Error;
  }
}

void LoginManager::OnEnable() {
  socketSub_ = SocketServer::OnSocketConnected.Subscribe([this](bool connected) { OnSocketConnected(connected); });
}

void LoginManager::OnDisable() { socketSub_ = {}; }

void LoginManager::ShowLoginPanel() {
  panelShown_ = true;
  if (loginCanvas) {
    loginCanvas->Show(true);
    if (loginCanvas->title) loginCanvas->title->text = "SIGNING IN";
  }
}

void LoginManager::CloseLoginPanel() {
  panelShown_ = false;
  if (loginCanvas) loginCanvas->Show(false);
}

void LoginManager::SetAccountLabel(std::string label) {
  accountLabel_ = std::move(label);
  if (loginCanvas && loginCanvas->line1) loginCanvas->line1->text = accountLabel_;
}

void LoginManager::SetStatus(std::string_view) {
  status_.clear();
  if (loginCanvas && loginCanvas->line2) loginCanvas->line2->text.clear();
}

// A null pointer clears the text, which LogIn uses to remove the message of an earlier attempt.
void LoginManager::SetException(const engine::AuthError* ex) {
  exception_ = ex ? "AuthError: " + ex->message : std::string();
  if (loginCanvas && loginCanvas->line3) loginCanvas->line3->text = exception_;
}

// A failed attempt is only logged here. The login learns of it through the timeout in
// StartSocketServerRoutine.
void LoginManager::OnSocketConnected(bool isConnected) {
  socketServerConnected = isConnected;
  if (isConnected) {
    serverLoggedIn = true;
  } else {
    engine::Log::Warning("SOCKET SERVER CONNECTION ATTEMPT FAILED");
  }
}

// Draws a new IV for each call, so the same player id gives a different token each time. The IV is
// cleared first and assigned only after the encryption has worked, so the caller never gets an IV
// without a token. Its characters are used directly as the cipher's 16 IV bytes, so the text must
// be sent on unchanged.
std::optional<std::string> LoginManager::AESEncryption(std::string_view inputData, std::string& iv) const {
  iv.clear();
  if (applicationKey.size() != ServiceConfig::kKeyLength) return std::nullopt;
  auto text = engine::SecureRandomText(kIvAlphabet, engine::kAesBlockBytes);
  if (!text) return std::nullopt;
  auto bytes = [](std::string_view s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  auto cipher = engine::Aes256CbcEncrypt(bytes(applicationKey), bytes(*text), bytes(inputData));
  if (!cipher) return std::nullopt;
  iv = *text;
  return engine::Base64Encode(*cipher);
}

// Reports through members: signedIn on success, anonymousFailure_ otherwise, which LogIn adds to
// its error text. An error that CountsAsSignedIn accepts is handled as success, even if its
// message was put on the panel just before.
engine::Routine LoginManager::SignInAnonymouslyAsync() {
  anonymousFailure_.reset();
  if (!auth) {
    anonymousFailure_ = engine::AuthError{0, "no authentication service", false};
    co_return;
  }
  auto wait = std::make_shared<AuthWait>();
  auth->SignInAnonymously([wait](const std::optional<engine::AuthError>& e) {
    wait->error = e;
    wait->done = true;
  });
  while (!wait->done) co_await engine::NextFrame();
  if (wait->error && wait->error->requestFailure) {
    engine::Log::Warning("Anonymous sign-in failed: " + wait->error->message);
    SetStatus("");
    SetException(&*wait->error);
  }
  if (!wait->error || CountsAsSignedIn(*wait->error)) {
    // The stored flag alone decides the label and crossPlatformSignedIn here; the sign-in call is
    // the same for both kinds of account.
    const bool linked = engine::StoredSettings::GetInt("LinkedAccount", 0) != 0;
    crossPlatformSignedIn = linked;
    SetAccountLabel(linked ? "LINKED ACCOUNT" : "ANONYMOUS ACCOUNT");
    signedIn = true;
    co_return;
  }
  anonymousFailure_ = wait->error;
}

engine::Routine LoginManager::LogIn(PlayerManager* playerManager, OnSignInSucceded success, OnSignInFailed failure,
                                    OnWrongVersion wrongVersion, bool* result) {
  auto fail = [failure](const std::string& text) {
    if (failure) failure(text);
  };
  ShowLoginPanel();
  serverLoggedIn = false;
  SetStatus("");
  SetException(nullptr);
  // Written before the first check, so each early exit below leaves it false.
  if (result) *result = false;
  if (!socketServer) {
    fail("NO SOCKET SERVER COMPONENT FOUND");
    co_return;
  }
  co_await engine::WaitForSecondsRealtime(0.1f);
  if (auth) {
    // A shared flag, because the callback may run after this frame of the coroutine has been left.
    auto initialised = std::make_shared<bool>(false);
    auth->Initialize([initialised] { *initialised = true; });
    while (!*initialised) co_await engine::NextFrame();
  }
  co_await engine::WaitForSecondsRealtime(0.1f);

  if (auth) {
    // Takes the current state as the starting value; the subscriptions below then keep signedIn up
    // to date. They are stored in members, so a new login replaces the handlers of the one before.
    signedIn = auth->IsSignedIn();
    signedInSub_ = auth->SignedIn.Subscribe([this] { signedIn = true; });
    failedSub_ = auth->SignInFailed.Subscribe([this](int code) {
      engine::Log::Warning("Sign in failed with error code: " + std::to_string(code));
      signedIn = false;
    });
    signedOutSub_ = auth->SignedOut.Subscribe([this] {
      engine::Log::Info("Player signed out!");
      signedIn = false;
    });
    expiredSub_ = auth->Expired.Subscribe([this] {
      engine::Log::Info("Player session expired!");
      signedIn = false;
    });
  }

  const bool hasLinkedAccount = engine::StoredSettings::GetInt("LinkedAccount", 0) != 0;
  if (!hasLinkedAccount) {
    engine::Log::Info("NO LINKED ACCOUNT FOUND");
    // With an existing session token the anonymous sign-in goes first, and the same flag tells the
    // Google Play step that a link is required.
    const bool linkRequired = auth && auth->SessionTokenExists();
    if (linkRequired) co_await SignInAnonymouslyAsync();
    bool platformResult = false;
    if (googlePlayManager) co_await googlePlayManager->SignInWithGooglePlay(linkRequired, platformResult);
    if (platformResult) {
      crossPlatformSignedIn = true;
      SetAccountLabel("LINKED ACCOUNT");
    } else if (signedIn) {
      crossPlatformSignedIn = false;
    }
    // Only a warning: if the anonymous sign-in worked and the platform one did not, the login goes
    // on with the anonymous account.
    if (platformResult != signedIn)
      engine::Log::Warning("SOMETHING WRONG IN GOOGLE SIGN IN PROCESS: can't link account?");
  }
  // For a linked account this is the first sign-in of the sequence. Otherwise it is the fallback
  // when the steps above left signedIn false.
  if (hasLinkedAccount || !signedIn) co_await SignInAnonymouslyAsync();
  if (!signedIn) {
    // Also a fault of the service's own library ends here, so the player always gets the box.
    std::string why = "AUTHENTICATION SERVICE NOT REACHABLE";
    if (anonymousFailure_) why += ": " + anonymousFailure_->message;
    fail(why);
    co_return;
  }
  co_await engine::WaitForSecondsRealtime(0.8f);

  std::string iv;
  const std::optional<std::string> token = AESEncryption(auth ? auth->PlayerId() : std::string(), iv);
  if (!token) {
    fail("SERVER LOGIN ERROR: cannot make the application token (is the application key 32 characters?)");
    co_return;
  }
  Server* server = Server::Instance();
  if (!server) {
    fail("SERVER LOGIN ERROR: no service client");
    co_return;
  }
  engine::Log::Info("CONNECTING TO SERVER...");
  // The reply can arrive after this component is destroyed, so the handlers hold a Ref and check
  // it instead of capturing this.
  engine::Ref<LoginManager> self(this);
  // A blocking request may report one failure twice; the login hears of its outcome once.
  auto settled = std::make_shared<bool>(false);
  server->POST_LoginAnonymous(
      *token, iv, true,
      [self, playerManager, success, failure, wrongVersion, settled](const BLoginUser& user) {
        LoginManager* me = self.get();
        if (!me || std::exchange(*settled, true)) return;
        if (user.id == 0) engine::Log::Warning("USER IS NULL");
        const VersionCheck check = CheckClientVersion(user.id == 0 ? nullptr : &user, engine::Application::version());
        // MajorUpdate is the one result that stops the login. MinorUpdate shows a box and carries
        // on, as do NotParsed and Error, which have already logged a warning.
        if (check == VersionCheck::MajorUpdate) {
          if (wrongVersion) wrongVersion("");
          return;
        }
        if (check == VersionCheck::MinorUpdate) {
          if (GameManager* gm = GameManager::Instance())
            gm->ShowGlobalErrorBox("MINOR UPDATE",
                                   "A NEW VERSION OF SLUGRACE HAS BEEN RELEASED. \r\nYOU WILL NOT BE ABLE TO JOIN "
                                   "MATCHES OF PLAYERS WHO OWN THE NEW VERSION.\r\nPLEASE CONSIDER UPDATING THE GAME "
                                   "FROM THE STORE.",
                                   {TextBoxButton("OK")}, false);
        }
        engine::Log::Info("GET PROFILE...");
        if (!playerManager) {
          if (failure) failure("LOGINFAIL: Cannot Get profile: no player");
          return;
        }
        // Copied because user is only a reference here, while the profile callback that needs the
        // address may run later.
        const std::string address = user.socket_server;
        playerManager->GetProfileAndProcessUser(
            user,
            [self, address, success, failure](int userID) {
              if (LoginManager* m = self.get())
                m->StartCoroutine(m->StartSocketServerRoutine(userID, address, success, failure));
            },
            [failure](const std::string& error) {
              if (failure) failure(error);
            });
      },
      [failure, settled](const HandledError<>& e) {
        if (std::exchange(*settled, true)) return;
        if (failure) failure("SERVER LOGIN ERROR: " + e.message);
      });
  // Says that the request was handed over, not that the login worked. If the request blocks, the
  // outcome actions may already have run by now.
  if (result) *result = true;
}

// The address and the actions are taken by value because the coroutine goes on after its caller
// has returned, when references to the caller's variables would dangle.
engine::Routine LoginManager::StartSocketServerRoutine(int userID, std::string address, OnSignInSucceded success,
                                                       OnSignInFailed failure) {
  engine::Log::Info("START SOCKET...");
  // Cleared before connecting, or a true left from an earlier connection would end the wait at
  // once.
  socketServerConnected = false;
  if (!ServiceConfig::IsAllowedAddress(address)) {
    if (failure) failure("Cannot connect to socket server: the address must use wss:// (plain ws:// only on this machine)");
    co_return;
  }
  float timer = socketServerTimeOut;
  // The service checks that the channel's user id and the REST session belong together.
  if (Server* server = Server::Instance()) socketServer->SetSessionCookie(server->SessionCookie());
  socketServer->StartSocketServer(userID, address);
  // Ends on connection or when the time is used up: with 8 seconds and frames of 0.1 s, after
  // about 80 frames. A reported connection failure does not shorten the wait.
  while (!socketServerConnected && timer > 0.0f) {
    co_await engine::NextFrame();
    timer -= engine::Time::deltaTime();
  }
  if (timer <= 0.0f) {
    if (failure) failure("Cannot connect to socket server: TIMEOUT");
    co_return;
  }
  socketServerConnected = true;
  serverLoggedIn = true;
  CloseLoginPanel();
  engine::Log::Info("ALL LOGINS COMPLETED");
  // Reached only with the channel connected and the panel closed, so the caller can move on from
  // the login screen; the argument tells it whether the account is linked.
  if (success) success(crossPlatformSignedIn);
}

engine::Routine LoginManager::SignInWithFacebookAsync(std::string accessToken) {
  // No social network sign-in exists on this platform; kept for the flow's shape.
  (void)accessToken;
  SetStatus("");
  co_return;
}

void LoginManager::GetPlayerName() {
  if (auth) auth->GetPlayerName([](const std::string&) {});
}

}  // namespace slugrace
