// The picker's snapping list of slugs: the starting pick, the snap to the nearest slug when a
// drag ends (which picks it), a drag that clears the pick, and the lists with one slug or none.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"
#include "model/GameData.h"
#include "screens/LootVerticalScrollSnap.h"
#include "screens/ScreenArt.h"
#include "screens/SlugSelector.h"
#include "screens/SlugSelectorButtonUI.h"
#include "race/scream/ScreamRecorder.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"
#include "tests/screens/ArtWindow.h"

namespace slugrace {
namespace {

// Puts the list in a centred holder 460 wide and 700 high, whose height the expected positions
// depend on. Two records are kept apart: calls holds what the list asks of its buttons, changes
// holds the picks it reports to its owner.
struct SnapListFixture : ::testing::Test {
  engine::Canvas canvas;
  LootVerticalScrollSnap* list = nullptr;
  std::vector<std::string> calls;  // "select <i>", "deselect"
  std::vector<int> changes;       // server ids handed to OnSlugSelectionChange
  void SetUp() override {
    canvas.SetScreenSize(720, 1280);
    auto* holder = canvas.Add<engine::Widget>("Holder");
    holder->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {460, 700});
    list = holder->Add<LootVerticalScrollSnap>();
    list->OnSlugSelectionChange = [this](SlugDataRef s) { changes.push_back(s->serverID); };
  }
  // Server ids start at 10, so an index mistaken for an id shows up at once.
  static std::vector<SlugDataRef> Roster(int n) {
    std::vector<SlugDataRef> r;
    for (int i = 0; i < n; ++i) {
      r.push_back(std::make_shared<SlugData>());
      r.back()->serverID = 10 + i;
    }
    return r;
  }
  LootVerticalScrollSnap::ButtonTemplate Template() {
    LootVerticalScrollSnap::ButtonTemplate t;
    t.make = [](engine::Widget& parent, const SlugDataRef& slug) {
      // The widget's name carries the server id, which is how an entry such as "select Slug12" in
      // calls can be traced to its slug.
      return parent.Add<engine::Widget>("Slug" + std::to_string(slug->serverID));
    };
    t.select = [this](engine::Widget& b) { calls.push_back("select " + b.name()); };
    t.deselectAll = [this] { calls.push_back("deselect"); };
    return t;
  }
  void Settle() {
    // Stops after 300 steps, 5 seconds of list time, so a snap that never ends fails the caller's
    // check and does not hang the test.
    for (int i = 0; i < 300 && list->isLerpingVertical; ++i) canvas.Update(1.0f / 60);
  }
};

TEST_F(SnapListFixture, StartsOnTheGivenSlugOrTheFirst) {
  struct Case {
    std::optional<int> start;
    int index;
  };
  // Only a start inside the list is kept. No start, 7 (past the four slugs) and -1 all fall back
  // to the first slug.
  for (const Case c : {Case{2, 2}, Case{std::nullopt, 0}, Case{7, 0}, Case{-1, 0}}) {
    calls.clear();
    list->Init(Roster(4), c.start, Template(), nullptr);
    EXPECT_EQ(list->currentSelectedIndex, c.index);
    ASSERT_EQ(list->scrollPositions.size(), 4u);
    EXPECT_FLOAT_EQ(list->ContentPosition().y, list->scrollPositions[static_cast<std::size_t>(c.index)].y);
    EXPECT_EQ(calls, std::vector<std::string>{"select Slug" + std::to_string(10 + c.index)});
    EXPECT_TRUE(list->scrollRect->vertical);
    EXPECT_FALSE(list->scrollRect->inertia);
  }
  canvas.Layout();
  EXPECT_EQ(list->ScrollRectContentTransform->children().size(), 4u) << "each Init starts from an empty list";
  // Rows one cell and one gap apart, the first in the middle of the view.
  EXPECT_FLOAT_EQ(list->scrollPositions[1].y - list->scrollPositions[0].y, list->cellSize.y + 10);
  // Takes half a cell less half the 700 high view, rounded to a whole number. A cell 100 high
  // would give 50 - 350 = -300.
  EXPECT_FLOAT_EQ(list->scrollPositions[0].y, std::round(list->cellSize.y / 2 - 700.0f / 2));
  // The gap is counted after each row, the last one included, so four rows have four gaps and not
  // three.
  EXPECT_FLOAT_EQ(list->totalSize, 4 * (list->cellSize.y + 10));
}

TEST_F(SnapListFixture, ADragClearsThePickAndItsEndSnapsToTheNearestSlugAndPicksIt) {
  list->Init(Roster(3), 0, Template(), nullptr);
  calls.clear();
  // Places the content 100 short of the third slug, as a finger would have left it; OnDrag itself
  // is given no position.
  list->scrollRect->content->rect.anchoredPosition.y = list->scrollPositions[2].y - 100;
  list->OnDrag();
  EXPECT_EQ(calls, std::vector<std::string>{"deselect"});
  list->OnEndDrag();
  EXPECT_EQ(list->currentSelectedIndex, 2);
  // Init picked slug 10 without reporting it, and the drag reported nothing either, so the snap's
  // pick is the only entry.
  EXPECT_EQ(changes, std::vector<int>{12});
  EXPECT_EQ(calls.back(), "select Slug12");
  EXPECT_TRUE(list->isLerpingVertical);
  canvas.Update(0.05f);
  // The step covers a share of the distance that is left: 100 away, half of it in 0.05 s, leaves
  // 50.
  EXPECT_NEAR(list->ContentPosition().y, list->scrollPositions[2].y - 50, 1e-3f) << "half the way in a 0.05 s frame";
  list->OnDrag();
  EXPECT_FALSE(list->isLerpingVertical) << "a new drag stops the snap";
  // Far above the first slug: back to the first.
  list->scrollRect->content->rect.anchoredPosition.y = list->scrollPositions[0].y - 900;
  list->OnEndDrag();
  Settle();
  EXPECT_FALSE(list->isLerpingVertical);
  EXPECT_NEAR(list->ContentPosition().y, list->scrollPositions[0].y, 1e-3f);
  EXPECT_EQ(changes, (std::vector<int>{12, 10}));
}

TEST_F(SnapListFixture, OneSlugDoesNotScrollAndNoneNeverPicks) {
  list->Init(Roster(1), 0, Template(), nullptr);
  EXPECT_FALSE(list->scrollRect->vertical);
  list->OnEndDrag();
  EXPECT_TRUE(changes.empty()) << "a list that cannot scroll never snaps";
  calls.clear();
  // The start index 3 points at nothing in an empty roster, so no button may be selected. The drag
  // calls that follow must also cope with having no positions to search.
  list->Init({}, 3, Template(), nullptr);
  EXPECT_TRUE(list->scrollPositions.empty());
  EXPECT_TRUE(calls.empty());
  list->OnDrag();
  list->OnEndDrag();
  canvas.Update(0.05f);
  EXPECT_TRUE(changes.empty());
}

// The competitive picker with three slugs: settled on the second, half way through a drag, and
// snapped onto the third, which it then races with.
TEST(PickerList, SnapsOnAPhoneAndAWideWindow) {
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    testing::ArtWindow window(w, h);
    ASSERT_TRUE(window.Ready());
    {
      // The runtime lives in an inner block so that it is destroyed, with what it owns, before the
      // window it was drawn in.
      engine::Runtime runtime;
      auto* flow = engine::GameObject::Create("Flow");
      auto* gm = flow->AddComponent<GameManager>();
      auto* player = flow->AddComponent<PlayerManager>();
      gm->playerManager = player;
      for (int i = 0; i < 3; ++i) {
        auto s = std::make_shared<SlugData>(i + 1, 1, 1, "", nullptr);
        // Server ids 40 to 42 differ from the slugs' own ids 1 to 3, and the picks below are
        // checked by server id.
        s->serverID = 40 + i;
        s->slugLevel = i + 1;
        s->slugColor = GameData::GetColor(i + 1);
        player->AddSlugToRoaster(s);
      }
      // Chosen before the picker is built, because InitSelector takes its starting slug from the
      // player. Id 41 is the second of three, so falling back to the first would be noticed.
      player->SetSelectedSlugServerId(41);
      auto* picker = engine::GameObject::Create("Picker")->AddComponent<SlugSelector>();
      picker->InitSelector(nullptr, 1, "PLAYER1", true, true, false, true, false);
      LootVerticalScrollSnap* list = picker->lootVerticalScrollSnap;
      ASSERT_EQ(list->Buttons().size(), 3u);
      EXPECT_EQ(picker->CurrentSlug()->serverID, 41) << "the player's selected slug first";
      auto shot = [&](const std::string& name) {
        runtime.Frame(1.0f / 60.0f);
        window.Shot("picker_list_" + name);
      };
      shot("settled");
      EXPECT_EQ(SlugSelectorButtonUI::Static_GetSelectedSlugData()->serverID, 41);
      // The picked slug screams its default scream; a drag silences it.
      picker->screamRecorder->PlayPauseAudio();
      // Keeps the button while it is still picked. The drag clears the pick, after which the
      // button could no longer be asked for this way.
      SlugSelectorButtonUI* screaming = SlugSelectorButtonUI::SelectedButton();
      ASSERT_TRUE(screaming);
      EXPECT_TRUE(screaming->IsScreaming());
      ASSERT_TRUE(picker->screamRecorder->audioSource);
      EXPECT_TRUE(picker->screamRecorder->audioSource->isPlaying());
      // A finger drags the list up, most of the way to the third slug.
      list->OnDrag();
      EXPECT_FALSE(picker->screamRecorder->audioSource->isPlaying());
      EXPECT_FALSE(screaming->IsScreaming());
      EXPECT_EQ(SlugSelectorButtonUI::Static_GetSelectedSlugData(), nullptr) << "no pick while dragging";
      list->scrollRect->content->rect.anchoredPosition.y = list->scrollPositions[2].y - 60;
      shot("dragging");
      list->OnEndDrag();
      // Both the game's frame and the UI's own update are run, for at most 120 steps or 2 seconds,
      // until the snap ends.
      for (int i = 0; i < 120 && list->isLerpingVertical; ++i) {
        runtime.Frame(1.0f / 60.0f);
        engine::UIEventSystem::Main().Update(1.0f / 60.0f);
      }
      EXPECT_FALSE(list->isLerpingVertical);
      shot("snapped");
      EXPECT_EQ(picker->CurrentSlug()->serverID, 42);
      EXPECT_EQ(SlugSelectorButtonUI::Static_GetSelectedSlugData()->serverID, 42);
      SlugDataRef raced;
      picker->OnSlugConfirmed = [&](SlugDataRef s, const std::string&) { raced = std::move(s); };
      picker->UIEvent_SlugSelected();
      ASSERT_TRUE(raced);
      EXPECT_EQ(raced->serverID, 42);
      // Compares the pointers, not the slugs: the server id is the same 42, but the object must
      // differ from the roster's, so that changes made to it in the race do not reach the roster's
      // slug.
      EXPECT_NE(raced, player->SlugsRoaster()[2]) << "the race gets the copy";
    }
  }
}

}  // namespace
}  // namespace slugrace
