// GameManager's part of the login: it starts the sequence and owns its boxes and the offline path.
#include <utility>

#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "shell/GameManager.h"
#include "shell/LoginManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

// Three ways out: with a companion missing, the services hook stands in; with a reason set in
// unavailableReason, play goes offline at once; otherwise LogIn runs as a coroutine and ends
// through the callbacks built here.
void GameManager::Login() {
  if (!loginManager || !playerManager) {
    if (services.Login) services.Login();
    return;
  }
  if (!loginManager->unavailableReason.empty()) {
    // Said once per run; every later login goes straight to offline play.
    if (!std::exchange(offlineReasonTold, true)) {
      engine::Log::Warning("PLAYING OFFLINE: " + loginManager->unavailableReason);
      Log("PLAYING OFFLINE: " + loginManager->unavailableReason);
    }
    PlayOffline();
    return;
  }
  // The callbacks run later, from the coroutine or a button press, so each asks the Ref for the
  // object again and does nothing once it is gone.
  engine::Ref<GameManager> self(this);
  auto offline = [self] {
    if (GameManager* gm = self.get()) gm->PlayOffline();
  };
  auto retry = [self] {
    if (GameManager* gm = self.get()) gm->Login();
  };
  // The state is stored before the event is raised, so listeners reading CurrentLoginState() see
  // the new value. Both outcomes are 2 or above, which makes IsPlayingOffline() false.
  auto success = [self](bool linkedAccount) {
    GameManager* gm = self.get();
    if (!gm) return;
    gm->loginState = linkedAccount ? LoginState::ConnectedLinkedAccount : LoginState::ConnectedAnonymously;
    if (gm->playerManager) gm->playerManager->SetSignedIn(true);
    // A pending invitation is joined by the invitation piece as this is raised.
    OnLoginCompleted.Invoke(gm->loginState);
  };
  // offline and retry are captured by copy because Login() has returned by the time a button is
  // pressed.
  auto failure = [self, offline, retry](const std::string& error) {
    engine::Log::Warning(error);
    if (GameManager* gm = self.get())
      gm->ShowGlobalErrorBox("LOGIN FAILED", "CANNOT CONNECT TO SERVER:\n In offline mode you can only play local matches",
                             {TextBoxButton("PLAY OFFLINE", offline), TextBoxButton("RETRY", retry)}, true);
  };
  auto wrongVersion = [self, offline](const std::string&) {
    if (GameManager* gm = self.get())
      gm->ShowGlobalErrorBox("MAJOR UPDATE",
                             "A MAJOR UPDATE OF SLUGRACE HAS BEEN RELEASED.\r\nPLEASE INSTALL THE NEW VERSION FROM THE "
                             "STORE TO PLAY THE GAME.",
                             {TextBoxButton("PLAY OFFLINE", offline),
                              TextBoxButton("CLOSE", [] { engine::Application::Quit(); })},
                             true);
  };
  // No coroutine is started on a disabled component; the failure box opens directly, and its RETRY
  // comes back to this check.
  if (!loginManager->isActiveAndEnabled()) {
    failure("NO LOGIN COMPONENT ENABLED");
    return;
  }
  loginManager->StartCoroutine(loginManager->LogIn(playerManager, success, failure, wrongVersion));
}

// Saves are loaded before the event is raised, so its listeners find the worlds and roster in
// place. Without companions the state still changes and the event still fires.
void GameManager::PlayOffline() {
  loginState = LoginState::PlayingOffline;
  if (services.CloseSocket) services.CloseSocket();
  if (loginManager) loginManager->CloseLoginPanel();
  if (playerManager) {
    playerManager->SetSignedIn(false);
    playerManager->LoadWorldsFromSaves();
    playerManager->LoadSlugRoasterFromSaves();
  }
  OnLoginCompleted.Invoke(LoginState::PlayingOffline);
}

std::optional<int> GameManager::SubscribedMatchId() const {
  if (!subscribedMatch) return std::nullopt;
  return subscribedMatch->ID;
}

}  // namespace slugrace
