#pragma once
// The world map hub, scene "WorldMap": a state machine decides what each press does, slides
// headers, footers and tabs in and out, and hands over to the game-flow object to start a
// local match, an online match or a developer test match. While it is enabled the slug
// collection overlay is loaded on top of it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "model/ServiceRecords.h"
#include "screens/DefaultLevel.h"
#include "screens/HubPlayer.h"
#include "screens/MatchSettings.h"
#include "screens/WorldMapState.h"

namespace engine {
class Button;
class Image;
class InputField;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class LevelsSelectionUI;
class NewsPanelUI;
class PublicRoomsUI;
class RaceMatch;
class ScrollRectCenterOnTargetUtil;
class ToggleButtonActivator;
class XpProgressBar;

class WorldMapUIManager : public DefaultLevel {
 public:
  using MatchSettings = slugrace::MatchSettings;

  // The service calls of the hub (the game's REST client by default).
  struct Services {
    std::function<void(const std::string& name, int clientVersion, int slugs, int tries, int laps,
                       const std::vector<MRound>& rounds, bool isPublic, bool isCompetitive,
                       std::function<void(const MMatchContainer&)> onComplete,
                       std::function<void(const std::string& message)> onFail)>
        createRoom;
    std::function<void(const std::string& code, std::function<void(const MMatchContainer&)> onComplete,
                       std::function<void(const std::string& message)> onFail)>
        joinRoom;
    std::function<void(int eventInstanceID, std::function<void(const BCompleteEvent&)> onComplete,
                       std::function<void(const std::string& message)> onFail)>
        joinEvent;
    std::function<void(std::function<void(const BEventsContainer&)> onComplete,
                       std::function<void(const std::string& message)> onFail)>
        getEvents;
  };
  Services services;
  std::shared_ptr<HubPlayer> player = GameHubPlayer();

  WorldMapState currentWorldMapState = WorldMapState::Home;
  engine::RoutineHandle currentRoutine;
  bool isLocalMatch = false;
  bool initializing = true;
  bool updatingEvents = false;
  bool mapInitSuccessfull = false;
  bool headerIsVisible = true, footerIsVisible = true, matchDetailTabIsVisible = false, joinTabIsVisible = false;

  // The tournament list of the last refresh and its time, for the whole run.
  static inline std::optional<std::chrono::system_clock::time_point> lastEventUpdate;
  static inline std::vector<BEventInstance> static_CurrentEventsInstances;

  float panelsEntranceTime = 0.3f;
  float panelsExitTime = 0.3f;
  engine::Ease panelsEntranceEaseType = engine::Ease::InBounce;
  engine::Ease panelsExitEaseType = engine::Ease::OutBounce;
  float headerOutOfViewY = 0, headerVisibleY = 0, footerOutOfViewY = 0, footerVisibleY = 0;
  float matchDetailTabOutOfViewY = 0, matchDetailTabVisibleY = 0, JoinTabOutOfViewY = 0, JoinTabVisibleY = 0;
  float homeButtonsOutOfViewX = 0, homeButtonsDeselectedX = 0, homeButtonsSelectedX = 0;
  static constexpr float kHomeButtonTime = 0.7f;

  // Scene pieces (any may be missing).
  engine::Text* homePlayerCoinText = nullptr;
  XpProgressBar* homePlayerXpProgressBar = nullptr;
  engine::Widget* homeHeader = nullptr;
  engine::Widget* matchHeader = nullptr;
  engine::Text* matchHeaderText = nullptr;
  engine::Widget* homeFooter = nullptr;
  engine::Widget* matchFooter = nullptr;
  engine::Widget* matchFooterSettingsButton = nullptr;
  engine::Button* matchFooterStartButton = nullptr;
  engine::Widget* matchSelectTracksHintObj = nullptr;
  engine::Widget* joinFooter = nullptr;
  engine::Widget* eventFooter = nullptr;
  LevelsSelectionUI* levelSelectionUI = nullptr;
  engine::Widget* levelSelectionPanel = nullptr;
  engine::Widget* matchSettingsPanel = nullptr;
  engine::Widget* joinTabUI = nullptr;
  engine::Button* eventsMatchHomeButton = nullptr;
  engine::Button* localMatchHomeButton = nullptr;
  engine::Button* onlineMatchHomeButton = nullptr;
  engine::Button* joinMatchHomeButton = nullptr;
  engine::Widget* testMatchHomeButton = nullptr;
  // The home buttons' column, put away while a panel covers it.
  engine::Widget* homeButtonsColumn = nullptr;
  ScrollRectCenterOnTargetUtil* mapScrollRectCenterTargetUtil = nullptr;
  engine::Widget* settingsPanelOpenButton = nullptr;
  engine::Text* playersNumText = nullptr;
  engine::Text* lapsNumText = nullptr;
  engine::Text* triesNumText = nullptr;
  engine::InputField* roomNameInputField = nullptr;
  engine::Widget* roomNameInputFieldObject = nullptr;
  ToggleButtonActivator* competitiveToogle = nullptr;
  ToggleButtonActivator* tutorialToogle = nullptr;
  engine::Widget* tutorialToogleObject = nullptr;
  engine::InputField* joinCodeInputField = nullptr;
  // The code field's picture, flashed in the wrong colour when a code cannot be used.
  engine::Image* joinCodeBackGround = nullptr;
  engine::Color joinCodeBackGroundWrongColor{1.0f, 0.45f, 0.4f, 1.0f};

  MatchSettings matchSettings;
  // The hand over the track hint: shown while no track is chosen (none: no hand).
  std::function<void(bool tracksChosen)> tracksHint;
  std::vector<engine::EventSubscription> bindings;

  engine::Widget* currentHeader = nullptr;
  engine::Widget* currentFooter = nullptr;
  engine::Widget* currentMatchDetailTab = nullptr;
  engine::Widget* selectedHomeButton = nullptr;

  // ---- presses ----
  void UI_Event_BackToHome();
  void UI_Event_LocalMatch_Create();
  void UI_Event_OnlineMatch_Create();
  void UI_Event_JoinMatch();
  void UI_Event_ShowMatch_Settings();
  void UI_Event_StartMatch();
  void UIEvent_NumPlayersPlus();
  void UIEvent_NumPlayersLess();
  void UIEvent_LapsPlus();
  void UIEvent_LapsLess();
  void UIEvent_NumTriesPlus();
  void UIEvent_NumTriesLess();

  // ---- listeners ----
  void OnPlayerCoinsUpdate(int prev, int coins);
  void OnPlayerLevelUpdate();
  void OnTrackSelectedOrRemoved(int selectedTracks);
  void OnWorldSelected(int worldIndex, bool isDeselection);
  // A world was bought: its tab unlocks at once and the tournaments are asked again.
  void OnWorldUnlocked(int worldID);

  void CenterMapOnTarget(int worldIndex);
  // A new tournament list; dropped (completion included) while one is on its way. The busy flag
  // clears on every outcome, and a failed refresh keeps the old list and runs no completion.
  void ForceEventsUpdate(std::function<void()> OnComplete);
  // How long the hourly check waits after a failed refresh before it asks again.
  static constexpr std::chrono::seconds kEventsRetryAfterFailure{30};
  // The hub's clock for the refresh checks (none: the system clock); tests move it.
  std::function<std::chrono::system_clock::time_point()> clock;
  // A refresh is due when there is no list or its local hour or day has passed.
  static bool EventsRefreshDue(std::optional<std::chrono::system_clock::time_point> last,
                               std::chrono::system_clock::time_point now);
  void InitMap();
  void Event_CreateLocalMatch();
  void Event_CreateOnlineMatch();
  // The room name as it goes to the service and to the other players.
  std::string RoomName() const;
  // The join code field's press and the tournament card's play press.
  void UIEvent_JoinMatchWithCode();
  void UI_Event_JoinEvent();
  // The code field turns the wrong colour and back, half a second each way.
  void FlashJoinCode();
  // The developer press: plays the last match test pack again. Its button shows to admins.
  void UIEvent_TestLastMatchData();
  // Hands a test match to the race scene's tester before the game flow plays it (none: the
  // race plays the match as it is).
  std::function<void(std::shared_ptr<RaceMatch>)> prepareTestMatch;
  // Opens the panel that tells friendly and competitive matches apart.
  void UIEvent_ShowFriendlyCompetitiveInfo();
  // Makes one information panel under a container (the scene's template).
  std::function<void(engine::Widget& container)> competitiveInfoPanelTemplate;
  engine::Widget* newsContainer = nullptr;

  // The public room list of the join tab, reloaded at every opening of the tab.
  PublicRoomsUI* publicRoomsUI = nullptr;
  // Makes one news panel over the news container (the scene's template).
  std::function<NewsPanelUI*(engine::Widget& container)> newsPanelTemplate;
  bool moveToNextNew = false;
  // Shows the news collected at login one after another, each once the last one was closed.
  engine::Routine DisplayNewsRoutine();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Press(engine::Routine (WorldMapUIManager::*routine)());
  engine::Routine BackToHomeRoutine();
  engine::Routine LocalMatchCreateRoutine();
  engine::Routine OnlineMatchCreateRoutine();
  engine::Routine MatchCreateRoutine(bool local);
  engine::Routine ShowMatchSettingsRoutine(bool online);
  engine::Routine OnJoinOnlineMatchRoutine();
  engine::Routine OnEventInfoRoutine(int world);
  engine::Routine ShowWorldLevelSelection(int world);
  engine::Routine HideHeaderAndFooter(float time);
  engine::Routine ShowHeaderAndFooter(float time, engine::Widget* headerToShow, engine::Widget* footerToShow);
  engine::Routine HideDetailSlot();
  engine::Routine HideJoinTab();
  engine::Routine WaitAndInitMapSaftyCheck();
  void SelectHomeButton(engine::Widget* button);
  void FillSettingsTab(bool online);
  void ShowTries();
  void ShowHeaderTitle(const char* title);
  void StopMenuMusic();
  std::chrono::system_clock::time_point Now() const { return clock ? clock() : std::chrono::system_clock::now(); }

  std::shared_ptr<engine::Tween> headerTween, footerTween, matchDetailTween, joinTween;
  std::vector<std::shared_ptr<engine::Tween>> homeButtonTweens_;
  std::vector<engine::EventSubscription> listeners_;
  engine::RoutineHandle coinCount_;
  std::optional<std::chrono::system_clock::time_point> lastEventFailure_;
};

}  // namespace slugrace
