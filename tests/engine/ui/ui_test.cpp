/*
 * Exercises the interface from scaling and placement through pointer and text input to drawn
 * pixels and the frame loop. Tests on the fixture queue input, run Frame() and then read widgets
 * or the lists their callbacks filled. Drawing tests render to a small headless renderer and probe
 * single pixels, with y counted from the bottom. The frame tests go through Runtime instead and
 * share Input::Main() and UIEventSystem::Main(), so they reset the one and leave no canvas of
 * theirs in the other. Where a test reads rects without rendering, it has to run a layout first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/DebugOverlay.h"
#include "engine/ui/FrameInput.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MessageBox.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// The two ratios are width / 720 and height / 1280; match 0 takes the first, 1 the second. Between
// them the blend is geometric: 1440 x 640 gives 2 and 0.5, whose blend at 0.5 is 1, where a plain
// average would give 1.25.
TEST(CanvasScaling, ScaleFactorFollowsWidthHeightOrABlend) {
  struct Case {
    int w, h;
    float match, expected;
  };
  const Case cases[] = {
      {720, 1280, 0.0f, 1.0f},   {1440, 2560, 0.0f, 2.0f}, {1080, 1920, 1.0f, 1.5f},
      {720, 1600, 0.0f, 1.0f},   {720, 1600, 1.0f, 1.25f},
      {1440, 640, 0.5f, 1.0f},   // twice as wide, half as high: the blend is neutral
      {360, 1280, 0.5f, std::sqrt(0.5f)},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.matchWidthOrHeight = c.match;
    canvas.SetScreenSize(c.w, c.h);
    EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
    canvas.Layout();
    // The canvas size is the screen divided by the scale: 720 x 1600 matched to the height is 720
    // / 1.25 = 576 units wide.
    EXPECT_NEAR(canvas.size().x, c.w / c.expected, 1e-2f);
  }
}

// The band covers y 100..300 of the 400 pixel screen. With a 100 x 100 reference the scale is 2,
// and canvas y 0 lies at screen y 100.
TEST(CanvasScaling, ACameraCanvasFillsTheCamerasLetterboxedViewport) {
  auto renderer = Renderer::CreateHeadless(200, 400);
  ASSERT_NE(renderer, nullptr);
  Camera cam;
  cam.viewport = {0, 0.25f, 1, 0.5f};  // a 200×200 band in the middle of the screen
  Canvas canvas;
  canvas.worldCamera = &cam;
  canvas.referenceResolution = {100, 100};
  Image* fill = canvas.Add<Image>("fill");
  fill->rect.Stretch();
  fill->color = {0, 0, 1, 1};
  Image* spill = canvas.Add<Image>("spill");  // reaches beyond the canvas, clipped to it
  // Covers canvas y -50..0, which is screen y 0..100 under the band; without clipping, the probe
  // at (100, 50) would be red.
  spill->rect.AnchorAt({0, 0}, {0, -50}, {100, 50});
  spill->color = {1, 0, 0, 1};
  renderer->Clear(Color::black());
  // No screen size is set by hand: rendering takes it from the renderer and the camera's viewport,
  // so the checks on scale and rect come after it.
  canvas.Render(*renderer);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.0f);
  EXPECT_EQ(canvas.screenRect(), (Rect{0, 100, 200, 200}));
  EXPECT_GT(renderer->ReadPixel(100, 200).b, 0.9f);
  EXPECT_LT(renderer->ReadPixel(100, 50).r + renderer->ReadPixel(100, 50).b, 0.1f);  // below the band
  EXPECT_LT(renderer->ReadPixel(100, 350).b, 0.1f);                                  // above it
  // (100 - 0) / 2 = 50 and (300 - 100) / 2 = 100: the band's origin is subtracted before the scale
  // is divided out.
  EXPECT_EQ(canvas.ScreenToCanvas({100, 300}), (Vector2{50, 100}));
  EXPECT_EQ(canvas.CanvasToScreen({50, 0}), (Vector2{100, 100}));
}

TEST(RectTransforms, AnchorsPivotsAndOffsetsPlaceWidgets) {
  Canvas canvas;
  canvas.SetScreenSize(720, 1280);
  Widget* topRight = canvas.Add<Widget>("tr");
  // The anchor serves as pivot too, so the offset moves the upper-right corner: 720 - 10 = 710 and
  // 1280 - 20 = 1260, less the size, gives (610, 1210).
  topRight->rect.AnchorAt({1, 1}, {-10, -20}, {100, 50});
  Widget* stretched = canvas.Add<Widget>("s");
  stretched->rect.Stretch(20);
  Widget* child = stretched->Add<Widget>("c");
  child->rect.anchorMin = {0, 0};
  // Anchors that differ make the size follow the parent: half of 680 x 1240 is 340 x 620, with
  // sizeDelta adding nothing, moved by 5 from the parent's corner at 20.
  child->rect.anchorMax = {0.5f, 0.5f};
  child->rect.pivot = {0, 0};
  child->rect.sizeDelta = {0, 0};
  child->rect.anchoredPosition = {5, 5};
  canvas.Layout();
  EXPECT_EQ(topRight->canvasRect(), (Rect{610, 1210, 100, 50}));
  EXPECT_EQ(stretched->canvasRect(), (Rect{20, 20, 680, 1240}));
  EXPECT_EQ(child->canvasRect(), (Rect{25, 25, 340, 620}));

  // Moving a widget keeps its own placement, now in the new parent.
  child->SetParent(topRight);
  canvas.Layout();
  EXPECT_EQ(child->parent(), topRight);
  EXPECT_TRUE(stretched->children().empty());
  EXPECT_EQ(child->canvasRect(), (Rect{615, 1215, 50, 25}));
  stretched->SetParent(child);  // into its own subtree? no: stretched is not an ancestor, so it moves
  EXPECT_EQ(stretched->parent(), child);
  // The chain is topRight, child, stretched by now, so accepting this would close a loop; the call
  // leaves the parent as it was.
  topRight->SetParent(stretched);  // a widget cannot go under its own descendant
  EXPECT_EQ(topRight->parent(), &canvas);
}

// A canvas of reference 720×1280 on a 1440×2560 screen (scale 2) with an input driving it.
class UiFixture : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so canvas, events and input start
  // fresh.
  void SetUp() override {
    canvas.SetScreenSize(1440, 2560);
    events.Add(&canvas);
  }
  // The order matters: queued input becomes this frame's state, the events hand it to the widgets,
  // and then the canvas advances by a sixtieth of a second, which is what scroll inertia runs on.
  void Frame() {
    input.Update();
    events.Process(input);
    canvas.Update(1.0f / 60.0f);
  }
  // A press and release at screen points, one frame each, with the moves in between.
  void Tap(Vector2 down, Vector2 up) {
    input.PointerDown(0, down);
    Frame();
    // A tap on one spot sends no move at all, so it cannot be taken for a drag.
    if (!(down == up)) {
      input.PointerMove(0, up);
      Frame();
    }
    input.PointerUp(0, up);
    Frame();
    // One more frame without new input, so that checks and the next tap start after the release is
    // dealt with.
    Frame();
  }
  // The position is the button's lower-left corner in the parent's units. The parent holds the
  // button; callers do not delete it.
  Button* MakeButton(Widget& parent, Vector2 canvasPos, Vector2 size) {
    Button* b = parent.Add<Button>("button");
    b->rect.AnchorAt({0, 0}, canvasPos, size);
    return b;
  }
  // Declared before events, so it is destroyed after it and the registered pointer stays valid for
  // as long as events lives.
  Canvas canvas;
  UIEventSystem events;
  Input input;
};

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
    // Reset for each case, because the callback keeps adding to the same counter.
    clicks = 0;
    Tap(c.down, c.up);
    EXPECT_EQ(clicks, c.expected) << c.name;
  }
}

// Walks through the reasons a press may not reach a button: its own flag, its group's flag, a
// cover on top, and a group that lets pointers through. Each is undone before the next, so one
// cause is tested at a time.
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
  cover->color = {0, 0, 0, 0.5f};
  Tap(at, at);
  EXPECT_EQ(clicks, 0);
  // The cover itself counts as interface, though it has no action of its own.
  EXPECT_TRUE(events.IsPointerOverUI(at));
  // Still drawn on top, but presses now fall through to the button.
  cover->raycast = false;
  Tap(at, at);
  EXPECT_EQ(clicks, 1);
  // Maps to canvas (500, 1000), inside both stretched widgets but off the button: neither the
  // cover without raycast nor the plain group takes the pointer.
  EXPECT_FALSE(events.IsPointerOverUI({1000, 2000}));

  group->blocksRaycasts = false;  // pointers pass through the whole group
  Tap(at, at);
  EXPECT_EQ(clicks, 1);
}

// Follows a touch that is cut off instead of lifted. Downs and ups must stay paired, so that a
// button is not left pressed, while no click may result.
TEST_F(UiFixture, CanceledTouchReleasesWithoutClickAndPressTintShows) {
  Button* b = MakeButton(canvas, {100, 100}, {200, 100});
  int clicks = 0, downs = 0, ups = 0;
  b->onClick.Add([&] { ++clicks; });
  b->onPointerDown.Add([&] { ++downs; });
  b->onPointerUp.Add([&] { ++ups; });
  input.PointerDown(0, {400, 300});
  Frame();
  EXPECT_TRUE(b->pressed());
  // The canvas holds on to the finger that went down on one of its widgets.
  EXPECT_TRUE(canvas.OwnsPointer(0));
  input.FocusLost();
  Frame();
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(clicks, 0);
}

// Traces one held finger: inside, out, further out, back in, lifted. Only the crossings of the
// edge are reported, so the list has three entries for five steps after the press.
TEST_F(UiFixture, SlidingOffAPressedButtonExitsAndComingBackEnters) {
  Button* b = MakeButton(canvas, {100, 100}, {200, 100});
  std::vector<std::string> seen;
  b->onPointerExit.Add([&] { seen.push_back("exit"); });
  b->onPointerEnter.Add([&] { seen.push_back("enter"); });
  b->onClick.Add([&] { seen.push_back("click"); });
  input.PointerDown(0, {400, 300});
  Frame();
  input.PointerMove(0, {405, 300});
  Frame();
  input.PointerMove(0, {900, 300});
  Frame();
  EXPECT_FALSE(b->pressed());
  // A second point outside; staying out must not report another exit.
  input.PointerMove(0, {950, 300});
  Frame();
  input.PointerMove(0, {410, 310});
  Frame();
  // Pressed again with no new pointer-down, since the button kept the press.
  EXPECT_TRUE(b->pressed());
  input.PointerUp(0, {410, 310});
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"exit", "enter", "click"}));
}

TEST_F(UiFixture, ButtonMayDestroyItsOwnPanelWhileClicked) {
  MessageBoxPanel* box = canvas.Add<MessageBoxPanel>();
  std::vector<std::string> pressed;
  // The CANCEL action destroys the box from inside the click of its own button. It captures by
  // reference, which works because box and pressed outlive the taps.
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

  // The screen points are taken while the box is alive; the last tap still needs retryAt after the
  // buttons are gone.
  Vector2 cancelAt = canvas.CanvasToScreen(r1.center());
  Vector2 retryAt = canvas.CanvasToScreen(r0.center());
  Vector2 emptyAt = canvas.CanvasToScreen(box->buttons()[2]->canvasRect().center());
  Tap(emptyAt, emptyAt);  // a button without an action does nothing, and nothing breaks
  Tap(retryAt, retryAt);
  Tap(cancelAt, cancelAt);
  EXPECT_EQ(pressed, (std::vector<std::string>{"RETRY", "CANCEL"}));
  // The layout runs before the children are counted, so the check does not depend on whether
  // Destroy() removes the panel at once or later.
  canvas.Layout();
  EXPECT_TRUE(canvas.children().empty());
  Tap(retryAt, retryAt);  // the box is gone: no more presses reach it
  EXPECT_EQ(pressed.size(), 2u);

  // Refilling replaces the buttons.
  MessageBoxPanel* again = canvas.Add<MessageBoxPanel>();
  again->Fill("café", "", {{"OK", nullptr}});
  // Two buttons replace the one from the first call, and the title shows that letters outside
  // ASCII are upper-cased too.
  again->Fill("été", "", {{"A", nullptr}, {"B", nullptr}});
  canvas.Layout();
  EXPECT_EQ(again->title()->text, "ÉTÉ");
  EXPECT_EQ(again->buttons().size(), 2u);
  EXPECT_EQ(again->Find("OK"), nullptr);
}

// Types into a field through a validator that can change or refuse a character, then replaces it
// with one that edits the field itself. Positions and limits count characters, not bytes: é takes
// two bytes in UTF-8 but one place.
TEST_F(UiFixture, InputFieldValidatesEveryCharacterAndLimitsCharacters) {
  InputField* field = canvas.Add<InputField>("code");
  field->rect.AnchorAt({0, 0}, {100, 100}, {300, 80});
  field->textComponent = field->Add<Text>("text");
  field->characterLimit = 5;
  std::vector<int> carets;
  // Letters become upper case, digits are refused, the rest pass; the validator sees the caret.
  field->onValidateInput = [&](const std::string&, int caret, char32_t ch) -> char32_t {
    carets.push_back(caret);
    // Returning 0 drops the character: the text and the caret stay as they were and no change is
    // reported.
    if (ch >= U'0' && ch <= U'9') return 0;
    // Upper and lower case ASCII letters lie 32 apart.
    if (ch >= U'a' && ch <= U'z') return ch - 32;
    return ch;
  };
  std::vector<std::string> changes, ends;
  field->onValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
  field->onEndEdit.Add([&](const std::string& t) { ends.push_back(t); });

  field->ProcessTextInput("ab");
  EXPECT_EQ(field->text(), "") << "typing needs focus";
  // Canvas point (250, 140), inside the field's 100..400 by 100..180; the tap gives it the focus
  // that typing needs.
  Tap({500, 280}, {500, 280});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(events.focusedInputField(), field);
  // The validator sees a at caret 0, then 1 and b both at caret 1, because the refused digit moved
  // nothing. The line break does not reach it, hence three carets.
  field->ProcessTextInput("a1b\n");
  EXPECT_EQ(field->text(), "AB");
  EXPECT_EQ(carets, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(changes, (std::vector<std::string>{"A", "AB"}));
  // Puts the caret between A and B, so the next characters go into the middle.
  field->MoveCaret(-1);
  field->ProcessTextInput("é");
  EXPECT_EQ(field->text(), "AéB");
  // Three characters are in and the limit is 5, so x and y fit and z and w are dropped.
  field->ProcessTextInput("xyzw");  // room for two more characters only
  EXPECT_EQ(field->text(), "AéXYB");
  EXPECT_EQ(InputField::CharacterCount(field->text()), 5);
  // Removes the character before the caret, the Y, not the last one of the text.
  field->Backspace();
  EXPECT_EQ(field->text(), "AéXB");
  EXPECT_TRUE(ends.empty());
  // Nothing lies at canvas (650, 1200), and pressing there takes the focus away; the end of the
  // edit is reported once, with the final text.
  Tap({1300, 2400}, {1300, 2400});  // a press elsewhere ends the edit
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"AéXB"}));

  // The letters stay lower case because the validator is not asked; the limit cuts eight down to
  // five.
  field->SetText("abcdefgh");  // set by code: limited, not validated
  EXPECT_EQ(field->text(), "abcde");

  // A validator may change the field itself: typing behind an untouched hint starts afresh.
  field->characterLimit = 6;
  field->SetText("CODE");
  // Clears the field while a character is being handled. The insertion must therefore use the text
  // and caret as they are after the validator returns; with the old caret of 4 the X would land
  // beyond the end of an empty text.
  field->onValidateInput = [field](const std::string& text, int caret, char32_t ch) -> char32_t {
    if (caret == 4 && text == "CODE") field->SetTextWithoutNotify("");
    return ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
  };
  // Focuses the field from code. The hint is cleared only if the caret is at 4, behind CODE, so
  // the X expected below also shows where the caret starts.
  field->ActivateInputField();
  field->ProcessTextInput("x");
  EXPECT_EQ(field->text(), "X");
  EXPECT_EQ(field->caretPosition(), 1);
  // The text is X by now, so the clearing condition no longer holds, and this validator lets
  // digits pass.
  field->ProcessTextInput("y7");
  EXPECT_EQ(field->text(), "XY7");
}

// A drag that starts on a button inside the view must scroll instead of click. Content of 1000 in
// a view of 400 leaves 600 units of travel, with position 1 at the top and 0 at the bottom.
TEST_F(UiFixture, ScrollViewDragsContentTakesOverPressesAndClamps) {
  ScrollView* view = canvas.Add<ScrollView>("scroll");
  view->rect.AnchorAt({0, 0}, {0, 0}, {400, 400});  // screen 0..800
  VerticalLayoutGroup* list = view->content->Add<VerticalLayoutGroup>("list");
  list->rect.Stretch();
  view->content->rect.sizeDelta = {0, 1000};
  Button* item = MakeButton(*view->content, {50, 0}, {100, 100});
  // Anchored to the content's top, 50 below it, so the button is visible at the start and moves
  // along with the content.
  item->rect.AnchorAt({0, 1}, {50, -50}, {100, 100});
  int clicks = 0, begins = 0, drags = 0, ends = 0;
  item->onClick.Add([&] { ++clicks; });
  view->onBeginDrag.Add([&](const PointerEvent&) { ++begins; });
  view->onDrag.Add([&](const PointerEvent&) { ++drags; });
  view->onEndDrag.Add([&](const PointerEvent&) { ++ends; });
  // Otherwise the content could glide on after the lift, and the exact 100 below would not hold.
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
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(drags, 2);  // one per move once the drag began
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(view->content->rect.anchoredPosition.y, 100.0f);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1.0f - 100.0f / 600.0f, 1e-4f);

  // The bottom end: the content is moved up by the full 1000 - 400 = 600.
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

// After a flick the content keeps gliding at a falling speed until it stops. 4000 high in a view
// of 400, it may move 3600 at most.
TEST_F(UiFixture, ScrollInertiaCarriesOnAfterTheLiftAndStopsAtTheEnd) {
  ScrollView* view = canvas.Add<ScrollView>("scroll");
  view->rect.AnchorAt({0, 0}, {0, 0}, {400, 400});
  view->content->rect.sizeDelta = {0, 4000};
  view->inertia = true;
  // A quick flick upwards: 60 canvas units per frame.
  input.PointerDown(0, {400, 400});
  Frame();
  // 120 pixels are 60 units a frame, or 3600 units a second at 60 frames; the check for more than
  // 500 leaves wide room for smoothing.
  for (int i = 1; i <= 4; ++i) {
    input.PointerMove(0, {400, 400.0f + i * 120.0f});
    Frame();
  }
  input.PointerUp(0, {400, 880});
  Frame();
  float atLift = view->content->rect.anchoredPosition.y;
  EXPECT_GT(view->velocity().y, 500.0f);
  // Half a second of gliding: further along, yet clearly slower than the flick.
  for (int i = 0; i < 30; ++i) Frame();
  float later = view->content->rect.anchoredPosition.y;
  EXPECT_GT(later, atLift + 50.0f);  // kept gliding
  EXPECT_LT(std::fabs(view->velocity().y), 1500.0f);
  // Ten more seconds, time enough to come to rest; the speed is compared with exact zero.
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_LE(view->content->rect.anchoredPosition.y, 3600.0f + 1e-3f);  // never past the end
  EXPECT_EQ(view->velocity(), Vector2{});                              // and it came to rest
}

// Covers a column, a row and a group within a group on one canvas at scale 1. Each change of
// settings is followed by Layout(), as the rects keep their old values until then.
TEST(LayoutGroups, PlaceChildrenWithSpacingPaddingAlignmentAndFit) {
  Canvas canvas;
  canvas.SetScreenSize(720, 1280);
  VerticalLayoutGroup* col = canvas.Add<VerticalLayoutGroup>("col");
  col->rect.AnchorAt({0, 1}, {0, 0}, {300, 500});  // top-left corner at canvas (0, 1280)
  // Left, right, top, bottom: the column's first child starts at x 10 and 30 below the top, at
  // 1280 - 30 - 50 = 1200.
  col->padding = {10, 20, 30, 40};
  col->spacing = 5;
  Widget* a = col->Add<Widget>("a");
  a->rect.sizeDelta = {100, 50};
  Widget* hidden = col->Add<Widget>("hidden");
  // Takes no slot and no spacing, so b sits a single 5 below a.
  hidden->SetActive(false);
  Widget* b = col->Add<Widget>("b");
  b->rect.sizeDelta = {80, 60};
  b->rect.pivot = {0, 0};  // pivots do not move the slot
  canvas.Layout();
  EXPECT_EQ(a->canvasRect(), (Rect{10, 1280 - 30 - 50, 100, 50}));
  EXPECT_EQ(b->canvasRect(), (Rect{10, 1280 - 30 - 50 - 5 - 60, 80, 60}));
  EXPECT_FLOAT_EQ(col->size().y, 500.0f);  // no fitter: the given size stays

  // The given 500 gives way to the sum of padding, children and spacing, 185; the width control
  // stretches children to 300 - 10 - 20 = 270.
  col->fitContent = true;
  col->controlChildWidth = true;
  canvas.Layout();
  EXPECT_FLOAT_EQ(col->size().y, 30 + 50 + 5 + 60 + 40);
  EXPECT_FLOAT_EQ(a->size().x, 270.0f);

  HorizontalLayoutGroup* row = canvas.Add<HorizontalLayoutGroup>("row");
  row->rect.AnchorAt({0, 0}, {0, 0}, {400, 100});
  row->spacing = 20;
  // Along the row the children are centred as one block, across it each by itself: heights 40 and
  // 80 in 100 start at 30 and 10. The second child begins at 110 + 100 + 20 = 230.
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
  // The height grows from 0 to the child's 70, and the next widget starts right below it, at 1210.
  inner->fitContent = true;
  inner->rect.sizeDelta = {200, 0};
  inner->Add<Widget>()->rect.sizeDelta = {10, 70};
  Widget* after = outer->Add<Widget>("after");
  after->rect.sizeDelta = {10, 10};
  canvas.Layout();
  EXPECT_FLOAT_EQ(after->canvasRect().yMax(), 1280 - 70);
}

// Columns are counted from the width inside the padding. Three cells with two gaps take 340, so
// 339 holds two and 340 holds three.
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
  // Four rows of 80 with three gaps of 10 and the padding of 15 and 25 make 390; the given height
  // of 10 is replaced.
  EXPECT_FLOAT_EQ(grid->size().y, 15 + 4 * 80 + 3 * 10 + 25);
  EXPECT_EQ(cells[0]->canvasRect(), (Rect{5, 1280 - 15 - 80, 100, 80}));
  // With two columns, index 3 is the second row's second cell.
  EXPECT_EQ(cells[3]->canvasRect(), (Rect{125, 1280 - 15 - 80 - 10 - 80, 100, 80}));
  grid->rect.sizeDelta.x = 350;  // now three fit exactly
  canvas.Layout();
  EXPECT_EQ(grid->ColumnCount(), 3);
  // With three columns, index 4 is the one in the second row's middle, at x 5 + 100 + 20.
  EXPECT_EQ(cells[4]->canvasRect().x, 125.0f);
  // The width still has room for three, but the fixed count wins, so every cell gets a row of its
  // own.
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 1;
  canvas.Layout();
  EXPECT_EQ(grid->RowCount(), 7);
  EXPECT_EQ(cells[6]->canvasRect().x, 5.0f);
}

// In a group, turning one toggle on turns the other off, and the last one stays on until switching
// off is allowed. The slider part checks how a pointer position becomes a value.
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
  // Listens only from here on, so turning t1 on earlier is not recorded.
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
  // Inside the slider's screen area, 0..800 by 600..680: 600 / 800 of the range 0..10 is 7.5.
  input.PointerDown(0, {600, 640});
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 7.5f);
  input.PointerMove(0, {200, 640});
  Frame();
  // Far to the left of the slider, which still follows the held finger; the value is clamped to 0.
  // The lift at the same point reports nothing more.
  input.PointerMove(0, {-500, 640});
  Frame();
  input.PointerUp(0, {-500, 640});
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 0.0f);
  EXPECT_EQ(values, (std::vector<float>{7.5f, 2.5f, 0.0f}));
  s->wholeNumbers = true;
  // 4.6 becomes 5 with whole numbers, and the fill shows that value: 5 / 10 of 400 units.
  s->SetNormalizedValue(0.46f);
  EXPECT_FLOAT_EQ(s->value(), 5.0f);
  canvas.Layout();
  EXPECT_FLOAT_EQ(fill->canvasRect().width, 200.0f);
}

// At scale 0.5 the bar's quarter of 400 units ends at pixel 50, and the label's quarter covers
// pixels 100..200 by 50..100.
TEST(UiDrawing, FillAmountGroupAlphaAndTextLandOnThePicture) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  Canvas canvas;
  canvas.referenceResolution = {400, 200};  // scale 0.5
  Image* bar = canvas.Add<Image>("bar");
  bar->rect.Stretch();
  bar->color = {1, 0, 0, 1};
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.25f;
  CanvasGroup* faded = canvas.Add<CanvasGroup>("faded");
  faded->rect.Stretch();
  // The cover inside spans the whole canvas and lies over the bar, so the red probe fails if the
  // group's alpha is not applied to its children.
  faded->alpha = 0.0f;
  Image* hiddenCover = faded->Add<Image>("cover");
  hiddenCover->rect.Stretch();
  Text* label = canvas.Add<Text>("label");
  label->rect.AnchorAt({1, 1}, {0, 0}, {200, 100});  // the upper-right quarter of the canvas
  label->text = "GO";
  label->style.fontSize = 60;
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  EXPECT_GT(renderer->ReadPixel(20, 50).r, 0.9f);   // inside the first quarter
  EXPECT_LT(renderer->ReadPixel(80, 50).r, 0.1f);   // beyond the fill
  int ink = 0, stray = 0;
  // Starts at x 60, past the end of the bar. Green marks the text, since the bar is pure red and
  // the background black.
  for (int y = 0; y < 100; ++y)
    for (int x = 60; x < 200; ++x) {
      Color c = renderer->ReadPixel(x, y);
      // The condition picks which counter goes up: ink inside the label's quarter, stray anywhere
      // else.
      if (c.g > 0.3f) (x >= 100 && y >= 50 ? ink : stray)++;
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(stray, 0);
}

// A 10 x 10 picture in a 200 x 100 rect is drawn as 100 x 100 in the middle, x 50..150. The probes
// at 40 and 160 lie inside the rect but beside the picture.
TEST(UiDrawing, PreservedAspectAndMasksKeepPicturesInShape) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  std::vector<std::uint8_t> px(10 * 10 * 4, 255);  // a white square
  Sprite square = Sprite::FromTexture(renderer->CreateTexture(10, 10, px.data()));
  Canvas canvas;
  canvas.referenceResolution = {200, 100};
  Image* icon = canvas.Add<Image>("icon");
  icon->rect.AnchorAt({0, 0}, {0, 0}, {200, 100});  // twice as wide as high
  icon->sprite = square;
  icon->preserveAspect = true;
  icon->rect.pivot = {0.5f, 0.5f};
  // With the pivot moved to the centre, this position keeps the rect at 0..200 by 0..100.
  icon->rect.anchoredPosition = {100, 50};
  RectMask* mask = canvas.Add<RectMask>("mask");
  mask->rect.AnchorAt({0, 0}, {0, 0}, {20, 20});
  Image* big = mask->Add<Image>("big");
  // Much larger than its mask; just the 20 x 20 corner may show or be hit.
  big->rect.AnchorAt({0, 0}, {0, 0}, {150, 150});
  big->color = {1, 0, 0, 1};
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  EXPECT_GT(renderer->ReadPixel(100, 50).g, 0.9f);  // the square sits in the middle
  EXPECT_LT(renderer->ReadPixel(40, 50).g, 0.1f);   // and not stretched sideways
  EXPECT_GT(renderer->ReadPixel(140, 50).g, 0.9f);
  EXPECT_LT(renderer->ReadPixel(160, 50).g, 0.1f);
  Color inMask = renderer->ReadPixel(10, 10), beyond = renderer->ReadPixel(30, 10);
  EXPECT_GT(inMask.r, 0.9f);
  EXPECT_LT(inMask.g, 0.1f);
  EXPECT_LT(beyond.r, 0.1f);  // clipped by the mask
  // Presses outside the mask do not reach what it hides.
  canvas.Layout();
  EXPECT_EQ(canvas.Raycast({10, 10}), big);
  // The mask hides the red image here, so the hit falls through to the icon. The whole rect
  // counts, although the picture itself starts at x 50.
  EXPECT_EQ(canvas.Raycast({30, 10}), icon);

  // Takes the texture's size in pixels, 10 x 10.
  icon->SetNativeSize();
  EXPECT_EQ(icon->rect.sizeDelta, (Vector2{10, 10}));
}

// The panel is drawn at scale 1, so its frame must stay 10 pixels thick on 200 x 100. Plain
// stretching would make the left side 200 / 3, about 67 pixels, and turn the probe at (12, 50)
// red.
TEST(UiDrawing, SlicedImagesKeepTheirCornersAndStretchTheMiddle) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  // 30×30: a 10-pixel red frame around a green centre.
  std::vector<std::uint8_t> px(30 * 30 * 4);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      bool frame = x < 10 || x >= 20 || y < 10 || y >= 20;
      // Four bytes a pixel, rows of 30 one after another.
      std::uint8_t* p = &px[(y * 30 + x) * 4];
      p[0] = frame ? 255 : 0;
      p[1] = frame ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  Canvas canvas;
  canvas.referenceResolution = {200, 100};
  Image* panel = canvas.Add<Image>("panel");
  panel->rect.Stretch();
  panel->sprite = Sprite::FromTexture(renderer->CreateTexture(30, 30, px.data()));
  panel->type = Image::Type::Sliced;
  // Set after the sprite is assigned, since assigning replaces the whole sprite with its border.
  panel->sprite.border = {10, 10, 10, 10};
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  struct Probe {
    int x, y;
    bool red;
  };
  // The points lie just inside and outside the edges: the right side starts at x 190, so 187 is
  // green and 194 red; the top starts at y 90, so 88 is green.
  const Probe probes[] = {{5, 5, true},   {8, 50, true},  {12, 50, false}, {100, 50, false},
                          {100, 5, true}, {187, 50, false}, {194, 95, true}, {100, 88, false}};
  for (const Probe& p : probes) {
    Color c = renderer->ReadPixel(p.x, p.y);
    // Both channels are checked, so bare black background fails too.
    EXPECT_EQ(c.r > 0.5f, p.red) << p.x << "," << p.y;
    EXPECT_EQ(c.g > 0.5f, !p.red) << p.x << "," << p.y;
  }
}

// Reads the first touch the way game components do.
class TouchReader : public Component {
 public:
  // Borrowed from the test; it has to be set before the first frame that brings a touch.
  std::vector<std::string>* log = nullptr;

 protected:
  // A frame without a touch leaves no entry. The suffix is added when the interface has already
  // taken the finger, which must be settled before components update.
  void Update() override {
    auto t = Input::Main().FirstTouch();
    if (!t) return;
    bool ui = UIEventSystem::Main().IsPointerTaken(t->fingerId);
    log->push_back(std::string(ToString(t->phase)) + (ui ? " ui" : ""));
  }
};

// Touches are fed before each Runtime frame, and the test makes no call of its own to update the
// input or process events. One touch hits the button and one misses it, and the log must tell them
// apart in the very frame they arrive.
TEST(FrameInput, ComponentsSeeTouchesInTheFrameTheyArriveAndKnowWhatTheInterfaceTook) {
  Runtime runtime;
  FrameInputHook hook;
  // This input is shared by the whole program, so it is cleared here and again at the end.
  Input::Main().Reset();
  Canvas canvas;
  canvas.SetScreenSize(720, 1280);
  Button* b = canvas.Add<Button>("b");
  b->rect.AnchorAt({0, 0}, {0, 0}, {100, 100});
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  UIEventSystem::Main().Add(&canvas);

  std::vector<std::string> log;
  GameObject::Create("reader")->AddComponent<TouchReader>()->log = &log;
  const float dt = 1.0f / 60.0f;
  // Times are multiples of the frame time, so each of the first four frames gets one step; the
  // last two of the six stay idle and must log nothing.
  TouchScript script({{0 * dt, TouchPhase::Began, {50, 50}},
                      {1 * dt, TouchPhase::Ended, {50, 50}},
                      {2 * dt, TouchPhase::Began, {500, 500}},
                      {3 * dt, TouchPhase::Ended, {500, 500}}});
  for (int i = 0; i < 6; ++i) {
    script.Feed(Input::Main(), i * dt);
    runtime.Frame(dt);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Began ui", "Ended ui", "Began", "Ended"}));
  // The canvas is local, so the shared event system must let go of it before the test returns.
  UIEventSystem::Main().Remove(&canvas);
  Input::Main().Reset();
}

// The component's canvas is never added or removed by hand: whether it takes touches must follow
// from its object being active, inactive or destroyed.
TEST(FrameInput, CanvasesOnSceneObjectsTakeTouchesOnlyWhileActive) {
  Runtime runtime;
  FrameInputHook hook;
  Input::Main().Reset();
  GameObject* screen = GameObject::Create("screen");
  auto* ui = screen->AddComponent<CanvasComponent>();
  ui->canvas.SetScreenSize(720, 1280);
  Button* b = ui->canvas.Add<Button>("b");
  b->rect.Stretch();
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  // Press, release and one idle frame, all through the runtime.
  auto tap = [&] {
    Input::Main().PointerDown(0, {300, 300});
    runtime.Frame(1 / 60.0f);
    Input::Main().PointerUp(0, {300, 300});
    runtime.Frame(1 / 60.0f);
    runtime.Frame(1 / 60.0f);
  };
  tap();
  EXPECT_EQ(clicks, 1);
  screen->SetActive(false);
  tap();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(UIEventSystem::Main().IsPointerOverUI({300, 300}));
  screen->SetActive(true);
  tap();
  EXPECT_EQ(clicks, 2);
  engine::Destroy(screen);
  // A frame passes between Destroy() and the check, so removal that waits for the frame to run is
  // covered.
  runtime.Frame(1 / 60.0f);
  EXPECT_FALSE(UIEventSystem::Main().IsPointerOverUI({300, 300}));  // gone with its object
  Input::Main().Reset();
}

// Label rects count y from the top while pixels are read from the bottom: 20..60 in a height of
// 100 becomes 40..80.
TEST(DebugOverlay, LabelsPlacedDuringAPassAreDrawnFromTheTopLeftOnce) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  OverlayStyle red;
  red.fontSize = 20;
  red.textColor = {1, 0, 0, 1};
  red.boxColor = {0, 0, 1, 1};
  // The callback refers to the local style, so it is removed again before the test ends.
  auto handle = DebugOverlay::onGUI().Add([&] { DebugOverlay::Label({5, 20, 100, 40}, "FPS 60", red); });
  renderer->Clear(Color::black());
  EXPECT_EQ(DebugOverlay::Render(*renderer), 1);
  // The box spans rows 20..60 from the top: 40..80 from the bottom.
  EXPECT_GT(renderer->ReadPixel(100, 45).b, 0.9f);
  // One probe lies below the box, the next to its right, beyond x 105.
  EXPECT_LT(renderer->ReadPixel(100, 30).b, 0.1f);
  EXPECT_LT(renderer->ReadPixel(150, 70).b, 0.1f);
  int redInk = 0;
  // Counts red text pixels over the box's whole area, as the exact place of the glyphs is not
  // fixed; the box itself is pure blue.
  for (int y = 40; y < 80; ++y)
    for (int x = 5; x < 105; ++x) redInk += renderer->ReadPixel(x, y).r > 0.5f;
  EXPECT_GT(redInk, 10);
  DebugOverlay::onGUI().Remove(handle);
  renderer->Clear(Color::black());
  // With the callback gone the pass places no labels, and one kept from the pass before would show
  // in the count and the pixel.
  EXPECT_EQ(DebugOverlay::Render(*renderer), 0);  // nothing carried over
  EXPECT_LT(renderer->ReadPixel(100, 45).b, 0.1f);
}

}  // namespace
