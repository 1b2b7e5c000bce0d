/*
 * Feeds pointer input to buttons, groups, a message box, toggles and a slider and checks which
 * callbacks fire. Input is queued in screen pixels and takes effect when Frame() runs; Tap()
 * covers a whole press and release. Widgets are placed in canvas units at half the screen numbers,
 * so the points in the tests are twice the widget coordinates. Callbacks write to local counters
 * or lists captured by reference, and the order of their entries is part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/MessageBox.h"
#include "engine/ui/Widgets.h"

#include "UiFixture.h"

using namespace engine;
using ui_test::UiFixture;

namespace {

// Hits are tested after dividing by the scale of 2: (598, 398) becomes (299, 199), just inside
// 100..300 by 100..200. The point (150, 150) would hit if it were wrongly read as canvas units; it
// is really (75, 75).
TEST_F(UiFixture, ClicksGoThroughTheCanvasScale) {
  Button* b = MakeButton(canvas, {100, 100}, {200, 100});  // screen 200..600 × 200..400
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  struct Case {
    const char* name;
    Vector2 down, up;
    int expected;
  };
  const Case cases[] = {
      {"inside", {400, 300}, {400, 300}, 1},
      {"inside in canvas units, outside on screen", {150, 150}, {150, 150}, 0},
      {"press inside, release outside", {400, 300}, {900, 300}, 0},
      {"press outside, release inside", {900, 300}, {400, 300}, 0},
      {"near the far corner", {598, 398}, {598, 398}, 1},
  };
  for (const Case& c : cases) {
    // The one callback counts for all cases, so each case starts from zero.
    clicks = 0;
    Tap(c.down, c.up);
    EXPECT_EQ(clicks, c.expected) << c.name;
  }
}

// Turns off one condition at a time and restores it before the next, so each missing click has a
// single cause.
TEST_F(UiFixture, InteractableGroupsAndBlockingDecideWhoGetsThePress) {
  CanvasGroup* group = canvas.Add<CanvasGroup>("group");
  group->rect.Stretch();
  Button* b = MakeButton(*group, {100, 100}, {200, 100});
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  const Vector2 at{400, 300};

  b->interactable = false;
  Tap(at, at);
  EXPECT_EQ(clicks, 0);
  b->interactable = true;
  group->interactable = false;
  Tap(at, at);
  EXPECT_EQ(clicks, 0);
  group->interactable = true;

  Image* cover = canvas.Add<Image>("cover");  // drawn later, so on top
  cover->rect.Stretch();
  // Half transparent, yet it stops the press: the raycast flag decides that.
  cover->color = {0, 0, 0, 0.5f};
  Tap(at, at);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(events.IsPointerOverUI(at));
  cover->raycast = false;
  Tap(at, at);
  EXPECT_EQ(clicks, 1);
  // Canvas point (500, 1000) lies inside the stretched group but off the button, so a bare group
  // does not count as interface.
  EXPECT_FALSE(events.IsPointerOverUI({1000, 2000}));

  group->blocksRaycasts = false;  // pointers pass through the whole group
  Tap(at, at);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, CanceledTouchReleasesWithoutClickAndPressTintShows) {
  Button* b = MakeButton(canvas, {100, 100}, {200, 100});
  int clicks = 0, downs = 0, ups = 0;
  b->onClick.Add([&] { ++clicks; });
  b->onPointerDown.Add([&] { ++downs; });
  b->onPointerUp.Add([&] { ++ups; });
  input.PointerDown(0, {400, 300});
  Frame();
  EXPECT_TRUE(b->pressed());
  EXPECT_TRUE(canvas.OwnsPointer(0));
  // Ends the touch without a lift: the button gets its pointer-up, but no click.
  input.FocusLost();
  Frame();
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(clicks, 0);
}

// The press stays with the button while the finger is away, which is why coming back and lifting
// still clicks.
TEST_F(UiFixture, SlidingOffAPressedButtonExitsAndComingBackEnters) {
  Button* b = MakeButton(canvas, {100, 100}, {200, 100});
  std::vector<std::string> seen;
  b->onPointerExit.Add([&] { seen.push_back("exit"); });
  b->onPointerEnter.Add([&] { seen.push_back("enter"); });
  b->onClick.Add([&] { seen.push_back("click"); });
  input.PointerDown(0, {400, 300});
  Frame();
  // Still inside, so no enter is recorded; likewise the later move from 900 to 950, both outside,
  // adds no second exit.
  input.PointerMove(0, {405, 300});
  Frame();
  input.PointerMove(0, {900, 300});
  Frame();
  EXPECT_FALSE(b->pressed());
  input.PointerMove(0, {950, 300});
  Frame();
  input.PointerMove(0, {410, 310});
  Frame();
  EXPECT_TRUE(b->pressed());
  input.PointerUp(0, {410, 310});
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"exit", "enter", "click"}));
}

TEST_F(UiFixture, ButtonMayDestroyItsOwnPanelWhileClicked) {
  MessageBoxPanel* box = canvas.Add<MessageBoxPanel>();
  std::vector<std::string> pressed;
  // CANCEL destroys the panel that owns the button whose callback is running, so the click
  // handling must survive that.
  box->Fill("connection lost", "The match is gone.",
            {{"RETRY", [&] { pressed.push_back("RETRY"); }},
             {"CANCEL", [&] { pressed.push_back("CANCEL"); box->Destroy(); }},
             {"NOTHING", nullptr}});
  EXPECT_EQ(box->title()->text, "CONNECTION LOST");
  ASSERT_EQ(box->buttons().size(), 3u);
  canvas.Layout();
  // Buttons sit in list order, left to right, inside the panel.
  Rect r0 = box->buttons()[0]->canvasRect(), r1 = box->buttons()[1]->canvasRect(), r2 = box->buttons()[2]->canvasRect();
  EXPECT_LT(r0.xMax(), r1.x);
  EXPECT_LT(r1.xMax(), r2.x);
  EXPECT_NEAR(r0.center().y, r2.center().y, 1e-3f);

  // All points are worked out before the first tap, because the buttons cannot be asked once
  // CANCEL has run.
  Vector2 cancelAt = canvas.CanvasToScreen(r1.center());
  Vector2 retryAt = canvas.CanvasToScreen(r0.center());
  Vector2 emptyAt = canvas.CanvasToScreen(box->buttons()[2]->canvasRect().center());
  Tap(emptyAt, emptyAt);  // a button without an action does nothing, and nothing breaks
  Tap(retryAt, retryAt);
  Tap(cancelAt, cancelAt);
  EXPECT_EQ(pressed, (std::vector<std::string>{"RETRY", "CANCEL"}));
  canvas.Layout();
  EXPECT_TRUE(canvas.children().empty());
  Tap(retryAt, retryAt);  // the box is gone: no more presses reach it
  EXPECT_EQ(pressed.size(), 2u);

  // Refilling replaces the buttons.
  MessageBoxPanel* again = canvas.Add<MessageBoxPanel>();
  again->Fill("café", "", {{"OK", nullptr}});
  // The title is upper-cased beyond ASCII too.
  again->Fill("été", "", {{"A", nullptr}, {"B", nullptr}});
  canvas.Layout();
  EXPECT_EQ(again->title()->text, "ÉTÉ");
  EXPECT_EQ(again->buttons().size(), 2u);
  EXPECT_EQ(again->Find("OK"), nullptr);
}

TEST_F(UiFixture, TogglesInAGroupAndSliders) {
  ToggleGroup group;
  Toggle* t1 = canvas.Add<Toggle>("t1");
  Toggle* t2 = canvas.Add<Toggle>("t2");
  t1->rect.AnchorAt({0, 0}, {0, 0}, {100, 100});
  t2->rect.AnchorAt({0, 0}, {200, 0}, {100, 100});
  t1->SetIsOn(true);
  t1->SetGroup(&group);
  t2->SetGroup(&group);
  std::vector<bool> t1Changes;
  // Added after SetIsOn(true), so the list holds just the switch-off that turning on t2 causes.
  t1->onValueChanged.Add([&](bool on) { t1Changes.push_back(on); });
  Tap({500, 100}, {500, 100});  // t2
  EXPECT_TRUE(t2->isOn());
  EXPECT_FALSE(t1->isOn());
  EXPECT_EQ(t1Changes, (std::vector<bool>{false}));
  Tap({500, 100}, {500, 100});  // the last one on stays on
  EXPECT_TRUE(t2->isOn());
  group.allowSwitchOff = true;
  Tap({500, 100}, {500, 100});
  EXPECT_FALSE(group.AnyTogglesOn());

  Slider* s = canvas.Add<Slider>("slider");
  s->rect.AnchorAt({0, 0}, {0, 300}, {400, 40});  // screen x 0..800
  s->minValue = 0;
  s->maxValue = 10;
  Widget* fill = s->Add<Widget>("fill");
  fill->rect.sizeDelta = {0, 0};
  s->fillRect = fill;
  std::vector<float> values;
  s->onValueChanged.Add([&](float v) { values.push_back(v); });
  // Screen x 600 of 0..800 is 0.75 of the range 0..10, so 7.5; x 200 gives 2.5, and -500 is
  // clamped to 0.
  input.PointerDown(0, {600, 640});
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 7.5f);
  input.PointerMove(0, {200, 640});
  Frame();
  input.PointerMove(0, {-500, 640});
  Frame();
  input.PointerUp(0, {-500, 640});
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 0.0f);
  EXPECT_EQ(values, (std::vector<float>{7.5f, 2.5f, 0.0f}));
  s->wholeNumbers = true;
  // 0.46 of 10 is 4.6, rounded to 5. The fill follows the rounded value: half of 400 is 200, not
  // 184.
  s->SetNormalizedValue(0.46f);
  EXPECT_FLOAT_EQ(s->value(), 5.0f);
  canvas.Layout();
  EXPECT_FLOAT_EQ(fill->canvasRect().width, 200.0f);
}

}  // namespace
