// The egg opening panel: the hold that cracks the egg, the run back after an early release, the
// egg animation's states and events, the new slug's scream and the close. And the egg list: one
// card per world's egg, unlocking in place, and the snap to the nearest card.
#include <gtest/gtest.h>

#include <cmath>

#include "EggFixture.h"
#include "screens/SnapList.h"
#include "screens/roster/EggOpeningPanelUI.h"
#include "screens/roster/EggPicture.h"
#include "screens/roster/LootVerticalScrollSnapEggs.h"

namespace slugrace {
namespace {

using testing::EggWorld;

struct Opening : ::testing::Test, EggWorld {
  EggOpeningPanelUI* panel = nullptr;
  int opened = 0;
  SlugDataRef slug;
  void SetUp() override {
    panel = canvas.Add<EggOpeningPanelUI>();
    slug = std::make_shared<SlugData>(2, 1, 1, "", nullptr);
    panel->InitOpeningAnimation(World(1).eggs[0], slug, [this] { ++opened; });
  }
  // Frames of a quarter second: exact in binary, so five seconds are twenty frames.
  void Frames(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) panel->Step(dt);
  }
  std::string State() const { return std::string(panel->eggAnimator->animator.currentStateName()); }
  float OpeningSpeed() const { return panel->eggAnimator->animator.GetFloat("OpeningSpeed"); }
};

TEST_F(Opening, StartsIdleWithTheSlugsLooks) {
  ASSERT_TRUE(panel->eggAnimator->HasController()) << "the egg's opening animation is content";
  EXPECT_EQ(State(), "Egg_Idle_Clip");
  EXPECT_TRUE(panel->openButtonObject->activeSelf());
  EXPECT_FALSE(panel->tapToCloseObejct->activeSelf());
  EXPECT_FLOAT_EQ(panel->progressBar->rect.sizeDelta.x, 0.0f);
  EXPECT_EQ(panel->headAnimation->color, slug->slugColor);
  EXPECT_EQ(panel->torsoAnimation->color, slug->slugColor);
}

TEST_F(Opening, HoldingFiveSecondsOpensOnTheFrameThatReachesThem) {
  panel->UI_Event_OpenButtonStartHold();
  EXPECT_TRUE(panel->isEggOpening());
  EXPECT_FLOAT_EQ(OpeningSpeed(), 1.0f);
  struct Check {
    int frames;  // held so far
    float speed, bar;
  };
  int held = 0;
  for (const Check c : {Check{4, 1.4f, 134.0f}, Check{10, 2.0f, 335.0f}, Check{19, 2.9f, 636.5f}}) {
    Frames(c.frames - held);
    held = c.frames;
    SCOPED_TRACE(held);
    EXPECT_FALSE(panel->isEggOpen());
    EXPECT_NEAR(panel->eggOpeningSpeed(), c.speed, 1e-4f);
    EXPECT_NEAR(OpeningSpeed(), c.speed, 1e-4f);
    EXPECT_NEAR(panel->progressBar->rect.sizeDelta.x, c.bar, 1e-2f);
    EXPECT_EQ(State(), "Egg_Crack_Clip");
    EXPECT_EQ(opened, 0);
  }
  Frames(1);  // five seconds
  EXPECT_TRUE(panel->isEggOpen());
  EXPECT_FALSE(panel->isEggOpening());
  EXPECT_FLOAT_EQ(panel->eggOpeningTimer(), 0.0f);
  EXPECT_FALSE(panel->openButtonObject->activeSelf());
  EXPECT_EQ(State(), "Egg_Ray_Clip");
  EXPECT_EQ(opened, 1);
  // Open stays open: more frames, presses and releases change nothing.
  panel->UI_Event_OpenButtonStartHold();
  panel->UI_Event_OpenButtonEndHold();
  Frames(8);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(panel->isEggOpen());
}

TEST_F(Opening, AnEarlyReleaseRunsBackThreeTimesAsFastAndIgnoresPressesMeanwhile) {
  panel->UI_Event_OpenButtonStartHold();
  Frames(10);  // 2.5 s
  panel->UI_Event_OpenButtonEndHold();
  EXPECT_FALSE(panel->isEggOpening());
  EXPECT_FLOAT_EQ(OpeningSpeed(), -2.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(panel->eggOpeningTimer(), 1.75f);
  EXPECT_NEAR(OpeningSpeed(), -1.7f, 1e-5f);
  EXPECT_NEAR(panel->progressBar->rect.sizeDelta.x, 1.75f / 5 * 670, 1e-3f);
  panel->UI_Event_OpenButtonStartHold();  // still running back: ignored
  EXPECT_FALSE(panel->isEggOpening());
  // 2.5 s run back in 2.5 / 3 s: at 0.75 s some is left, by 1 s it is back at rest.
  Frames(2);
  EXPECT_GT(panel->eggOpeningTimer(), 0.0f);
  EXPECT_EQ(State(), "Egg_Crack_Clip");
  Frames(1);
  EXPECT_FLOAT_EQ(panel->eggOpeningTimer(), 0.0f);
  EXPECT_EQ(State(), "Egg_Idle_Clip");
  EXPECT_EQ(opened, 0);
  panel->UI_Event_OpenButtonStartHold();
  EXPECT_TRUE(panel->isEggOpening()) << "at rest a press starts again";
}

TEST_F(Opening, TheOpenedEggSoundsRaysThenTheSlugScreamsForFourSeconds) {
  panel->UI_Event_OpenButtonStartHold();
  Frames(20);
  ASSERT_TRUE(panel->isEggOpen());
  EXPECT_FALSE(panel->tapToCloseObejct->activeSelf());
  Frames(1, 0.125f);  // the ray clip is a second long; the slug comes out half way
  EXPECT_FALSE(panel->tapToCloseObejct->activeSelf());
  Frames(1, 0.125f);
  EXPECT_TRUE(panel->tapToCloseObejct->activeSelf());
  EXPECT_TRUE(panel->IsScreaming());
  Frames(15);  // 3.875 s into the scream
  EXPECT_TRUE(panel->IsScreaming());
  Frames(1);
  EXPECT_FALSE(panel->IsScreaming());
  panel->UI_Event_OnClose();
  EXPECT_FALSE(panel->activeSelf());
  // The next purchase starts the panel afresh.
  panel->SetActive(true);
  panel->InitOpeningAnimation(World(2).eggs[0], slug, nullptr);
  EXPECT_FALSE(panel->isEggOpen());
  EXPECT_TRUE(panel->openButtonObject->activeSelf());
  EXPECT_FALSE(panel->tapToCloseObejct->activeSelf());
  EXPECT_EQ(State(), "Egg_Idle_Clip");
}

TEST(EggAnimation, TheContentControllerHasBothStatesBothParametersAndTheThreeEvents) {
  auto controller = LoadEggController("Eggs/EggOpen");
  ASSERT_TRUE(controller);
  for (const char* state : {"Egg_Idle_Clip", "Egg_Ray_Clip"}) EXPECT_TRUE(controller->FindState(state)) << state;
  EXPECT_TRUE(controller->FindParameter("IsOpening"));
  EXPECT_TRUE(controller->FindParameter("OpeningSpeed"));
  std::vector<std::string> events;
  for (const auto& e : controller->FindState("Egg_Ray_Clip")->events) events.push_back(e.function);
  EXPECT_EQ(events, (std::vector<std::string>{"Animation_Event_OpningSound1", "Animation_Event_OpningSound2",
                                              "Animation_Event_SlugStartScreaming"}));
  // Every frame it names is one of the egg's nine pictures.
  for (const auto& s : controller->states)
    for (int f : s.clip->frames) EXPECT_TRUE(f >= 0 && f < 9) << s.name;
  EXPECT_FALSE(LoadEggController("Eggs/NoSuchEgg"));
  EXPECT_FALSE(LoadEggController("../GameData"));
}

// ---- the snapping arithmetic and the egg list ----

TEST(SnapList, RowsTheNearestPointAndTheEasedStep) {
  EXPECT_EQ(snaplist::RowPositions(3, 1, 100, 10, -50),
            (std::vector<engine::Vector2>{{0, -50}, {0, 60}, {0, 170}}));
  EXPECT_EQ(snaplist::RowPositions(3, 2, 100, 10, 0), (std::vector<engine::Vector2>{{0, 0}, {0, 110}}));
  EXPECT_TRUE(snaplist::RowPositions(0, 1, 100, 10, 0).empty());
  struct Case {
    float y;
    int index;
  };
  const std::vector<engine::Vector2> points = {{0, 0}, {0, 100}, {0, 200}};
  for (const Case c : {Case{-40, 0}, Case{49, 0}, Case{50, 0}, Case{51, 1}, Case{150, 1}, Case{990, 2}}) {
    int index = -7;
    const engine::Vector2 p = snaplist::FindClosest({3, c.y}, points, index);
    EXPECT_EQ(index, c.index) << c.y;  // the first of equal distances wins
    EXPECT_EQ(p, points[static_cast<std::size_t>(c.index)]);
  }
  int none = 5;
  EXPECT_EQ(snaplist::FindClosest({4, 4}, {}, none), engine::Vector2{});
  EXPECT_EQ(none, -1);
  float y = 0;
  EXPECT_FALSE(snaplist::StepTowards(y, 100, 0.05f));
  EXPECT_FLOAT_EQ(y, 50.0f);
  EXPECT_TRUE(snaplist::StepTowards(y, 100, 0.2f)) << "a long frame lands on the target";
  EXPECT_FLOAT_EQ(y, 100.0f);
}

struct EggList : ::testing::Test, EggWorld {
  LootVerticalScrollSnapEggs* list = nullptr;
  void SetUp() override {
    canvas.SetScreenSize(720, 1280);
    auto* holder = canvas.Add<engine::Widget>("Holder");
    holder->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {640, 900});
    list = holder->Add<LootVerticalScrollSnapEggs>();
    list->Init();
    canvas.Update(0.0f);
  }
};

TEST_F(EggList, OneCardPerEggUnlockingInPlace) {
  ASSERT_EQ(list->eggsShopUI.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list->eggsShopUI[i]->EggWorldId(), static_cast<int>(i) + 1);
    EXPECT_EQ(list->eggsShopUI[i]->IsLocked(), i > 0);
  }
  ASSERT_EQ(list->scrollPositions.size(), 3u);
  EXPECT_FALSE(list->scrollRect->inertia);
  // The first card sits at the top of the view, below a gap.
  EXPECT_FLOAT_EQ(list->ContentPosition().y, list->scrollPositions[0].y);
  EXPECT_FLOAT_EQ(list->scrollPositions[0].y, -10.0f);
  EXPECT_FLOAT_EQ(list->scrollPositions[1].y - list->scrollPositions[0].y, EggShopUI::kHeight + 10);
  for (GameWorldData& w : GameData::GetAllWorlds())
    if (w.id == 3) w.isUnlocked = true;
  list->UpdateUnlockedEggs();
  EXPECT_TRUE(list->eggsShopUI[1]->IsLocked());
  EXPECT_FALSE(list->eggsShopUI[2]->IsLocked());
  EXPECT_TRUE(list->eggsShopUI[2]->buyButtonObject->activeSelf());
  // A rebuild starts from an empty list.
  list->Init();
  canvas.Layout();
  EXPECT_EQ(list->eggsShopUI.size(), 3u);
  EXPECT_EQ(list->scrollRect->content->children()[0]->children().size(), 3u);
}

TEST_F(EggList, ADragEndSnapsToTheNearestCardAndANewDragStopsTheSnap) {
  const float row1 = list->scrollPositions[1].y;
  list->scrollRect->content->rect.anchoredPosition.y = row1 - 150;  // nearer the second card
  list->OnEndDrag();
  EXPECT_TRUE(list->isLerpingVertical);
  EXPECT_EQ(list->currentSelectedIndex, 1);
  canvas.Update(0.05f);
  EXPECT_NEAR(list->ContentPosition().y, row1 - 75, 1e-3f);
  list->OnDrag();
  EXPECT_FALSE(list->isLerpingVertical);
  canvas.Update(0.05f);
  EXPECT_NEAR(list->ContentPosition().y, row1 - 75, 1e-3f) << "a drag holds the list";
  list->OnEndDrag();
  for (int i = 0; i < 240 && list->isLerpingVertical; ++i) canvas.Update(1.0f / 60);
  EXPECT_FALSE(list->isLerpingVertical);
  EXPECT_NEAR(list->ContentPosition().y, row1, 1e-3f);
  EXPECT_FLOAT_EQ(list->ContentPosition().x, 0.0f);
}

}  // namespace
}  // namespace slugrace
