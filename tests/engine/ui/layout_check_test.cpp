// The layout check on small arrangements of texts: what it must flag and what it must let be.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::LayoutProblem;
using Kind = LayoutProblem::Kind;

// A case gives the centre, and the test turns it into the lower-left corner: centre (360, 1000)
// with size 400 x 80 becomes corner (160, 960).
struct Label {
  engine::Vector2 position;  // centre, canvas units of a 720 x 1280 reference
  engine::Vector2 size;
  const char* text;
  float fontSize = 40.0f;
  bool visible = true;
};

struct Case {
  const char* what;
  std::vector<Label> labels;
  // Empty when the arrangement must pass without a problem.
  std::vector<Kind> expected;  // in the order the check reports them
};

class LayoutCheckTest : public ::testing::TestWithParam<Case> {
 protected:
  // One renderer serves all cases. release() hands its ownership to the raw static pointer, so
  // TearDownTestSuite has to delete it. If creation yields null, the assertion at the top of the
  // test body stops the case.
  static void SetUpTestSuite() { renderer = engine::Renderer::CreateHeadless(720, 1280).release(); }
  static void TearDownTestSuite() {
    delete renderer;
    renderer = nullptr;
  }
  static engine::Renderer* renderer;
};
engine::Renderer* LayoutCheckTest::renderer = nullptr;

TEST_P(LayoutCheckTest, FlagsExactlyTheProblemsOfTheArrangement) {
  ASSERT_NE(renderer, nullptr);
  const Case& c = GetParam();
  engine::Canvas canvas("Screen");
  int n = 0;
  for (const Label& l : c.labels) {
    auto* t = canvas.Add<engine::Text>("Label" + std::to_string(n++));
    t->rect.AnchorAt({0, 0}, l.position - l.size * 0.5f, l.size);
    t->rect.pivot = {0, 0};
    t->text = l.text;
    t->style.fontSize = l.fontSize;
    t->SetActive(l.visible);
  }
  // The screen equals the 720 x 1280 reference, so the scale is 1 and the numbers of a case are
  // screen pixels too.
  const auto problems = engine::CheckLayout(*renderer, {&canvas}, {0, 0, 720, 1280});
  std::vector<Kind> kinds;
  for (const LayoutProblem& p : problems) kinds.push_back(p.kind);
  // Comparing whole vectors makes a missing, an extra or a reordered problem fail.
  EXPECT_EQ(kinds, c.expected) << c.what << "\n" << engine::Describe(problems);
}

// The distances decide the outcome. FAR RIGHT has a rect of x 550..850 on a 720 wide screen, and
// LOW one of y -25..35. A copy shifted by (3, -3) passes as a shadow, while one shifted by 20,
// half of font size 40, is an overlap. The rects of the list lines, y 675..725 and 625..675, share
// just an edge. Hidden labels spell out 40.0f because visible comes after fontSize in the
// aggregate.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, LayoutCheckTest,
    ::testing::Values(
        Case{"two labels apart, each inside its rect", {{{360, 1000}, {400, 80}, "READY"}, {{360, 300}, {400, 80}, "GO"}},
             {}},
        Case{"a label past the right edge",
             {{{700, 640}, {300, 80}, "FAR RIGHT"}},
             {Kind::OutsideScreen}},
        Case{"a label under the bottom edge", {{{360, 5}, {300, 60}, "LOW"}}, {Kind::OutsideScreen}},
        Case{"a long text in a narrow rect",
             {{{360, 640}, {120, 60}, "WAITING FOR THE SIMULATION"}},
             {Kind::OutsideOwnRect}},
        Case{"a long text wider than the screen itself",
             {{{360, 640}, {700, 80}, "WAITING FOR THE SIMULATION TO END"}},
             {Kind::OutsideScreen, Kind::OutsideOwnRect}},
        Case{"two labels on one spot",
             {{{360, 640}, {400, 80}, "PLAYER1"}, {{380, 650}, {400, 80}, "SCORE 10"}},
             {Kind::Overlap}},
        Case{"a text on its shadow", {{{360, 640}, {400, 80}, "WOW!"}, {{363, 637}, {400, 80}, "WOW!"}}, {}},
        Case{"the same text far apart is no shadow but they do not meet",
             {{{360, 900}, {400, 80}, "WOW!"}, {{360, 300}, {400, 80}, "WOW!"}},
             {}},
        Case{"the same text half a line off is no shadow",
             {{{360, 640}, {400, 80}, "WOW!"}, {{360, 660}, {400, 80}, "WOW!"}},
             {Kind::Overlap}},
        Case{"a hidden label neither leaves the screen nor covers",
             {{{360, 640}, {400, 80}, "SHOWN"}, {{360, 640}, {400, 80}, "HIDDEN", 40.0f, false}, {{-100, 640}, {100, 80}, "OFF", 40.0f, false}},
             {}},
        Case{"touching lines of a list do not count as covering",
             {{{360, 700}, {400, 50}, "FIRST", 40.0f}, {{360, 650}, {400, 50}, "SECOND", 40.0f}},
             {}}));

// Runs the check twice on one canvas with nothing but the group's alpha changed. At 0 the text
// under OVER is not seen; at 1 the same two rects give one overlap, which proves that the alpha
// made the difference.
TEST(LayoutCheck, FadedGroupsAndEmptyTextsAreNotSeen) {
  auto renderer = engine::Renderer::CreateHeadless(720, 1280);
  ASSERT_TRUE(renderer);
  engine::Canvas canvas("Screen");
  auto* group = canvas.Add<engine::CanvasGroup>("Faded");
  group->rect.Stretch();
  group->alpha = 0.0f;
  auto* under = group->Add<engine::Text>("Under");
  under->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {400, 80});
  under->text = "UNDER";
  auto* over = canvas.Add<engine::Text>("Over");
  over->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {400, 80});
  over->text = "OVER";
  auto* empty = canvas.Add<engine::Text>("Empty");
  // Lies in the middle of both other labels with no text set, so counting it would add problems in
  // either pass.
  empty->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {10, 10});
  EXPECT_TRUE(engine::CheckLayout(*renderer, {&canvas}, {0, 0, 720, 1280}).empty());

  group->alpha = 1.0f;
  const auto problems = engine::CheckLayout(*renderer, {&canvas}, {0, 0, 720, 1280});
  // Asserted, not expected: the lines below index the first problem.
  ASSERT_EQ(problems.size(), 1u) << engine::Describe(problems);
  EXPECT_EQ(problems[0].kind, Kind::Overlap);
  EXPECT_NE(problems[0].message.find("UNDER"), std::string::npos) << problems[0].message;
  EXPECT_NE(problems[0].message.find("OVER"), std::string::npos) << problems[0].message;
}

// On 1280 x 720, matching the width gives scale 1280 / 720 = 1.78 and a canvas 405 units high, so
// a centre 560 above the middle is far outside. Matching the height gives 0.5625 and 1280 units;
// the rect then tops out at 600 of the 640 above the middle.
TEST(LayoutCheck, ScalesWithTheScreenAndComparesAcrossCanvases) {
  auto renderer = engine::Renderer::CreateHeadless(1280, 720);
  ASSERT_TRUE(renderer);
  // Matched to the width, a 720 x 1280 layout on a wide window runs off the top and bottom.
  engine::Canvas canvas("Screen");
  auto* top = canvas.Add<engine::Text>("Top");
  top->rect.AnchorAt({0.5f, 0.5f}, {0, 560}, {600, 80});
  top->text = "TOP OF THE REFERENCE";
  engine::UIEventSystem events;
  events.Add(&canvas);
  auto problems = engine::CheckLayout(*renderer, events, {0, 0, 1280, 720});
  ASSERT_EQ(problems.size(), 1u) << engine::Describe(problems);
  EXPECT_EQ(problems[0].kind, Kind::OutsideScreen);

  // Matched to the height it fits, and a second canvas's text on it covers it.
  canvas.matchWidthOrHeight = 1.0f;
  engine::Canvas box("Box");
  box.matchWidthOrHeight = 1.0f;
  auto* message = box.Add<engine::Text>("Message");
  // The same place as the first label, but in another canvas, so the overlap shows up only if
  // texts are compared across canvases.
  message->rect.AnchorAt({0.5f, 0.5f}, {0, 560}, {600, 80});
  message->text = "A BOX ON TOP";
  events.Add(&box);
  problems = engine::CheckLayout(*renderer, events, {0, 0, 1280, 720});
  ASSERT_EQ(problems.size(), 1u) << engine::Describe(problems);
  EXPECT_EQ(problems[0].kind, Kind::Overlap) << engine::Describe(problems);
  // Taken out while both canvases still exist; box, declared after events, is destroyed before it.
  events.Remove(&box);
  events.Remove(&canvas);
}

TEST(LayoutCheck, TheTextBoxFollowsTheAlignment) {
  auto renderer = engine::Renderer::CreateHeadless(720, 1280);
  ASSERT_TRUE(renderer);
  engine::Canvas canvas("Screen");
  canvas.SetScreenSize(720, 1280);
  auto* t = canvas.Add<engine::Text>("Left");
  t->rect.AnchorAt({0, 0}, {100, 100}, {400, 100});
  t->rect.pivot = {0, 0};
  t->text = "HI";
  t->style.alignment = engine::TextAlignment::UpperLeft;
  // The box is measured from the laid-out rect, here x 100..500 and y 100..200, so the layout has
  // to run first.
  canvas.UpdateLayout();
  const engine::Rect left = engine::TextScreenBox(*renderer, canvas, *t);
  EXPECT_NEAR(left.x, 100.0f, 0.5f);
  EXPECT_NEAR(left.yMax(), 200.0f, 0.5f);
  t->style.alignment = engine::TextAlignment::LowerRight;
  // No new layout is needed: the alignment moves the text inside an unchanged rect. The width must
  // stay the same, since only the place differs.
  const engine::Rect right = engine::TextScreenBox(*renderer, canvas, *t);
  EXPECT_NEAR(right.xMax(), 500.0f, 0.5f);
  EXPECT_NEAR(right.y, 100.0f, 0.5f);
  EXPECT_NEAR(right.width, left.width, 0.01f);
}

}  // namespace
