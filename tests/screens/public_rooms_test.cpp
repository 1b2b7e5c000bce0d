// The join tab's public room list, its shared pick and joining, and the hub's news panels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "HubFixture.h"
#include "engine/log/Log.h"
#include "engine/render/RichText.h"
#include "model/SavesDataManager.h"
#include "screens/NewsPanelUI.h"
#include "screens/PublicRoomsUI.h"

namespace slugrace {
namespace {

using testing::HubFixture;

// Every room has 2 of 6 players, so the rows read "2/6". `maps` is the comma-separated list of
// track ids as the service sends it.
BMatch Room(const std::string& code, int version, const std::string& maps, bool competitive = false) {
  BMatch m;
  m.name = "Room " + code;
  m.invite_code = code;
  m.client_version = version;
  m.maps_ids = maps;
  m.is_competitive = competitive;
  m.players_num = 2;
  m.max_players = 6;
  return m;
}

// The hub's list with the service calls recorded and answered by hand.
struct RoomsFixture : HubFixture {
  PublicRoomsUI* list = nullptr;
  std::vector<std::string> asked;  // "order limit offset"
  // The callbacks of the latest room request. Keeping them lets a test look at the list while the
  // request is open and then choose success or failure.
  std::function<void(const MMatchsContainer*)> answer;
  std::function<void(const std::string&)> fail;
  std::vector<std::string> joined;
  // The same for the latest join request. They stay callable after use, so one test answers a
  // single join first with success and then with failure.
  std::function<void(const MMatchContainer&)> joinAnswer;
  std::function<void(const std::string&)> joinFail;
  std::vector<std::string> subscribed;

  RoomsFixture() : HubFixture(LoginState::ConnectedAnonymously) {
    list = hub->publicRoomsUI;
    // A constructor cannot use the fatal assertions, so it returns early and leaves `list` null.
    // The tests therefore check `f.list` first.
    if (!list) return;
    list->services.clientVersion = [] { return 7; };
    list->services.getPublicRooms = [this](const std::string& order, int limit, int offset, auto done, auto failed) {
      asked.push_back(order + " " + std::to_string(limit) + " " + std::to_string(offset));
      answer = std::move(done);
      fail = std::move(failed);
    };
    list->services.joinRoom = [this](const std::string& code, auto done, auto failed) {
      joined.push_back(code);
      joinAnswer = std::move(done);
      joinFail = std::move(failed);
    };
    list->services.subscribeMatch = [this](const BMatch& m) { subscribed.push_back(m.invite_code); };
  }

  // Goes through a real reload and then answers it, so the list is cleared and filtered just as in
  // the game. The container is local, and the pointer given to the callback is valid for that call
  // alone.
  void Load(std::vector<BMatch> rooms) {
    list->RefereshPublicRooms();
    ASSERT_TRUE(answer);
    MMatchsContainer c;
    c.public_matches = std::move(rooms);
    answer(&c);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& r : list->publicRooms) n.push_back(r->roomNameText->text);
    return n;
  }
  // Counts the active images, since the images of unused places stay in the row and are merely
  // switched off.
  static int ShownMaps(const PublicRoomUI& r) {
    int n = 0;
    for (auto* img : r.mapImages) n += img->activeSelf() ? 1 : 0;
    return n;
  }
};

TEST(PublicRooms, OpeningTheJoinTabListsOnlyRoomsOfThisClientVersion) {
  RoomsFixture f;
  ASSERT_TRUE(f.list);
  f.hub->UI_Event_JoinMatch();
  f.Run(2.0f);
  // Opening the tab sends a single request: newest first, at most ten, from the start.
  ASSERT_EQ(f.asked, std::vector<std::string>{"desc 10 0"});
  std::vector<BMatch> rooms;
  // Indices 1, 4 and 7 get version 6, so seven of the ten rooms match the client's version 7.
  for (int i = 0; i < 10; ++i) rooms.push_back(Room("C" + std::to_string(i), i % 3 == 1 ? 6 : 7, "101"));
  MMatchsContainer c;
  c.public_matches = rooms;
  f.answer(&c);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"Room C0", "Room C2", "Room C3", "Room C5", "Room C6", "Room C8",
                                                 "Room C9"}));
  EXPECT_FALSE(f.list->emptyListHint->activeSelf());
  // Reopening the tab asks again and starts from an empty list.
  f.hub->UI_Event_BackToHome();
  f.Run(2.0f);
  f.hub->UI_Event_JoinMatch();
  f.Run(2.0f);
  // The second request is left unanswered. The empty list and the visible hint thus show that the
  // old rows go when the request is sent, not when its answer comes.
  EXPECT_EQ(f.asked.size(), 2u);
  EXPECT_TRUE(f.list->publicRooms.empty());
  EXPECT_TRUE(f.list->emptyListHint->activeSelf());
}

TEST(PublicRooms, RowsShowNameKindPlayersAndOnePreviewPerKnownTrack) {
  // The fourth row has six known tracks but five previews, the most a row shows. The last row has
  // an id that is no number, and this drops the whole list, even the valid 101 after it.
  struct Case {
    const char* maps;
    bool competitive;
    int shown;
    const char* info;
  } cases[] = {
      {"101,102", false, 2, "FRIENDLY"},
      {"", true, 0, "COMPETITIVE"},
      {"101,999,102", false, 1 + 0 + 1, "FRIENDLY"},  // an unknown track has no picture
      {"301,302,303,304,305,101", true, 5, "COMPETITIVE"},
      {"x,101", false, 0, "FRIENDLY"},  // ids that do not read give none
  };
  RoomsFixture f;
  ASSERT_TRUE(f.list);
  std::vector<BMatch> rooms;
  // The track list doubles as the room's code, so the check of MatchJoinCode below also proves
  // that the rows kept their order.
  for (const Case& c : cases) rooms.push_back(Room(c.maps, 7, c.maps, c.competitive));
  f.Load(rooms);
  ASSERT_EQ(f.list->publicRooms.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const PublicRoomUI& r = *f.list->publicRooms[i];
    SCOPED_TRACE(cases[i].maps);
    EXPECT_EQ(RoomsFixture::ShownMaps(r), cases[i].shown);
    EXPECT_EQ(r.infoText->text, cases[i].info);
    EXPECT_EQ(r.playersText->text, "2/6");
    EXPECT_EQ(r.MatchJoinCode(), cases[i].maps);
    EXPECT_EQ(r.roomNameText->style.color, r.unselectedComponentsColor);
  }
  // Two known tracks, with an unknown one between: the first and the third image.
  const PublicRoomUI& gap = *f.list->publicRooms[2];
  // Images keep the position of their track in the list: the unknown 999 leaves the second one
  // off, and 102 does not move up into it.
  EXPECT_TRUE(gap.mapImages[0]->activeSelf());
  EXPECT_FALSE(gap.mapImages[1]->activeSelf());
  EXPECT_TRUE(gap.mapImages[2]->activeSelf());
}

TEST(PublicRooms, PressingRowsMovesTheSharedPickAndThePreview) {
  RoomsFixture f;
  ASSERT_TRUE(f.list);
  f.Load({Room("AAA", 7, "101,102,103", true), Room("BBB", 7, "201")});
  ASSERT_EQ(f.list->publicRooms.size(), 2u);
  auto a = f.list->publicRooms[0], b = f.list->publicRooms[1];
  // Without a pick there is nothing to join, so both the join button and the preview are hidden.
  EXPECT_FALSE(f.list->joinGoButtonObj->activeSelf());
  EXPECT_FALSE(f.list->selectedRoomUI->root->activeSelf());

  a->button->onClick.Invoke();
  EXPECT_EQ(PublicRoomUI::GetSelectedRoom(), a);
  EXPECT_EQ(a->roomNameText->style.color, a->selectedComponentsColor);
  // White leaves the pictures in their own colours; rows that are not picked tint them with the
  // unselected colour.
  EXPECT_EQ(a->mapImages[0]->color, engine::Color::white());
  EXPECT_TRUE(f.list->joinGoButtonObj->activeSelf());
  // The reference is used again after the second press, because the same preview is refilled for
  // each pick.
  const PublicRoomUI& preview = *f.list->selectedRoomUI;
  EXPECT_TRUE(preview.root->activeSelf());
  EXPECT_EQ(preview.roomNameText->text, "Room AAA");
  EXPECT_EQ(RoomsFixture::ShownMaps(preview), 3);

  // The pick is shared by all rows, so picking this one must also give the first row its
  // unselected colours back.
  b->button->onClick.Invoke();
  EXPECT_EQ(PublicRoomUI::GetSelectedRoom(), b);
  EXPECT_EQ(a->roomNameText->style.color, a->unselectedComponentsColor);
  EXPECT_EQ(a->mapImages[0]->color, a->unselectedComponentsColor);
  EXPECT_EQ(b->infoText->style.color, b->selectedComponentsColor);
  EXPECT_EQ(preview.roomNameText->text, "Room BBB");
  // The preview goes from three pictures to one, so the two left over from the first room must be
  // switched off.
  EXPECT_EQ(RoomsFixture::ShownMaps(preview), 1);
  // The preview is a copy without a code or a button of its own, in the picked colours.
  EXPECT_TRUE(preview.MatchJoinCode().empty());
  // Having no button, the preview cannot become the pick itself.
  EXPECT_EQ(preview.button, nullptr);
  EXPECT_EQ(preview.infoText->text, "FRIENDLY");
  EXPECT_EQ(preview.playersText->text, "2/6");
  EXPECT_EQ(preview.roomNameText->style.color, preview.selectedComponentsColor);
}

TEST(PublicRooms, JoinSendsThePickedCodeAndHandsTheMatchOver) {
  RoomsFixture f;
  ASSERT_TRUE(f.list);
  f.Load({Room("AAA", 7, "101"), Room("BBB", 7, "101")});
  // Picks the second row, so that joining simply the first room of the list would fail the test.
  f.list->publicRooms[1]->button->onClick.Invoke();
  f.list->UI_Event_JoinRoom();
  ASSERT_EQ(f.joined, std::vector<std::string>{"BBB"});
  MMatchContainer joined;
  joined.match = Room("BBB", 7, "101");
  // The match travels from the join answer to subscribeMatch, which is where its code is recorded.
  f.joinAnswer(joined);
  EXPECT_EQ(f.subscribed, std::vector<std::string>{"BBB"});

  engine::LogCapture log;
  // The failure message is logged with the service's text, and the rows remain, so the player can
  // pick again.
  f.joinFail("room is full");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot join room: room is full"));
  EXPECT_EQ(f.list->publicRooms.size(), 2u);  // the list stays as it was

  // Stands for a match whose data cannot be read. The exception has to be caught inside the join's
  // answer and logged; if it escaped, it would end this test as a failure.
  f.list->services.subscribeMatch = [](const BMatch&) { throw std::runtime_error("bad rounds"); };
  f.list->UI_Event_JoinRoom();
  f.joinAnswer(joined);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error in parsing join room data: bad rounds"));
}

TEST(PublicRooms, JoinAfterAReloadWithoutANewPickSendsNothing) {
  RoomsFixture f;
  ASSERT_TRUE(f.list);
  f.Load({Room("AAA", 7, "101")});
  f.list->publicRooms[0]->button->onClick.Invoke();
  // The reloaded room has the same code as the picked one, yet the pick is gone: it belongs to the
  // row and not to the code.
  f.Load({Room("AAA", 7, "101")});
  engine::LogCapture log;
  EXPECT_EQ(PublicRoomUI::GetSelectedRoom(), nullptr);
  f.list->UI_Event_JoinRoom();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "matchCode is not valid!"));
  EXPECT_TRUE(f.joined.empty());
  // A room listed without a code cannot be joined either.
  f.Load({Room("", 7, "101")});
  f.list->publicRooms[0]->button->onClick.Invoke();
  f.list->UI_Event_JoinRoom();
  // The count covers both refusals since the capture began: no pick at all, and a picked room
  // whose code is empty.
  EXPECT_EQ(log.Count("matchCode is not valid!"), 2);
  EXPECT_TRUE(f.joined.empty());
}

TEST(PublicRooms, AFailedReloadLeavesTheListEmpty) {
  RoomsFixture f;
  ASSERT_TRUE(f.list);
  f.Load({Room("AAA", 7, "101")});
  // A room was listed before, so an empty list afterwards shows that the failed reload did not
  // bring the old rows back.
  f.list->RefereshPublicRooms();
  engine::LogCapture log;
  f.fail("timeout");
  EXPECT_TRUE(f.list->publicRooms.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot automatically login: timeout"));
  // An answer without a container lists nothing.
  f.list->RefereshPublicRooms();
  // The callback must accept null, since it takes the container by pointer.
  f.answer(nullptr);
  EXPECT_TRUE(f.list->publicRooms.empty());
}

TEST(NewsPanel, ShowsRichTextAndRunsItsCloseActionOnce) {
  HubFixture f(LoginState::ConnectedAnonymously);
  ASSERT_TRUE(f.hub->newsPanelTemplate && f.hub->newsContainer);
  // The hub keeps the template as a callable that builds a panel inside the given container and
  // returns it.
  NewsPanelUI* panel = f.hub->newsPanelTemplate(*f.hub->newsContainer);
  ASSERT_TRUE(panel && panel->titleText && panel->contentText);
  int closed = 0;
  panel->InitPanel("<b>New track!</b>", "Race the <color=#ff0000>Night</color> world.", [&] { ++closed; });
  EXPECT_TRUE(panel->titleText->richText);
  EXPECT_TRUE(panel->contentText->richText);
  const auto runs = engine::ParseRichText(panel->contentText->text, panel->contentText->style);
  // The tag cuts the text into "Race the ", "Night" and " world.", and the middle run carries the
  // red.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].text, "Night");
  EXPECT_EQ(runs[1].color, (engine::Color{1, 0, 0, 1}));
  engine::Widget* shown = panel->panel;
  ASSERT_TRUE(shown);
  // The button is searched by name below the panel's widget, and pressing it runs the same path as
  // a player's tap.
  auto* ok = shown->FindAs<engine::Button>("Close");
  ASSERT_TRUE(ok);
  ok->onClick.Invoke();
  f.Run(0.2f);
  EXPECT_EQ(closed, 1);
  // Once closed, the panel no longer exists, and its close action has run a single time.
  EXPECT_EQ(engine::FindObjectOfType<NewsPanelUI>(), nullptr);
}

TEST(NewsPanel, TheHubShowsTheLoginNewsOneAfterAnother) {
  // The save file goes to a folder of this test's own.
  const auto dir = std::filesystem::temp_directory_path() / ("slugrace_news_test_" + std::to_string(::getpid()));
  // Clears what an earlier run under the same process id may have left, as saved news would change
  // the counts below.
  std::filesystem::remove_all(dir);
  ::setenv("SLUGRACE_DATA_DIR", dir.c_str(), 1);
  HubFixture f(LoginState::ConnectedAnonymously);
  EXPECT_EQ(engine::FindObjectOfType<NewsPanelUI>(), nullptr);  // no news, no panel
  std::vector<BNews> news;
  for (int id : {1, 2, 3}) {
    BNews n;
    n.id = id;
    n.title = "News " + std::to_string(id);
    // Item 2 alone is marked 2; the others are marked 1 and are dropped from the save once they
    // have been shown.
    n.is_active = id == 2 ? 2 : 1;
    news.push_back(n);
  }
  // The news go both to the save and to the GameManager: the routine takes the panels from the
  // manager's list, and the save decides what remains for later.
  SavesDataManager::SaveNews(news);
  f.gm->SetNews(news);
  // The routine shows one panel and waits until it is closed before the next, so each pass of the
  // loop below finds exactly the next item.
  f.hub->StartCoroutine(f.hub->DisplayNewsRoutine());
  for (int id : {1, 2, 3}) {
    f.Run(0.2f);
    auto* panel = engine::FindObjectOfType<NewsPanelUI>();
    ASSERT_TRUE(panel) << id;
    EXPECT_EQ(panel->titleText->text, "News " + std::to_string(id));
    // An item leaves the list when its panel appears, not when it closes: with the first panel
    // open, 3 - 1 = 2 items are left.
    EXPECT_EQ(f.gm->GetNews().size(), static_cast<std::size_t>(3 - id));
    panel->UI_ClosePanel();
  }
  // Time for the routine to notice the last closing and find the list empty, after which no
  // further panel may appear.
  f.Run(0.2f);
  EXPECT_EQ(engine::FindObjectOfType<NewsPanelUI>(), nullptr);
  EXPECT_TRUE(f.gm->GetNews().empty());
  // Only the item marked 2 stays for the next login.
  ASSERT_EQ(SavesDataManager::News().size(), 1u);
  EXPECT_EQ(SavesDataManager::News()[0].id, 2);
  ::unsetenv("SLUGRACE_DATA_DIR");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace slugrace
