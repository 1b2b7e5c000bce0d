#pragma once
// The one long-lived game-flow object: game, login and connection states, the subscribed
// match, scene changes with and without the sliding panel, the global message box, and the
// match events that concern the whole match. Kept across every scene load.
//
// What it calls in the service, the login flow, the socket and the music goes through
// ShellServices, which the online, login and music pieces fill; without them the game plays
// offline (a leave request fails at once, so the flow still reaches its scene).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/events/Event.h"
#include "engine/tween/Ease.h"
#include "model/ModelTypes.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "shell/TextBox.h"

namespace engine {
class Widget;
}

namespace slugrace {

class PlayerManager;
class LoginManager;
class SocketServer;
class DeepLinkManager;
class Logger;

enum class GameState : int { Menu = 0, SinglePlayerGame = 1, MultiplayerGame = 2 };
enum class LoginState : int { NotLogged = 0, PlayingOffline = 1, ConnectedAnonymously = 2, ConnectedLinkedAccount = 3 };
enum class ConnectionState : int { NotConnected = 0, Reconnecting = 1, Connected = 2 };

// The later pieces the game-flow object calls; each member may stay empty.
struct ShellServices {
  // "match/leave" with the match id.
  std::function<void(int matchId, std::function<void()> onComplete, std::function<void(const HandledError<>&)> onFail)>
      POST_LeaveMatch;
  std::function<void()> POST_Logout;
  std::function<void()> RetryLastFailedRequest;
  // The match event channel's status (3 while reconnecting).
  std::function<int()> GetConnectionStatus;
  // The login when no LoginManager is set (tests).
  std::function<void()> Login;
  // Closes the match event channel for good (offline play).
  std::function<void()> CloseSocket;
  std::function<void(const std::string& code)> AbortMatchAndJoininvitation;
  // The music follows a new time scale; the menu's music filters go off.
  std::function<void(float timeScale)> ChangeTimeScale;
  std::function<void()> DisableMusicFilters;
  // A line for the on-screen log.
  std::function<void(std::string_view)> Log;
  // System memory in MB, for the quality level.
  std::function<int()> SystemMemoryMB;
};

class GameManager : public engine::Component {
 public:
  using OnLoginCompletedDelegate = engine::Event<LoginState>;
  static OnLoginCompletedDelegate OnLoginCompleted;

  static GameManager* Instance() { return _instance; }

  ShellServices services;

  // The companions on the same persistent object (none in tests that do not need them).
  PlayerManager* playerManager = nullptr;
  LoginManager* loginManager = nullptr;
  SocketServer* socket = nullptr;
  DeepLinkManager* deepLinkManager = nullptr;
  Logger* logger = nullptr;

  // Scene content of "Intro": the box container and the transition panel (none: headless).
  engine::Widget* textBoxContent = nullptr;
  engine::Widget* transitionTransform = nullptr;
  float transitionTime = 0.5f;
  float transitionOutDelay = 0.2f;
  engine::Ease transitionEaseIn = engine::Ease::InCubic;
  engine::Ease transitionEaseOut = engine::Ease::OutCubic;

  // ---- accessors ----
  PlayerManager* CurrentPlayer() const { return playerManager; }
  LoginState CurrentLoginState() const { return loginState; }
  void SetLoginState(LoginState state) { loginState = state; }
  bool IsPlayingOffline() const { return static_cast<int>(loginState) < 2; }
  ConnectionState GetConnectionState() const { return connectionState; }
  GameState GetGameState() const { return currentState; }
  const std::shared_ptr<RaceMatch>& GetSubscribedMatch() const { return subscribedMatch; }
  const std::vector<int>& GetPlayersWhoViewed() const { return playersIDWhoViewed; }
  const std::vector<BNews>& GetNews() const { return newsToShow; }
  int GetConnectionStatus() const { return services.GetConnectionStatus ? services.GetConnectionStatus() : 0; }
  const std::string& PrevSceneName() const { return prevSceneName; }
  bool WarningShown() const { return warningShown; }
  int QualityLevel() const { return qualityLevel; }
  // The panel's anchored x and whether it is shown.
  float TransitionX() const { return transitionX; }
  bool TransitionShown() const { return transitionShown; }
  TextBox* CurrentTextBox() const { return currentTextBox.get(); }
  bool SocketIsConnected() const { return socketIsConnected; }
  bool SocketIsTryingReconnection() const { return socketIsTryingReconnection; }

  // ---- scene changes ----
  void ChangeSceneNoTransition(std::string_view sceneName);
  void ChangeSceneWhitTransition(std::string_view sceneName);
  void StartTransition(std::function<void()> onComplete);
  void EndTransition(std::function<void()> onComplete, float delay);
  void ChangeSceneToMainMode() { ChangeSceneWhitTransition("WorldMap"); }
  // The slug selection overlay, loaded on top of the current scene.
  void ShowSlugSelector();
  void HideSlugSelector();
  bool SlugSelectorLoaded() const { return slugSelectorLoaded; }

  // ---- login ----
  // Signs the player in (the failure and update boxes included); RETRY runs it again.
  void Login();
  // Offline play: the saved worlds and roster, then OnLoginCompleted(PlayingOffline).
  void PlayOffline();
  // The subscribed match's id, when there is one.
  std::optional<int> SubscribedMatchId() const;

  // ---- flow steps ----
  void Event_IntroEnd();
  void Event_SuscribeMatch(const BMatch& match);
  void SetLocalMatchAndPlay(std::shared_ptr<RaceMatch> match);
  void SetSinglePlayerMatchAndPlay(std::shared_ptr<RaceMatch> match);
  void SetTestMatchAndPlay(std::shared_ptr<RaceMatch> match) { SetSinglePlayerMatchAndPlay(std::move(match)); }

  // Screams recorded on the slug picker outlive the scenes of the match they were made for; the
  // results step lets them go when the match ends.
  void PreserveRecordedAudio(SoundClipRef clip) {
    if (!recordedAudioPreserver) recordedAudioPreserver.emplace();
    recordedAudioPreserver->push_back(std::move(clip));
  }
  void UnloadPreservedRecordedAudio() {
    if (recordedAudioPreserver) recordedAudioPreserver->clear();
  }
  std::optional<std::vector<SoundClipRef>> recordedAudioPreserver;
  void Event_StartMatch(const std::vector<PlayerDataRef>* playersList);
  void Event_StartRound() { ChangeSceneNoTransition("Race"); }
  void StartSinglePlayerMode();
  void ExitMatch() { subscribedMatch.reset(); }
  void SetMatchPlayers(const std::vector<PlayerDataRef>& players);
  void Event_UnsuscribeMatch(std::function<void()> onComplete, std::function<void()> onFail);
  void AbortMatchAndReturnToWorldMap(bool forceOfflineMode);
  void HandleRaceMatchAborted();

  // ---- message box ----
  TextBox* ShowGlobalErrorBox(std::string_view title, std::string_view message,
                              const std::vector<TextBoxButton>& textBoxButtons, bool hasPriority);
  void DestroyTextBox();

  void Log(std::string_view text);
  void SetNews(std::vector<BNews> news) { newsToShow = std::move(news); }
  void ResetNews() { newsToShow.clear(); }
  void ResetPlayersWhoViewed() { playersIDWhoViewed.clear(); }
  void UI_Event_OnWarningButtonPressed();
  void SetConnectionLost(ConnectionState state);
  void SaveData() {}
  void ExitApplication() { isApplicationCurrentlyFocused = false; }
  void EnterApplication() { isApplicationCurrentlyFocused = true; }
  bool IsApplicationCurrentlyFocused() const { return isApplicationCurrentlyFocused; }
  bool IsIOSMuteSwitchOn() const { return false; }
  // The pending invitation code (the invitation piece sets and clears it).
  void SetDeepLinkCodeWaiting(bool waiting, std::string code) {
    isDeepLinkCodeWaiting = waiting;
    deepLinkCodeWaiting = std::move(code);
  }
  bool IsDeepLinkCodeWaiting() const { return isDeepLinkCodeWaiting; }
  const std::string& DeepLinkCodeWaiting() const { return deepLinkCodeWaiting; }
  // The lobby's share button.
  void Event_ShareDeepLink(const std::string& inviteCode);
  // An invitation code from a link: join now, ask first, or keep it for later.
  void DeepLinkManager_Event_DeepLinkActivation(const std::string& code);
  // Leaves the current online match, if any, and joins the invited one (services do the requests).
  void AbortMatchAndJoininvitation(const std::string& code);

  // ---- match events (the channel's handlers call these) ----
  void OnRoundViewed(const BCurrentStateInfo& info);
  void OnPlayerJoinMatch(const BUser& user);
  void OnPlayerLeaveMatch(const BUser& user);
  void OnSocketDisconnected(const std::string& reason);
  void OnSocketConnect(bool connected);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override { isApplicationCurrentlyFocused = !paused; }
  void OnApplicationQuit() override;

 private:
  void ChangedActiveScene(engine::Scene previous, engine::Scene next);
  // A save that had to be kept aside is told to the player at the next scene change.
  void ShowSaveDataNotice();
  engine::Routine SocketReconnectingRoutine();
  bool QuitVeto();

  static GameManager* _instance;

  GameState currentState = GameState::Menu;
  LoginState loginState = LoginState::NotLogged;
  ConnectionState connectionState = ConnectionState::NotConnected;
  // Nothing is known of the connection until the REST client first reports: its first
  // NotConnected must show the box even though the stored value already reads NotConnected.
  bool connectionKnown = false;
  bool offlineReasonTold = false;
  engine::Ref<TextBox> connectionLostBox;
  engine::EventSubscription roundViewedSub, playerLeaveSub, socketDisconnectedSub, socketConnectedSub, abortSub,
      matchStatusSub, playerJoinSub;
  engine::Ref<TextBox> currentTextBox;
  float transitionX = -3840.0f;
  bool transitionShown = false;
  bool socketIsConnected = false;
  bool socketIsTryingReconnection = false;
  bool isDeepLinkCodeWaiting = false;
  std::string deepLinkCodeWaiting;
  std::shared_ptr<RaceMatch> subscribedMatch;
  bool isApplicationCurrentlyFocused = true;
  std::vector<BNews> newsToShow;
  std::vector<int> playersIDWhoViewed;
  std::string prevSceneName;
  bool started = false;
  engine::RoutineHandle reconnectRoutine;
  bool slugSelectorLoaded = false;
  bool connectionWarning = false;
  bool socketWarning = false;
  bool warningShown = false;
  std::function<void()> ConnectionWarningAction;
  std::function<void()> SocketWarningAction;
  int qualityLevel = 2;
  bool isInstance = false;
  engine::EventSubscription sceneChangedSub;
  engine::EventSubscription simulationFailedSub;
  int quitVetoId = -1;
  bool quitting = false;
};

// The rendering quality level for a device memory in MB.
int QualityLevelForMemory(int systemMemoryMB);


}  // namespace slugrace
