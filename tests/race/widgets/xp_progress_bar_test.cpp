/*
 * Checks a level bar whose text shows the whole part of a level and whose fill shows the fraction.
 * Animate plays a level change to its end in small frames and records when the text changes and
 * how wide the fill gets, which the animation tests compare with worked-out times.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tween/TweenRunner.h"
#include "race/widgets/XpProgressBar.h"

namespace slugrace {
namespace {

constexpr float kDt = 1.0f / 100.0f;

TEST(XpProgressBar, SetLevelShowsTheWholeLevelAndFillsTheFraction) {
  const struct {
    float level;
    const char* text;
    float width;
  } cases[] = {{3.25f, "3", 60.0f}, {0.0f, "0", 0.0f}, {7.999f, "7", 239.76f}, {12.5f, "12", 120.0f}};
  for (const auto& c : cases) {
    XpProgressBar bar;
    bar.SetLevel(c.level);
    EXPECT_EQ(bar.levelText->text, c.text) << c.level;
    EXPECT_NEAR(bar.progressRectTransform->rect.sizeDelta.x, c.width, 0.05f) << c.level;
  }
}

// What the bar shows at each change of its level text, and where the fill ends.
struct BarRun {
  std::vector<std::pair<float, std::string>> levels;  // time of each change, new text
  float end = 0.0f;
  float finalWidth = 0.0f;
  // The greatest width seen after any frame of the run.
  float widestBeforeEnd = 0.0f;
};

BarRun Animate(float from, float to) {
  engine::Runtime runtime;
  engine::TweenRunner::Ensure();
  XpProgressBar bar;
  bar.SetLevel(from);
  BarRun run;
  auto handle = engine::StartRoutine(bar.SetLevelAnimationRoutine(from, to));
  std::string last = bar.levelText->text;
  // The first entry is the text right after the start, at time 0, so a run within one level has
  // exactly one entry.
  run.levels.emplace_back(0.0f, last);
  float t = 0.0f;
  for (int frame = 0; frame < 1000 && handle.IsRunning(); ++frame) {
    runtime.Frame(kDt);
    t += kDt;
    if (bar.levelText->text != last) run.levels.emplace_back(t, last = bar.levelText->text);
    run.widestBeforeEnd = std::max(run.widestBeforeEnd, bar.progressRectTransform->rect.sizeDelta.x);
  }
  EXPECT_FALSE(handle.IsRunning());
  run.end = t;
  run.finalWidth = bar.progressRectTransform->rect.sizeDelta.x;
  return run;
}

TEST(XpProgressBar, AnimationFillsEachLevelInTurn) {
  // The rest of level 2 takes 0.25 s, level 3 0.5 s, then 0.2 of level 4 0.1 s.
  const BarRun run = Animate(2.5f, 4.2f);
  ASSERT_EQ(run.levels.size(), 3u);
  EXPECT_EQ(run.levels[0].second, "2");
  EXPECT_EQ(run.levels[1].second, "3");
  // The tolerance is one and a half frames of 0.01 s, since a change is only noticed after a whole
  // frame.
  EXPECT_NEAR(run.levels[1].first, 0.25f, 0.015f);
  EXPECT_EQ(run.levels[2].second, "4");
  EXPECT_NEAR(run.levels[2].first, 0.75f, 0.015f);
  EXPECT_NEAR(run.end, 0.85f, 0.015f);
  // 0.2 of a level is 0.2 × 240 = 48.
  EXPECT_NEAR(run.finalWidth, 48.0f, 0.5f);
  EXPECT_NEAR(run.widestBeforeEnd, 240.0f, 0.5f);  // each finished level filled the bar
}

TEST(XpProgressBar, AnimationWithinOneLevelOnlyMovesTheFill) {
  const BarRun run = Animate(1.25f, 1.75f);
  ASSERT_EQ(run.levels.size(), 1u);
  EXPECT_EQ(run.levels[0].second, "1");
  // The time follows the fraction reached, 0.75 × 0.5 s = 0.375 s, and not the half level
  // travelled, which would take 0.25 s.
  EXPECT_NEAR(run.end, 0.375f, 0.015f);
  EXPECT_NEAR(run.finalWidth, 180.0f, 0.5f);
}

}  // namespace
}  // namespace slugrace
