// The drawing overlay's widgets follow what the drawing tells them: where the band sits, the
// attempt icons, the info button, the grade ribbon's states.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "race/round/InputUI.h"

namespace slugrace::drawing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Drives the overlay alone, with no scene or drawing behind it. The tests play the drawing's part:
// they fill in a Frame and pass it to Sync, which brings the widgets in line, while the runtime
// moves the fades and routines on.
struct OverlayWidgets : ::testing::Test {
  engine::Runtime runtime;
  InputUI ui;
  void SetUp() override {
    ui.Build(nullptr, 2);
    ui.ShowInputUI();
  }
  // The plain state of a player drawing, with no failure and no tutorial; a test changes just the
  // fields it is about.
  InputUI::Frame Drawing() {
    InputUI::Frame f;
    f.drawing = true;
    f.playerName = "PLAYER1";
    return f;
  }
  template <class T>
  T* Widget(const char* name) const {
    return ui.canvas()->FindAs<T>(name);
  }
  // A widget counts as visible only if it and all its parents are active, so one inside a hidden
  // group is hidden even though its own flag is set.
  static bool Visible(const engine::Widget* w) {
    for (; w; w = w->parent())
      if (!w->activeSelf()) return false;
    return true;
  }
};

// The band stays at the top unless there it would cover a target and the bottom would not.
TEST_F(OverlayWidgets, BandTakesTheSideThatLeavesTheTargetsInSight) {
  struct Case {
    const char* what;
    std::vector<engine::Rect> targets;  // screen pixels of a 720 x 1280 screen
    bool top;
    bool clear;  // every target stays in sight
  };
  // Screen y grows upwards: the rectangle from 1200 to 1260 lies near the top edge of a 1280 pixel
  // screen, and the one from 30 to 90 near the bottom.
  const engine::Rect high{300, 1200, 120, 60}, low{300, 30, 120, 60}, middle{300, 600, 120, 60};
  const std::vector<Case> cases = {
      {"nothing to keep clear", {}, true, true},
      {"a target in the middle", {middle}, true, true},
      {"the finish under the top band", {high, middle}, false, true},
      {"the start under the bottom band", {low}, true, true},
      {"both sides covered", {high, low}, true, false},
  };
  // The cases share one overlay, so their order matters: after the third has sent the band down,
  // the fourth also shows that it comes back up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputUI::Frame f = Drawing();
    f.keepClear = c.targets;
    ui.Sync(f, 720, 1280, kDt);
    EXPECT_EQ(ui.bandAtTop(), c.top);
    const engine::Rect band = ui.BandScreenRect();
    // 640 is half the screen height, so a band whose lower edge is above it sits in the upper
    // half.
    EXPECT_EQ(band.y > 640, c.top) << "the band is where it says it is";
    const bool clear = std::none_of(c.targets.begin(), c.targets.end(),
                                    [&](const engine::Rect& r) { return r.Overlaps(band); });
    EXPECT_EQ(clear, c.clear);
  }
}

TEST_F(OverlayWidgets, IconsButtonAndReasonFollowTheDrawing) {
  ui.ShowAttempts(3, engine::Color{1, 0, 0, 1});
  ui.ShowInfoButton();
  ui.ShowTraceInputBar();
  runtime.RunFrames(40, kDt);  // the fades are done
  InputUI::Frame f = Drawing();
  ui.Sync(f, 720, 1280, kDt);
  int icons = 0;
  // The icons share one name, so they are counted, and only the active ones.
  for (const auto& child : Widget<engine::Widget>("Band")->children())
    if (child->name() == "Attempt" && child->activeSelf()) ++icons;
  EXPECT_EQ(icons, 3);
  auto* info = Widget<engine::Button>("InfoButton");
  EXPECT_TRUE(Visible(info));
  EXPECT_TRUE(info->interactable);
  EXPECT_TRUE(Visible(Widget<engine::Text>("Turn")));
  EXPECT_FALSE(Visible(Widget<engine::Text>("Failure")));

  ui.ShowAttempts(1, std::nullopt);
  // The same frame goes in again with a reason and the tutorial added, so the changes seen below
  // come from these fields and the new attempt count.
  f.failureMessage = "END IN THE FINISH!";
  f.tutorialShown = true;
  f.tutorialAlpha = 1.0f;
  ui.Sync(f, 720, 1280, kDt);
  icons = 0;
  for (const auto& child : Widget<engine::Widget>("Band")->children())
    if (child->name() == "Attempt" && child->activeSelf()) ++icons;
  EXPECT_EQ(icons, 1);
  EXPECT_FALSE(info->interactable) << "no second press while the tutorial is up";
  EXPECT_TRUE(Visible(Widget<engine::Text>("Failure")));
  EXPECT_EQ(Widget<engine::Text>("Failure")->text, "END IN THE FINISH!");
  EXPECT_FALSE(Visible(Widget<engine::Text>("Turn"))) << "the reason takes the turn's line";
  EXPECT_TRUE(Visible(Widget<engine::Widget>("Tutorial")));
}

TEST_F(OverlayWidgets, TheGradeRibbonPopsInWithItsStateAndFadesOut) {
  struct Case {
    PlayerResultType grade;
    float seconds;
    const char* caption;
  };
  const Case cases[] = {{PlayerResultType::Wow, 3.0f, "WOW!"},
                        {PlayerResultType::WellDone, 2.0f, "WELL DONE"},
                        {PlayerResultType::Slow, 2.0f, "SLOW"},
                        {PlayerResultType::YoureOut, 2.0f, "YOU'RE OUT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // The routine only advances in runtime.Frame, and Sync is what brings the widgets up to date,
    // so the loops below call both in each step.
    auto handle = engine::StartRoutine(ui.ShowInputResult(c.grade, engine::Color{0, 1, 0, 1}, c.seconds, 0.0f));
    auto* grade = Widget<engine::CanvasGroup>("Grade");
    ui.Sync(Drawing(), 720, 1280, kDt);
    EXPECT_TRUE(Visible(grade));
    EXPECT_LT(grade->rect.localScale.x, 0.5f) << "it starts small";
    // 30 frames are half a second, enough for the pop to settle near full size.
    for (int i = 0; i < 30; ++i) {
      runtime.Frame(kDt);
      ui.Sync(Drawing(), 720, 1280, kDt);
    }
    EXPECT_NEAR(grade->rect.localScale.x, 1.0f, 0.1f) << "and pops to full size";
    EXPECT_EQ(Widget<engine::Text>("GradeText")->text, c.caption);
    // Stops two or three frames before the routine's time is up. For 3 seconds that is about 180
    // frames less 32, so about 148 on top of the 30 already run; the four frames after the alpha
    // check then carry it past the end.
    const int rest = static_cast<int>(c.seconds / kDt) - 32;
    for (int i = 0; i < rest; ++i) {
      runtime.Frame(kDt);
      ui.Sync(Drawing(), 720, 1280, kDt);
    }
    EXPECT_LT(grade->alpha, 0.5f) << "fading out as its time ends";
    runtime.RunFrames(4, kDt);
    EXPECT_FALSE(handle.IsRunning());
    // The routine's end is not relied on to hide the ribbon: it is hidden explicitly, and the Sync
    // after it makes that show. The next case then starts from a hidden ribbon.
    ui.HideInputResult();
    ui.Sync(Drawing(), 720, 1280, kDt);
    EXPECT_FALSE(Visible(grade));
  }
}

}  // namespace
}  // namespace slugrace::drawing
