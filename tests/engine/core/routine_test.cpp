/*
 * Runs coroutine routines on a virtual timeline and checks at which frame they resume, in what
 * order, and whether their memory is released when they stop. A test starts a routine on a
 * component or through the engine, then drives the runtime by hand with chosen frame times, so
 * nothing depends on the wall clock. The routines write to a journal or to counters owned by the
 * test, and the expectations compare these afterwards. Starting runs the body at once up to its
 * first real wait, which is why many expected entries carry frame 0.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace {

using engine::GameObject;
using engine::Routine;
using engine::RoutineHandle;
using engine::Runtime;
using engine::Time;

using Journal = std::vector<std::string>;

// Lives as a local inside a coroutine body, so its destructor runs when the body ends or the
// suspended coroutine is destroyed. The counter it points to must outlive the routine. A value
// above 1 for one routine would mean a double release.
struct Sentinel {
  int* freed;
  ~Sentinel() { ++*freed; }
};

class Host : public engine::Component {};

// Stores the label with the current frame number, such as "next@1", so one vector comparison
// checks both order and timing.
void Note(Journal& j, const std::string& s) { j.push_back(s + "@" + std::to_string(Time::frameCount())); }

// The runtime is a member, so it is constructed before SetUp creates the host object and destroyed
// after the test body has finished.
class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { host = GameObject::Create("host")->AddComponent<Host>(); }
  void Frame(float dt = 0.1f) { runtime.Frame(dt); }
  Runtime runtime;
  Host* host = nullptr;
};

// --- Waits in seconds at several time scales ---------------------------------------------------

Routine ResumeFrame(bool realtime, float seconds, std::int64_t* frame) {
  // The result is written after the wait, so the -1 the tests put there beforehand survives if the
  // routine never resumes.
  if (realtime) {
    co_await engine::WaitForSecondsRealtime(seconds);
  } else {
    co_await engine::WaitForSeconds(seconds);
  }
  *frame = Time::frameCount();
}

// Expected frames for a one-second wait with frames of 0.1 s. At scale 0.3 a frame adds 0.03 s of
// scaled time: 33 frames give 0.99 s, so the wait ends in frame 34. The real wait takes 10 frames
// at any of the tested scales.
struct SecondsCase {
  float timeScale;
  std::int64_t scaledFrame;  // -1: never within the run
  std::int64_t realFrame;
};

class SecondsWaits : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsWaits, ScaledWaitsFollowTheScaleRealWaitsDoNot) {
  const auto& c = GetParam();
  Time::SetTimeScale(c.timeScale);
  std::int64_t scaled = -1, real = -1;
  host->StartCoroutine(ResumeFrame(false, 1.0f, &scaled));
  host->StartCoroutine(ResumeFrame(true, 1.0f, &real));
  // The run covers 10 s of real time, which is 3 s at scale 0.3 and therefore long enough for the
  // slower wait, while at scale 0 the scaled clock stands still.
  runtime.RunFrames(100, 0.1f);
  EXPECT_EQ(scaled, c.scaledFrame);
  EXPECT_EQ(real, c.realFrame);
}

INSTANTIATE_TEST_SUITE_P(Scales, SecondsWaits,
                         ::testing::Values(SecondsCase{1.0f, 10, 10}, SecondsCase{0.3f, 34, 10},
                                           SecondsCase{0.0f, -1, 10}));

TEST_F(RoutineTest, ZeroSecondsStillWaitsAFrame) {
  std::int64_t scaled = -1, real = -1;
  host->StartCoroutine(ResumeFrame(false, 0.0f, &scaled));
  host->StartCoroutine(ResumeFrame(true, 0.0f, &real));
  // Starting has already run the body up to its wait, so a -1 here proves that a zero-second wait
  // suspends instead of falling through.
  EXPECT_EQ(scaled, -1);
  Frame();
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(real, 1);
}

// --- Frames, conditions, nesting ---------------------------------------------------------------

Routine Steps(Journal* j) {
  Note(*j, "begin");
  co_await engine::NextFrame();
  Note(*j, "next");
  co_await engine::WaitFrames(3);
  Note(*j, "three");
  // Unlike a wait of zero seconds, a wait of zero frames does not suspend, so "none" gets the same
  // frame number as "three".
  co_await engine::WaitFrames(0);
  Note(*j, "none");
}

TEST_F(RoutineTest, StartRunsAtOnceThenOncePerFrame) {
  Journal j;
  RoutineHandle h = host->StartCoroutine(Steps(&j));
  EXPECT_EQ(j, (Journal{"begin@0"}));
  EXPECT_TRUE(h.IsRunning());
  // The waits end at frame 1 and at 1 + 3 = 4. The fifth frame shows that nothing more is written
  // after the end.
  runtime.RunFrames(5, 0.1f);
  EXPECT_EQ(j, (Journal{"begin@0", "next@1", "three@4", "none@4"}));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(engine::detail::RunningRoutineCount(), 0u);
}

Routine Conditions(Journal* j, int* value) {
  // The condition already holds, so the routine passes on without suspending and notes frame 0.
  co_await engine::WaitUntil([] { return true; });
  Note(*j, "until-now");
  co_await engine::WaitUntil([value] { return *value >= 2; });
  Note(*j, "until");
  co_await engine::WaitWhile([value] { return *value < 4; });
  Note(*j, "while");
}

TEST_F(RoutineTest, ConditionsAreCheckedAtOnceThenEachFrame) {
  Journal j;
  int value = 0;
  host->StartCoroutine(Conditions(&j, &value));
  EXPECT_EQ(j, (Journal{"until-now@0"}));
  for (int i = 0; i < 6; ++i) {
    // Raising the value before the frame keeps it equal to the frame number during the check: the
    // wait for 2 ends in frame 2 and the wait for 4 in frame 4.
    ++value;
    Frame();
  }
  EXPECT_EQ(j, (Journal{"until-now@0", "until@2", "while@4"}));
}

Routine Child(Journal* j, int frames) {
  Note(*j, "child-begin");
  // With zero frames the loop never awaits, so the child finishes inside the parent's co_await and
  // the parent goes on in the same frame.
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  Note(*j, "child-end");
}

Routine Parent(Journal* j) {
  Note(*j, "parent-begin");
  co_await Child(j, 0);
  Note(*j, "after-instant-child");
  co_await Child(j, 2);
  Note(*j, "parent-end");
}

// The second child starts in frame 0 and ends in frame 2, and the parent resumes in that frame
// rather than one later.
TEST_F(RoutineTest, AwaitingARoutineRunsItNestedAndContinuesWhenItEnds) {
  Journal j;
  host->StartCoroutine(Parent(&j));
  EXPECT_EQ(j, (Journal{"parent-begin@0", "child-begin@0", "child-end@0", "after-instant-child@0", "child-begin@0"}));
  runtime.RunFrames(3, 0.1f);
  EXPECT_EQ(j, (Journal{"parent-begin@0", "child-begin@0", "child-end@0", "after-instant-child@0", "child-begin@0",
                        "child-end@2", "parent-end@2"}));
}

Routine AwaitHandle(Journal* j, RoutineHandle other) {
  co_await other;
  Note(*j, "other-ended");
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForARoutineStartedElsewhere) {
  Journal j;
  RoutineHandle other = host->StartCoroutine(Child(&j, 2));
  host->StartCoroutine(AwaitHandle(&j, other));
  runtime.RunFrames(4, 0.1f);
  // The awaited routine started first, so its end is seen in the same pass.
  EXPECT_EQ(j, (Journal{"child-begin@0", "child-end@2", "other-ended@2"}));
  // An ended routine is no wait at all.
  host->StartCoroutine(AwaitHandle(&j, other));
  // Four frames have run and the handle's routine ended in frame 2, so the new routine goes
  // straight through at its start, in frame 4.
  EXPECT_EQ(j.back(), "other-ended@4");
}

Routine EndOfFrames(Journal* j) {
  Note(*j, "start");
  co_await engine::WaitForEndOfFrame();
  Note(*j, "end");
  co_await engine::WaitForEndOfFrame();
  Note(*j, "end-again");
}

// Two routines wait here, one started before the first frame and one from Update in frame 1. Both
// resume after LateUpdate of frame 1. Their second wait begins at the end of that frame, so it
// lasts until the end of frame 2 and does not finish in the same pass.
TEST_F(RoutineTest, EndOfFrameWaitsResumeAfterLateUpdate) {
  struct Starter : engine::Component {
    Journal* j = nullptr;
    void Update() override {
      // Without the frame check a new routine would start in each Update and add entries to the
      // journal.
      if (Time::frameCount() == 1) StartCoroutine(EndOfFrames(j));
    }
    void LateUpdate() override { Note(*j, "late"); }
  };
  Journal j;
  host->StartCoroutine(EndOfFrames(&j));  // outside a frame: the end of the first one
  GameObject::Create("s")->AddComponent<Starter>()->j = &j;
  runtime.RunFrames(3, 0.1f);
  EXPECT_EQ(j, (Journal{"start@0", "start@1", "late@1", "end@1", "end@1", "late@2", "end-again@2",
                        "end-again@2", "late@3"}));
}

// --- Stopping ------------------------------------------------------------------------------------

Routine Forever(int* steps, int* freed) {
  // The loop never ends by itself, so this local goes away only when the routine is stopped from
  // outside.
  Sentinel s{freed};
  for (;;) {
    ++*steps;
    co_await engine::NextFrame();
  }
}

// Runs the same endless routine against six ways of stopping it. The host is made anew per case
// because several of the stops disable or destroy it.
TEST_F(RoutineTest, RoutinesStopWithTheirComponentAndFreeTheirFrames) {
  struct Case {
    const char* label;
    void (*stop)(Host*, RoutineHandle&);
  } cases[] = {
      {"component disabled", [](Host* h, RoutineHandle&) { h->SetEnabled(false); }},
      {"object deactivated", [](Host* h, RoutineHandle&) { h->gameObject()->SetActive(false); }},
      {"component destroyed", [](Host* h, RoutineHandle&) { engine::Destroy(h); }},
      {"object destroyed", [](Host* h, RoutineHandle&) { engine::Destroy(h->gameObject()); }},
      {"by handle", [](Host* h, RoutineHandle& r) { h->StopCoroutine(r); }},
      {"all of them", [](Host* h, RoutineHandle&) { h->StopAllCoroutines(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    int steps = 0, freed = 0;
    RoutineHandle r = h->StartCoroutine(Forever(&steps, &freed));
    Frame();
    // One step comes from the start and one from the frame. The two frames after the stop must
    // leave the count at 2.
    EXPECT_EQ(steps, 2);
    c.stop(h, r);
    Frame();
    Frame();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(r.IsRunning());
  }
}

Routine StopsItself(Host* h, int* freed, bool* after) {
  Sentinel s{freed};
  co_await engine::NextFrame();
  h->gameObject()->SetActive(false);  // stops this very routine while it runs
  *after = true;
  // Stopping does not cut the running body short: the flag above is still set, and the routine
  // ends at this suspension, where its sentinel is released.
  co_await engine::NextFrame();
  *after = false;  // never reached
}

Routine NestedForever(int* steps, int* freedOuter, int* freedInner) {
  // The outer and inner sentinels use separate counters, so the test can tell that stopping the
  // outer routine also releases the child it is waiting on.
  Sentinel s{freedOuter};
  co_await Forever(steps, freedInner);
}

TEST_F(RoutineTest, StoppingFromInsideAndNestedRoutinesIsSafe) {
  int freed = 0;
  bool after = false;
  host->StartCoroutine(StopsItself(host, &freed, &after));
  Frame();
  EXPECT_TRUE(after);
  EXPECT_EQ(freed, 1);
  Frame();
  EXPECT_TRUE(after);

  Host* other = GameObject::Create("o")->AddComponent<Host>();
  int steps = 0, outer = 0, inner = 0;
  other->StartCoroutine(NestedForever(&steps, &outer, &inner));
  Frame();
  EXPECT_EQ(steps, 2);
  engine::Destroy(other->gameObject());
  Frame();
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(engine::detail::RunningRoutineCount(), 0u);
}

// One routine belongs to a component and the other is started without one. The counters are
// declared outside the block, as the sentinels write to them during the delete.
TEST_F(RoutineTest, RuntimeTeardownFreesWaitingRoutines) {
  int freed = 0, steps = 0;
  {
    auto* local = new Runtime();
    Host* h = GameObject::Create("h")->AddComponent<Host>();
    h->StartCoroutine(Forever(&steps, &freed));
    engine::StartRoutine(Forever(&steps, &freed));
    delete local;
  }
  EXPECT_EQ(freed, 2);
}

Routine Throws(int* freed) {
  Sentinel s{freed};
  co_await engine::NextFrame();
  // Thrown after a wait, so the exception leaves the body while the runtime is resuming it in a
  // frame, not inside StartCoroutine.
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, FailuresAndRefusalsAreLogged) {
  engine::LogCapture log;
  int freed = 0;
  RoutineHandle h = host->StartCoroutine(Throws(&freed));
  Frame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Routine failed: boom"));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(freed, 1);

  // A disabled host refuses the routine: the handle reports it as not running and the body is
  // never entered. The log then holds two entries, the failure and this refusal.
  host->SetEnabled(false);
  int steps = 0;
  RoutineHandle refused = host->StartCoroutine(Forever(&steps, &freed));
  EXPECT_FALSE(refused.IsRunning());
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(freed, 1);  // never ran, so its sentinel never existed
  EXPECT_EQ(log.entries().size(), 2u);
}

}  // namespace
