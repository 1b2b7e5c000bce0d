/*
 * Exercises small interface helpers one by one: the counting text, curve scaling, the on/off
 * container switch, the version label and the anchored screen point. Counts are played through
 * Shown, which steps a runtime frame by frame and keeps each new text. The count duration and the
 * application version are shared by the whole program, so the tests that change them put the old
 * value back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "race/widgets/InterfaceUtilities.h"

namespace slugrace {
namespace {

using UsefulScripts::Utilities;

TEST(CountText, StepIsRoundedAwayFromZero) {
  struct Case {
    int from, to, step;
  };
  // The expected steps fit a distance split into 30 parts and rounded away from zero: 45 / 30 =
  // 1.5 gives 2, -10 / 30 gives -1, and 31 / 30 gives 2 where 30 / 30 is exactly 1.
  const Case cases[] = {{0, 45, 2}, {10, 0, -1}, {5, 5, 0}, {0, 1, 1}, {100, 0, -4}, {0, 30, 1}, {0, 31, 2}};
  for (const Case& c : cases) EXPECT_EQ(Utilities::CountStep(c.from, c.to), c.step) << c.from << " -> " << c.to;
}

// Every text shown, in order, one frame of 1/30 s at a time until the routine ends.
std::vector<std::string> Shown(int from, int to) {
  engine::Runtime runtime;
  engine::Text text;
  text.text = "unchanged";
  std::vector<std::string> shown;
  auto handle = engine::StartRoutine(Utilities::CountTextRoutine(&text, from, to, " c"));
  std::string last = text.text;
  // Starting the routine may already have written a text before the first frame; the marker tells
  // that apart from no text at all.
  if (last != "unchanged") shown.push_back(last);
  // The limit of 200 frames keeps a routine that never ends from hanging the test; the check after
  // the loop fails instead.
  for (int frame = 0; frame < 200 && handle.IsRunning(); ++frame) {
    runtime.Frame(1.0f / 30.0f);
    if (text.text != last && text.text != "unchanged") shown.push_back(text.text);
    last = text.text;
  }
  EXPECT_FALSE(handle.IsRunning());
  return shown;
}

TEST(CountText, CountsUpAndDownWithoutShowingTheStart) {
  std::vector<std::string> up;
  // 22 steps of 2 reach 44; another would give 46, so the last text is the target itself.
  for (int v = 2; v <= 44; v += 2) up.push_back(std::to_string(v) + " c");
  up.push_back("45 c");
  EXPECT_EQ(Shown(0, 45), up);

  std::vector<std::string> down;
  for (int v = 9; v >= 0; --v) down.push_back(std::to_string(v) + " c");
  EXPECT_EQ(Shown(10, 0), down);

  EXPECT_TRUE(Shown(5, 5).empty());
}

TEST(CountText, ACountWithoutStepsJumpsToTheEnd) {
  const float saved = Utilities::Duration;
  Utilities::Duration = 0.0f;
  EXPECT_EQ(Utilities::CountStep(0, 45), 45);
  EXPECT_EQ(Utilities::CountStep(45, 0), -45);
  Utilities::Duration = saved;
}

TEST(Curves, ScaleAndNormalizeAreInverses) {
  engine::AnimationCurve curve({{0.5f, 0.25f, 1.0f, -2.0f}, {1.0f, 1.0f, 0.5f, 4.0f}});
  const engine::AnimationCurve scaled = Utilities::ScaleCurve(curve, 4.0f, 8.0f);
  ASSERT_EQ(scaled.keys.size(), 2u);
  // Time is scaled by 4 and value by 8, so the last two numbers scale like slopes, by 8 / 4 = 2: 1
  // becomes 2 and -2 becomes -4.
  EXPECT_EQ(scaled.keys[0], (engine::Keyframe{2.0f, 2.0f, 2.0f, -4.0f}));
  EXPECT_EQ(scaled.keys[1], (engine::Keyframe{4.0f, 8.0f, 1.0f, 8.0f}));
  EXPECT_EQ(Utilities::NormalizeCurve(scaled, 4.0f, 8.0f).keys, curve.keys);
  EXPECT_EQ(curve.keys[0].time, 0.5f);  // the source curve is left alone
}

TEST(ToggleButtonActivator, ShowsOneContainerAndSetsTheToggle) {
  engine::Runtime runtime;
  engine::Toggle toggle;
  engine::Widget on, off;
  auto* activator = engine::GameObject::Create("Toggle")->AddComponent<ToggleButtonActivator>();
  activator->toggle = &toggle;
  activator->OnGraphicContainer = &on;
  activator->OffGraphicContainer = &off;
  for (bool state : {true, false, true}) {
    activator->UI_Event_OnButtonToggle(state);
    EXPECT_EQ(activator->IsOn(), state);
    EXPECT_EQ(on.activeSelf(), state);
    EXPECT_EQ(off.activeSelf(), !state);
  }
}

TEST(SetVersionText, ShowsTheApplicationVersion) {
  engine::Runtime runtime;
  const std::string saved = engine::Application::version();
  engine::Application::SetVersion("1.4.2");
  engine::Text text;
  engine::GameObject::Create("Version")->AddComponent<SetVersionText>()->versionText = &text;
  runtime.Frame(0.0f);
  EXPECT_EQ(text.text, "V1.4.2");
  engine::Application::SetVersion(saved);
}

TEST(AnchoredScreenPoint, ThirdOfTheHeightFromEitherEdge) {
  struct Case {
    int w, h;
    float x;
    bool fromEnd;
    engine::Vector2 point;
  };
  const Case cases[] = {
      {1920, 1080, 100.0f, false, {100.0f, 360.0f}},
      {1920, 1081, 100.0f, false, {100.0f, 360.0f}},
      {1920, 1082, 100.0f, true, {1820.0f, 360.0f}},
      {1920, 1083, 100.0f, true, {1820.0f, 361.0f}},
  };
  for (const Case& c : cases) {
    // A third of the height loses its fraction: 1082 / 3 = 360.67 gives 360, while 1083 gives 361.
    // Counted from the far edge, x is 1920 - 100 = 1820.
    const engine::Vector2 p = AnchoredScreenPoint(c.w, c.h, c.x, c.fromEnd);
    EXPECT_EQ(p.x, c.point.x) << c.h;
    EXPECT_EQ(p.y, c.point.y) << c.h;
  }
}

}  // namespace
}  // namespace slugrace
