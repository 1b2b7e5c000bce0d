/*
 * Runs two identical animations side by side, one on scaled and one on unscaled time, and checks
 * which of them moves when time is stopped or a component is disabled.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimatorComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

std::shared_ptr<AnimatorController> Blink() {
  auto c = std::make_shared<AnimatorController>();
  AnimatorState idle;
  idle.name = "Idle";
  idle.loop = true;
  idle.clip = SpriteFrameClip{"blink", {0, 1, 2, 3}, 4.0f, true};
  c->states = {idle};
  return c;
}

TEST(AnimatorComponent, AdvancesWithTheFrameClockAndStopsWhenDisabled) {
  Runtime runtime;
  GameObject* scaled = GameObject::Create("scaled");
  auto* a = scaled->AddComponent<AnimatorComponent>(Blink());
  GameObject* real = GameObject::Create("real");
  auto* b = real->AddComponent<AnimatorComponent>(Blink());
  b->animator.unscaledTime = true;
  // At 4 frames per second, each 0.25 s step advances the clip by exactly one cell.
  runtime.RunFrames(2, 0.25f);
  EXPECT_EQ(a->animator.currentCell(), 2);
  Time::SetTimeScale(0.0f);
  runtime.RunFrames(1, 0.25f);
  EXPECT_EQ(a->animator.currentCell(), 2);
  EXPECT_EQ(b->animator.currentCell(), 3);
  Time::SetTimeScale(1.0f);
  a->SetEnabled(false);
  runtime.RunFrames(1, 0.25f);
  EXPECT_EQ(a->animator.currentCell(), 2);
  // The unscaled animation steps from cell 3 round to 0, while the disabled one keeps its cell.
  EXPECT_EQ(b->animator.currentCell(), 0);
}

}  // namespace
}  // namespace engine
