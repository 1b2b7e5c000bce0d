/*
 * Steps a tween manager by hand and checks values, callbacks and lifetimes without a running
 * world. The tweens read and write plain variables through getter and setter lambdas, so a test
 * sees exactly what was written and can also change the value from outside. Settings chained onto
 * a new tween still take effect, because nothing plays until an update or an explicit completion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// A target the tweens move, with the getter and setter a component would offer.
struct Box {
  float x = 0.0f;
  Vector3 pos{};
  Color color = Color::white();
  // Both lambdas capture this, so the box must stay alive and at the same address while a tween
  // may still call them.
  std::function<float()> get() { return [this] { return x; }; }
  std::function<void(float)> set() { return [this](float v) { x = v; }; }
};

class TweenTest : public ::testing::Test {
 protected:
  // Steps of 1/8 s are exact in binary, so the expected positions are exact too.
  void Run(int frames, float dt = 0.125f, float unscaledDt = 0.125f) {
    // The first argument is scaled time and the second is real time; they are equal by default, so
    // only tests that pass both can tell them apart.
    for (int i = 0; i < frames; ++i) manager.Update(dt, unscaledDt);
  }
  TweenManager manager;
  Box box;
};

TEST_F(TweenTest, LinearTweenReachesEndAndCompletesOnce) {
  int completes = 0, updates = 0, kills = 0;
  auto t = manager.To<float>(box.get(), box.set(), 10.0f, 1.0f);
  t->SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Run(4);
  EXPECT_FLOAT_EQ(box.x, 5.0f);
  EXPECT_EQ(completes, 0);
  Run(4);
  EXPECT_FLOAT_EQ(box.x, 10.0f);
  // Three frames past the end show that a finished tween calls nothing more. The 8 updates include
  // the completing frame.
  Run(3);
  EXPECT_EQ(updates, 8);
  EXPECT_EQ(completes, 1);
  // Reaching the end also fires OnKill, not just an explicit kill.
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayWaitsAndStartValueIsReadWhenTheDelayEnds) {
  auto t = manager.To<float>(box.get(), box.set(), 10.0f, 1.0f);
  t->SetEase(Ease::Linear).SetDelay(0.5f);
  Run(3);  // inside the delay
  EXPECT_FLOAT_EQ(box.x, 0.0f);
  // Elapsed leaves the delay out, so it is still zero after 0.375 s.
  EXPECT_FLOAT_EQ(t->Elapsed(), 0.0f);
  box.x = 2.0f;  // moved by something else before the tween begins
  Run(1);  // the delay ends exactly here: the start is read, nothing played yet
  EXPECT_FLOAT_EQ(box.x, 2.0f);
  Run(4);
  EXPECT_FLOAT_EQ(t->startValue(), 2.0f);
  EXPECT_FLOAT_EQ(box.x, 6.0f);  // halfway from 2 to 10
}

TEST_F(TweenTest, LoopTypesAtGivenTimes) {
  struct Case {
    LoopType type;
    std::vector<float> expected;  // box.x after each 0.25 s, loops of 0.5 s from 0 to 4
  };
  // Two loops of 0.5 s end at the fourth sample, and the fifth shows the value holding. Restart
  // ends at 4, yoyo comes back to 0, and incremental adds another 4 per loop to end at 8.
  const Case cases[] = {
      {LoopType::Restart, {2, 0, 2, 4, 4}},
      {LoopType::Yoyo, {2, 4, 2, 0, 0}},
      {LoopType::Incremental, {2, 4, 6, 8, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TweenManager m;
    Box b;
    int steps = 0, completes = 0;
    auto t = m.To<float>(b.get(), b.set(), 4.0f, 0.5f);
    t->SetEase(Ease::Linear).SetLoops(2, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
      m.Update(0.25f, 0.25f);
      seen.push_back(b.x);
    }
    // Restart: at 0.5 s the first loop has ended and the second begins at its start.
    EXPECT_EQ(seen, c.expected);
    // The last loop counts as a step too, so both callbacks fire for it.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(TweenTest, DelayWithYoyoLoopsAndEase) {
  auto t = manager.To<float>(box.get(), box.set(), 1.0f, 0.5f);
  t->SetEase(Ease::InQuad).SetDelay(0.25f).SetLoops(4, LoopType::Yoyo);
  Run(2);  // 0.25 s of delay, 0.0 of play
  EXPECT_FLOAT_EQ(box.x, 0.0f);
  Run(2);  // 0.25 s into loop 0: InQuad(0.5)
  EXPECT_FLOAT_EQ(box.x, 0.25f);
  Run(4);  // 0.25 s into loop 1 (backwards): InQuad(0.5) again
  // The backward loop mirrors time before easing. Easing first and mirroring the result would give
  // 0.75 here.
  EXPECT_FLOAT_EQ(box.x, 0.25f);
  Run(1);  // 0.375 into loop 1: InQuad(0.25)
  // 0.375 / 0.5 = 0.75 of the loop, mirrored to 0.25, and 0.25 squared is 0.0625.
  EXPECT_FLOAT_EQ(box.x, 0.0625f);
  // Delay and four loops take 2.25 s, or 18 frames; this brings the total to 29.
  Run(20);
  EXPECT_FLOAT_EQ(box.x, 0.0f);  // an even number of yoyo loops ends at the start
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, InfiniteLoopsKeepRunning) {
  int steps = 0;
  auto t = manager.To<float>(box.get(), box.set(), 1.0f, 0.25f);
  t->SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart).OnStepComplete([&] { ++steps; });
  Run(41);  // 5.125 s
  EXPECT_TRUE(t->IsActive());
  // 5.125 / 0.25 = 20.5, so 20 loops have ended and the value is halfway through the next.
  EXPECT_EQ(steps, 20);
  EXPECT_FLOAT_EQ(box.x, 0.5f);
}

TEST_F(TweenTest, KillWithoutCompleteLeavesValueAndSkipsCompletion) {
  int completes = 0, kills = 0;
  auto t = manager.To<float>(box.get(), box.set(), 8.0f, 1.0f);
  t->SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Run(2);
  t->Kill();
  // Enough frames to finish a live tween, so the value staying at 2 (8 * 0.25) shows the kill
  // held.
  Run(8);
  EXPECT_FLOAT_EQ(box.x, 2.0f);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillWithCompleteAndCompleteJumpToTheEnd) {
  int completes = 0;
  auto a = manager.To<float>(box.get(), box.set(), 8.0f, 1.0f);
  a->SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental).OnComplete([&] { ++completes; });
  Run(1);
  // Completing lands on the end of all the loops, not of the current one: 3 * 8 = 24.
  a->Kill(true);
  EXPECT_FLOAT_EQ(box.x, 24.0f);
  EXPECT_EQ(completes, 1);

  Box other;
  auto b = manager.To<float>(other.get(), other.set(), 3.0f, 1.0f);
  b->SetDelay(5.0f).OnComplete([&] { ++completes; });
  b->Complete();  // before it even started: still reaches the end
  EXPECT_FLOAT_EQ(other.x, 3.0f);
  EXPECT_EQ(completes, 2);
  // Completing a finished tween does nothing, so the count stays at 2.
  b->Complete();
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, ScaledTweensStopAtTimeScaleZeroUnscaledOnesDoNot) {
  Box real;
  auto scaled = manager.To<float>(box.get(), box.set(), 1.0f, 1.0f);
  scaled->SetEase(Ease::Linear);
  auto unscaled = manager.To<float>(real.get(), real.set(), 1.0f, 1.0f);
  unscaled->SetEase(Ease::Linear).SetUpdate(true);
  Run(4, 0.0f, 0.125f);  // time scale 0
  EXPECT_FLOAT_EQ(box.x, 0.0f);
  EXPECT_FLOAT_EQ(real.x, 0.5f);
  Run(2, 0.0375f, 0.125f);  // time scale 0.3
  // Two frames of 0.0375 s add up to 0.075, while the unscaled tween has had six frames of 0.125
  // s, which is 0.75.
  EXPECT_FLOAT_EQ(box.x, 0.075f);
  EXPECT_FLOAT_EQ(real.x, 0.75f);
}

TEST_F(TweenTest, KillByTargetAndIdTouchOnlyTheirTweens) {
  Box a, b;
  manager.To<float>(a.get(), a.set(), 1.0f, 1.0f)->SetTarget(&a);
  manager.To<float>(a.get(), a.set(), 1.0f, 1.0f)->SetTarget(&a).SetId("panel");
  manager.To<float>(b.get(), b.set(), 1.0f, 1.0f)->SetTarget(&b).SetId("panel");
  manager.To<float>(b.get(), b.set(), 1.0f, 1.0f)->SetTarget(&b);
  EXPECT_EQ(manager.Kill(&a), 2);
  EXPECT_FALSE(manager.IsTweening(&a));
  EXPECT_TRUE(manager.IsTweening(&b));
  // The first "panel" tween already went with its target, so only the one on b is left to match.
  EXPECT_EQ(manager.KillById("panel"), 1);
  EXPECT_EQ(manager.ActiveCount(), 1u);
  // Null is no wildcard: the remaining tween survives for KillAll to count.
  EXPECT_EQ(manager.Kill(nullptr), 0);
  EXPECT_EQ(manager.KillAll(), 1);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  // Chained steps, as a "red then white" flash is built: the next starts in the completion.
  Box other;
  std::shared_ptr<ValueTween<float>> second;
  auto first = manager.To<float>(box.get(), box.set(), 1.0f, 0.25f);
  first->SetEase(Ease::Linear).OnComplete([&] {
    // This runs inside Update, so the manager gains one tween and loses another while it is still
    // going through them.
    second = manager.To<float>(box.get(), box.set(), 0.0f, 0.25f);
    second->SetEase(Ease::Linear);
    manager.Kill(&other);
  });
  // Created after first and so updated after it, which lets the completion in the second frame
  // kill it before its turn.
  auto victim = manager.To<float>(other.get(), other.set(), 5.0f, 1.0f);
  victim->SetTarget(&other);
  Run(1);
  const float victimAfterFirstFrame = other.x;
  Run(1);
  ASSERT_TRUE(second);
  EXPECT_FLOAT_EQ(box.x, 1.0f);  // the new one has not moved yet this frame
  EXPECT_FALSE(victim->IsActive());
  EXPECT_FLOAT_EQ(other.x, victimAfterFirstFrame);  // killed before its turn in the same update
  Run(1);
  // The second tween read its start as 1 and has played half of its 0.25 s towards 0.
  EXPECT_FLOAT_EQ(box.x, 0.5f);
}

TEST_F(TweenTest, VectorColourFadeAndRelativeTweens) {
  manager.To<Vector3>([&] { return box.pos; }, [&](Vector3 v) { box.pos = v; }, Vector3{4, -8, 2}, 1.0f)
      ->SetEase(Ease::Linear);
  box.color = {1.0f, 0.0f, 0.0f, 1.0f};
  // Fade drives alpha alone, so the red set above must come through unchanged.
  manager.Fade([&] { return box.color; }, [&](Color c) { box.color = c; }, 0.0f, 1.0f)->SetEase(Ease::Linear);
  box.x = 3.0f;
  // Relative makes the end 3 + 2 = 5, so halfway is 4; an absolute end of 2 would give 2.5.
  manager.To<float>(box.get(), box.set(), 2.0f, 1.0f)->SetRelative().SetEase(Ease::Linear);
  Run(4);
  EXPECT_EQ(box.pos, (Vector3{2, -4, 1}));
  EXPECT_EQ(box.color, (Color{1.0f, 0.0f, 0.0f, 0.5f}));
  EXPECT_FLOAT_EQ(box.x, 4.0f);
}

TEST_F(TweenTest, ZeroDurationAndDelayedCall) {
  int calls = 0;
  // Even with no duration the tween finishes in the next update rather than inside To, so a
  // callback attached afterwards is still called.
  manager.To<float>(box.get(), box.set(), 7.0f, 0.0f)->OnComplete([&] { ++calls; });
  manager.DelayedCall(0.5f, [&] { ++calls; });
  Run(1);
  EXPECT_FLOAT_EQ(box.x, 7.0f);
  EXPECT_EQ(calls, 1);
  // The fourth frame brings the time to 0.5 s, when the delayed call is due.
  Run(3);
  EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, PausedTweenHoldsItsPlace) {
  auto t = manager.To<float>(box.get(), box.set(), 1.0f, 1.0f);
  t->SetEase(Ease::Linear);
  Run(2);
  t->Pause();
  Run(4);
  EXPECT_FLOAT_EQ(box.x, 0.25f);
  t->Play();
  // Only the four frames played count, 0.5 s in all; the four paused ones add nothing.
  Run(2);
  EXPECT_FLOAT_EQ(box.x, 0.5f);
}

TEST_F(TweenTest, ShakeIsSeededStaysInStrengthAndReturnsHome) {
  // Each run has its own manager and start point, so the seed is the only thing that can make two
  // paths differ.
  auto shakeWith = [](int seed) {
    TweenManager m;
    Vector3 p{10.0f, 20.0f, 0.0f};
    std::vector<Vector3> path;
    ShakeSettings s;
    s.strength = {2.0f, 1.0f, 0.0f};
    s.vibrato = 10;
    s.seed = seed;
    m.Shake([&] { return p; }, [&](Vector3 v) { p = v; }, 1.0f, s);
    // The shake lasts 32 of these steps; the last 8 show that it stays at rest afterwards.
    for (int i = 0; i < 40; ++i) {
      m.Update(1.0f / 32.0f, 1.0f / 32.0f);
      path.push_back(p);
    }
    return path;
  };
  const auto a = shakeWith(7);
  EXPECT_EQ(a, shakeWith(7));
  EXPECT_NE(a, shakeWith(8));
  bool moved = false;
  for (const auto& v : a) {
    EXPECT_LE(std::abs(v.x - 10.0f), 2.0f + 1e-4f);
    EXPECT_LE(std::abs(v.y - 20.0f), 1.0f + 1e-4f);
    // Without this, a shake that never moved would pass both limits.
    moved = moved || std::abs(v.x - 10.0f) > 0.5f;
  }
  EXPECT_TRUE(moved);
  // Compared exactly: the end is the start value itself, not a small offset from it.
  EXPECT_EQ(a.back(), (Vector3{10.0f, 20.0f, 0.0f}));
}

}  // namespace
}  // namespace engine
