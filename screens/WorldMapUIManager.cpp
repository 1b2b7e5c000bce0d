/*
 * Runs the world map hub as a state machine whose screen changes are coroutines. A press or a
 * world selection checks currentWorldMapState, starts a routine kept in currentRoutine, and that
 * routine slides old pieces out, repoints currentHeader, currentFooter or currentMatchDetailTab,
 * slides new ones in and then sets the resting state. While it runs the state is Transitioning,
 * which makes the press handlers and OnWorldSelected ignore input. Match creation, room joins and
 * tournament joins go through the replaceable services functions, and their answers hand a match
 * to GameManager. Tournament data is kept in statics, so it outlives one visit to the hub.
 */
#include "screens/WorldMapUIManager.h"

#include "screens/ShopPanelUI.h"

#include <ctime>
#include <exception>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "model/RaceMatch.h"
#include "model/codec/MatchTestPack.h"
#include "online/Server.h"
#include "race/RhythmManager.h"
#include "race/widgets/InterfaceUtilities.h"
#include "race/widgets/ScrollRectCenterOnTargetUtil.h"
#include "race/widgets/XpProgressBar.h"
#include "screens/LevelsSelectionUI.h"
#include "screens/RoomRequests.h"
#include "screens/NewsPanelUI.h"
#include "screens/PublicRoomsUI.h"
#include "model/SavesDataManager.h"
#include "shell/GameManager.h"

namespace slugrace {

namespace {

// Scene pieces may be missing, so a null widget is skipped here instead of being tested at each
// call.
void Show(engine::Widget* w, bool shown) {
  if (w) w->SetActive(shown);
}

// Clears the handle as well as stopping the tween, so a second Kill on the same handle does
// nothing.
void Kill(std::shared_ptr<engine::Tween>& t) {
  if (t) t->Kill();
  t.reset();
}

// Pieces are shown for a slide in and put away once a slide out ends, so nothing off screen
// stays live.
std::shared_ptr<engine::Tween> Slide(engine::Widget* w, bool vertical, float to, float time, engine::Ease ease,
                                     std::function<void()> onEnd, bool hideAtEnd = false) {
  // With no widget to move, the end callback still runs, at once. Callers clear or set their
  // visible flags in that callback, so a missing widget cannot leave a flag stuck.
  if (!w) {
    if (onEnd) onEnd();
    return nullptr;
  }
  // The widget must be on before it moves in, since an earlier slide out may have switched it off.
  w->SetActive(true);
  engine::TweenRunner::Ensure();
  // The tween reads and writes one axis of the raw widget pointer and leaves the other axis alone.
  // The pointer is not checked again later, which is why OnDestroy kills the stored tweens.
  auto t = engine::tweens::To<float>(
      [w, vertical] { return vertical ? w->rect.anchoredPosition.y : w->rect.anchoredPosition.x; },
      [w, vertical](float v) { (vertical ? w->rect.anchoredPosition.y : w->rect.anchoredPosition.x) = v; }, to, time);
  t->SetEase(ease).SetTarget(w);
  // The widget is switched off before the callback runs, so a callback that reads its active state
  // sees the final one.
  t->OnComplete([w, hideAtEnd, onEnd = std::move(onEnd)] {
    if (hideAtEnd) w->SetActive(false);
    if (onEnd) onEnd();
  });
  return t;
}

// Sets a resting position with no animation and also resets x to 0, so it suits only pieces that
// are centred horizontally.
void PlaceY(engine::Widget* w, float y, bool shown = true) {
  if (!w) return;
  w->rect.anchoredPosition = {0.0f, y};
  w->SetActive(shown);
}

GameManager* Flow() { return GameManager::Instance(); }

}  // namespace

// ---- creation ----

void WorldMapUIManager::Awake() {
  // Defaults are filled in only where a function is still empty, so whatever was set before the
  // hub woke stays in place. Each default looks the server up at call time and reports a missing
  // one through onFail, the same way as a refused request.
  if (!services.createRoom) {
    services.createRoom = [](const std::string& name, int clientVersion, int slugs, int tries, int laps,
                             const std::vector<MRound>& rounds, bool isPublic, bool isCompetitive,
                             std::function<void(const MMatchContainer&)> onComplete,
                             std::function<void(const std::string&)> onFail) {
      Server* server = Server::Instance();
      if (!server) {
        if (onFail) onFail("no connection to the game service");
        return;
      }
      server->POST_CreateRoom(name, clientVersion, slugs, tries, laps, rounds, isPublic, isCompetitive,
                              std::move(onComplete), [onFail](const HandledError<>& e) {
                                if (onFail) onFail(e.message);
                              });
    };
  }
  if (!services.joinRoom)
    services.joinRoom = JoinRoomOnServer;
  if (!services.joinEvent)
    services.joinEvent = [](int instance, std::function<void(const BCompleteEvent&)> onComplete,
                            std::function<void(const std::string&)> onFail) {
      Server* server = Server::Instance();
      if (!server) {
        if (onFail) onFail("no connection to the game service");
        return;
      }
      server->POST_JoinEvent(instance, std::move(onComplete), [onFail](const HandledError<>& e) {
        if (onFail) onFail(e.message);
      });
    };
  if (!services.getEvents)
    services.getEvents = [](std::function<void(const BEventsContainer&)> onComplete,
                            std::function<void(const std::string&)> onFail) {
      Server* server = Server::Instance();
      if (!server) {
        if (onFail) onFail("no connection to the game service");
        return;
      }
      server->GET_GetEvents(false, std::move(onComplete), [onFail](const HandledError<>& e) {
        if (onFail) onFail(e.message);
      });
    };
  // Music that is already playing is left alone, so coming back to the hub does not start the tune
  // again.
  if (RhythmManager* r = RhythmManager::Instance())
    if (!r->IsPlayingMenuMusic()) r->PlayMenuMusic(true, 0.0f);
  // Everything is switched on here, then the PlaceY calls below switch pieces off again. At the
  // end only currentHeader and currentFooter are still showing.
  for (engine::Widget* w : {homeHeader, matchHeader, homeFooter, matchFooter, joinFooter, eventFooter,
                            levelSelectionPanel, matchSettingsPanel, joinTabUI})
    Show(w, true);
  GameManager* gm = Flow();
  // A missing GameManager counts as offline, which opens the hub straight on local match creation
  // with no home screen.
  const bool offline = !gm || gm->IsPlayingOffline();
  if (offline) {
    PlaceY(homeHeader, headerOutOfViewY, false);
    PlaceY(homeFooter, footerOutOfViewY, false);
    currentWorldMapState = WorldMapState::CreateLocalMatch;
    currentHeader = matchHeader;
    currentFooter = matchFooter;
    // The settings button leads on to the match settings, so it appears only once at least one
    // track is chosen. The start button stays hidden until ShowMatchSettingsRoutine has finished.
    Show(matchFooterSettingsButton, levelSelectionUI && levelSelectionUI->TracksSelectedCount() > 0);
    Show(matchFooterStartButton, false);
    Show(matchSelectTracksHintObj, true);
    ShowHeaderTitle("LOCAL MATCH");
    isLocalMatch = true;
    if (tracksHint) tracksHint(false);
  } else {
    currentWorldMapState = WorldMapState::Home;
    currentHeader = homeHeader;
    currentFooter = homeFooter;
    PlaceY(matchHeader, headerOutOfViewY, false);
    PlaceY(matchFooter, footerOutOfViewY, false);
    if (player) player->SetConnected();
  }
  PlaceY(currentHeader, headerVisibleY);
  PlaceY(currentFooter, footerVisibleY);
  if (matchFooterStartButton) matchFooterStartButton->interactable = false;
  PlaceY(joinFooter, footerOutOfViewY, false);
  PlaceY(eventFooter, footerOutOfViewY, false);
  PlaceY(levelSelectionPanel, matchDetailTabOutOfViewY, false);
  PlaceY(matchSettingsPanel, matchDetailTabOutOfViewY, false);
  PlaceY(joinTabUI, JoinTabOutOfViewY, false);
  // These flags must agree with the positions set above. With both tab flags false, HideDetailSlot
  // and HideJoinTab return at once, so the first screen change does not wait for panels that were
  // never open.
  headerIsVisible = footerIsVisible = true;
  matchDetailTabIsVisible = joinTabIsVisible = false;
  currentMatchDetailTab = matchSettingsPanel;

  // Starting values for the settings tab. FillSettingsTab only displays them, so changes made with
  // the plus and less buttons are still there when the tab is opened again.
  matchSettings.numPlayers = 5;
  matchSettings.numLaps = 1;
  matchSettings.numTries = 5;
  // Without a player record the field starts empty, and RoomName supplies a fallback when the room
  // is created.
  const std::string defaultName = player && player->HasRecord() ? DefaultRoomName(player->Name()) : std::string();
  if (roomNameInputField) {
    roomNameInputField->SetTextWithoutNotify(defaultName);
    roomNameInputField->onValidateInput = [](const std::string&, int, char32_t ch) { return RoomNameCharacter(ch); };
  }
  if (joinCodeInputField) {
    joinCodeInputField->SetTextWithoutNotify(kJoinCodePlaceholder);
    engine::InputField* field = joinCodeInputField;
    // JoinCodeCharacter filters the typed character and says through clear whether the present
    // text has to go first. The field is emptied without notifying, so its change listeners do not
    // react to this inner step.
    joinCodeInputField->onValidateInput = [field](const std::string& text, int caret, char32_t ch) {
      bool clear = false;
      const char32_t out = JoinCodeCharacter(text, caret, ch, clear);
      if (clear) field->SetTextWithoutNotify("");
      return out;
    };
  }

  // Home buttons start off screen and switched off. InitMap slides them in, and Slide switches
  // each one on as it begins; offline they stay away.
  for (engine::Button* b : {eventsMatchHomeButton, localMatchHomeButton, onlineMatchHomeButton, joinMatchHomeButton})
    if (b) {
      b->rect.anchoredPosition.x = homeButtonsOutOfViewX;
      b->SetActive(false);
    }
  if (offline) {
    for (engine::Button* b : {eventsMatchHomeButton, onlineMatchHomeButton, joinMatchHomeButton})
      if (b) b->interactable = false;
    // SelectHomeButton needs to know which button is pulled out so it can push that one back, so
    // the choice has to match the opening state.
    selectedHomeButton = localMatchHomeButton;
  } else {
    selectedHomeButton = eventsMatchHomeButton;
    // The time of the last fetch is static. A hub opened at 14:10 and again at 14:50 asks once,
    // while opening it at 15:01 asks again.
    if (EventsRefreshDue(lastEventUpdate, Now())) ForceEventsUpdate(nullptr);
  }
  initializing = false;
  if (levelSelectionUI) {
    // The level selection may call this later, so it goes through a Ref and does nothing when the
    // lookup finds no manager.
    engine::Ref<WorldMapUIManager> self(this);
    levelSelectionUI->forceEventsUpdate = [self](std::function<void()> done) {
      if (WorldMapUIManager* m = self.get()) m->ForceEventsUpdate(std::move(done));
    };
  }
  Show(settingsPanelOpenButton, false);
  Show(testMatchHomeButton, false);
}

void WorldMapUIManager::Start() {
  engine::Ref<WorldMapUIManager> self(this);
  // The home buttons come in when the transition ends. The flag is tested because the three second
  // check started below may have run InitMap first.
  if (GameManager* gm = Flow())
    gm->EndTransition(
        [self] {
          WorldMapUIManager* m = self.get();
          if (m && !m->mapInitSuccessfull) m->InitMap();
        },
        0.0f);
  if (homePlayerCoinText) homePlayerCoinText->text = std::to_string(player ? player->Coins() : 0);
  OnPlayerLevelUpdate();
  StartCoroutine(WaitAndInitMapSaftyCheck());
  const bool online = Flow() && !Flow()->IsPlayingOffline();
  // Awake hid this button, and it comes back only for an admin who is online.
  Show(testMatchHomeButton, online && player && player->IsAdmin());
  if (online) StartCoroutine(DisplayNewsRoutine());
}

// Shows the stored news one panel at a time, waiting for each to be closed before the next opens.
// The shortened list goes back to GameManager before each panel appears, so leaving the hub
// halfway does not bring back items already shown.
engine::Routine WorldMapUIManager::DisplayNewsRoutine() {
  GameManager* gm = Flow();
  if (!gm || gm->GetNews().empty()) co_return;
  std::vector<BNews> news = gm->GetNews();
  while (!news.empty()) {
    // A copy is needed: the item is still used after erase has removed it from the list.
    const BNews item = news.front();
    news.erase(news.begin());
    gm->SetNews(news);
    NewsPanelUI* panel = newsPanelTemplate && newsContainer ? newsPanelTemplate(*newsContainer) : nullptr;
    if (!panel) break;
    engine::Ref<WorldMapUIManager> self(this);
    panel->InitPanel(item.title, item.content, [self] {
      // The close callback only raises a flag. The routine polls it once a frame and lowers it
      // again, so one close moves on by exactly one item.
      if (WorldMapUIManager* m = self.get()) m->moveToNextNew = true;
    });
    // Items marked 2 are shown at every login.
    if (item.is_active != 2) SavesDataManager::RemoveNews(item.id);
    while (!moveToNextNew) co_await engine::NextFrame();
    moveToNextNew = false;
    // Many frames may have passed while the panel was open, so the pointer is looked up again
    // before it is used.
    gm = Flow();
    if (!gm) co_return;
  }
  gm->ResetNews();
}

// A fallback for when EndTransition has not called back within three seconds. Without it the home
// buttons would stay off screen.
engine::Routine WorldMapUIManager::WaitAndInitMapSaftyCheck() {
  co_await engine::WaitForSeconds(3.0f);
  if (!mapInitSuccessfull) InitMap();
}

void WorldMapUIManager::InitMap() {
  // Set before anything else, so that whichever of the two callers comes second finds the work
  // done and the buttons slide in once.
  mapInitSuccessfull = true;
  GameManager* gm = Flow();
  if (!gm || gm->IsPlayingOffline()) {
    if (levelSelectionUI) levelSelectionUI->ChangeMode(false);
    return;
  }
  engine::Ref<WorldMapUIManager> self(this);
  for (engine::Button* b : {eventsMatchHomeButton, localMatchHomeButton, onlineMatchHomeButton, joinMatchHomeButton}) {
    // The tournaments button goes to the selected position and the other three to the deselected
    // one, matching selectedHomeButton as Awake set it for online play.
    const float x = b == eventsMatchHomeButton ? homeButtonsSelectedX : homeButtonsDeselectedX;
    homeButtonTweens_.push_back(Slide(b, false, x, kHomeButtonTime, engine::Ease::OutBack, nullptr));
  }
}

void WorldMapUIManager::OnEnable() {
  engine::Ref<WorldMapUIManager> self(this);
  // Subscriptions are held in listeners_, which OnDisable clears. Each disable therefore has to
  // come before the next enable, or one coin change would be handled twice.
  if (player) {
    listeners_.push_back(player->OnCoinsUpdate([self](int prev, int coins) {
      if (WorldMapUIManager* m = self.get()) m->OnPlayerCoinsUpdate(prev, coins);
    }));
    listeners_.push_back(player->OnLevelUpdate([self] {
      if (WorldMapUIManager* m = self.get()) m->OnPlayerLevelUpdate();
    }));
  }
  listeners_.push_back(ShopPanelUI::OnWorldUnlocked.Subscribe([self](int worldID) {
    if (WorldMapUIManager* m = self.get()) m->OnWorldUnlocked(worldID);
  }));
  if (levelSelectionUI) {
    listeners_.push_back(levelSelectionUI->OnTrackSelectedOrRemoved.Subscribe([self](int n) {
      if (WorldMapUIManager* m = self.get()) m->OnTrackSelectedOrRemoved(n);
    }));
    listeners_.push_back(levelSelectionUI->OnWorldSelected.Subscribe([self](int i, bool deselection) {
      if (WorldMapUIManager* m = self.get()) m->OnWorldSelected(i, deselection);
    }));
  }
  // The overlay comes with the slug collection; until its scene exists there is nothing to load.
  if (GameManager* gm = Flow())
    if (engine::SceneManager::IsRegistered("SlugSelectionCanvasAdditive")) gm->ShowSlugSelector();
}

void WorldMapUIManager::OnDisable() {
  // ForceEventsUpdate refuses to run while this is true. Lowering it lets the hub ask again after
  // being enabled, even if an earlier answer has not arrived.
  updatingEvents = false;
  listeners_.clear();
  if (GameManager* gm = Flow()) gm->HideSlugSelector();
}

void WorldMapUIManager::OnDestroy() {
  // The code field's flash holds the field: it goes with the scene.
  if (joinCodeBackGround) engine::tweens::Kill(joinCodeBackGround);
  // The end callbacks of these four tweens write to flags of this object, so none may finish after
  // it is gone. The button tweens below hold only widget pointers, but those go with the scene
  // too.
  for (auto* t : {&headerTween, &footerTween, &matchDetailTween, &joinTween}) Kill(*t);
  for (auto& t : homeButtonTweens_) Kill(t);
}

void WorldMapUIManager::UIEvent_ShowFriendlyCompetitiveInfo() {
  if (competitiveInfoPanelTemplate && newsContainer) competitiveInfoPanelTemplate(*newsContainer);
}

// ---- tournaments ----

bool WorldMapUIManager::EventsRefreshDue(std::optional<std::chrono::system_clock::time_point> last,
                                         std::chrono::system_clock::time_point now) {
  // Compares local clock hours, not elapsed time. From 14:59 to 15:00 a refresh is due after one
  // minute, while from 14:01 to 14:58 it is not. Year and day are part of the comparison, so the
  // same hour on the next day also counts as new.
  if (!last) return true;
  const auto hourOf = [](std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    return std::make_tuple(local.tm_year, local.tm_yday, local.tm_hour);
  };
  return hourOf(*last) != hourOf(now);
}

void WorldMapUIManager::ForceEventsUpdate(std::function<void()> OnComplete) {
  // One request at a time. OnComplete runs only when the request started by this very call
  // succeeds; a call that is turned away here, or one that fails, never runs it.
  if (updatingEvents || !services.getEvents) return;
  updatingEvents = true;
  engine::Ref<WorldMapUIManager> self(this);
  services.getEvents(
      [self, OnComplete](const BEventsContainer& container) {
        engine::Log::Info("EVENTS GET OK");
        for (const BEventInstance& e : container.events_instances) engine::Log::Info("EVENT: " + e.game_event.name);
        // The list and the time are stored even if the hub has closed meanwhile, so the next visit
        // can use them without asking again.
        static_CurrentEventsInstances = container.events_instances;
        WorldMapUIManager* m = self.get();
        lastEventUpdate = m ? m->Now() : std::chrono::system_clock::now();
        // The flag is lowered before UpdateEventInfo and OnComplete, so either of them may start a
        // new request.
        if (m) {
          m->updatingEvents = false;
          if (m->levelSelectionUI) m->levelSelectionUI->UpdateEventInfo();
        }
        if (OnComplete) OnComplete();
      },
      [self](const std::string& message) {
        if (WorldMapUIManager* m = self.get()) {
          m->updatingEvents = false;
          // lastEventUpdate is left as it was, so the refresh stays due; this time only makes
          // Update hold back for kEventsRetryAfterFailure.
          m->lastEventFailure_ = m->Now();
        }
        engine::Log::Error("Cannot get events: " + message);
      });
}

void WorldMapUIManager::Update() {
  // The home buttons share the screen with these three panels, so the column is hidden as long as
  // one of them is on. A panel sliding out stays on until its slide ends, and the buttons return
  // only then.
  const bool covered = (levelSelectionPanel && levelSelectionPanel->activeSelf()) ||
                       (matchSettingsPanel && matchSettingsPanel->activeSelf()) || (joinTabUI && joinTabUI->activeSelf());
  if (homeButtonsColumn) homeButtonsColumn->SetActive(!covered);
  GameManager* gm = Flow();
  if (!gm || gm->IsPlayingOffline() || updatingEvents) return;
  const auto now = Now();
  // After a failure the hourly check waits a while before it asks again, rather than every frame.
  if (lastEventFailure_ && now - *lastEventFailure_ < kEventsRetryAfterFailure) return;
  if (EventsRefreshDue(lastEventUpdate, now)) ForceEventsUpdate(nullptr);
}

// ---- listeners ----

void WorldMapUIManager::OnPlayerCoinsUpdate(int prev, int coins) {
  if (!homePlayerCoinText) return;
  // Two counts running together would both write the same text, so the older one is stopped before
  // the new one starts from prev.
  if (coinCount_.IsRunning()) StopCoroutine(coinCount_);
  coinCount_ = StartCoroutine(UsefulScripts::Utilities::CountTextRoutine(homePlayerCoinText, prev, coins, ""));
}

void WorldMapUIManager::OnWorldUnlocked(int worldID) {
  if (!levelSelectionUI) return;
  const std::optional<int> index = levelSelectionUI->GetWorldTabUIIndex(worldID, true);
  // The tab is redrawn straight away only if the unlocked world is the one being looked at. The
  // rest waits for fresh tournament data.
  if (index && levelSelectionUI->currentWorldIndex == index) levelSelectionUI->WorldSelection(*index, false);
  engine::Ref<WorldMapUIManager> self(this);
  ForceEventsUpdate([self, index] {
    WorldMapUIManager* m = self.get();
    if (!m) return;
    // OnWorldSelected judges the state at the time the answer arrives. On the home screen this
    // opens the world's tournament; during a transition it does nothing.
    if (index) m->OnWorldSelected(*index, false);
    if (m->levelSelectionUI) m->levelSelectionUI->UpdateEventInfo();
  });
}

void WorldMapUIManager::OnPlayerLevelUpdate() {
  if (homePlayerXpProgressBar) homePlayerXpProgressBar->SetLevel(player && player->HasRecord() ? player->Level() : 0.0f);
}

void WorldMapUIManager::OnTrackSelectedOrRemoved(int selectedTracks) {
  const WorldMapState s = currentWorldMapState;
  if (s == WorldMapState::OnlineMatchSettings || s == WorldMapState::LocalMatchSettings) {
    // A match needs at least one track. Removing the last one while the settings are open leads
    // back to track selection, and with tracks left nothing changes.
    if (selectedTracks == 0)
      StartCoroutine(s == WorldMapState::OnlineMatchSettings ? OnlineMatchCreateRoutine() : LocalMatchCreateRoutine());
    return;
  }
  Show(matchFooterSettingsButton, selectedTracks > 0);
  if (matchFooterStartButton) matchFooterStartButton->interactable = selectedTracks > 0;
  if (tracksHint) tracksHint(selectedTracks > 0);
}

void WorldMapUIManager::OnWorldSelected(int worldIndex, bool isDeselection) {
  const WorldMapState s = currentWorldMapState;
  auto restart = [this](engine::Routine r) {
    if (currentRoutine.IsRunning()) StopCoroutine(currentRoutine);
    currentRoutine = StartCoroutine(std::move(r));
  };
  // At home or in the tournament view a chosen world opens its tournament. Deselecting it in the
  // tournament view goes home, and at home it only stops a routine that is still running.
  if (s == WorldMapState::Home || s == WorldMapState::EventInfo) {
    if (!isDeselection) {
      CenterMapOnTarget(worldIndex);
      restart(OnEventInfoRoutine(worldIndex));
    } else if (s == WorldMapState::EventInfo) {
      restart(BackToHomeRoutine());
    } else if (currentRoutine.IsRunning()) {
      StopCoroutine(currentRoutine);
    }
    return;
  }
  // While a match is being created, choosing a world opens its track list and deselecting it
  // passes -1, which closes the list. In the remaining states, such as JoinMatch or Transitioning,
  // a selection has no effect.
  if (s == WorldMapState::CreateOnlineMatch || s == WorldMapState::CreateLocalMatch) {
    if (!isDeselection) {
      restart(ShowWorldLevelSelection(worldIndex));
      CenterMapOnTarget(worldIndex);
    } else {
      restart(ShowWorldLevelSelection(-1));
    }
  }
}

void WorldMapUIManager::CenterMapOnTarget(int worldIndex) {
  if (!levelSelectionUI || !mapScrollRectCenterTargetUtil) return;
  if (engine::Widget* target = levelSelectionUI->GetWorldMapTargetPosition(worldIndex))
    mapScrollRectCenterTargetUtil->CenterOnItem(*target);
}

// ---- the state machine ----

void WorldMapUIManager::Press(engine::Routine (WorldMapUIManager::*routine)()) {
  if (currentRoutine.IsRunning()) StopCoroutine(currentRoutine);
  currentRoutine = StartCoroutine((this->*routine)());
}

void WorldMapUIManager::UI_Event_BackToHome() {
  const WorldMapState s = currentWorldMapState;
  if (s == WorldMapState::Home || s == WorldMapState::Transitioning) return;
  Press(&WorldMapUIManager::BackToHomeRoutine);
}

void WorldMapUIManager::UI_Event_LocalMatch_Create() {
  const WorldMapState s = currentWorldMapState;
  if (s == WorldMapState::CreateLocalMatch || s == WorldMapState::LocalMatchSettings || s == WorldMapState::Transitioning)
    return;
  Press(&WorldMapUIManager::LocalMatchCreateRoutine);
}

void WorldMapUIManager::UI_Event_OnlineMatch_Create() {
  const WorldMapState s = currentWorldMapState;
  if (s == WorldMapState::CreateOnlineMatch || s == WorldMapState::OnlineMatchSettings ||
      s == WorldMapState::Transitioning)
    return;
  Press(&WorldMapUIManager::OnlineMatchCreateRoutine);
}

void WorldMapUIManager::UI_Event_JoinMatch() {
  const WorldMapState s = currentWorldMapState;
  if (s == WorldMapState::JoinMatch || s == WorldMapState::Transitioning) return;
  Press(&WorldMapUIManager::OnJoinOnlineMatchRoutine);
}

void WorldMapUIManager::UI_Event_ShowMatch_Settings() {
  const WorldMapState s = currentWorldMapState;
  if (s != WorldMapState::CreateOnlineMatch && s != WorldMapState::CreateLocalMatch) return;
  // Recorded here because UI_Event_StartMatch later uses it to choose between a local match and an
  // online room.
  isLocalMatch = s == WorldMapState::CreateLocalMatch;
  if (currentRoutine.IsRunning()) StopCoroutine(currentRoutine);
  currentRoutine = StartCoroutine(ShowMatchSettingsRoutine(!isLocalMatch));
}

void WorldMapUIManager::UI_Event_StartMatch() {
  const WorldMapState s = currentWorldMapState;
  if (s != WorldMapState::OnlineMatchSettings && s != WorldMapState::LocalMatchSettings) return;
  if (isLocalMatch) Event_CreateLocalMatch();
  else Event_CreateOnlineMatch();
}

// ---- shared steps ----

engine::Routine WorldMapUIManager::HideDetailSlot() {
  // The level list and the match settings share one slot, and currentMatchDetailTab tells which of
  // them is in it. This must finish before that pointer changes, or the wrong panel would slide
  // out. With an empty slot it takes no time.
  if (!matchDetailTabIsVisible) co_return;
  Kill(matchDetailTween);
  matchDetailTween = Slide(currentMatchDetailTab, true, matchDetailTabOutOfViewY, panelsExitTime, panelsExitEaseType,
                           [this] { matchDetailTabIsVisible = false; }, true);
  co_await engine::WaitForSeconds(panelsExitTime);
}

engine::Routine WorldMapUIManager::HideJoinTab() {
  if (!joinTabIsVisible) co_return;
  Kill(joinTween);
  joinTween = Slide(joinTabUI, true, JoinTabOutOfViewY, panelsExitTime, panelsExitEaseType,
                    [this] { joinTabIsVisible = false; }, true);
  co_await engine::WaitForSeconds(panelsExitTime);
}

void WorldMapUIManager::SelectHomeButton(engine::Widget* button) {
  // The old button goes back and the new one comes out together. Choosing the button that is
  // already selected only sends it to the selected position again.
  if (selectedHomeButton && selectedHomeButton != button)
    homeButtonTweens_.push_back(
        Slide(selectedHomeButton, false, homeButtonsDeselectedX, kHomeButtonTime, engine::Ease::InBack, nullptr));
  if (button)
    homeButtonTweens_.push_back(Slide(button, false, homeButtonsSelectedX, kHomeButtonTime, engine::Ease::OutBack, nullptr));
  selectedHomeButton = button;
}

// Slides out whatever currentHeader and currentFooter point at, so routines call this before
// repointing them. The wait is taken even if both are hidden already.
engine::Routine WorldMapUIManager::HideHeaderAndFooter(float time) {
  if (headerIsVisible) {
    Kill(headerTween);
    headerTween = Slide(currentHeader, true, headerOutOfViewY, time, panelsExitEaseType, [this] { headerIsVisible = false; },
                        true);
  }
  if (footerIsVisible) {
    Kill(footerTween);
    footerTween = Slide(currentFooter, true, footerOutOfViewY, time, panelsExitEaseType, [this] { footerIsVisible = false; },
                        true);
  }
  co_await engine::WaitForSeconds(time);
}

engine::Routine WorldMapUIManager::ShowHeaderAndFooter(float time, engine::Widget* headerToShow,
                                                       engine::Widget* footerToShow) {
  // If either piece is still marked visible it is slid out first, and the call then lasts twice
  // the given time: with 0.3 seconds, 0.6 in all.
  if (headerIsVisible || footerIsVisible) {
    engine::Routine hide = HideHeaderAndFooter(time);
    co_await hide;
  }
  // The two widget arguments only say whether to show a header or a footer. What moves is
  // currentHeader and currentFooter, so callers must set those first.
  if (headerToShow) {
    Kill(headerTween);
    headerTween = Slide(currentHeader, true, headerVisibleY, time, panelsEntranceEaseType, [this] { headerIsVisible = true; });
  }
  if (footerToShow) {
    Kill(footerTween);
    footerTween = Slide(currentFooter, true, footerVisibleY, time, panelsEntranceEaseType, [this] { footerIsVisible = true; });
  }
  co_await engine::WaitForSeconds(time);
}

void WorldMapUIManager::ShowHeaderTitle(const char* title) {
  if (matchHeaderText) matchHeaderText->text = title;
}

// ---- routines ----

engine::Routine WorldMapUIManager::BackToHomeRoutine() {
  // Set first, so that a world selection reported during the steps below is ignored instead of
  // starting another routine over this one.
  currentWorldMapState = WorldMapState::Transitioning;
  if (levelSelectionUI) levelSelectionUI->DeselectWorld();
  engine::Routine hideDetail = HideDetailSlot();
  co_await hideDetail;
  engine::Routine hideJoin = HideJoinTab();
  co_await hideJoin;
  SelectHomeButton(eventsMatchHomeButton);
  engine::Routine hide = HideHeaderAndFooter(panelsExitTime);
  co_await hide;
  // The map changes mode between the two slides, while neither header nor footer is on screen.
  if (levelSelectionUI) {
    levelSelectionUI->DeselectWorld();
    levelSelectionUI->ChangeMode(true);
  }
  currentHeader = homeHeader;
  currentFooter = homeFooter;
  engine::Routine show = ShowHeaderAndFooter(panelsEntranceTime, homeHeader, homeFooter);
  co_await show;
  currentWorldMapState = WorldMapState::Home;
}

engine::Routine WorldMapUIManager::LocalMatchCreateRoutine() { return MatchCreateRoutine(true); }
engine::Routine WorldMapUIManager::OnlineMatchCreateRoutine() { return MatchCreateRoutine(false); }

// Used both to enter match creation and to return from its settings. The panels leave first, then
// the buttons and labels are changed while header and footer are off screen, so the player does
// not see them switch.
engine::Routine WorldMapUIManager::MatchCreateRoutine(bool local) {
  currentWorldMapState = WorldMapState::Transitioning;
  if (levelSelectionUI) levelSelectionUI->DeselectWorld();
  engine::Routine hideJoin = HideJoinTab();
  co_await hideJoin;
  engine::Routine hideDetail = HideDetailSlot();
  co_await hideDetail;
  SelectHomeButton(local ? localMatchHomeButton : onlineMatchHomeButton);
  engine::Routine hide = HideHeaderAndFooter(panelsExitTime);
  co_await hide;
  currentHeader = matchHeader;
  currentFooter = matchFooter;
  if (levelSelectionUI) levelSelectionUI->ChangeMode(false);
  // Tracks chosen earlier may still be selected on the way back from the settings, so the count is
  // read again here instead of assuming zero.
  Show(matchFooterSettingsButton, levelSelectionUI && levelSelectionUI->TracksSelectedCount() > 0);
  Show(matchSelectTracksHintObj, true);
  if (tracksHint) tracksHint(levelSelectionUI && levelSelectionUI->TracksSelectedCount() > 0);
  Show(matchFooterStartButton, false);
  ShowHeaderTitle(local ? "CUSTOM LOCAL MATCH" : "CUSTOM ONLINE MATCH");
  engine::Routine show = ShowHeaderAndFooter(panelsEntranceTime, matchHeader, matchFooter);
  co_await show;
  currentWorldMapState = local ? WorldMapState::CreateLocalMatch : WorldMapState::CreateOnlineMatch;
}

engine::Routine WorldMapUIManager::OnJoinOnlineMatchRoutine() {
  currentWorldMapState = WorldMapState::Transitioning;
  if (levelSelectionUI) levelSelectionUI->DeselectWorld();
  engine::Routine hideDetail = HideDetailSlot();
  co_await hideDetail;
  SelectHomeButton(joinMatchHomeButton);
  engine::Routine hide = HideHeaderAndFooter(panelsExitTime);
  co_await hide;
  currentHeader = matchHeader;
  currentFooter = joinFooter;
  if (levelSelectionUI) levelSelectionUI->ChangeMode(false);
  ShowHeaderTitle("JOIN ONLINE MATCH");
  // The list is requested before the join tab slides in, so the answer has the length of the
  // entrance to arrive.
  if (publicRoomsUI) publicRoomsUI->RefereshPublicRooms();
  engine::Routine show = ShowHeaderAndFooter(panelsEntranceTime, matchHeader, joinFooter);
  co_await show;
  // The join tab is not slid out at the start of this routine, so it may be open already; then
  // only the state is left to set.
  if (joinTabIsVisible) {
    currentWorldMapState = WorldMapState::JoinMatch;
    co_return;
  }
  Kill(joinTween);
  joinTween = Slide(joinTabUI, true, JoinTabVisibleY, panelsEntranceTime, panelsEntranceEaseType,
                    [this] { joinTabIsVisible = true; });
  co_await engine::WaitForSeconds(panelsEntranceTime);
  currentWorldMapState = WorldMapState::JoinMatch;
}

engine::Routine WorldMapUIManager::ShowMatchSettingsRoutine(bool online) {
  // The footer buttons are hidden for the whole change. Start returns only once the settings are
  // in place, so a match cannot be started from a panel that is still moving.
  Show(matchSelectTracksHintObj, false);
  Show(matchFooterSettingsButton, false);
  Show(matchFooterStartButton, false);
  currentWorldMapState = WorldMapState::Transitioning;
  engine::Routine hideDetail = HideDetailSlot();
  co_await hideDetail;
  // The texts and toggles are filled while the slot is empty, before the panel slides in.
  FillSettingsTab(online);
  currentMatchDetailTab = matchSettingsPanel;
  Kill(matchDetailTween);
  matchDetailTween = Slide(matchSettingsPanel, true, matchDetailTabVisibleY, panelsEntranceTime, panelsEntranceEaseType,
                           [this] { matchDetailTabIsVisible = true; });
  co_await engine::WaitForSeconds(panelsEntranceTime);
  currentWorldMapState = online ? WorldMapState::OnlineMatchSettings : WorldMapState::LocalMatchSettings;
  Show(matchFooterSettingsButton, false);
  Show(matchFooterStartButton, true);
  if (matchFooterStartButton) matchFooterStartButton->interactable = true;
}

engine::Routine WorldMapUIManager::OnEventInfoRoutine(int world) {
  // Remembered before it is overwritten, because moving from one world's tournament to another
  // keeps the header and footer and changes only the detail panel.
  const WorldMapState previous = currentWorldMapState;
  currentWorldMapState = WorldMapState::Transitioning;
  engine::Routine hideDetail = HideDetailSlot();
  co_await hideDetail;
  if (previous == WorldMapState::EventInfo) {
    if (levelSelectionUI) levelSelectionUI->WorldSelection(world, true);
    currentWorldMapState = WorldMapState::EventInfo;
    // The state has to be EventInfo before this starts, since ShowWorldLevelSelection restores the
    // state it finds. Storing the new routine in currentRoutine lets a later press stop it.
    currentRoutine = StartCoroutine(ShowWorldLevelSelection(world));
    co_return;
  }
  engine::Routine hide = HideHeaderAndFooter(panelsExitTime);
  co_await hide;
  currentHeader = matchHeader;
  currentFooter = eventFooter;
  ShowHeaderTitle("WORLD TOURNAMENT");
  if (levelSelectionUI) levelSelectionUI->WorldSelection(world, true);
  engine::Routine show = ShowHeaderAndFooter(panelsEntranceTime, matchHeader, eventFooter);
  co_await show;
  currentWorldMapState = WorldMapState::EventInfo;
  currentRoutine = StartCoroutine(ShowWorldLevelSelection(world));
}

engine::Routine WorldMapUIManager::ShowWorldLevelSelection(int world) {
  // This panel opens over several resting states, so the routine gives back the one it started in:
  // from CreateLocalMatch it returns to CreateLocalMatch, from EventInfo to EventInfo.
  const WorldMapState remembered = currentWorldMapState;
  currentWorldMapState = WorldMapState::Transitioning;
  engine::Routine hideDetail = HideDetailSlot();
  co_await hideDetail;
  // -1 stands for no world: the slot has been emptied above and nothing slides in.
  if (world == -1) {
    if (levelSelectionUI) levelSelectionUI->DeselectWorld();
    currentWorldMapState = remembered;
    co_return;
  }
  currentMatchDetailTab = levelSelectionPanel;
  Kill(matchDetailTween);
  // The panel gets its world's content before it comes into view.
  if (levelSelectionUI) levelSelectionUI->WorldSelection(world, false);
  matchDetailTween = Slide(levelSelectionPanel, true, matchDetailTabVisibleY, panelsEntranceTime, panelsEntranceEaseType,
                           [this] { matchDetailTabIsVisible = true; });
  co_await engine::WaitForSeconds(panelsEntranceTime);
  currentWorldMapState = remembered;
}

// ---- match settings ----

void WorldMapUIManager::ShowTries() {
  if (!triesNumText) return;
  triesNumText->text = matchSettings.TriesText();
  // The text for the number of tries comes with its own rotation, so both are set together after
  // each change.
  triesNumText->rect.rotation = matchSettings.TriesTextRotation();
}

void WorldMapUIManager::FillSettingsTab(bool online) {
  if (playersNumText) playersNumText->text = std::to_string(matchSettings.numPlayers);
  if (lapsNumText) lapsNumText->text = std::to_string(matchSettings.numLaps);
  ShowTries();
  // Opening the tab sets both toggles anew: online turns competitive on and tutorial off, local
  // does the reverse. A choice made in an earlier visit to the tab is not kept.
  if (competitiveToogle) competitiveToogle->Set(online);
  // The surrounding object is preferred, so that its label goes with the field; without one the
  // field itself is shown or hidden.
  Show(roomNameInputFieldObject ? roomNameInputFieldObject : roomNameInputField, online);
  Show(tutorialToogleObject ? tutorialToogleObject : (tutorialToogle ? tutorialToogle->toggle : nullptr), !online);
  if (tutorialToogle) tutorialToogle->Set(!online);
}

void WorldMapUIManager::UIEvent_NumPlayersPlus() {
  matchSettings.PlayersPlus();
  if (playersNumText) playersNumText->text = std::to_string(matchSettings.numPlayers);
}
void WorldMapUIManager::UIEvent_NumPlayersLess() {
  matchSettings.PlayersLess();
  if (playersNumText) playersNumText->text = std::to_string(matchSettings.numPlayers);
}
void WorldMapUIManager::UIEvent_LapsPlus() {
  matchSettings.LapsPlus();
  if (lapsNumText) lapsNumText->text = std::to_string(matchSettings.numLaps);
}
void WorldMapUIManager::UIEvent_LapsLess() {
  matchSettings.LapsLess();
  if (lapsNumText) lapsNumText->text = std::to_string(matchSettings.numLaps);
}
void WorldMapUIManager::UIEvent_NumTriesPlus() {
  matchSettings.TriesPlus();
  ShowTries();
}
void WorldMapUIManager::UIEvent_NumTriesLess() {
  matchSettings.TriesLess();
  ShowTries();
}

std::string WorldMapUIManager::RoomName() const {
  // The fallback is the name made from the player's own, or "SLUG ROOM" when there is no record or
  // the name is empty. CleanRoomName receives it along with the typed text.
  const std::string fallback =
      player && player->HasRecord() && !player->Name().empty() ? DefaultRoomName(player->Name()) : "SLUG ROOM";
  return CleanRoomName(roomNameInputField ? roomNameInputField->text() : std::string(), fallback);
}

void WorldMapUIManager::StopMenuMusic() {
  if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(false, 0.0f);
}

void WorldMapUIManager::Event_CreateLocalMatch() {
  // A match without rounds cannot be played, so the press is ignored and the menu music goes on.
  if (!levelSelectionUI || levelSelectionUI->TracksSelectedCount() == 0) return;
  const std::vector<MRound> rounds = levelSelectionUI->GetRoundsToPlay();
  auto match = BuildLocalMatch(matchSettings, rounds, competitiveToogle && competitiveToogle->IsOn(),
                               tutorialToogle && tutorialToogle->IsOn());
  StopMenuMusic();
  if (GameManager* gm = Flow()) gm->SetLocalMatchAndPlay(match);
}

void WorldMapUIManager::Event_CreateOnlineMatch() {
  // An online room needs a logged in player; without one the game goes to the menu scene instead
  // of sending the request.
  if (!player || !player->HasManager()) {
    engine::Log::Error("ERROR: User is not logged");
    ChangeLevel("Menu");
    return;
  }
  if (!levelSelectionUI) return;
  std::vector<MRound> rounds = levelSelectionUI->GetRoundsToPlay();
  // Seeds are written into the rounds before the request, so they travel to the service with the
  // room.
  DrawOnlineSeeds(rounds);
  services.createRoom(
      RoomName(), player->ClientVersion(), matchSettings.numPlayers, matchSettings.numTries, matchSettings.numLaps,
      rounds, true, competitiveToogle && competitiveToogle->IsOn(),
      [](const MMatchContainer& container) {
        try {
          if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(false, 0.0f);
          if (GameManager* gm = Flow()) gm->Event_SuscribeMatch(container.match);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Error in parsing create room data: ") + e.what());
        }
      },
      [](const std::string& message) { engine::Log::Error("Cannot create room: " + message); });
}

void WorldMapUIManager::UIEvent_JoinMatchWithCode() {
  const std::string code = joinCodeInputField ? joinCodeInputField->text() : std::string();
  if (code.empty()) {
    engine::Log::Error("ERROR: Room code is empty");
    FlashJoinCode();
    return;
  }
  if (!services.joinRoom) return;
  // The text goes as typed: the service alone knows which codes exist.
  engine::Ref<WorldMapUIManager> self(this);
  services.joinRoom(
      code,
      [self](const MMatchContainer& container) {
        try {
          if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(false, 0.0f);
          if (GameManager* gm = Flow()) gm->Event_SuscribeMatch(container.match);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Error in parsing join room data: ") + e.what());
          // A code that was accepted but whose match cannot be used flashes the field just like a
          // refused one.
          if (WorldMapUIManager* m = self.get()) m->FlashJoinCode();
        }
      },
      [self](const std::string& message) {
        engine::Log::Error("Cannot join room: " + message);
        if (WorldMapUIManager* m = self.get()) m->FlashJoinCode();
      });
}

void WorldMapUIManager::FlashJoinCode() {
  engine::Image* field = joinCodeBackGround;
  if (!field) return;
  engine::TweenRunner::Ensure();
  // A second wrong code can arrive during a flash. Both halves carry the field as target, so this
  // stops whichever is running, and the new flash starts from the colour of that moment.
  engine::tweens::Kill(field);
  auto colour = [field] { return field->color; };
  auto paint = [field](engine::Color c) { field->color = c; };
  // Half a second to the wrong colour, then half a second to white, so one full flash takes a
  // second.
  engine::tweens::To<engine::Color>(colour, paint, joinCodeBackGroundWrongColor, 0.5f)
      ->SetTarget(field)
      .OnComplete([field, colour, paint] {
        engine::tweens::To<engine::Color>(colour, paint, engine::Color::white(), 0.5f)->SetTarget(field);
      });
}

void WorldMapUIManager::UI_Event_JoinEvent() {
  if (static_CurrentEventsInstances.empty()) return;
  const std::optional<int> instance = levelSelectionUI ? levelSelectionUI->GetSelectedEventInstanceID() : std::nullopt;
  // Tournaments may be loaded while the selected world has none to join, and then no request is
  // sent.
  if (!instance) {
    engine::Log::Error("ERROR: Event instance to join not found");
    return;
  }
  if (!services.joinEvent) return;
  services.joinEvent(
      *instance,
      [](const BCompleteEvent& event) {
        std::shared_ptr<RaceMatch> match;
        // The match is built before the music stops. If the data cannot be read, the player stays
        // in the hub with everything as it was.
        try {
          match = std::make_shared<RaceMatch>(event);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Error in parsing event data: ") + e.what());
          return;
        }
        if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(false, 0.0f);
        // A tournament runs on the same path as a local match, with rounds taken from the
        // service's answer instead of the chosen tracks.
        if (GameManager* gm = Flow()) gm->SetLocalMatchAndPlay(match);
      },
      [](const std::string& message) { engine::Log::Error("Cannot join match: " + message); });
}

void WorldMapUIManager::UIEvent_TestLastMatchData() {
  // Does nothing until the game data is loaded and holds a recorded match.
  if (!GameData::IsLoaded() || GameData::GetTestMatchData().empty()) return;
  std::shared_ptr<RaceMatch> match;
  try {
    match = std::make_shared<RaceMatch>(RaceMatchFromTestPackText(GameData::GetTestMatchData()));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("CANNOT CONVERT MATCHDATA TO MATCH ") + e.what());
    return;
  }
  // A pack keeps no round count; without one the results would wait for a round after the last.
  if (match->roundsCount <= 0) match->roundsCount = static_cast<int>(match->roundsData.size());
  StopMenuMusic();
  // An optional hook that sees the finished match, with its round count already set, just before
  // it is played.
  if (prepareTestMatch) prepareTestMatch(match);
  if (GameManager* gm = Flow()) gm->SetTestMatchAndPlay(match);
}

}  // namespace slugrace
