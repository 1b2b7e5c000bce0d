/*
 * Keeps one game-flow object alive across scenes and decides which scene comes next. The flow
 * steps set subscribedMatch and currentState before they ask for a scene, so the new scene finds
 * both ready. Socket events keep an online match up to date, while the login state and the active
 * scene decide what becomes of an invitation code. Errors and questions share a single message
 * box. Outside work goes through the hooks in `services`, each tested before use because it may be
 * unset.
 */
#include "shell/GameManager.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/platform/Device.h"
#include "shell/DeepLinkManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Widget.h"
#include "model/GameData.h"
#include "model/SavesDataManager.h"
#include "online/SocketServer.h"
#include "simulation/SimulationManager.h"

namespace slugrace {

GameManager* GameManager::_instance = nullptr;
GameManager::OnLoginCompletedDelegate GameManager::OnLoginCompleted;

// The limits are exclusive: 1499 MB gives level 0, 1500 gives 1, and 2000 gives 2.
int QualityLevelForMemory(int systemMemoryMB) {
  if (systemMemoryMB < 1500) return 0;
  if (systemMemoryMB < 2000) return 1;
  return 2;
}

void GameManager::Awake() {
  // A second object removes itself and keeps isInstance false. The other lifecycle methods test
  // that flag, so the duplicate neither subscribes nor logs the player out nor clears _instance.
  if (_instance && _instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  _instance = this;
  isInstance = true;
  engine::DontDestroyOnLoad(gameObject());
  engine::TweenRunner::Ensure();
  // The cap is worked out once, from the curve, and only if the game data is loaded by the time
  // this object wakes.
  if (GameData::IsLoaded()) {
    GameSettings& s = GameData::Settings();
    s.slugTraceSpeedCapRuntime = s.slugTraceSpeedModifierCurve.Evaluate(1000.0f);
  }
}

void GameManager::OnEnable() {
  if (!isInstance) return;
  sceneChangedSub = engine::SceneManager::activeSceneChanged().Subscribe(
      [this](engine::Scene previous, engine::Scene next) { ChangedActiveScene(previous, next); });
  // A race that cannot be computed cannot go on: the player is taken back to the map.
  roundViewedSub = SocketServer::OnRoundViewed.Subscribe([this](const BCurrentStateInfo& i) { OnRoundViewed(i); });
  playerLeaveSub = SocketServer::OnPlayerLeaveMatch.Subscribe([this](const BUser& u) { OnPlayerLeaveMatch(u); });
  playerJoinSub = SocketServer::OnPlayerJoinMatch.Subscribe([this](const BUser& u) { OnPlayerJoinMatch(u); });
  socketDisconnectedSub =
      SocketServer::OnSocketDisconnected.Subscribe([this](const std::string& r) { OnSocketDisconnected(r); });
  socketConnectedSub = SocketServer::OnSocketConnected.Subscribe([this](bool c) { OnSocketConnect(c); });
  // The match's state is kept whichever screen is up: one that loads after a report reads it.
  matchStatusSub = SocketServer::OnMatchStatusChange.Subscribe([this](const MMatchState& s) {
    // Only an online match takes backend states; a local race is left untouched by what the
    // channel reports.
    if (subscribedMatch && subscribedMatch->matchType == MatchType::Online) subscribedMatch->RecordBackendState(s);
  });
  // An administrator's abort ends an online match wherever the player is in it.
  abortSub = SocketServer::OnMatchAbortByAdmin.Subscribe([this](const std::string&) {
    if (subscribedMatch && subscribedMatch->matchType == MatchType::Online) HandleRaceMatchAborted();
  });
  simulationFailedSub = SimulationManager::OnSimulationFailed.Subscribe([this](const std::string& message) {
    // Passing false keeps the login state: a failed race does not put the player offline.
    ShowGlobalErrorBox("RACE ABORTED", message,
                       {TextBoxButton("BACK TO MAP", [this] { AbortMatchAndReturnToWorldMap(false); })}, true);
  });
}

void GameManager::OnDisable() {
  // The handlers capture `this`, so each subscription made in OnEnable is dropped here; enabling
  // again makes them anew.
  sceneChangedSub = {};
  simulationFailedSub = {};
  roundViewedSub = {};
  playerLeaveSub = {};
  socketDisconnectedSub = {};
  socketConnectedSub = {};
  abortSub = {};
  matchStatusSub = {};
  playerJoinSub = {};
}

void GameManager::Start() {
  if (!isInstance) return;
  // The hook, when set, replaces the device's own memory figure.
  qualityLevel = QualityLevelForMemory(services.SystemMemoryMB ? services.SystemMemoryMB()
                                                                : engine::Device::SystemMemoryMB());
  engine::Device::SetQualityLevel(qualityLevel);
  quitVetoId = engine::Application::AddWantsToQuit([this] { return QuitVeto(); });
}

void GameManager::OnDestroy() {
  if (!isInstance) return;
  if (quitVetoId >= 0) engine::Application::RemoveWantsToQuit(quitVetoId);
  quitVetoId = -1;
  // The transition tweens capture `this` and would write into a destroyed object if they ran on.
  engine::tweens::Kill(this);
  if (_instance == this) _instance = nullptr;
}

void GameManager::OnApplicationQuit() {
  if (!isInstance) return;
  if (services.POST_Logout) services.POST_Logout();
}

bool GameManager::QuitVeto() {
  // The first request to quit during a match returns false and starts the leave; its end removes
  // this veto and quits again. `quitting` lets a second request through at once, so a player need
  // not wait for a slow answer.
  if (!subscribedMatch || quitting) return true;
  quitting = true;
  auto leaveThenQuit = [this] {
    if (quitVetoId >= 0) engine::Application::RemoveWantsToQuit(quitVetoId);
    quitVetoId = -1;
    engine::Application::Quit();
  };
  // Success and failure both quit, so an unreachable service cannot hold the game open.
  Event_UnsuscribeMatch(leaveThenQuit, leaveThenQuit);
  return false;
}

// ---- scenes -------------------------------------------------------------------------------

void GameManager::ChangeSceneNoTransition(std::string_view sceneName) {
  // Must be read before the load: ChangedActiveScene compares it with the new scene, for instance
  // to log in on the way from "Intro" to "Menu".
  prevSceneName = engine::SceneManager::GetActiveScene().name();
  engine::SceneManager::LoadScene(sceneName);
}

void GameManager::ChangeSceneWhitTransition(std::string_view sceneName) {
  // The tween ends long after this call returns, when the caller's string view may be gone, so the
  // name is copied.
  std::string name(sceneName);
  StartTransition([this, name] {
    prevSceneName = engine::SceneManager::GetActiveScene().name();
    engine::SceneManager::LoadScene(name);
  });
}

void GameManager::StartTransition(std::function<void()> onComplete) {
  started = true;
  // Ends a slide still under way, so that two tweens do not both write transitionX. The cover then
  // moves from -3840 to 0, and EndTransition carries it on to 3840.
  engine::tweens::Kill(this);
  transitionX = -3840.0f;
  transitionShown = true;
  auto apply = [this](float x) {
    transitionX = x;
    // The cover widget may be absent; transitionX is kept either way, so the tween still runs to
    // its end and calls onComplete.
    if (transitionTransform) {
      transitionTransform->rect.anchoredPosition.x = x;
      transitionTransform->SetActive(true);
    }
  };
  apply(transitionX);
  engine::tweens::To<float>([this] { return transitionX; }, apply, 0.0f, transitionTime)
      ->SetEase(transitionEaseIn)
      .SetUpdate(true)
      .SetTarget(this)
      .OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

void GameManager::EndTransition(std::function<void()> onComplete, float delay) {
  // Without an earlier StartTransition there is no cover to take away, and onComplete is not
  // called. `started` stays set from then on.
  if (!started) return;
  auto apply = [this](float x) {
    transitionX = x;
    if (transitionTransform) transitionTransform->rect.anchoredPosition.x = x;
  };
  engine::tweens::To<float>([this] { return transitionX; }, apply, 3840.0f, transitionTime)
      ->SetDelay(transitionOutDelay + delay)
      .SetEase(transitionEaseOut)
      .SetUpdate(true)
      .SetTarget(this)
      .OnComplete([this, onComplete = std::move(onComplete)] {
        // Called while the cover still counts as shown; it is hidden only afterwards.
        if (onComplete) onComplete();
        transitionShown = false;
        if (transitionTransform) transitionTransform->SetActive(false);
      });
}

void GameManager::ShowSlugSelector() {
  engine::SceneManager::LoadScene("SlugSelectionCanvasAdditive", engine::LoadSceneMode::Additive);
  // Set when the load is requested. HideSlugSelector clears it, so hiding twice unloads once.
  slugSelectorLoaded = true;
}

void GameManager::HideSlugSelector() {
  if (slugSelectorLoaded) engine::SceneManager::UnloadSceneAsync("SlugSelectionCanvasAdditive");
  slugSelectorLoaded = false;
}

void GameManager::ChangedActiveScene(engine::Scene, engine::Scene next) {
  if (engine::Time::timeScale() != 1.0f) engine::Time::SetTimeScale(1.0f);
  // The engine already put the time scale back; the music follows it either way.
  if (services.ChangeTimeScale) services.ChangeTimeScale(1.0f);
  // Login belongs to this one step: reaching "Menu" from another scene does not start it again.
  if (prevSceneName == "Intro" && next.name() == "Menu") Login();
  // Joining needs a signed-in player; offline the code waits for the next online login.
  if (next.name() == "WorldMap" && !IsPlayingOffline() && isDeepLinkCodeWaiting && !deepLinkCodeWaiting.empty())
    AbortMatchAndJoininvitation(deepLinkCodeWaiting);
  if (prevSceneName == "Menu" && services.DisableMusicFilters) services.DisableMusicFilters();
  ShowSaveDataNotice();
}

void GameManager::ShowSaveDataNotice() {
  // Never over another box: it waits for the next scene instead.
  if (!TextBox::errorQueue().empty()) return;
  const std::string notice = SavesDataManager::TakePlayerNotice();
  if (!notice.empty()) ShowGlobalErrorBox("SAVE DATA", notice, {TextBoxButton("OK")}, false);
}

// ---- flow steps -----------------------------------------------------------------------------

void GameManager::Event_IntroEnd() {
  currentState = GameState::Menu;
  ChangeSceneNoTransition("Menu");
}

void GameManager::Event_SuscribeMatch(const BMatch& match) {
  // Replaces any earlier match with a fresh one built from the service's data; the lobby reads it
  // once loaded.
  subscribedMatch = std::make_shared<RaceMatch>(match);
  currentState = GameState::MultiplayerGame;
  ChangeSceneNoTransition("Lobby");
}

void GameManager::SetLocalMatchAndPlay(std::shared_ptr<RaceMatch> match) {
  subscribedMatch = std::move(match);
  currentState = GameState::MultiplayerGame;
  ChangeSceneNoTransition("Race");
}

void GameManager::SetSinglePlayerMatchAndPlay(std::shared_ptr<RaceMatch> match) {
  subscribedMatch = std::move(match);
  currentState = GameState::SinglePlayerGame;
  ChangeSceneNoTransition("Race");
}

void GameManager::Event_StartMatch(const std::vector<PlayerDataRef>* playersList) {
  currentState = GameState::MultiplayerGame;
  // A null list keeps the players the match already has.
  if (playersList) SetMatchPlayers(*playersList);
  ChangeSceneNoTransition("Race");
}

void GameManager::StartSinglePlayerMode() {
  currentState = GameState::SinglePlayerGame;
  ChangeSceneWhitTransition("Map");
}

void GameManager::SetMatchPlayers(const std::vector<PlayerDataRef>& players) {
  if (!subscribedMatch) return;
  // `players` must not be the match's own list, which this would empty before the copy. The
  // entries are shared pointers, so InitMatch below resets the same player objects the caller
  // holds.
  subscribedMatch->players.clear();
  subscribedMatch->players = players;
  for (const PlayerDataRef& p : subscribedMatch->players)
    if (p) p->InitMatch();
}

void GameManager::Event_UnsuscribeMatch(std::function<void()> onComplete, std::function<void()> onFail) {
  // Nothing to leave is a leave done: a caller that navigates afterwards must not be stuck.
  if (!subscribedMatch) {
    if (onComplete) onComplete();
    return;
  }
  // The id is copied because the next line lets go of the match. The match is gone locally before
  // the service answers, so both callbacks already run without one.
  const int id = subscribedMatch->ID;
  subscribedMatch.reset();
  if (!services.POST_LeaveMatch) {
    // Nothing to tell a service that is not there: the leave ends as a failure at once.
    if (onFail) onFail();
    return;
  }
  // The empty-callback tests matter: calling an empty std::function throws.
  services.POST_LeaveMatch(
      id, [onComplete] { if (onComplete) onComplete(); },
      [onFail](const HandledError<>&) { if (onFail) onFail(); });
}

void GameManager::AbortMatchAndReturnToWorldMap(bool forceOfflineMode) {
  if (forceOfflineMode) {
    // Set before any scene change, so ChangedActiveScene already sees the player as offline and
    // does not join a waiting invitation.
    warningShown = false;
    loginState = LoginState::PlayingOffline;
    if (services.CloseSocket) services.CloseSocket();
  }
  if (subscribedMatch && subscribedMatch->matchType == MatchType::Online) {
    // Used for both outcomes: a leave that fails still brings the player back to the map.
    auto toMap = [this] { ChangeSceneWhitTransition("WorldMap"); };
    Event_UnsuscribeMatch(toMap, toMap);
  } else if (currentState == GameState::SinglePlayerGame && engine::SceneManager::IsRegistered("Map")) {
    // A race left from the single-player map goes back to that map.
    ChangeSceneWhitTransition("Map");
  } else {
    ChangeSceneWhitTransition("WorldMap");
  }
}

void GameManager::HandleRaceMatchAborted() {
  // The host gets no box about an abort.
  if (subscribedMatch && subscribedMatch->isPlayerHost) return;
  ShowGlobalErrorBox("RACE ABORTED", "Race has been aborted by host",
                     {TextBoxButton("BACK TO MAP",
                                    [this] {
                                      // The match is dropped on the press, not when the box opens,
                                      // so the screen behind the box can still read it. No leave
                                      // request is sent.
                                      subscribedMatch.reset();
                                      ChangeSceneWhitTransition("WorldMap");
                                    })},
                     true);
}

// ---- message box ----------------------------------------------------------------------------

TextBox* GameManager::ShowGlobalErrorBox(std::string_view title, std::string_view message,
                                         const std::vector<TextBoxButton>& textBoxButtons, bool hasPriority) {
  // The open box is closed first, whatever its priority, so currentTextBox refers to the newest
  // one.
  DestroyTextBox();
  TextBox* box = CreateTextBox(transform(), textBoxContent);
  currentTextBox = box;
  box->InitTextBox(title, message, textBoxButtons, hasPriority);
  return box;
}

void GameManager::DestroyTextBox() {
  // The player may have closed the box already, so the handle is asked before the pointer is used.
  if (TextBox* box = currentTextBox.get(); box && !currentTextBox.IsDestroyed()) box->Close();
  currentTextBox.reset();
}

void GameManager::Event_ShareDeepLink(const std::string& inviteCode) { DeepLinkManager::ShareDeepLink(inviteCode); }

void GameManager::DeepLinkManager_Event_DeepLinkActivation(const std::string& code) {
  const std::string scene = engine::SceneManager::GetActiveScene().name();
  // Before the login the code is only kept. The listener in DeepLinkManager joins it once an
  // online login completes.
  if (loginState == LoginState::NotLogged && (scene == "Intro" || scene == "Menu")) {
    SetDeepLinkCodeWaiting(true, code);
    return;
  }
  if (loginState == LoginState::PlayingOffline) {
    // LOGIN leads through "Intro" to "Menu", which starts the login again, and its completion
    // joins the code kept below. The code is kept as soon as the box opens, so CANCEL does not
    // discard it.
    ShowGlobalErrorBox("NOT LOGGED IN", " YOU MUST BE LOGGED IN TO JOIN AN ONLINE MATCH",
                       {TextBoxButton("CANCEL"), TextBoxButton("LOGIN", [this] { ChangeSceneNoTransition("Intro"); })},
                       false);
    SetDeepLinkCodeWaiting(true, code);
    return;
  }
  // In a scene outside this list, such as "Map", the code waits until "WorldMap" becomes active.
  if (scene != "WorldMap" && scene != "Lobby" && scene != "Race" && scene != "Result") {
    SetDeepLinkCodeWaiting(true, code);
    return;
  }
  // The new invitation replaces any kept one; otherwise the old code would be joined on the next
  // visit to "WorldMap".
  SetDeepLinkCodeWaiting(false, "");
  if (scene == "WorldMap") {
    AbortMatchAndJoininvitation(code);
    return;
  }
  // In "Lobby", "Race" and "Result" the player decides first. The button holds its own copy of the
  // code, since the reference may be gone by the time it is pressed.
  ShowGlobalErrorBox("JOIN MATCH", "DO YOU WANT TO LEAVE CURRENT MATCH AND JOIN INVITATION?",
                     {TextBoxButton("NO"), TextBoxButton("YES", [this, code] { AbortMatchAndJoininvitation(code); })},
                     false);
}

void GameManager::AbortMatchAndJoininvitation(const std::string& code) {
  // Lowered before the call, so a scene change or login set off by the join does not start it
  // again. Clearing the text here would also empty `code`, because ChangedActiveScene passes
  // deepLinkCodeWaiting itself by reference.
  isDeepLinkCodeWaiting = false;  // the code text stays
  if (services.AbortMatchAndJoininvitation) services.AbortMatchAndJoininvitation(code);
}

void GameManager::Log(std::string_view text) {
  if (services.Log) services.Log(text);
}

void GameManager::UI_Event_OnWarningButtonPressed() {
  // Requests and the socket can fail separately, so one press runs whichever retries are set.
  if (ConnectionWarningAction) ConnectionWarningAction();
  if (SocketWarningAction) SocketWarningAction();
}

void GameManager::SetConnectionLost(ConnectionState state) {
  // A repeated report changes nothing, so a box the player has cancelled does not reopen with each
  // failure. connectionKnown lets the first report through even if it equals the initial state.
  if (connectionKnown && state == connectionState) return;
  connectionKnown = true;
  connectionState = state;
  switch (state) {
    case ConnectionState::Connected:
      connectionWarning = false;
      // The icon has two causes: with the requests working again it still stays while the socket
      // has its own warning.
      warningShown = socketWarning;
      // Only the box this state opened goes: a "RACE ABORTED" shown meanwhile stays.
      if (TextBox* box = connectionLostBox.get(); box && !connectionLostBox.IsDestroyed()) {
        // Forgotten before it closes, so DestroyTextBox does not handle the same box again.
        if (currentTextBox.get() == box) currentTextBox.reset();
        box->Close();
      }
      connectionLostBox.reset();
      ConnectionWarningAction = nullptr;
      break;
    case ConnectionState::Reconnecting:
      // Only the icon appears while reconnecting; a box comes with NotConnected.
      connectionWarning = true;
      warningShown = true;
      break;
    case ConnectionState::NotConnected: {
      connectionWarning = true;
      warningShown = true;
      // Outlives the box: after CANCEL the icon can still retry, until Connected clears the
      // action.
      ConnectionWarningAction = [this] {
        if (services.RetryLastFailedRequest) services.RetryLastFailedRequest();
      };
      std::vector<TextBoxButton> buttons;
      buttons.emplace_back("RETRY", [this] {
        if (services.RetryLastFailedRequest) services.RetryLastFailedRequest();
      });
      buttons.emplace_back("CANCEL");
      buttons.emplace_back("RESET IN OFFLINE MODE", [this] {
        warningShown = false;
        loginState = LoginState::PlayingOffline;
        // Offline means offline: a later drop of the channel must not ask again.
        if (services.CloseSocket) services.CloseSocket();
        // The lines above already did what forceOfflineMode would do, hence false.
        AbortMatchAndReturnToWorldMap(false);
      });
      connectionLostBox = ShowGlobalErrorBox("CONNECTION LOST", "You are not connected", buttons, true);
      break;
    }
  }
}

// ---- match events -----------------------------------------------------------------------------

void GameManager::OnRoundViewed(const BCurrentStateInfo& info) { playersIDWhoViewed.push_back(info.id_player); }

void GameManager::OnPlayerJoinMatch(const BUser& user) {
  // Until the match starts its list is the lobby's: a lobby still loading finds the joiner there.
  if (!subscribedMatch || subscribedMatch->matchType != MatchType::Online ||
      subscribedMatch->currentMatchBackendStatus == "playing")
    return;
  // The new id is one above the highest in use: ids 1, 2 and 4 give 5, where counting the players
  // would give 4 again. An empty list gives 1.
  int highest = 0;
  for (const PlayerDataRef& p : subscribedMatch->players) {
    // A join reported twice, or for a player already listed, adds nobody.
    if (p && p->racePlayerID == user.id) return;
    if (p) highest = std::max(highest, p->id_client);
  }
  subscribedMatch->players.push_back(std::make_shared<PlayerData>(user, highest + 1));
}

void GameManager::OnPlayerLeaveMatch(const BUser& user) {
  if (!subscribedMatch || subscribedMatch->matchType != MatchType::Online) return;
  for (const PlayerDataRef& p : subscribedMatch->players) {
    if (p && p->racePlayerID == user.id) {
      // The player is marked, not removed, so the others keep their places and ids.
      p->SetDisconnected();
      return;
    }
  }
}

void GameManager::OnSocketDisconnected(const std::string&) {
  socketIsConnected = false;
  // A second drop replaces the running wait, so one routine at most owns the reconnection flag.
  if (reconnectRoutine.IsRunning()) StopCoroutine(reconnectRoutine);
  if (isActiveAndEnabled()) reconnectRoutine = StartCoroutine(SocketReconnectingRoutine());
}

engine::Routine GameManager::SocketReconnectingRoutine() {
  // Stays true while the status is 3, looked at once per frame; any other status ends the wait.
  socketIsTryingReconnection = true;
  while (GetConnectionStatus() == 3) co_await engine::NextFrame();
  socketIsTryingReconnection = false;
}

void GameManager::OnSocketConnect(bool) {
  socketIsConnected = true;
  // Cleared here as well, because the routine stopped below never reaches the line that clears it.
  socketIsTryingReconnection = false;
  if (reconnectRoutine.IsRunning()) StopCoroutine(reconnectRoutine);
}

}  // namespace slugrace
