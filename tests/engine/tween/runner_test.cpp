/*
 * Checks tweens as the frame loop drives them, through the runner and the default manager.
 * TweenRunner::Ensure() comes before the frames that have to move a tween. The default manager is
 * reached globally, so tweens left by one world would show up in the next, which is what the last
 * test guards against.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenRunner.h"

namespace engine {
namespace {

class TweenRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { TweenRunner::Ensure(); }
  void Frames(int n) { runtime.RunFrames(n, 0.125f); }
  Runtime runtime;
};

TEST_F(TweenRunnerTest, FrameTicksScaledAndUnscaledTweens) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  tweens::LocalMoveX(a->transform(), 8.0f, 1.0f)->SetEase(Ease::Linear);
  tweens::LocalMoveX(b->transform(), 8.0f, 1.0f)->SetEase(Ease::Linear).SetUpdate(true);
  Frames(2);
  // Two frames are 0.25 s, and 8 * 0.25 = 2 on both clocks.
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, 2.0f);
  EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 2.0f);
  Time::SetTimeScale(0.0f);  // the photo finish
  Frames(2);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, 2.0f);
  // Unscaled time has reached 0.5 s, so 8 * 0.5 = 4, while the scaled tween stays at 0.25 s.
  EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 4.0f);
  Time::SetTimeScale(1.0f);
  EXPECT_EQ(TweenManager::Default().Kill(a->transform()), 1);
  EXPECT_EQ(TweenRunner::Ensure(), TweenRunner::Ensure());  // one runner per world
}

TEST_F(TweenRunnerTest, TweenOfADestroyedObjectDiesWithoutTouchingIt) {
  GameObject* a = GameObject::Create("a");
  int kills = 0, completes = 0;
  tweens::Scale(a->transform(), 3.0f, 1.0f)->OnKill([&] { ++kills; }).OnComplete([&] { ++completes; });
  Frames(1);
  Destroy(a);
  // Ten frames are 1.25 s, longer than the tween, so one that survived would have completed.
  Frames(10);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(TweenManager::Default().ActiveCount(), 0u);
}

TEST(TweenRunnerLifetime, EndingTheWorldKillsItsTweens) {
  {
    // The inner block ends this world before the count is read again.
    Runtime runtime;
    TweenRunner::Ensure();
    GameObject* a = GameObject::Create("a");
    // At 5 s this is far from done after one frame, so only the end of the world can clear it.
    tweens::LocalMoveY(a->transform(), 1.0f, 5.0f);
    runtime.Frame(0.1f);
    EXPECT_EQ(TweenManager::Default().ActiveCount(), 1u);
  }
  EXPECT_EQ(TweenManager::Default().ActiveCount(), 0u);
  Runtime next;  // a new world gets a new runner
  GameObject* b = GameObject::Create("b");
  TweenRunner::Ensure();
  tweens::LocalMoveY(b->transform(), 1.0f, 1.0f)->SetEase(Ease::Linear);
  next.Frame(0.5f);
  EXPECT_FLOAT_EQ(b->transform()->localPosition().y, 0.5f);
}

}  // namespace
}  // namespace engine
