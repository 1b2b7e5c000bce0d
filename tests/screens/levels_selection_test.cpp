/*
 * Drives the levels selection panel through a HubFixture built from a login state and a world
 * list, then reads the panel's public widgets and lists to see the result. WorldSelection comes
 * first in nearly each step, since the track cards, the lock panel, the buy press and the shown
 * tournament all follow the chosen tab. Track presses fill levelsToLoad, from which
 * GetRoundsToPlay makes the rounds. Tournaments come from a static list on WorldMapUIManager, so
 * the test that fills it also empties it. The tournament card is driven apart from the tabs, with
 * a clock the test sets by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "HubFixture.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/Layout.h"
#include "screens/EventInfoUI.h"

namespace slugrace {
namespace {

using testing::HubFixture;
using testing::World;

// Worlds is the comma-separated text that EventMatchesTab reads, not a list of numbers. The
// instance id tells one running tournament from another, while eventId names the game event behind
// it; the card tests depend on the two being different.
BEventInstance Tournament(int instance, int eventId, const std::string& worlds, const std::string& start = "2030-01-01 00:00:00",
                          int hours = 24) {
  BEventInstance e;
  e.id = instance;
  e.start = start;
  e.game_event.id = eventId;
  e.game_event.worlds = worlds;
  e.game_event.duration_hours = hours;
  e.game_event.players_num = 200;
  return e;
}

TEST(WorldTabs, EachTabKeepsItsWorldWhateverOrderTheServiceSends) {
  // The service sends night first, a fourth world the scene has no tab for, and a locked garden.
  HubFixture f(LoginState::PlayingOffline,
               {World(3, "Night", true, 5), World(4, "Moon", true, 2), World(1, "Garden", false, 3),
                World(2, "Desert", true, 4)});
  ASSERT_EQ(f.panel->worldsTabUI.size(), 3u);
  struct Case {
    int tab;
    const char* name;
    bool locked;
    std::size_t tracks;
  };
  // Tabs stand in the order garden, desert, night, with world ids 1, 2 and 3, although the list
  // above begins with world 3. A locked world shows no track cards, so the garden expects 0 and
  // not its 3 tracks.
  const Case cases[] = {{0, "GARDEN", true, 0}, {1, "DESERT", false, 4}, {2, "NIGHT", false, 5}};
  for (const Case& c : cases) {
    f.panel->WorldSelection(c.tab, false);
    EXPECT_EQ(f.panel->worldNameText->text, c.name);
    EXPECT_EQ(f.Shown(f.panel->lockedWorldPanelObject), c.locked) << c.name;
    EXPECT_EQ(f.panel->worldsTabUI[static_cast<std::size_t>(c.tab)].lockObject->activeSelf(), c.locked) << c.name;
    EXPECT_EQ(f.panel->currentTrackUIList.size(), c.tracks) << c.name;
    if (c.tracks) {
      // Track ids carry their world in the hundreds: 301 / 100 gives 3. The check is skipped for a
      // locked world because its card list is empty and has no element 0.
      EXPECT_EQ(f.panel->currentTrackUIList[0]->map.id / 100, f.panel->worldsTabUI[c.tab].serverWorldID);
    }
  }
  // The buy press names the tab's own world, never the one at its place in the service's list.
  std::vector<int> bought;
  f.panel->showBuyWorldPanel = [&](const GameWorldData& w) { bought.push_back(w.id); };
  f.panel->WorldSelection(0, false);
  f.panel->UI_Event_ShowBuyWorldPanel();
  EXPECT_EQ(bought, std::vector<int>{1});
  EXPECT_EQ(f.panel->GetWorldTabUIIndex(2, false), 1);
  // World 4 is in the service's list but has no tab, so the lookup gives nullopt, not a
  // neighbouring index.
  EXPECT_EQ(f.panel->GetWorldTabUIIndex(4, false), std::nullopt);
}

TEST(WorldTabs, ATabWhoseWorldIsMissingIsDroppedAndTheStadiumIsNeverSold) {
  HubFixture f(LoginState::ConnectedAnonymously, {World(3, "Night", true, 5), World(1, "Garden", true, 3)});
  ASSERT_EQ(f.panel->worldsTabUI.size(), 3u);  // garden, night, stadium
  EXPECT_EQ(f.panel->worldsTabUI[0].serverWorldID, 1);
  EXPECT_EQ(f.panel->worldsTabUI[1].serverWorldID, 3);
  EXPECT_TRUE(f.panel->worldsTabUI[2].isStadium);
  engine::LogCapture log;
  // No WorldSelection has run yet, so this press must log an error, not fall back to the first
  // tab.
  f.panel->UI_Event_ShowBuyWorldPanel();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ERROR: No world selected"));
  f.panel->WorldSelection(2, false);
  EXPECT_EQ(f.panel->worldNameText->text, "STADIUM");
  f.panel->UI_Event_ShowBuyWorldPanel();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ERROR: Arena is selected, Arena cannot be bought"));
}

TEST(TrackChoice, SlotsFillUpToTheLimitShiftOnRemovalAndRepeatTracks) {
  HubFixture f(LoginState::PlayingOffline);
  std::vector<int> counts;
  auto sub = f.panel->OnTrackSelectedOrRemoved.Subscribe([&](int n) { counts.push_back(n); });
  f.panel->WorldSelection(2, false);  // night: five tracks
  ASSERT_EQ(f.panel->currentTrackUIList.size(), 5u);
  // Presses cards 301, 301, 304 and 305. The first card is taken twice, which shows that one track
  // may fill several slots, and 305 meets a full list, so no fourth count is sent.
  for (int i : {0, 0, 3, 4}) f.panel->currentTrackUIList[static_cast<std::size_t>(i)]->onClick.Invoke();
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));  // the limit is 3: the fourth press changes nothing
  ASSERT_EQ(f.panel->levelsToLoad.size(), 3u);
  EXPECT_EQ(f.panel->levelsToLoad[0].id, f.panel->levelsToLoad[1].id);
  f.runtime.Frame(0.01f);
  // Skips destroyed children, which can still stand in the list beside the new ones. The cast is
  // unchecked, so it relies on each live child of selectedContent being a SelectedUI.
  auto slots = [&] {
    std::vector<SelectedUI*> out;
    for (const auto& c : f.panel->selectedContent->children())
      if (!c->destroyed()) out.push_back(static_cast<SelectedUI*>(c.get()));
    return out;
  };
  ASSERT_EQ(slots().size(), 3u);
  slots()[0]->onClick.Invoke();  // removes the first: the others move up
  EXPECT_EQ(counts.back(), 2);
  // The list was 301, 301, 304. Dropping the first entry leaves 301, 304, so index 0 still reads
  // 301 but index 1 changes from 301 to 304.
  EXPECT_EQ(f.panel->levelsToLoad[0].id, 301);
  EXPECT_EQ(f.panel->levelsToLoad[1].id, 304);
  f.runtime.Frame(0.01f);
  ASSERT_EQ(slots().size(), 3u);  // two tracks and one empty slot
  EXPECT_TRUE(slots()[1]->trackImageObject->activeSelf());
  EXPECT_FALSE(slots()[2]->trackImageObject->activeSelf());
  // One round per chosen track, map seed in 0..2147483646, coin seed 0.
  engine::Random::InitState(3);
  const std::vector<MRound> rounds = f.panel->GetRoundsToPlay();
  // Seeding again with 3 restarts the same sequence, so the loop draws the numbers GetRoundsToPlay
  // drew. This holds only while that method draws once per round, in order, from this generator;
  // one extra draw would shift the seeds that follow.
  engine::Random::InitState(3);
  ASSERT_EQ(rounds.size(), 2u);
  for (const MRound& r : rounds) {
    EXPECT_EQ(r.map_seed, engine::Random::Range(0, INT_MAX));
    EXPECT_EQ(r.coins_seed, 0);
    EXPECT_EQ(r.id, -1);
  }
}

TEST(TrackChoice, TheGridTakesTheCellSizeOfTheTrackCount) {
  HubFixture f(LoginState::PlayingOffline, {World(1, "A", true, 3), World(2, "B", true, 4), World(3, "C", true, 5)});
  const engine::Vector2 sizes[] = {f.panel->threeSelectionTrackUISize, f.panel->fourSelectionTrackUISize,
                                   f.panel->fiveSelectionTrackUISize};
  for (int tab = 0; tab < 3; ++tab) {
    f.panel->WorldSelection(tab, false);
    EXPECT_EQ(f.panel->trackContent->cellSize, sizes[tab]) << tab;
    EXPECT_EQ(f.panel->trackContent->rect.sizeDelta.y, sizes[tab].y) << tab;
  }
  // Six tracks leave the grid as it was.
  f.panel->worldsList[0] = World(1, "A", true, 6);
  f.panel->WorldSelection(0, false);
  EXPECT_EQ(f.panel->currentTrackUIList.size(), 6u);
  // The last tab picked in the loop had five tracks, so its size, sizes[2], is the one left on the
  // grid.
  EXPECT_EQ(f.panel->trackContent->cellSize, sizes[2]);
}

TEST(TournamentTabs, AWorldShowsOnlyItsOwnTournamentAndTheStadiumTheRest) {
  // The arguments are the tournament's worlds text, whether the tab is the stadium, and the tab's
  // world id. A world tab needs exactly its own number, so "3,4" fails for world 3. The stadium
  // takes several worlds or "0". Text that is no number, or is empty, matches no world tab, even
  // when the tab's id is 0.
  EXPECT_TRUE(EventMatchesTab("3", false, 3));
  EXPECT_FALSE(EventMatchesTab("3", false, 4));
  EXPECT_FALSE(EventMatchesTab("3,4", false, 3));
  EXPECT_TRUE(EventMatchesTab("3,4", true, 0));
  EXPECT_TRUE(EventMatchesTab("0", true, 0));
  EXPECT_FALSE(EventMatchesTab("3", true, 0));
  EXPECT_FALSE(EventMatchesTab("x", false, 3));
  EXPECT_FALSE(EventMatchesTab("", false, 0));

  HubFixture f(LoginState::ConnectedAnonymously);
  WorldMapUIManager::static_CurrentEventsInstances = {Tournament(10, 1, "1,3"), Tournament(11, 2, "3"),
                                                      Tournament(12, 3, "1"), Tournament(13, 4, "0")};
  f.panel->WorldSelection(0, true);
  // Instance 10 comes first and names world 1, but its "1,3" belongs to the stadium, so the garden
  // goes on to instance 12.
  EXPECT_EQ(f.panel->GetSelectedEventInstanceID(), 12);
  EXPECT_TRUE(f.Shown(f.panel->joinEventButtonObj));
  f.panel->WorldSelection(2, true);
  EXPECT_EQ(f.panel->GetSelectedEventInstanceID(), 11);
  f.panel->WorldSelection(3, true);  // the stadium: the first with several worlds or "0"
  EXPECT_EQ(f.panel->GetSelectedEventInstanceID(), 10);
  f.panel->WorldSelection(1, true);  // desert is locked
  EXPECT_TRUE(f.Shown(f.panel->lockedWorldPanelObject));
  // Choosing a locked world must also clear the stadium's instance 10, or a join could still use
  // it.
  EXPECT_EQ(f.panel->GetSelectedEventInstanceID(), std::nullopt);
  // The list is static and outlives the fixture, so it is emptied for the tests that run after
  // this one.
  WorldMapUIManager::static_CurrentEventsInstances.clear();
}

TEST(TournamentCard, CountdownPrizeAndAStartThatDoesNotRead) {
  using namespace std::chrono;
  EXPECT_EQ(EventInfoUI::FormatRemaining(hours(30) + minutes(5) + seconds(7)), "30:05:07");
  EXPECT_EQ(EventInfoUI::FormatRemaining(seconds(59)), "0:00:59");
  EXPECT_EQ(EventInfoUI::FormatRemaining(seconds(-5)), "0:00:00");
  // The expected prizes fit the product of the three arguments divided by 500: 200 * 5 * 10 / 500
  // = 20. Halves go to the even neighbour, and a negative result becomes 0.
  EXPECT_EQ(EventInfoUI::Prize(200, 5, 10.0f), 20);
  EXPECT_EQ(EventInfoUI::Prize(250, 1, 1.0f), 0);  // 0.5 rounds to the even 0
  EXPECT_EQ(EventInfoUI::Prize(150, 5, 1.0f), 2);  // 1.5 rounds to 2
  EXPECT_EQ(EventInfoUI::Prize(200, 5, -10.0f), 0);
  // The text has the right shape, but February has no 30th day, so the date itself is checked too.
  EXPECT_EQ(EventInfoUI::ParseStart("2030-02-30 00:00:00"), std::nullopt);
  EXPECT_EQ(EventInfoUI::ParseStart("2030-01-01T00:00:00"), std::nullopt);
  EXPECT_EQ(EventInfoUI::ParseStart("soon"), std::nullopt);
  ASSERT_TRUE(EventInfoUI::ParseStart("2030-01-02 03:04:05"));

  HubFixture f(LoginState::ConnectedAnonymously);
  EventInfoUI& card = *f.panel->eventsEventPanelInfoUI;
  const auto start = *EventInfoUI::ParseStart("2030-01-02 03:04:05");
  auto clock = start + hours(1);
  // The lambda holds clock by reference, so assigning clock later moves the card's time without
  // waiting.
  card.now = [&] { return clock; };
  int refreshes = 0;
  f.panel->forceEventsUpdate = [&](std::function<void()>) { ++refreshes; };
  card.SetInfos(Tournament(7, 70, "1", "2030-01-02 03:04:05", 31));
  f.runtime.Frame(0.05f);
  // The tournament lasts 31 hours and one has passed, which leaves 30.
  EXPECT_EQ(card.endTimeText->text, "30:00:00");
  EXPECT_EQ(card.playerNumText->text, "200");
  clock = start + hours(31);
  f.runtime.RunFrames(3, 0.05f);
  EXPECT_EQ(card.endTimeText->text, "0:00:00");
  EXPECT_EQ(refreshes, 1);  // asked once, then the card waits for the list
  // A start that does not read is logged and shows no time left.
  engine::LogCapture log;
  card.eventUpdateNeededNotify = false;
  card.SetInfos(Tournament(8, 80, "1", "next week"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot read the tournament start: next week"));
  EXPECT_EQ(card.endTimeText->text, "0:00:00");
  // A new list: the same tournament by id, else by worlds, else the card goes.
  EXPECT_EQ(card.UpdateDisplayedInfos({Tournament(9, 99, "2"), Tournament(10, 80, "3")})->id, 10);
  EXPECT_EQ(card.UpdateDisplayedInfos({Tournament(11, 5, "3")})->id, 11);
  EXPECT_FALSE(card.UpdateDisplayedInfos({Tournament(12, 6, "1,2")}));
  EXPECT_FALSE(card.IsActive());
  EXPECT_FALSE(card.UpdateDisplayedInfos({}));
}

}  // namespace
}  // namespace slugrace
