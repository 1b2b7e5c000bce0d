/*
 * Checks how scroll views move their content and how layout groups place and size their children.
 * The scroll tests queue pointer moves in screen pixels and run a frame after each, reading the
 * content's anchored position, which grows as the content moves up. The group tests build their
 * own canvas at scale 1 and call Layout() before they read rects, as changed settings show up only
 * after a layout. Canvas y grows upwards, so columns and grids count down from 1280.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"

#include "UiFixture.h"

using namespace engine;
using ui_test::UiFixture;

namespace {

// The content is 1000 high in a view of 400, which leaves 600 units of travel; the normalized
// position is 1 at the top and 0 at the bottom.
TEST_F(UiFixture, ScrollViewDragsContentTakesOverPressesAndClamps) {
  ScrollView* view = canvas.Add<ScrollView>("scroll");
  view->rect.AnchorAt({0, 0}, {0, 0}, {400, 400});  // screen 0..800
  VerticalLayoutGroup* list = view->content->Add<VerticalLayoutGroup>("list");
  list->rect.Stretch();
  view->content->rect.sizeDelta = {0, 1000};
  Button* item = MakeButton(*view->content, {50, 0}, {100, 100});
  // Replaces the placement from MakeButton: pinned to the top of the content, the button is in
  // view before any scrolling.
  item->rect.AnchorAt({0, 1}, {50, -50}, {100, 100});
  int clicks = 0, begins = 0, drags = 0, ends = 0;
  item->onClick.Add([&] { ++clicks; });
  view->onBeginDrag.Add([&](const PointerEvent&) { ++begins; });
  view->onDrag.Add([&](const PointerEvent&) { ++drags; });
  view->onEndDrag.Add([&](const PointerEvent&) { ++ends; });
  // Without inertia the content stays where the finger left it, so exact positions can be
  // compared.
  view->inertia = false;
  canvas.Layout();
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1.0f, 1e-5f);  // at the top

  // Drag up by 200 screen pixels (100 canvas units), starting on the button.
  Vector2 start = canvas.CanvasToScreen(item->canvasRect().center());
  input.PointerDown(0, start);
  Frame();
  input.PointerMove(0, start + Vector2{0, 100});
  Frame();
  input.PointerMove(0, start + Vector2{0, 200});
  Frame();
  input.PointerUp(0, start + Vector2{0, 200});
  Frame();
  // The press began on the button, but the drag took it over, so the lift is no click.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(drags, 2);  // one per move once the drag began
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(view->content->rect.anchoredPosition.y, 100.0f);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1.0f - 100.0f / 600.0f, 1e-4f);

  view->SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(view->content->rect.anchoredPosition.y, 600.0f, 1e-3f);
  // Dragging further up than the content allows stops at the end.
  input.PointerDown(0, {400, 400});
  Frame();
  input.PointerMove(0, {400, 700});
  Frame();
  input.PointerUp(0, {400, 700});
  Frame();
  EXPECT_NEAR(view->content->rect.anchoredPosition.y, 600.0f, 1e-3f);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 0.0f, 1e-4f);
}

// Travel here is 4000 - 400 = 3600 units, the bound checked at the end.
TEST_F(UiFixture, ScrollInertiaCarriesOnAfterTheLiftAndStopsAtTheEnd) {
  ScrollView* view = canvas.Add<ScrollView>("scroll");
  view->rect.AnchorAt({0, 0}, {0, 0}, {400, 400});
  view->content->rect.sizeDelta = {0, 4000};
  view->inertia = true;
  // A quick flick upwards: 60 canvas units per frame.
  input.PointerDown(0, {400, 400});
  Frame();
  for (int i = 1; i <= 4; ++i) {
    input.PointerMove(0, {400, 400.0f + i * 120.0f});
    Frame();
  }
  input.PointerUp(0, {400, 880});
  // The lift repeats the last position, so the speed checked below comes from the moves before it.
  Frame();
  float atLift = view->content->rect.anchoredPosition.y;
  EXPECT_GT(view->velocity().y, 500.0f);
  for (int i = 0; i < 30; ++i) Frame();
  float later = view->content->rect.anchoredPosition.y;
  EXPECT_GT(later, atLift + 50.0f);  // kept gliding
  EXPECT_LT(std::fabs(view->velocity().y), 1500.0f);
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_LE(view->content->rect.anchoredPosition.y, 3600.0f + 1e-3f);  // never past the end
  // Compared with exact zero: the speed must be set to rest in the end, not merely fade.
  EXPECT_EQ(view->velocity(), Vector2{});                              // and it came to rest
}

TEST(LayoutGroups, PlaceChildrenWithSpacingPaddingAlignmentAndFit) {
  Canvas canvas;
  canvas.SetScreenSize(720, 1280);
  VerticalLayoutGroup* col = canvas.Add<VerticalLayoutGroup>("col");
  col->rect.AnchorAt({0, 1}, {0, 0}, {300, 500});  // top-left corner at canvas (0, 1280)
  // The order is left, right, top, bottom, as the results show: x starts at 10, the first child
  // hangs 30 below the top, and 40 closes the fitted height.
  col->padding = {10, 20, 30, 40};
  col->spacing = 5;
  Widget* a = col->Add<Widget>("a");
  a->rect.sizeDelta = {100, 50};
  Widget* hidden = col->Add<Widget>("hidden");
  // An inactive child takes neither a slot nor a spacing; b follows a after a single 5.
  hidden->SetActive(false);
  Widget* b = col->Add<Widget>("b");
  b->rect.sizeDelta = {80, 60};
  b->rect.pivot = {0, 0};  // pivots do not move the slot
  canvas.Layout();
  EXPECT_EQ(a->canvasRect(), (Rect{10, 1280 - 30 - 50, 100, 50}));
  EXPECT_EQ(b->canvasRect(), (Rect{10, 1280 - 30 - 50 - 5 - 60, 80, 60}));
  EXPECT_FLOAT_EQ(col->size().y, 500.0f);  // no fitter: the given size stays

  // The fitted height is 30 + 50 + 5 + 60 + 40 = 185, and a controlled child is 300 - 10 - 20 =
  // 270 wide.
  col->fitContent = true;
  col->controlChildWidth = true;
  canvas.Layout();
  EXPECT_FLOAT_EQ(col->size().y, 30 + 50 + 5 + 60 + 40);
  EXPECT_FLOAT_EQ(a->size().x, 270.0f);

  HorizontalLayoutGroup* row = canvas.Add<HorizontalLayoutGroup>("row");
  row->rect.AnchorAt({0, 0}, {0, 0}, {400, 100});
  row->spacing = 20;
  // Across the row each child is centred by itself: (100 - 40) / 2 = 30 and (100 - 80) / 2 = 10.
  row->childAlignment = TextAlignment::MiddleCenter;
  Widget* x = row->Add<Widget>("x");
  x->rect.sizeDelta = {100, 40};
  Widget* y = row->Add<Widget>("y");
  y->rect.sizeDelta = {60, 80};
  canvas.Layout();
  // 100 + 20 + 60 = 180 wide, centred in 400: starts at 110.
  EXPECT_EQ(x->canvasRect(), (Rect{110, 30, 100, 40}));
  EXPECT_EQ(y->canvasRect(), (Rect{230, 10, 60, 80}));

  // A fitted group inside a group takes its fitted size before its parent places it.
  VerticalLayoutGroup* outer = canvas.Add<VerticalLayoutGroup>("outer");
  outer->rect.AnchorAt({0, 1}, {400, 0}, {200, 600});
  VerticalLayoutGroup* inner = outer->Add<VerticalLayoutGroup>("inner");
  // Starts with height 0 and grows to 70. Were it placed before fitting, the next child would
  // start at 1280 instead of 1210.
  inner->fitContent = true;
  inner->rect.sizeDelta = {200, 0};
  inner->Add<Widget>()->rect.sizeDelta = {10, 70};
  Widget* after = outer->Add<Widget>("after");
  after->rect.sizeDelta = {10, 10};
  canvas.Layout();
  EXPECT_FLOAT_EQ(after->canvasRect().yMax(), 1280 - 70);
}

// Three columns take 3 * 100 + 2 * 20 = 340. At 349 wide the padding leaves 339, so seven cells
// need four rows of two; one unit more and three fit.
TEST(LayoutGroups, GridsFillRowsFromTheTopLeftAndFitTheirHeight) {
  Canvas canvas;
  canvas.SetScreenSize(720, 1280);
  GridLayoutGroup* grid = canvas.Add<GridLayoutGroup>("grid");
  grid->rect.AnchorAt({0, 1}, {0, 0}, {349, 10});  // 339 inside: two cells fit, three need 340
  grid->cellSize = {100, 80};
  grid->spacing = {20, 10};
  grid->padding = {5, 5, 15, 25};
  grid->fitContent = true;
  std::vector<Widget*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(grid->Add<Widget>());
  canvas.Layout();
  EXPECT_EQ(grid->ColumnCount(), 2);
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_FLOAT_EQ(grid->size().y, 15 + 4 * 80 + 3 * 10 + 25);
  EXPECT_EQ(cells[0]->canvasRect(), (Rect{5, 1280 - 15 - 80, 100, 80}));
  // Index 3 is the second cell of the second row: x is 5 + 100 + 20 = 125.
  EXPECT_EQ(cells[3]->canvasRect(), (Rect{125, 1280 - 15 - 80 - 10 - 80, 100, 80}));
  grid->rect.sizeDelta.x = 350;  // now three fit exactly
  canvas.Layout();
  EXPECT_EQ(grid->ColumnCount(), 3);
  EXPECT_EQ(cells[4]->canvasRect().x, 125.0f);
  // A fixed count overrides what the width would allow: one column, seven rows, all at the left
  // padding.
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 1;
  canvas.Layout();
  EXPECT_EQ(grid->RowCount(), 7);
  EXPECT_EQ(cells[6]->canvasRect().x, 5.0f);
}

}  // namespace
