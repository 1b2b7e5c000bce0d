// The slug collection over the hub: which presses each state ignores and where each slide
// ends, the roster list and the selection, the upgrade's costs and its hold, the name's
// filters, an empty roster, and the key frames with the game's art.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/log/Log.h"
#include "engine/ui/ScrollView.h"
#include "screens/SlugFigureUI.h"
#include "screens/StatsPanelUI.h"
#include "screens/roster/NameFilters.h"
#include "tests/screens/roster/RosterFixture.h"

namespace slugrace {
namespace {

using testing::RosterSlug;
using testing::RosterWorld;
using State = SlugSelectionUIManager::SlugSelectionUIState;

// Drives the slug overlay through its button events and reads back its state, panel positions,
// roster buttons, details panel and saved data. Each RosterWorld starts from a login state, a
// roster and a number of coins. A press starts a slide and Run lets time pass, so a check right
// after a press sees the transition and a check after a long enough Run sees where it ends. The
// three slugs built here, with server ids 11, 12 and 13 at levels 0, 1 and 3, cover two upgrade
// prices and the top level. The upgrade hold is stepped by the details panel's own Advance, and
// the last tests take pictures of whole screens.
std::vector<SlugDataRef> ThreeSlugs() {
  return {RosterSlug(1, 1, 11, 0, 1), RosterSlug(2, 2, 12, 1, 2), RosterSlug(3, 3, 13, 3, 3)};
}

// ---- slides ----

TEST(RosterSlides, EachPressFromEachState) {
  enum class Press { ShowRoster, HideRoster, HideDetails, ShowShop, HideShop };
  struct Case {
    const char* name;
    std::function<void(RosterWorld&)> reach;  // brings the overlay into the starting state
    State from;
    Press press;
    State after;  // once every slide has ended
  };
  // Opening the roster is two slides in a row, the list and then the selected slug's details, and
  // 1.5 s is enough for both.
  const auto showRoster = [](RosterWorld& w) {
    w.overlay->Ui_Event_ShowSlugRoasterPanel();
    w.Run(1.5f);
  };
  const auto showShop = [](RosterWorld& w) {
    w.overlay->Ui_Event_ShowShopPanel();
    w.Run(2.0f);
  };
  const auto nothing = [](RosterWorld&) {};
  // A press that makes no sense in the current state must leave it alone, such as hiding the
  // details while the shop is in view. Opening the roster from the shop chains three slides: shop
  // out, list in, details in.
  const Case cases[] = {
      {"open roster", nothing, State::OutOfView, Press::ShowRoster, State::SlugDetailPanelInView},
      {"close from out of view", nothing, State::OutOfView, Press::HideRoster, State::OutOfView},
      {"details from out of view", nothing, State::OutOfView, Press::HideDetails, State::OutOfView},
      {"shop hide from out of view", nothing, State::OutOfView, Press::HideShop, State::OutOfView},
      {"shop from out of view", nothing, State::OutOfView, Press::ShowShop, State::ShopPanelInView},
      {"roster again", showRoster, State::SlugDetailPanelInView, Press::ShowRoster, State::SlugDetailPanelInView},
      {"close with details", showRoster, State::SlugDetailPanelInView, Press::HideRoster, State::OutOfView},
      {"hide details", showRoster, State::SlugDetailPanelInView, Press::HideDetails, State::RoasterPanelInView},
      {"shop from details", showRoster, State::SlugDetailPanelInView, Press::ShowShop, State::ShopPanelInView},
      {"shop again", showShop, State::ShopPanelInView, Press::ShowShop, State::ShopPanelInView},
      {"hide shop", showShop, State::ShopPanelInView, Press::HideShop, State::OutOfView},
      // Every way out of the shop slides it out first.
      {"roster from the shop", showShop, State::ShopPanelInView, Press::ShowRoster, State::SlugDetailPanelInView},
      {"close from the shop", showShop, State::ShopPanelInView, Press::HideRoster, State::OutOfView},
      {"details from the shop", showShop, State::ShopPanelInView, Press::HideDetails, State::ShopPanelInView},
  };
  for (const Case& c : cases) {
    // Each row builds its own overlay, so no slide from an earlier row can still be running.
    RosterWorld w(LoginState::PlayingOffline, ThreeSlugs(), 0);
    ASSERT_NE(w.overlay, nullptr);
    c.reach(w);
    // If the overlay never reached the starting state, the result of the press would say nothing
    // about this row.
    ASSERT_EQ(w.state(), c.from) << c.name;
    SlugSelectionUIManager& m = *w.overlay;
    switch (c.press) {
      case Press::ShowRoster: m.Ui_Event_ShowSlugRoasterPanel(); break;
      case Press::HideRoster: m.Ui_Event_HideSlugRoasterPanel(); break;
      case Press::HideDetails: m.Ui_Event_HideSlugDetailsPanel(); break;
      case Press::ShowShop: m.Ui_Event_ShowShopPanel(); break;
      case Press::HideShop: m.Ui_Event_HideShopPanel(); break;
    }
    // Long enough for the longest chain in the table to finish.
    w.Run(3.0f);
    EXPECT_EQ(w.state(), c.after) << c.name;
    // Where each panel rests says the same as the state.
    const bool shop = c.after == State::ShopPanelInView;
    // The list stays in view while the details are open, so both states expect it at its in-view
    // position.
    const bool roster = c.after == State::RoasterPanelInView || c.after == State::SlugDetailPanelInView;
    EXPECT_FLOAT_EQ(m.shopPanel->rect.anchoredPosition.x, shop ? m.shopPanelInViewXPos : m.shopPanelOutOfViewXPos) << c.name;
    EXPECT_FLOAT_EQ(m.roasterPanel->rect.anchoredPosition.x, roster ? m.roasterPanelInViewXPos : m.roasterPanelOutOfViewXPos)
        << c.name;
    EXPECT_FLOAT_EQ(m.slugDetailsPanel->rect.anchoredPosition.x, c.after == State::SlugDetailPanelInView
                                                                      ? m.slugDetailPanelInViewXPos
                                                                      : m.slugDetailPanelOutOfViewXPos)
        << c.name;
  }
}

TEST(RosterSlides, PressesDuringASlideChangeNothingAndSlidesTakeTheirTimes) {
  RosterWorld w(LoginState::PlayingOffline, ThreeSlugs(), 0);
  SlugSelectionUIManager& m = *w.overlay;
  m.Ui_Event_ShowSlugRoasterPanel();
  ASSERT_EQ(w.state(), State::Transitioning);
  // Four presses in the middle of the slide. They must be dropped and not queued: the checks below
  // see the list arrive and the details follow, just as if nothing had been pressed.
  m.Ui_Event_HideSlugRoasterPanel();
  m.Ui_Event_ShowShopPanel();
  m.Ui_Event_HideShopPanel();
  m.Ui_Event_HideSlugDetailsPanel();
  w.Run(0.4f);
  EXPECT_EQ(w.state(), State::Transitioning) << "the roster takes half a second";
  // Now 0.6 s in, so the half-second slide of the list is over and the next one has begun.
  w.Run(0.2f);
  // The roster is in, and the selected slug's details start sliding in at once.
  EXPECT_FLOAT_EQ(m.roasterPanel->rect.anchoredPosition.x, m.roasterPanelInViewXPos);
  EXPECT_EQ(w.state(), State::Transitioning);
  // At 1.05 s in all, the details have had about 0.55 s, which is enough for their slide.
  w.Run(0.45f);
  EXPECT_EQ(w.state(), State::SlugDetailPanelInView);
}

TEST(RosterSlides, AnotherSlugSlidesTheDetailsOutAndBackWithTheNewSlug) {
  RosterWorld w(LoginState::PlayingOffline, ThreeSlugs(), 0);
  w.overlay->Ui_Event_ShowSlugRoasterPanel();
  w.Run(1.5f);
  ASSERT_EQ(w.state(), State::SlugDetailPanelInView);
  // No slug has been picked in this test, and the first one in the roster is shown.
  EXPECT_EQ(w.details().shownSlug()->serverID, 11);
  auto buttons = w.overlay->RosterButtons();
  ASSERT_EQ(buttons.size(), 3u);
  // The buttons follow the roster's order, so index 2 is the slug with server id 13.
  buttons[2]->onClick.Invoke();
  EXPECT_EQ(w.state(), State::Transitioning);
  EXPECT_EQ(w.details().shownSlug()->serverID, 11) << "changed only once out of view";
  // Half a second covers the way out. The slug is swapped there, where the change cannot be seen,
  // and the second half brings the panel back.
  w.Run(0.5f);
  EXPECT_EQ(w.details().shownSlug()->serverID, 13);
  w.Run(0.5f);
  EXPECT_EQ(w.state(), State::SlugDetailPanelInView);
  EXPECT_EQ(w.player->SelectedSlug()->serverID, 13);
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), 13) << "the pick is saved";
  EXPECT_EQ(w.overlay->slugSelectionRoasterButtonUI->ShownSlug()->serverID, 13);
}

TEST(RosterSlides, HidingTheOverlayPutsTheShopAwayForTheNextShow) {
  RosterWorld w(LoginState::PlayingOffline, ThreeSlugs(), 0);
  SlugSelectionUIManager& m = *w.overlay;
  m.Ui_Event_ShowShopPanel();
  w.Run(2.0f);
  ASSERT_EQ(w.state(), State::ShopPanelInView);
  // No time passes between this call and the checks below, so the shop has to be put back at once.
  // A slide would still be under way when the overlay is shown again.
  m.HideSlugSelector();
  EXPECT_EQ(w.state(), State::CanvasOff);
  m.ShowSlugSelector();
  EXPECT_EQ(w.state(), State::OutOfView);
  EXPECT_FLOAT_EQ(m.shopPanel->rect.anchoredPosition.x, m.shopPanelOutOfViewXPos);
}

// ---- roster ----

TEST(RosterList, OneButtonPerSlugWithTheSelectedOneSelected) {
  RosterWorld w(LoginState::PlayingOffline, ThreeSlugs(), 0);
  w.player->SetSelectedSlugServerId(12);
  // Storing the id is not enough for the test; this event is what tells the overlay to bring its
  // buttons in line with the player's data.
  PlayerManager::OnSlugRoasterUpdate.Invoke();
  w.Run(0.1f);
  auto buttons = w.overlay->RosterButtons();
  ASSERT_EQ(buttons.size(), 3u);
  std::vector<int> ids;
  for (auto* b : buttons) ids.push_back(b->AssignedSlugData()->serverID);
  // The order matters as well as the ids: the list keeps the order of the player's roster.
  EXPECT_EQ(ids, (std::vector<int>{11, 12, 13}));
  // The selection goes by server id and not by position: id 12 belongs to the button at index 1.
  EXPECT_TRUE(buttons[1]->IsSelected());
  EXPECT_FALSE(buttons[0]->IsSelected());
  EXPECT_EQ(w.overlay->slugSelectionRoasterButtonUI->ShownSlug()->serverID, 12);
  EXPECT_FALSE(w.overlay->emptyRosterHint->activeSelf());
}

TEST(RosterList, AnEmptyRosterOpensEveryPanelWithoutASlug) {
  RosterWorld w(LoginState::PlayingOffline, {}, 0);
  SlugSelectionUIManager& m = *w.overlay;
  EXPECT_TRUE(m.RosterButtons().empty());
  EXPECT_TRUE(m.emptyRosterHint->activeSelf());
  EXPECT_EQ(m.slugSelectionRoasterButtonUI->ShownSlug(), nullptr);
  EXPECT_TRUE(m.slugSelectionRoasterButtonUI->emptyImage != nullptr);
  m.Ui_Event_ShowSlugRoasterPanel();
  w.Run(1.5f);
  EXPECT_EQ(w.state(), State::RoasterPanelInView) << "no slug, no details";
  m.Ui_Event_ShowShopPanel();
  w.Run(2.0f);
  EXPECT_EQ(w.state(), State::ShopPanelInView);
  m.Ui_Event_HideShopPanel();
  w.Run(1.0f);
  // With no slug selected, both the stats panel and a roster update have to cope with having
  // nothing to show.
  m.UIEvent_ShowSlugStatsInfo();
  PlayerManager::OnSlugRoasterUpdate.Invoke();
  w.Run(0.5f);
  EXPECT_EQ(w.state(), State::OutOfView);
}

// ---- upgrade ----

TEST(SlugUpgrade, CostsByLevel) {
  GameData::SetData(nullptr);  // the shipped costs
  struct Case {
    int level;
    std::optional<int> cost;
  };
  // Levels 0 to 2 each have a price and level 3 is the top. Level 7 checks that a level beyond the
  // top also gives no cost.
  for (const Case& c : {Case{0, 200}, Case{1, 500}, Case{2, 1000}, Case{3, std::nullopt}, Case{7, std::nullopt}})
    EXPECT_EQ(SlugSelectionDetailPanel::UpgradeCostAt(c.level), c.cost) << "level " << c.level;
}

TEST(SlugUpgrade, TheDetailsShowTheCostOrMaxedOut) {
  // 5000 coins cover every price, so only the slug's level can decide whether an upgrade is
  // offered.
  RosterWorld w(LoginState::ConnectedAnonymously, ThreeSlugs(), 5000);
  struct Case {
    int serverID;
    const char* cost;  // empty: maxed out
  };
  for (const Case& c : {Case{11, "200"}, Case{12, "500"}, Case{13, ""}}) {
    for (SlugSelectorButtonUI* b : w.overlay->RosterButtons())
      if (b->AssignedSlugData()->serverID == c.serverID) b->SelectSlug();
    // No Run is needed after the selection: the details are out of view here, so the new slug is
    // put in directly, without the slide that an open panel makes.
    SlugSelectionDetailPanel& d = w.details();
    ASSERT_EQ(d.shownSlug()->serverID, c.serverID);
    const bool maxed = std::string(c.cost).empty();
    EXPECT_EQ(d.maxedOutObject->activeSelf(), maxed) << c.serverID;
    EXPECT_EQ(d.updateSlugButton->activeSelf(), !maxed) << c.serverID;
    if (!maxed) {
      EXPECT_EQ(d.upgradeCostText->text, c.cost);
    }
    // A slug at its top level cannot be held for more.
    d.UI_Event_OpenButtonStartHold();
    EXPECT_EQ(d.isEvolving, !maxed) << c.serverID;
    d.UI_Event_OpenButtonEndHold();
    // Gives the released hold time to run back to zero. A press during the run back is ignored,
    // which would spoil the next row.
    d.Advance(5.0f);
  }
  // Offline neither shows.
  RosterWorld off(LoginState::PlayingOffline, ThreeSlugs(), 5000);
  off.overlay->RosterButtons()[0]->SelectSlug();
  EXPECT_FALSE(off.details().maxedOutObject->activeSelf());
  EXPECT_FALSE(off.details().updateSlugButton->activeSelf());
  EXPECT_TRUE(off.details().offlineObject->activeSelf());
}

// The hold, frame by frame at 50 frames a second (no service: a completed hold fails at once).
TEST(SlugUpgrade, TheHoldRunsBackThreeTimesFasterAndFiresOnce) {
  engine::LogCapture log;
  RosterWorld w(LoginState::ConnectedAnonymously, ThreeSlugs(), 5000);
  w.overlay->RosterButtons()[0]->SelectSlug();
  SlugSelectionDetailPanel& d = w.details();
  const float dt = 0.02f;
  const auto hold = [&](float seconds) {
    // Rounds the frame count because 2.5 / 0.02 may come out just below 125 in floating point, and
    // a plain cast would then lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) d.Advance(dt);
  };

  d.UI_Event_OpenButtonStartHold();
  ASSERT_TRUE(d.isEvolving);
  EXPECT_EQ(d.evolvingAnimator.currentStateName(), "SlugUpgrading");
  hold(2.5f);
  EXPECT_NEAR(d.evolvingTimer, 2.5f, 1e-3);
  // 2.5 s fills half of the bar, so a whole hold takes 5 s.
  EXPECT_NEAR(d.progressBarRectTransform->rect.sizeDelta.x, 0.5f * d.progressBarMaxWidth, 1.0f);
  EXPECT_NEAR(d.evolvingAnimSpeed, 2.0f, 1e-3);
  d.UI_Event_OpenButtonEndHold();
  EXPECT_LT(d.evolvingAnimator.GetFloat("EvolvingSpeed"), 0.0f) << "played backwards";
  // Running back: a press now is ignored.
  hold(0.4f);
  d.UI_Event_OpenButtonStartHold();
  EXPECT_FALSE(d.isEvolving);
  // Counts the frames already stepped since the release: 0.4 / 0.02 = 20.
  int frames = 20;  // 0.4 s so far
  // The limit of 500 frames makes a timer that never reaches zero fail the check below and not
  // hang the test.
  while (d.evolvingTimer > 0.0f && frames < 500) {
    d.Advance(dt);
    ++frames;
  }
  // 2.5 s running back at three times the speed takes about 0.83 s, or some 42 frames. The
  // tolerance of 0.03 s is one and a half frames.
  EXPECT_NEAR(static_cast<float>(frames) * dt, 2.5f / 3.0f, 0.03f);
  EXPECT_EQ(d.evolvingAnimator.currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(d.progressBarRectTransform->rect.sizeDelta.x, 0.0f);

  // The whole hold sends once, however long the finger stays.
  d.UI_Event_OpenButtonStartHold();
  // Stops just short of the 5 s, when nothing may have been sent yet.
  hold(4.9f);
  EXPECT_EQ(log.Count("SLUG UPDATED KO"), 0);
  // Carries on well past the 5 s without letting go. The failure has reset the panel by then, and
  // the finger still being down must not begin a second hold.
  hold(2.0f);
  EXPECT_EQ(log.Count("SLUG UPDATED KO"), 1);
  EXPECT_FALSE(d.isEvolved) << "the failure returns the panel to idle";
  EXPECT_FLOAT_EQ(d.evolvingTimer, 0.0f);
  EXPECT_EQ(d.evolvingAnimator.currentStateName(), "Idle");
}

TEST(SlugUpgrade, ShortCoinsFlashAndStartNothing) {
  // Slug 11 is at level 0 and costs 200 to upgrade, so 150 coins fall short.
  RosterWorld w(LoginState::ConnectedAnonymously, ThreeSlugs(), 150);
  w.overlay->RosterButtons()[0]->SelectSlug();
  SlugSelectionDetailPanel& d = w.details();
  d.UI_Event_OpenButtonStartHold();
  EXPECT_FALSE(d.isEvolving);
  EXPECT_EQ(d.flashes(), 1);
  // Looks in the middle of the flash; the next check, 1.5 s after the press, is past its end.
  w.Run(0.3f);
  EXPECT_NE(d.updateSlugButtonImage->color, engine::Color::white()) << "red while flashing";
  w.Run(1.2f);
  EXPECT_EQ(d.updateSlugButtonImage->color, engine::Color::white()) << "back after twice there and back";
  // Coins are compared again on every press.
  w.player->SetCoins(200);
  d.UI_Event_OpenButtonStartHold();
  EXPECT_TRUE(d.isEvolving);
  EXPECT_EQ(d.flashes(), 1);
}

TEST(SlugUpgrade, AConfirmedUpgradeReachesARebuiltRosterAndTheSaves) {
  RosterWorld w(LoginState::ConnectedAnonymously, ThreeSlugs(), 5000);
  const SlugDataRef held = w.player->SlugsRoaster()[0];  // what the panel held when it sent
  // A profile refresh while the request ran put new objects in the roster.
  auto rebuilt = std::make_shared<std::vector<SlugDataRef>>();
  // Copies every slug into a new object with the same server id. The upgrade therefore has to find
  // its slug by that id, as the object the panel held is no longer in the list.
  for (const SlugDataRef& s : w.player->SlugsRoaster())
    rebuilt->push_back(RosterSlug(s->HeadId(), s->BodyId(), s->serverID, s->slugLevel));
  const auto problems = SlugSelectionDetailPanel::ApplyConfirmedUpgrade(held, "1:0:1:0:0:0:0", rebuilt);
  EXPECT_TRUE(problems.empty());
  // Both the object the panel held and its replacement in the roster take the new level, so the
  // screen and the roster agree.
  EXPECT_EQ(held->slugLevel, 1);
  EXPECT_EQ((*rebuilt)[0]->slugLevel, 1);
  EXPECT_EQ((*rebuilt)[0]->leveldUpStats.vigorLevel, 1);
  EXPECT_EQ((*rebuilt)[1]->slugLevel, 1) << "another slug keeps its level";
  // Drops the data in memory, so the next read has to come from the save file.
  SavesDataManager::Unload();
  ASSERT_FALSE(SavesDataManager::SlugsData()->empty());
  EXPECT_EQ(SavesDataManager::SlugsData()->front()->slugLevel, 1);
  // Unreadable stats are reported, never hidden (the coins are gone either way).
  EXPECT_FALSE(SlugSelectionDetailPanel::ApplyConfirmedUpgrade(held, "x:y", rebuilt).empty());
}

// ---- name ----

TEST(NameFilters, OurListsMaskWhatTheyReject) {
  const NameFilterList filters = DefaultNameFilters();
  struct Case {
    const char* name;
    bool rejected;
  };
  // HELLO KITTY passes while HELL does not, and DIET passes while DIE HARD does not, so those
  // words are matched whole. STUPIDSLUG shows that others are found inside a longer word. Letters
  // such as Ñ and the tab are refused as characters, whatever word they stand in.
  const Case cases[] = {{"SLUGGO", false},       {"HELLO KITTY", false}, {"HELL", true},   {"MR HELL", true},
                        {"STUPIDSLUG", true},    {"P00P", true},         {"ZOOM-99", false}, {"ÑANDÚ", true},
                        {"TAB\tNAME", true},     {"SCUTTLE", false},     {"DIE HARD", true}, {"DIET", false}};
  for (const Case& c : cases) {
    const std::string out = ApplyNameFilters(filters, UpperName(c.name));
    // None of these names contains an asterisk, so one in the result has to come from a filter.
    EXPECT_EQ(out.find('*') != std::string::npos, c.rejected) << c.name << " -> " << out;
  }
  EXPECT_EQ(ApplyNameFilters(filters, "MR HELL"), "MR ****");
  // Ñ takes two bytes in UTF-8, so a mask made byte by byte would give two asterisks here.
  EXPECT_EQ(ApplyNameFilters(filters, "ÑA"), "*A") << "one mask per character";
}

TEST(NameEdit, RefusedNamesKeepTheLastValidOneAndSendNothing) {
  RosterWorld w(LoginState::ConnectedAnonymously, ThreeSlugs(), 0);
  SlugSelectionUIManager& m = *w.overlay;
  m.lastValidPlayerName = "SLUGGO";
  struct Case {
    const char* typed;
    const char* lastValid;
    const char* shown;
  };
  // A refused name falls back to the last valid one, but that one is checked too: IDIOT is itself
  // rejected, so INVALID is shown in its place. Ann B comes back as it was stored, without being
  // upper-cased.
  for (const Case& c : {Case{"", "SLUGGO", "SLUGGO"}, Case{"stupid", "SLUGGO", "SLUGGO"}, Case{"poop", "IDIOT", "INVALID"},
                        Case{"", "Ann B", "Ann B"}}) {
    m.lastValidPlayerName = c.lastValid;
    // Starting an edit swaps the edit button for the focused field; ending it brings the button
    // back, even when the name is refused.
    m.UI_Event_ChangingName();
    EXPECT_FALSE(m.startEdiNameButtonObj->activeSelf());
    EXPECT_TRUE(m.nameInputField->isFocused());
    m.nameInputField->ProcessTextInput(c.typed);
    // Leaving the field is what ends the edit and has the name checked.
    m.nameInputField->DeactivateInputField();
    EXPECT_EQ(m.nameInputField->text(), c.shown) << c.typed;
    EXPECT_EQ(m.animatedText->text, c.shown) << c.typed;
    EXPECT_TRUE(m.nameInputFieldValidationContainer->activeSelf());
    EXPECT_EQ(m.nameInputFieldValidationError->text, "INVALID NAME");
    EXPECT_TRUE(m.startEdiNameButtonObj->activeSelf());
    // Also clears the message before the next row, so each row has to raise its own.
    w.Run(2.2f);
    EXPECT_FALSE(m.nameInputFieldValidationContainer->activeSelf()) << "gone after 2 s";
  }
  // Typing upper-cases as it goes.
  m.UI_Event_ChangingName();
  m.nameInputField->ProcessTextInput("abc");
  EXPECT_EQ(m.nameInputField->text(), "ABC");
}

TEST(NameEdit, OfflineTheNameCannotBeEdited) {
  RosterWorld w(LoginState::PlayingOffline, ThreeSlugs(), 0);
  EXPECT_EQ(w.overlay->animatedText->text, "OFFLINE");
  // The field and the edit button are both closed, so neither way into an edit is left.
  EXPECT_FALSE(w.overlay->nameInputField->interactable);
  EXPECT_FALSE(w.overlay->startEdiNameButtonObj->activeSelf());
}

// ---- the screens ----

TEST(RosterFrames, HubRosterDetailsHoldShopAndStatsInfo) {
  // Takes every screen once upright and once wide, with the size in the picture's name so that the
  // two sets stay apart.
  for (auto [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    RosterWorld w(LoginState::ConnectedAnonymously, ThreeSlugs(), 5000, /*art=*/true, width, height);
    w.Run(1.0f);
    // The hub itself is laid out for a phone; on a wide window only the overlay is ours to check.
    w.Shot("hub_" + size, width > height);
    w.overlay->Ui_Event_ShowSlugRoasterPanel();
    w.Run(1.5f);
    ASSERT_EQ(w.state(), State::SlugDetailPanelInView);
    w.Shot("roster_details_" + size, true);
    w.details().UI_Event_OpenButtonStartHold();
    // Half of the 5 s hold, so the picture shows the bar half full and the upgrade is not sent.
    w.Run(2.5f);
    w.Shot("details_hold_" + size, true);
    w.details().UI_Event_OpenButtonEndHold();
    // The bar needs about 0.83 s to run back, so the panel is idle again before another slug is
    // picked.
    w.Run(1.0f);
    // The third slug is at the top level, which gives the maxed-out picture.
    w.overlay->RosterButtons()[2]->SelectSlug();
    w.Run(1.2f);
    w.Shot("details_maxed_" + size, true);
    w.overlay->UI_Event_ChangingName();
    w.overlay->nameInputField->ProcessTextInput("poop");
    w.overlay->nameInputField->DeactivateInputField();
    // Short enough to catch the error message, which goes away after 2 s.
    w.Run(0.3f);
    w.Shot("name_invalid_" + size, true);
    w.overlay->Ui_Event_ShowShopPanel();
    w.Run(2.5f);
    w.Shot("shop_" + size, true);
    w.overlay->Ui_Event_HideShopPanel();
    w.Run(1.0f);
    w.overlay->UIEvent_ShowSlugStatsInfo();
    w.Run(0.2f);
    w.Shot("stats_info_" + size, true);
  }
}

TEST(RosterFrames, ALongRosterScrollsSideways) {
  std::vector<SlugDataRef> many;
  // Gives the server ids 20 to 26, with heads, bodies and levels repeating in cycles so that
  // neighbours look different.
  for (int i = 0; i < 7; ++i) many.push_back(RosterSlug(1 + i % 4, 1 + i % 3, 20 + i, i % 4, 1 + i % 4));
  RosterWorld w(LoginState::PlayingOffline, many, 0, /*art=*/true);
  w.overlay->Ui_Event_ShowSlugRoasterPanel();
  w.Run(1.5f);
  // The content's width is only meaningful once the buttons have been laid out.
  w.overlay->canvas->Layout();
  engine::ScrollView& view = *w.overlay->scrollView;
  ASSERT_EQ(w.overlay->RosterButtons().size(), 7u);
  EXPECT_GT(view.content->size().x, view.size().x + 600.0f) << "seven slugs are wider than the panel";
  // The roster opens on the selected slug, the last one here.
  w.overlay->Ui_Event_HideSlugRoasterPanel();
  w.Run(1.5f);
  // 26 is the seventh slug's server id, 20 + 6.
  w.player->SetSelectedSlugServerId(26);
  PlayerManager::OnSlugRoasterUpdate.Invoke();
  w.overlay->Ui_Event_ShowSlugRoasterPanel();
  w.Run(1.5f);
  w.Shot("roster_long_scrolled", true);
  // Both rectangles are in canvas coordinates, so they can be compared directly even though the
  // button sits inside scrolled content.
  const engine::Rect viewBox = view.canvasRect();
  const engine::Rect last = w.overlay->RosterButtons().back()->canvasRect();
  EXPECT_LE(last.x + last.width, viewBox.x + viewBox.width + 1.0f) << "the last slug comes into view";
  EXPECT_GE(last.x, viewBox.x);
}

TEST(RosterFrames, OfflineAndEmpty) {
  // With no slugs and no connection, the hub and the open roster have to draw their empty and
  // offline parts; the pictures are the check here.
  RosterWorld w(LoginState::PlayingOffline, {}, 0, /*art=*/true);
  w.Run(1.0f);
  w.Shot("hub_offline_empty");
  w.overlay->Ui_Event_ShowSlugRoasterPanel();
  w.Run(1.5f);
  w.Shot("roster_offline_empty", true);
}

}  // namespace
}  // namespace slugrace
