/*
 * Drives the world map hub through its UI_Event methods, tab presses and widget clicks, then reads
 * back the state, header, footer and widget positions. A test builds a fixture for one login
 * state, makes a press, runs frames until the animated move has settled and checks where the hub
 * rests. Service calls are replaced by lambdas that keep the completion and failure callbacks, so
 * the test picks the moment and the kind of answer. The tournament list and its last update time
 * are static and outlive a fixture, which is why tests that fill them also clear them. Later tests
 * put in a fake signed-in player before the scene loads.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "HubFixture.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "model/GameData.h"
#include "model/codec/MatchTestPack.h"
#include "race/widgets/InterfaceUtilities.h"
#include "race/widgets/XpProgressBar.h"

namespace slugrace {
namespace {

using testing::HubFixture;
using S = WorldMapState;

// With PlayingOffline the hub rests in CreateLocalMatch without a press, so the match header is
// already down and the home header parked. The title also differs from the connected one: "LOCAL
// MATCH" here, "CUSTOM LOCAL MATCH" when the state is reached from Home.
TEST(WorldMapHub, OfflineStartsInALocalMatchWithTheOnlineWaysShut) {
  HubFixture f(LoginState::PlayingOffline);
  EXPECT_EQ(f.hub->currentWorldMapState, S::CreateLocalMatch);
  EXPECT_EQ(f.Title(), "LOCAL MATCH");
  EXPECT_TRUE(f.hub->mapInitSuccessfull);
  EXPECT_FLOAT_EQ(f.hub->matchHeader->rect.anchoredPosition.y, f.hub->headerVisibleY);
  EXPECT_FLOAT_EQ(f.hub->homeHeader->rect.anchoredPosition.y, f.hub->headerOutOfViewY);
  EXPECT_FALSE(f.hub->eventsMatchHomeButton->interactable);
  EXPECT_FALSE(f.hub->onlineMatchHomeButton->interactable);
  EXPECT_FALSE(f.hub->joinMatchHomeButton->interactable);
  // Home buttons slide sideways, so x tells whether they are on screen, while headers move along
  // y.
  EXPECT_FLOAT_EQ(f.hub->localMatchHomeButton->rect.anchoredPosition.x, f.hub->homeButtonsOutOfViewX);
  // No track is chosen yet, and the settings button depends on having one; the start button
  // belongs to the settings step after it.
  EXPECT_FALSE(f.Shown(f.hub->matchFooterSettingsButton));
  EXPECT_FALSE(f.Shown(f.hub->matchFooterStartButton));
  EXPECT_FALSE(f.Shown(f.hub->testMatchHomeButton));
  EXPECT_FALSE(f.panel->selectingEvents);  // match mode: no stadium tab listed
  // Three worlds only. When the panel selects events, the same list gains a fourth tab for the
  // stadium.
  EXPECT_EQ(f.panel->worldsTabUI.size(), 3u);
}

// From a state reached by a list of presses, one more press and where the hub rests after it.
struct Transition {
  // Streamed into the expectations, since the rows share one test body and a failure would not
  // tell which row it came from.
  const char* name;
  // Presses made before the one under test; an empty list means the row starts from Home.
  std::vector<std::function<void(WorldMapUIManager&)>> reach;
  std::function<void(WorldMapUIManager&)> trigger;
  // The state once the move has ended. For a press that should be ignored it equals the state the
  // row was already in.
  S expected;
  const char* title;  // nullptr: no match header expected
};

TEST(WorldMapHub, PressesMoveTheStateMachineAndIgnoreTheRest) {
  auto local = [](WorldMapUIManager& h) { h.UI_Event_LocalMatch_Create(); };
  auto online = [](WorldMapUIManager& h) { h.UI_Event_OnlineMatch_Create(); };
  auto join = [](WorldMapUIManager& h) { h.UI_Event_JoinMatch(); };
  auto home = [](WorldMapUIManager& h) { h.UI_Event_BackToHome(); };
  auto settings = [](WorldMapUIManager& h) { h.UI_Event_ShowMatch_Settings(); };
  // Taking "online to join" as an example: the reach list moves Home to CreateOnlineMatch, the
  // trigger moves that to JoinMatch, and the hub must then show "JOIN ONLINE MATCH", the join tab
  // at its visible height and the join button at the selected x.
  const Transition table[] = {
      {"home to local", {}, local, S::CreateLocalMatch, "CUSTOM LOCAL MATCH"},
      {"home to online", {}, online, S::CreateOnlineMatch, "CUSTOM ONLINE MATCH"},
      {"home to join", {}, join, S::JoinMatch, "JOIN ONLINE MATCH"},
      {"home stays home", {}, home, S::Home, nullptr},
      {"no settings from home", {}, settings, S::Home, nullptr},
      {"local again is ignored", {local}, local, S::CreateLocalMatch, "CUSTOM LOCAL MATCH"},
      {"local to online", {local}, online, S::CreateOnlineMatch, "CUSTOM ONLINE MATCH"},
      {"online to join", {online}, join, S::JoinMatch, "JOIN ONLINE MATCH"},
      {"join again is ignored", {join}, join, S::JoinMatch, "JOIN ONLINE MATCH"},
      {"join back home", {join}, home, S::Home, nullptr},
      {"join to local", {join}, local, S::CreateLocalMatch, "CUSTOM LOCAL MATCH"},
  };
  for (const Transition& t : table) {
    // A new hub for each row, so the state one row ends in cannot become the start of the next.
    HubFixture f(LoginState::ConnectedAnonymously);
    ASSERT_EQ(f.hub->currentWorldMapState, S::Home) << t.name;
    for (const auto& press : t.reach) {
      press(*f.hub);
      // Two seconds outlast the move. A shorter run would leave the hub in Transitioning, where
      // the following press is dropped and the row would test the wrong path.
      f.Run(2.0f);
    }
    t.trigger(*f.hub);
    f.Run(2.0f);
    EXPECT_EQ(f.hub->currentWorldMapState, t.expected) << t.name;
    const bool matchHeader = t.title != nullptr;
    // Home is the one state in the table with its own header; the others share the match header
    // and differ by title.
    EXPECT_EQ(f.hub->currentHeader, matchHeader ? f.hub->matchHeader : f.hub->homeHeader) << t.name;
    EXPECT_FLOAT_EQ(f.hub->currentHeader->rect.anchoredPosition.y, f.hub->headerVisibleY) << t.name;
    if (matchHeader) {
      EXPECT_EQ(f.Title(), t.title) << t.name;
    }
    EXPECT_EQ(f.hub->joinTabIsVisible, t.expected == S::JoinMatch) << t.name;
    EXPECT_FLOAT_EQ(f.hub->joinTabUI->rect.anchoredPosition.y,
                    t.expected == S::JoinMatch ? f.hub->JoinTabVisibleY : f.hub->JoinTabOutOfViewY)
        << t.name;
    // The selected home button stands out; the others rest.
    engine::Widget* selected = t.expected == S::CreateLocalMatch    ? f.hub->localMatchHomeButton
                               : t.expected == S::CreateOnlineMatch ? f.hub->onlineMatchHomeButton
                               : t.expected == S::JoinMatch         ? f.hub->joinMatchHomeButton
                                                                    : f.hub->eventsMatchHomeButton;
    // At Home the events button counts as the selected one, which is the fallback of the choice
    // above.
    EXPECT_FLOAT_EQ(selected->rect.anchoredPosition.x, f.hub->homeButtonsSelectedX) << t.name;
  }
}

// Three presses arrive while the first move is running. If they were queued, the last of them
// would bring the hub back to Home; resting in CreateLocalMatch shows they were dropped.
TEST(WorldMapHub, PressesDuringAMoveAreIgnoredNotQueued) {
  HubFixture f(LoginState::ConnectedAnonymously);
  f.hub->UI_Event_LocalMatch_Create();
  f.Run(0.1f);
  // Guards the premise: had the move already ended after 0.1 s, the presses below would be valid
  // ones and the test would prove nothing.
  ASSERT_EQ(f.hub->currentWorldMapState, S::Transitioning);
  f.hub->UI_Event_OnlineMatch_Create();
  f.hub->UI_Event_JoinMatch();
  f.hub->UI_Event_BackToHome();
  f.Run(2.0f);
  EXPECT_EQ(f.hub->currentWorldMapState, S::CreateLocalMatch);
  EXPECT_EQ(f.Title(), "CUSTOM LOCAL MATCH");
}

// A world tab acts as a toggle on the tournament card: from Home it opens EventInfo, a different
// tab swaps the contents in place, and the tab already open closes the card.
TEST(WorldMapHub, TournamentTabsOpenTheCardAndCloseOnASecondPress) {
  HubFixture f(LoginState::ConnectedAnonymously);
  ASSERT_TRUE(f.panel->selectingEvents);
  ASSERT_EQ(f.panel->worldsTabUI.size(), 4u);  // three worlds and the stadium
  f.PressTab(0);
  f.Run(2.0f);
  EXPECT_EQ(f.hub->currentWorldMapState, S::EventInfo);
  EXPECT_EQ(f.Title(), "WORLD TOURNAMENT");
  EXPECT_EQ(f.hub->currentFooter, f.hub->eventFooter);
  EXPECT_TRUE(f.hub->matchDetailTabIsVisible);
  // The detail tab holds one panel at a time. Here it is the level selection; the settings step
  // puts matchSettingsPanel in the same place.
  EXPECT_EQ(f.hub->currentMatchDetailTab, f.hub->levelSelectionPanel);
  EXPECT_EQ(f.panel->worldNameText->text, "GARDEN");
  EXPECT_TRUE(f.Shown(f.panel->eventsNoEventPanelObject));  // no tournament in the list
  // Another world switches the panel without hiding the header.
  const float headerY = f.hub->matchHeader->rect.anchoredPosition.y;
  f.PressTab(2);
  // Sampled during the switch. A check made only after the full two seconds would pass even if the
  // header had slid away and come back.
  f.Run(0.2f);
  EXPECT_FLOAT_EQ(f.hub->matchHeader->rect.anchoredPosition.y, headerY);
  f.Run(2.0f);
  EXPECT_EQ(f.hub->currentWorldMapState, S::EventInfo);
  EXPECT_EQ(f.panel->worldNameText->text, "NIGHT");
  // Tabs count from zero, so index 3 is the stadium, after the worlds at 0 to 2.
  f.PressTab(3);
  f.Run(2.0f);
  EXPECT_EQ(f.panel->worldNameText->text, "STADIUM");
  f.PressTab(3);  // the same tab again: back home
  f.Run(2.0f);
  EXPECT_EQ(f.hub->currentWorldMapState, S::Home);
  EXPECT_FALSE(f.hub->matchDetailTabIsVisible);
  // Closing empties the selection instead of leaving it at 3, so the panel agrees with the hub
  // that no world is open.
  EXPECT_FALSE(f.panel->currentWorldIndex.has_value());
}

// The settings step exists only while the match has a track: the first pick reveals its button,
// and losing the last pick while in the settings sends the hub back by itself.
TEST(WorldMapHub, TracksOpenTheSettingsAndRemovingTheLastOneGoesBack) {
  HubFixture f(LoginState::PlayingOffline);
  f.PressTab(0);
  f.Run(1.0f);
  ASSERT_TRUE(f.hub->matchDetailTabIsVisible);
  ASSERT_EQ(f.panel->currentTrackUIList.size(), 3u);
  EXPECT_FALSE(f.Shown(f.hub->matchFooterSettingsButton));
  // A click on a track row adds that track to the match. The settings button reacts within the
  // click, with no frame run in between.
  f.panel->currentTrackUIList[1]->onClick.Invoke();
  EXPECT_TRUE(f.Shown(f.hub->matchFooterSettingsButton));
  f.hub->UI_Event_ShowMatch_Settings();
  f.Run(1.0f);
  // The same settings press leads to LocalMatchSettings or OnlineMatchSettings, depending on the
  // creation state it was made from.
  EXPECT_EQ(f.hub->currentWorldMapState, S::LocalMatchSettings);
  EXPECT_EQ(f.hub->currentMatchDetailTab, f.hub->matchSettingsPanel);
  EXPECT_TRUE(f.Shown(f.hub->matchFooterStartButton));
  EXPECT_FALSE(f.Shown(f.hub->roomNameInputFieldObject));  // local: no room name
  EXPECT_TRUE(f.Shown(f.hub->tutorialToogleObject));
  // Starting values of a local match: tutorial on, competitive off, five players. An online match
  // starts with competitive on and hides the tutorial toggle.
  EXPECT_TRUE(f.hub->tutorialToogle->IsOn());
  EXPECT_FALSE(f.hub->competitiveToogle->IsOn());
  EXPECT_EQ(f.hub->playersNumText->text, "5");
  // The index counts the chosen tracks, not the rows of the world's list: row 1 was picked, and it
  // is entry 0 of the match. Removing it leaves the match without tracks.
  f.panel->RemoveTrack(0);
  f.Run(2.0f);
  EXPECT_EQ(f.hub->currentWorldMapState, S::CreateLocalMatch);
  EXPECT_FALSE(f.Shown(f.hub->matchFooterSettingsButton));
  EXPECT_FALSE(f.hub->matchDetailTabIsVisible);
}

TEST(WorldMapHub, TheCompetitiveInfoOpensAndItsButtonClosesIt) {
  HubFixture f(LoginState::PlayingOffline);
  // Counts the live children. A destroyed widget can stay in the container until a later layout,
  // so it has to be skipped or a closed panel would still be counted.
  auto panels = [&] {
    int n = 0;
    for (const auto& c : f.hub->newsContainer->children()) n += !c->destroyed();
    return n;
  };
  f.hub->UIEvent_ShowFriendlyCompetitiveInfo();
  // A second press while a panel is open stacks another one, hence two panels; the close button
  // then takes away its own panel and leaves the other.
  f.hub->UIEvent_ShowFriendlyCompetitiveInfo();
  EXPECT_EQ(panels(), 2);
  auto* close = f.hub->newsContainer->FindAs<engine::Button>("Close");
  ASSERT_TRUE(close);
  close->onClick.Invoke();
  f.Run(0.1f);
  EXPECT_EQ(panels(), 1);
}

// Follows a local match from the track picks to the match object the game manager holds. It goes
// straight to the Race scene, while an online one waits in the Lobby.
TEST(WorldMapHub, StartHandsALocalMatchToTheGameFlow) {
  HubFixture f(LoginState::PlayingOffline);
  f.PressTab(0);
  f.Run(1.0f);
  // Row 2 of the first world is map 103. Picks are not merged, so two clicks on it give two rounds
  // on the same map.
  f.panel->currentTrackUIList[2]->onClick.Invoke();
  f.panel->currentTrackUIList[2]->onClick.Invoke();  // the same track twice
  f.hub->UI_Event_ShowMatch_Settings();
  f.Run(1.0f);
  // From the starting five players, one step up gives the six checked below.
  f.hub->UIEvent_NumPlayersPlus();  // 6
  f.hub->UIEvent_NumTriesLess();    // 3
  f.hub->UI_Event_StartMatch();
  f.Run(0.2f);
  ASSERT_EQ(f.scenes, std::vector<std::string>{"Race"});
  const auto& match = f.gm->GetSubscribedMatch();
  ASSERT_TRUE(match);
  EXPECT_EQ(match->matchType, MatchType::Local);
  EXPECT_EQ(match->roundsCount, 2);
  EXPECT_EQ(match->attemptsPerPlayer, 3);
  ASSERT_EQ(match->players.size(), 6u);
  // Local players are named by their place counted from one, so index 5 is PLAYER6.
  EXPECT_EQ(match->players[5]->PlayerName(), "PLAYER6");
  for (const Round& r : match->roundsData) EXPECT_EQ(r.roundMap.mapID, 103);
}

// The login state says connected, yet no player is put in. Creation can be prepared up to the
// settings, but the start press must send no request and load the Menu scene instead.
TEST(WorldMapHub, OnlineCreationWithoutAPlayerGoesBackToTheMenu) {
  HubFixture f(LoginState::ConnectedAnonymously);
  bool sent = false;
  // Accepts whatever arguments it is given and notes only that it was called; no answer is
  // prepared because no call is expected.
  f.hub->services.createRoom = [&](auto&&...) { sent = true; };
  f.hub->UI_Event_OnlineMatch_Create();
  f.Run(2.0f);
  f.PressTab(0);
  f.Run(1.0f);
  f.panel->currentTrackUIList[0]->onClick.Invoke();
  f.hub->UI_Event_ShowMatch_Settings();
  f.Run(1.0f);
  ASSERT_EQ(f.hub->currentWorldMapState, S::OnlineMatchSettings);
  EXPECT_TRUE(f.Shown(f.hub->roomNameInputFieldObject));
  EXPECT_FALSE(f.Shown(f.hub->tutorialToogleObject));
  EXPECT_TRUE(f.hub->competitiveToogle->IsOn());
  f.hub->UI_Event_StartMatch();
  f.Run(0.2f);
  EXPECT_FALSE(sent);
  EXPECT_EQ(f.scenes, std::vector<std::string>{"Menu"});
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

TEST(WorldMapHub, TournamentRefreshIsDroppedWhileBusyAndAlwaysClearsItsFlag) {
  testing::HubFixture f(LoginState::ConnectedAnonymously);
  std::vector<std::function<void(const BEventsContainer&)>> answers;
  std::vector<std::function<void(const std::string&)>> failures;
  // Callbacks are stored by request order, so answers[0] and failures[0] belong to the first
  // request and index 1 to the second. Their count also tells how many requests got through.
  f.hub->services.getEvents = [&](auto onComplete, auto onFail) {
    answers.push_back(onComplete);
    failures.push_back(onFail);
  };
  WorldMapUIManager::static_CurrentEventsInstances.clear();
  // A flag still set from the hub's own start would make the first call below be dropped as busy.
  f.hub->updatingEvents = false;
  int done = 0;
  f.hub->ForceEventsUpdate([&] { ++done; });
  // Adds 100 so that a completion run by mistake is unmistakable: done would be 101 after the
  // answer, not 1.
  f.hub->ForceEventsUpdate([&] { done += 100; });  // dropped, completion included
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(f.hub->updatingEvents);
  BEventsContainer list;
  // Two empty entries are enough, since the test compares only the size of the list.
  list.events_instances.resize(2);
  answers[0](list);
  EXPECT_FALSE(f.hub->updatingEvents);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(WorldMapUIManager::static_CurrentEventsInstances.size(), 2u);
  // A failure keeps the list, runs no completion and lets the next refresh through.
  f.hub->ForceEventsUpdate([&] { ++done; });
  ASSERT_EQ(failures.size(), 2u);
  // The failure must clear the busy flag just as a success does; otherwise the hub would drop
  // later refreshes for good.
  failures[1]("REQUEST ABORTED: GET");
  EXPECT_FALSE(f.hub->updatingEvents);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(WorldMapUIManager::static_CurrentEventsInstances.size(), 2u);
  // A refresh may be asked for without a completion. The third stored answer shows that the
  // request still goes out.
  f.hub->ForceEventsUpdate(nullptr);
  EXPECT_EQ(answers.size(), 3u);
  WorldMapUIManager::static_CurrentEventsInstances.clear();
}

// A failed refresh is asked again by the hourly check, but not before the wait after a failure;
// a success then holds until the next local hour.
TEST(WorldMapHub, AfterAFailedRefreshTheHubWaitsBeforeAskingAgain) {
  using namespace std::chrono;
  testing::HubFixture f(LoginState::ConnectedAnonymously);
  // The fixture has no service, so its own refresh failed already: start past that wait, ten
  // minutes into a local hour, so the steps below never cross into the next hour whenever it runs.
  std::time_t later = system_clock::to_time_t(system_clock::now() + hours(1));
  // Moves an hour ahead, then back to minute ten of that hour. Run at 14:50, this goes to 15:50
  // and then 15:10; run at 14:59, to 15:10 as well. The result is therefore more than ten minutes
  // ahead of the real time.
  std::tm local{};
  localtime_r(&later, &local);
  local.tm_min = 10;
  local.tm_sec = 0;
  auto clock = system_clock::from_time_t(std::mktime(&local));
  // The hub reads this variable by reference, so assigning to clock moves its time at once,
  // without real waiting.
  f.hub->clock = [&] { return clock; };
  std::vector<std::function<void(const BEventsContainer&)>> answers;
  std::vector<std::function<void(const std::string&)>> failures;
  f.hub->services.getEvents = [&](auto onComplete, auto onFail) {
    answers.push_back(onComplete);
    failures.push_back(onFail);
  };
  // With no last update a refresh is due, so the next frames make the hub ask by itself, with no
  // call to ForceEventsUpdate.
  WorldMapUIManager::lastEventUpdate.reset();
  f.hub->updatingEvents = false;
  f.Run(0.1f);
  ASSERT_EQ(failures.size(), 1u) << "no list yet: the hub asks";
  engine::LogCapture log;
  failures[0]("REQUEST ABORTED: GET");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot get events: REQUEST ABORTED: GET"));
  // Times count from the failure, not from the step before, and requests is the running total. One
  // second short of the wait the total is still 1; exactly at the wait it becomes 2, so the limit
  // itself already allows a retry.
  const struct {
    seconds after;
    std::size_t requests;
  } steps[] = {{seconds(1), 1}, {WorldMapUIManager::kEventsRetryAfterFailure - seconds(1), 1},
               {WorldMapUIManager::kEventsRetryAfterFailure, 2}};
  const auto failedAt = clock;
  for (const auto& step : steps) {
    clock = failedAt + step.after;
    f.Run(0.1f);
    EXPECT_EQ(failures.size(), step.requests) << step.after.count() << " s after the failure";
  }
  BEventsContainer list;
  list.events_instances.resize(1);
  list.events_instances[0].game_event.name = "Garden Cup";
  // Index 1 is the retry; the first request was already answered with the failure.
  answers[1](list);
  EXPECT_TRUE(log.Contains("EVENTS GET OK"));
  EXPECT_TRUE(log.Contains("EVENT: Garden Cup"));
  // Two minutes later is still the same local hour, so the total stays at 2.
  clock += minutes(2);
  f.Run(0.1f);
  EXPECT_EQ(answers.size(), 2u) << "the list of this hour holds";
  WorldMapUIManager::static_CurrentEventsInstances.clear();
  // Both statics are reset together: an update time without its list would make the next hub
  // believe it is up to date.
  WorldMapUIManager::lastEventUpdate.reset();
}

// Playing the tournament on the card: nothing without a list, an error without a selection, the
// service's refusal logged with the hub left as it was, and an answer played as a local match.
TEST(WorldMapHub, PlayingTheShownTournamentAsksTheServiceAndStartsItsMatch) {
  testing::HubFixture f(LoginState::ConnectedAnonymously);
  std::vector<int> asked;
  std::function<void(const BCompleteEvent&)> answer;
  std::function<void(const std::string&)> refuse;
  // Keeps the callbacks of the latest request only, which is enough because the requests are
  // answered one at a time.
  f.hub->services.joinEvent = [&](int id, auto onComplete, auto onFail) {
    asked.push_back(id);
    answer = onComplete;
    refuse = onFail;
  };
  engine::LogCapture log;
  WorldMapUIManager::static_CurrentEventsInstances.clear();
  f.hub->UI_Event_JoinEvent();
  EXPECT_TRUE(asked.empty()) << "no tournaments: nothing to play";
  BEventInstance cup;
  cup.id = 9;
  cup.start = "2030-01-01 00:00:00";
  // The tournament names world "1", which is found under tab index 0. Index 2 therefore has a list
  // to search but no match in it, the case that logs an error.
  cup.game_event.worlds = "1";
  cup.game_event.duration_hours = 24;
  WorldMapUIManager::static_CurrentEventsInstances = {cup};
  f.panel->WorldSelection(2, true);  // the night has no tournament
  f.hub->UI_Event_JoinEvent();
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ERROR: Event instance to join not found"));
  f.panel->WorldSelection(0, true);
  f.hub->UI_Event_JoinEvent();
  ASSERT_EQ(asked, std::vector<int>{9});
  refuse("EVENT-CLOSED");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot join match: EVENT-CLOSED"));
  EXPECT_TRUE(f.scenes.empty());
  // The refusal left the hub usable, so the same press sends a second request, and answer now
  // belongs to that one.
  f.hub->UI_Event_JoinEvent();
  BCompleteEvent event;
  event.id = 9;
  event.game_event.players_num = 3;
  BEventMapRoundInfo map;
  map.id = 101;
  map.map_seed = "4:5";
  // One round per map, repeated maps included, which gives the roundsCount of 2 below.
  event.maps = {map, map};
  answer(event);
  f.Run(0.1f);
  EXPECT_EQ(f.scenes, std::vector<std::string>{"Race"});
  ASSERT_TRUE(f.gm->GetSubscribedMatch());
  EXPECT_EQ(f.gm->GetSubscribedMatch()->matchType, MatchType::Event);
  EXPECT_EQ(f.gm->GetSubscribedMatch()->roundsCount, 2);
  WorldMapUIManager::static_CurrentEventsInstances.clear();
}

// Joining by code: an empty field sends nothing and flashes; any other text goes as typed, the
// untouched "CODE" included; a refusal is logged and flashes the field, which ends white.
TEST(WorldMapHub, JoiningByCodeSendsTheTextAsTypedAndFlashesWhatCannotJoin) {
  testing::HubFixture f(LoginState::ConnectedAnonymously);
  std::vector<std::string> sent;
  std::function<void(const MMatchContainer&)> answer;
  std::function<void(const std::string&)> refuse;
  f.hub->services.joinRoom = [&](const std::string& code, auto onComplete, auto onFail) {
    sent.push_back(code);
    answer = onComplete;
    refuse = onFail;
  };
  engine::Image* field = f.hub->joinCodeBackGround;
  ASSERT_TRUE(field);
  // Samples the field a quarter of a second into the flash, when green must have dropped below
  // 0.9, and again a second later. The final comparison is exact, so the flash has to end by
  // setting white and not merely come near it. Running it also lets one flash finish before the
  // next begins.
  const auto flashes = [&] {
    f.Run(0.25f);
    const engine::Color mid = field->color;
    f.Run(1.0f);
    return mid.g < 0.9f && field->color.r == 1.0f && field->color.g == 1.0f && field->color.b == 1.0f;
  };
  engine::LogCapture log;
  f.hub->joinCodeInputField->SetTextWithoutNotify("");
  f.hub->UIEvent_JoinMatchWithCode();
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ERROR: Room code is empty"));
  EXPECT_TRUE(flashes());

  f.hub->joinCodeInputField->SetTextWithoutNotify("CODE");
  f.hub->UIEvent_JoinMatchWithCode();
  // Comparing the whole list also proves that the empty attempt before it sent nothing.
  ASSERT_EQ(sent, std::vector<std::string>{"CODE"});
  refuse("MATCH-NOT-FOUND");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot join room: MATCH-NOT-FOUND"));
  EXPECT_TRUE(flashes());
  EXPECT_TRUE(f.scenes.empty());

  f.hub->joinCodeInputField->SetTextWithoutNotify("ab12");
  f.hub->UIEvent_JoinMatchWithCode();
  // The code stays in lower case, unlike a room name, which is cleaned and put in capitals before
  // it is sent.
  ASSERT_EQ(sent.back(), "ab12");
  // A flash still running when the hub goes ends with it.
  f.hub->joinCodeInputField->SetTextWithoutNotify("");
  // An empty field sends no request, so answer still belongs to "ab12" while this press starts a
  // new flash.
  f.hub->UIEvent_JoinMatchWithCode();
  MMatchContainer reply;
  reply.match.id = 41;
  answer(reply);
  // Longer than a flash, so an animation that outlived the hub would run on during these frames.
  f.Run(1.5f);
  EXPECT_EQ(f.scenes, std::vector<std::string>{"Lobby"});
  ASSERT_TRUE(f.gm->GetSubscribedMatch());
  EXPECT_EQ(f.gm->GetSubscribedMatch()->ID, 41);
}

// The rule compares local hours, not elapsed time, and treats no earlier update as due. From
// 14:20, one hour later is 15:20 and due; a day later it is 14:20 again, so the date has to count
// along with the hour number.
TEST(WorldMapHub, ARefreshIsDueOnANewLocalHour) {
  using namespace std::chrono;
  const auto t = system_clock::now();
  EXPECT_TRUE(WorldMapUIManager::EventsRefreshDue(std::nullopt, t));
  EXPECT_FALSE(WorldMapUIManager::EventsRefreshDue(t, t));
  EXPECT_TRUE(WorldMapUIManager::EventsRefreshDue(t, t + hours(1)));
  EXPECT_TRUE(WorldMapUIManager::EventsRefreshDue(t, t + hours(24)));  // the same hour of the next day
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// A signed-in player the hub reads through its narrow interface.
class FakePlayer : public HubPlayer {
 public:
  int coins = 120;
  // The whole part is the level shown and the fraction is the progress to the next: 3.25 shows "3"
  // with a quarter of the bar filled.
  float level = 3.25f;
  // Carries the old and the new amount. Changing coins alone tells the hub nothing; a test sets
  // the field and then invokes the event.
  engine::Event<int, int> coinsChanged;
  engine::Event<> levelChanged;
  bool connected = false;
  bool admin = false;
  bool HasManager() const override { return true; }
  bool IsAdmin() const override { return admin; }
  bool HasRecord() const override { return true; }
  int Coins() const override { return coins; }
  float Level() const override { return level; }
  std::string Name() const override { return "Mossy"; }
  int ClientVersion() const override { return 10100; }
  void SetConnected() override { connected = true; }
  engine::EventSubscription OnCoinsUpdate(std::function<void(int, int)> h) override { return coinsChanged.Subscribe(h); }
  engine::EventSubscription OnLevelUpdate(std::function<void()> h) override { return levelChanged.Subscribe(h); }
};

// The hub scene with the fake player put in before the scene comes alive.
struct PlayerHub {
  // Declared first, so it is built before the other members and destroyed after them.
  engine::Runtime runtime;
  testing::ContentScope content{testing::HubContent()};
  std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
  // Found once the scene has loaded and not owned here; the two screen pointers belong to the
  // WorldMap scene.
  WorldMapUIManager* hub = nullptr;
  LevelsSelectionUI* panel = nullptr;
  GameManager* gm = nullptr;
  std::vector<std::string> scenes;
  explicit PlayerHub(bool admin = false) {
    // Set before the scene loads, because the hub has to see the right value when it decides
    // whether to show the developer button.
    player->admin = admin;
    engine::GameObject* flow = engine::GameObject::Create("Flow");
    // The game manager must survive scene loads: tests read the subscribed match from it after
    // Lobby or Race has replaced the hub.
    engine::DontDestroyOnLoad(flow);
    gm = flow->AddComponent<GameManager>();
    gm->SetLoginState(LoginState::ConnectedAnonymously);
    RegisterWorldMapScene([this](WorldMapUIManager& hub) { hub.player = player; });
    for (const char* name : {"Lobby", "Race"}) {
      std::string n = name;
      engine::SceneManager::Register(name, [this, n](engine::Scene) { scenes.push_back(n); });
    }
    engine::SceneManager::LoadScene("WorldMap");
    hub = engine::FindObjectOfType<WorldMapUIManager>();
    panel = engine::FindObjectOfType<LevelsSelectionUI>();
    // 70 frames of 0.05 s are 3.5 s, enough for the opening move to end so that the first press of
    // a test is not dropped.
    runtime.RunFrames(70, 0.05f);
  }
};

TEST(WorldMapHub, TheHeaderCountsTheCoinsAndShowsTheLevel) {
  PlayerHub f;
  ASSERT_TRUE(f.hub);
  EXPECT_TRUE(f.player->connected);
  EXPECT_EQ(f.hub->homePlayerCoinText->text, "120");
  EXPECT_EQ(f.hub->homePlayerXpProgressBar->levelText->text, "3");
  EXPECT_FLOAT_EQ(f.hub->homePlayerXpProgressBar->progressRectTransform->rect.sizeDelta.x,
                  0.25f * f.hub->homePlayerXpProgressBar->fullProgressWidth);
  f.player->coins = 165;
  f.player->coinsChanged.Invoke(120, 165);
  EXPECT_EQ(f.hub->homePlayerCoinText->text, "122");  // counting up, 2 a step
  // The count from 120 to 165 covers 45 coins. At 2 a step, the 23rd step would reach 166, so the
  // exact 165 shows that it stops at the target.
  f.runtime.RunFrames(40, 0.04f);
  EXPECT_EQ(f.hub->homePlayerCoinText->text, "165");
  f.player->level = 4.5f;
  f.player->levelChanged.Invoke();
  EXPECT_EQ(f.hub->homePlayerXpProgressBar->levelText->text, "4");
}

// Follows an online match from the settings to the createRoom request and on to the Lobby,
// checking what is sent: cleaned name, client version, starting values, picked maps and seeds.
TEST(WorldMapHub, AnOnlineMatchGoesOutWithACleanNameAndSmallSeedsThenToTheLobby) {
  PlayerHub f;
  struct Sent {
    std::string name;
    int version, slugs, tries, laps;
    std::vector<MRound> rounds;
    bool isPublic, competitive;
  };
  std::vector<Sent> sent;
  std::function<void(const MMatchContainer&)> answer;
  f.hub->services.createRoom = [&](const std::string& name, int version, int slugs, int tries, int laps,
                                   const std::vector<MRound>& rounds, bool isPublic, bool competitive, auto onComplete,
                                   auto) {
    sent.push_back({name, version, slugs, tries, laps, rounds, isPublic, competitive});
    answer = onComplete;
  };
  // The suggested name is built from the player's own, "Mossy", in capitals.
  EXPECT_EQ(f.hub->roomNameInputField->text(), "MOSSY ROOM");
  f.hub->UI_Event_OnlineMatch_Create();
  f.runtime.RunFrames(40, 0.05f);
  f.panel->PressTab(0);
  f.runtime.RunFrames(20, 0.05f);
  ASSERT_EQ(f.panel->currentTrackUIList.size(), 3u);
  f.panel->currentTrackUIList[0]->onClick.Invoke();
  f.panel->currentTrackUIList[1]->onClick.Invoke();
  f.hub->UI_Event_ShowMatch_Settings();
  f.runtime.RunFrames(20, 0.05f);
  f.hub->UIEvent_LapsPlus();
  // The leading space, the angle brackets and the exclamation mark go, the inner space stays and
  // the letters become capitals, which leaves "SLIME PARTY".
  f.hub->roomNameInputField->SetTextWithoutNotify(" <slime> party!");
  f.hub->UI_Event_StartMatch();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "SLIME PARTY");
  EXPECT_EQ(sent[0].version, 10100);
  EXPECT_EQ(sent[0].slugs, 5);
  EXPECT_EQ(sent[0].tries, 5);
  EXPECT_EQ(sent[0].laps, 2);
  EXPECT_TRUE(sent[0].isPublic);
  EXPECT_TRUE(sent[0].competitive);
  ASSERT_EQ(sent[0].rounds.size(), 2u);
  // Seeds are drawn at random, so the test checks their range, 0 to 9998 with both ends allowed,
  // instead of fixed values.
  for (const MRound& r : sent[0].rounds) {
    EXPECT_GE(r.map_seed, 0);
    EXPECT_LE(r.map_seed, 9998);
    EXPECT_GE(r.coins_seed, 0);
    EXPECT_LE(r.coins_seed, 9998);
  }
  // Rounds keep the order of the picks: row 1 was picked second and is map 102.
  EXPECT_EQ(sent[0].rounds[1].map_id, 102);
  MMatchContainer reply;
  reply.match.id = 77;
  answer(reply);
  f.runtime.Frame(0.05f);
  EXPECT_EQ(f.scenes, std::vector<std::string>{"Lobby"});
  ASSERT_TRUE(f.gm->GetSubscribedMatch());
  EXPECT_EQ(f.gm->GetSubscribedMatch()->ID, 77);
}

// The developer button is there for admins only, and plays the kept test pack as a test match
// (through the race tester's hand-over); a pack that does not read leaves the hub as it was.
TEST(WorldMapHub, TheDeveloperPressPlaysTheKeptTestPackOrSaysWhyNot) {
  {
    // The inner scope destroys this hub and its runtime before the admin one is built.
    PlayerHub plain;
    EXPECT_FALSE(plain.hub->testMatchHomeButton->activeInHierarchy());
  }
  PlayerHub f(true);
  ASSERT_TRUE(f.hub->testMatchHomeButton->activeInHierarchy());
  auto* press = dynamic_cast<engine::Button*>(f.hub->testMatchHomeButton);
  ASSERT_TRUE(press);
  std::vector<std::shared_ptr<RaceMatch>> prepared;
  f.hub->prepareTestMatch = [&](std::shared_ptr<RaceMatch> m) { prepared.push_back(m); };

  // The pack lives in GameData, beyond this fixture, so the value found here is put back at the
  // end.
  const std::string kept = GameData::GetTestMatchData();
  struct Case {
    const char* what;
    std::string pack;
    bool plays;
  };
  std::vector<PlayerDataRef> players{std::make_shared<PlayerData>(1, 42, "ana", 9, 100, false),
                                     std::make_shared<PlayerData>(2, 43, "bo", 10, 100, false)};
  RaceMatch recorded(players, {MRound(101, 3), MRound(102, 4)}, 2, false, false);
  // A recognisable ID, checked again after the match has gone through the pack and back.
  recorded.ID = 31;
  const std::optional<std::string> good = TrySerializeRaceMatchToTestPack(recorded);
  ASSERT_TRUE(good);
  // An empty pack is passed over without a conversion error, while unreadable text must log one.
  // The pack that plays comes last because it leaves the hub for the Race scene.
  const Case cases[] = {{"no pack", "", false}, {"not base64", "%%%% not a pack", false}, {"a pack", *good, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameData::SetLastMatchTestData(std::optional<std::string>(c.pack));
    // The cases share one hub, so the records and the subscribed match are emptied before each
    // press.
    prepared.clear();
    f.scenes.clear();
    f.gm->ExitMatch();
    engine::LogCapture log;
    // True for an entry that begins with the prefix and goes on after it. The prefix is 34
    // characters long, so a longer text means that a reason was given.
    const auto convertFailed = [&log] {
      for (const engine::LogEntry& e : log.entries())
        if (e.text.rfind("CANNOT CONVERT MATCHDATA TO MATCH ", 0) == 0 && e.text.size() > 34) return true;
      return false;
    };
    press->onClick.Invoke();
    f.runtime.Frame(0.05f);
    if (!c.plays) {
      EXPECT_TRUE(prepared.empty());
      EXPECT_TRUE(f.scenes.empty());
      EXPECT_FALSE(f.gm->GetSubscribedMatch());
      EXPECT_EQ(convertFailed(), !c.pack.empty()) << c.pack;
      continue;
    }
    EXPECT_FALSE(convertFailed());
    ASSERT_EQ(prepared.size(), 1u);
    ASSERT_TRUE(f.gm->GetSubscribedMatch());
    // Compares pointers: the hook must receive the very match the game manager holds, not a copy
    // of it.
    EXPECT_EQ(f.gm->GetSubscribedMatch(), prepared[0]);
    EXPECT_EQ(f.gm->GetSubscribedMatch()->ID, 31);
    EXPECT_EQ(f.gm->GetSubscribedMatch()->roundsCount, 2);
    ASSERT_EQ(f.gm->GetSubscribedMatch()->players.size(), 2u);
    EXPECT_EQ(f.gm->GetSubscribedMatch()->players[1]->playerName, "BO");
    EXPECT_EQ(f.scenes, std::vector<std::string>{"Race"});
  }
  GameData::SetLastMatchTestData(std::optional<std::string>(kept));
}

}  // namespace
}  // namespace slugrace
