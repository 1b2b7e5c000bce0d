// The drawing input: strokes as touches through the whole per-frame step, attempts, grades
// and the finish index.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/ui/FrameInput.h"
#include "model/GameData.h"
#include "engine/render/SceneRendering.h"
#include "race/round/InputManager.h"

namespace slugrace::drawing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A straight track along x: start area around x = 0, a checkpoint at x = 5, the end area
// around x = 10, an obstacle off the line at y = 3. World units are screen points.
struct DrawingWorld : ::testing::Test {
  engine::Runtime runtime;
  engine::FrameInputHook inputHook;
  engine::PhysicsWorld2D world;
  std::unique_ptr<MClickable> start, end;
  std::unique_ptr<MCheckPoint> checkpoint;
  InputManager* input = nullptr;
  MLevel level;
  bool withCheckpoint = true;

  int callbacks = 0;
  bool lastSuccess = false;
  std::shared_ptr<PlayerTraceInput> lastTrace;
  bool savedCheckObstacles = true;

  void SetUp() override {
    engine::Input::Main().Reset();
    savedCheckObstacles = GameData::Settings().check_obstaclesDuringDrawing;
    auto area = [&](engine::ColliderShape shape, const char* layer, engine::Vector2 at) {
      engine::ColliderDesc d;
      d.shape = std::move(shape);
      d.layer = engine::LayerMask::NameToLayer(layer);
      d.transform = engine::Affine2::Translation(at);
      return world.Add(std::move(d));
    };
    start = std::make_unique<MClickable>(world, area(engine::ColliderShape::Box({2, 2}), "UI", {0, 0}));
    end = std::make_unique<MClickable>(world, area(engine::ColliderShape::Box({2, 2}), "EndArea", {10, 0}));
    end->secondaryInteraction = engine::Ref<SecondaryIntection>(Ring());
    checkpoint = std::make_unique<MCheckPoint>(world, area(engine::ColliderShape::Circle(0.6f), "UI", {5, 0}));
    checkpoint->secondaryInteraction = engine::Ref<SecondaryIntection>(Ring());
    area(engine::ColliderShape::Box({1, 1}), "RaceObstacle", {5, 3});
    input = engine::GameObject::Create("Input")->AddComponent<InputManager>();
    input->world = &world;
    input->screenToWorld = [](engine::Vector2 p) { return p; };
  }
  void TearDown() override { GameData::Settings().check_obstaclesDuringDrawing = savedCheckObstacles; }

  // A target's turning ring with its picture on a child, as the level view makes it.
  static SecondaryIntection* Ring() {
    auto* go = engine::GameObject::Create("Ring");
    auto* sprite = engine::GameObject::Create("Sprite", go->transform())->AddComponent<engine::SpriteRenderer>();
    auto* ring = go->AddComponent<SecondaryIntection>();
    ring->spriteClickable = sprite;
    return ring;
  }

  TrackData Track() {
    TrackData t;
    t.mapID = 7;
    t.startAreas = {start.get()};
    t.endAreas = {end.get()};
    if (withCheckpoint) t.checkPoints = {checkpoint.get()};
    return t;
  }
  void Begin(std::optional<int> attempts, bool showTutorial = false) {
    SlugDataRef slug = std::make_shared<SlugData>();
    slug->slugColor = engine::Color{0, 1, 0, 1};
    input->StartCoroutine(input->AcquirePlayerInput(Track(), slug, attempts, level,
                                                    [this](bool ok, std::shared_ptr<PlayerTraceInput> trace) {
                                                      ++callbacks;
                                                      lastSuccess = ok;
                                                      lastTrace = std::move(trace);
                                                    },
                                                    showTutorial));
    runtime.Frame(kDt);
  }
  // A finger pressed at `from`, moved in `frames` frames to `to`, then lifted (or held).
  void Stroke(engine::Vector2 from, engine::Vector2 to, int frames, bool lift = true) {
    auto& in = engine::Input::Main();
    in.PointerDown(0, from);
    runtime.Frame(kDt);
    for (int i = 1; i <= frames; ++i) {
      in.PointerMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
      runtime.Frame(kDt);
    }
    if (lift) {
      in.PointerUp(0, to);
      runtime.Frame(kDt);
    }
  }
  void Wait(float seconds) { runtime.RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt); }
};

TEST_F(DrawingWorld, SceneAsksForSixtyFramesAndSamplesAtTheContentAccuracy) {
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_FLOAT_EQ(input->sampleTimeInterval, 0.05f / GameData::Settings().inputAccuracy);
}

TEST_F(DrawingWorld, StrokeAcrossTheCheckpointIntoTheEndAreaIsATrace) {
  std::vector<PlayerResultType> clips;
  input->inputUI.playClip = [&](PlayerResultType t) { clips.push_back(t); };
  Begin(3);
  EXPECT_EQ(input->inputState, InputState::Ready);
  EXPECT_EQ(input->inputUI.attemptsShown, 3);
  Stroke({0, 0}, {10.5f, 0}, 60, false);  // one second; the end is met by a sample
  EXPECT_EQ(input->inputState, InputState::Completed);
  EXPECT_TRUE(checkpoint->activatedFeedback);
  EXPECT_TRUE(end->secondaryInteraction->lit()) << "the finish's ring flies off";
  EXPECT_TRUE(checkpoint->secondaryInteraction->lit()) << "so does the checkpoint's";
  EXPECT_FALSE(world.IsEnabled(checkpoint->colliderClickable)) << "a crossed checkpoint stops counting";
  ASSERT_TRUE(input->lastCheckPointPathIndex.has_value());
  ASSERT_EQ(callbacks, 1);
  EXPECT_TRUE(lastSuccess);
  ASSERT_TRUE(lastTrace);
  EXPECT_GE(lastTrace->inputPoints.size(), 3u);
  // The sample that met the area is the last point, not where the ray entered it.
  const engine::Vector2 last = input->playerInputPath.back();
  EXPECT_GT(last.x, 9.0f);
  EXPECT_LE(input->lastInputPointNormalizedTimeElapsed, 1.5f);
  EXPECT_EQ(input->inputUI.attemptsShown, 0);
  EXPECT_TRUE(input->inputUI.playerResultShown);
  EXPECT_EQ(input->inputUI.playerResult, PlayerResultType::Wow);
  EXPECT_EQ(clips, std::vector<PlayerResultType>{PlayerResultType::Wow}) << "the grade's clip, once";
  Wait(3.2f);
  EXPECT_FALSE(input->inputUI.canvasEnabled) << "the overlay goes after the grade";
}

// Every failed stroke is counted after the 0.5 s wait (or at once for a red flash), and the
// missed targets pulse red.
TEST_F(DrawingWorld, FailedStrokesTable) {
  struct Case {
    const char* what;
    std::function<void(DrawingWorld&)> stroke;
    bool endPulsed;
    bool checkpointPulsed;
    bool immediate;
    DrawingFailure why;
  };
  const std::vector<Case> cases = {
      {"lift before the end", [](DrawingWorld& w) { w.Stroke({0, 0}, {7, 0}, 30); }, true, false, false,
       DrawingFailure::MissedEnd},
      {"time-out while the finger rests in the end area",
       [](DrawingWorld& w) {
         // The first segment is never tested, so the finger can jump into the end area unseen.
         auto& in = engine::Input::Main();
         in.PointerDown(0, {0, 0});
         w.runtime.Frame(kDt);
         in.PointerMove(0, {10, 0});
         w.runtime.RunFrames(200, kDt);
       },
       true, true, false, DrawingFailure::TimeOut},
      {"obstacle crossed", [](DrawingWorld& w) { w.Stroke({0, 0}, {5, 3}, 30, false); }, false, false, true,
       DrawingFailure::HitObstacle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameData::Settings().check_obstaclesDuringDrawing = true;
    engine::Input::Main().Reset();
    end->secondaryInteraction = engine::Ref<SecondaryIntection>(Ring());
    checkpoint->pulseCount = 0;
    Begin(3);
    c.stroke(*this);
    if (!c.immediate) {
      EXPECT_EQ(input->inputState, InputState::Waiting);
      EXPECT_EQ(input->drawingAttemptsDone, 0);
      Wait(0.6f);
    }
    EXPECT_EQ(input->inputState, InputState::Ready);
    EXPECT_EQ(input->drawingAttemptsDone, 1);
    EXPECT_EQ(input->inputUI.attemptsShown, 2);
    EXPECT_EQ(end->secondaryInteraction->pulseCount() > 0, c.endPulsed);
    EXPECT_EQ(checkpoint->pulseCount > 0, c.checkpointPulsed);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(input->playerInputPath.empty());
    EXPECT_EQ(input->lastFailure, c.why);
    EXPECT_GT(input->failureShownFor, 0.0f) << "the reason is on screen";
    EXPECT_STRNE(FailureMessage(c.why), "");
    EXPECT_EQ(input->hitFeedbacks.size(), c.why == DrawingFailure::HitObstacle ? 1u : 0u);
    engine::Input::Main().PointerUp(0, {0, 0});
    runtime.Frame(kDt);
    input->StopAllCoroutines();
  }
}

// Strokes that are not the player's mistake, or draw nothing, start over for free.
TEST_F(DrawingWorld, CancelledTouchAndTapOnTheStartCostNoAttempt) {
  struct Case {
    const char* what;
    std::function<void(DrawingWorld&)> touch;
    DrawingFailure why;
  };
  const std::vector<Case> cases = {
      {"cancelled in the middle of a stroke",
       [](DrawingWorld& w) {
         auto& in = engine::Input::Main();
         in.PointerDown(0, {0, 0});
         w.runtime.Frame(kDt);
         in.PointerMove(0, {2, 0});
         w.runtime.RunFrames(4, kDt);
         in.CancelPointer(0);
         w.runtime.Frame(kDt);
       },
       DrawingFailure::Interrupted},
      {"cancelled before any stroke", [](DrawingWorld& w) {
         auto& in = engine::Input::Main();
         in.PointerDown(0, {3, 0});  // off the start: no stroke
         w.runtime.Frame(kDt);
         in.CancelPointer(0);
         w.runtime.Frame(kDt);
       }, DrawingFailure::None},
      {"a tap on the start area",
       [](DrawingWorld& w) {
         auto& in = engine::Input::Main();
         in.PointerDown(0, {0, 0});
         w.runtime.Frame(kDt);
         in.PointerUp(0, {0.2f, 0});
         w.runtime.Frame(kDt);
       },
       DrawingFailure::Tap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Input::Main().Reset();
    Begin(1);  // one attempt: a counted one would end the drawing
    c.touch(*this);
    EXPECT_EQ(input->inputState, InputState::Ready);
    EXPECT_EQ(input->drawingAttemptsDone, 0);
    EXPECT_EQ(input->inputUI.attemptsShown, 1);
    EXPECT_EQ(input->lastFailure, c.why);
    EXPECT_TRUE(input->playerInputPath.empty());
    EXPECT_FALSE(input->trailShown);
    EXPECT_FALSE(start->activatedFeedback) << "the start is no longer lit";
    Wait(0.6f);
    EXPECT_FLOAT_EQ(input->timeBarWidth, 245.0f) << "the next stroke gets the whole time";
    input->StopAllCoroutines();
  }
  // The drawing goes on: a real stroke after them still counts.
  engine::Input::Main().Reset();
  Begin(3);
  Stroke({0, 0}, {10.5f, 0}, 60, false);
  EXPECT_EQ(input->inputState, InputState::Completed);
}

TEST_F(DrawingWorld, MissedTargetsPulseRedAndComeBackWhite) {
  Begin(3);
  EXPECT_EQ(checkpoint->spriteColor, engine::Color::white());
  EXPECT_EQ(start->spriteColor, engine::Color::white()) << "targets rest as drawn, never black";
  Stroke({0, 0}, {3, 0}, 10);  // lifted before the checkpoint and the end
  runtime.RunFrames(6, kDt);   // 0.1 s into the pulse
  EXPECT_GT(checkpoint->spriteColor.r, 0.9f);
  EXPECT_LT(checkpoint->spriteColor.g, 0.7f) << "the missed checkpoint turns red";
  engine::SpriteRenderer* ring = end->secondaryInteraction->spriteClickable;
  EXPECT_GT(ring->color.r, 0.9f);
  EXPECT_LT(ring->color.g, 0.7f) << "the missed finish's ring turns red";
  EXPECT_GT(ring->transform()->localScale().x, 1.0f) << "and swells";
  Wait(0.6f);
  EXPECT_EQ(input->inputState, InputState::Ready);
  EXPECT_EQ(checkpoint->spriteColor, engine::Color::white());
  EXPECT_EQ(ring->color, engine::Color::white());
  EXPECT_EQ(ring->transform()->localScale().x, 1.0f) << "the next stroke starts from rings at rest";
}

TEST_F(DrawingWorld, HitMarkersStayForTheDrawingAndGoWithIt) {
  GameData::Settings().check_obstaclesDuringDrawing = true;
  Begin(std::nullopt);
  for (int i = 0; i < 2; ++i) {
    Stroke({0, 0}, {5, 3}, 30, false);
    engine::Input::Main().PointerUp(0, {5, 3});
    runtime.Frame(kDt);
  }
  ASSERT_EQ(input->hitFeedbacks.size(), 2u);
  engine::GameObject* marker = input->hitFeedbacks[0].get();
  ASSERT_NE(marker, nullptr);
  EXPECT_LT(std::fabs(marker->transform()->position().y - 2.5f), 0.6f) << "at the obstacle's edge";
  Stroke({0, 0}, {10.5f, 0}, 60, false);
  ASSERT_EQ(input->inputState, InputState::Completed);
  runtime.Frame(kDt);
  EXPECT_TRUE(input->hitFeedbacks.empty());
  EXPECT_EQ(engine::GameObject::Find("HitMarker"), nullptr) << "the markers went with the drawing";
}

TEST_F(DrawingWorld, LiftInTheEndAreaWithTheCheckpointMissedFails) {
  Begin(std::nullopt);
  Stroke({0, -0.9f}, {10, -0.9f}, 40, false);  // below the checkpoint, into the end area by a sample
  // The end area met by a sample ends the stroke; the checkpoint was never crossed.
  EXPECT_EQ(input->inputState, InputState::Waiting);
  EXPECT_EQ(checkpoint->pulseCount, 1);
  EXPECT_EQ(end->secondaryInteraction->pulseCount(), 0) << "the end was reached";
  Wait(0.6f);
  EXPECT_EQ(input->inputState, InputState::Ready);
  EXPECT_EQ(input->drawingAttemptsDone, 0) << "unlimited attempts are not counted";
}

TEST_F(DrawingWorld, TouchOffTheStartAreaIsIgnored) {
  Begin(3);
  Stroke({3, 0}, {11, 0}, 30);
  EXPECT_EQ(input->inputState, InputState::Ready);
  EXPECT_EQ(input->drawingAttemptsDone, 0);
  EXPECT_FALSE(input->trailShown);
}

TEST_F(DrawingWorld, TapFromStartStraightIntoEndIsAFailedAttemptNotATwoPointTrace) {
  withCheckpoint = false;
  // Start and end areas side by side, so one frame can go from one to the other.
  end = std::make_unique<MClickable>(world, [&] {
    engine::ColliderDesc d;
    d.shape = engine::ColliderShape::Box({2, 2});
    d.layer = engine::LayerMask::NameToLayer("EndArea");
    d.transform = engine::Affine2::Translation({2, 0});
    return world.Add(std::move(d));
  }());
  Begin(3);
  auto& in = engine::Input::Main();
  in.PointerDown(0, {0, 0});
  runtime.Frame(kDt);
  in.PointerMove(0, {2, 0});
  in.PointerUp(0, {2, 0});
  runtime.Frame(kDt);
  EXPECT_EQ(input->inputState, InputState::Waiting);
  Wait(0.6f);
  EXPECT_EQ(input->drawingAttemptsDone, 1);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(DrawingWorld, ThirdFailureOfThreeEndsTheDrawingAsFailed) {
  int clips = 0;
  input->inputUI.playClip = [&](PlayerResultType) { ++clips; };
  Begin(3);
  for (int i = 0; i < 3; ++i) {
    Stroke({0, 0}, {3, 0}, 10);
    Wait(0.6f);
  }
  EXPECT_EQ(input->inputState, InputState::Failed);
  ASSERT_EQ(callbacks, 1);
  EXPECT_FALSE(lastSuccess);
  EXPECT_EQ(lastTrace, nullptr);
  EXPECT_EQ(input->inputUI.attemptsShown, 0);
  EXPECT_EQ(input->inputUI.playerResult, PlayerResultType::YoureOut);
  EXPECT_EQ(clips, 0) << "being out has no clip";
}

TEST_F(DrawingWorld, UnlimitedAttemptsNeverEndTheDrawing) {
  Begin(std::nullopt);
  for (int i = 0; i < 6; ++i) {
    Stroke({0, 0}, {3, 0}, 10);
    Wait(0.6f);
  }
  EXPECT_EQ(input->inputState, InputState::Ready);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(DrawingWorld, TrackWithoutCheckpointsHasNoCheckpointIndex) {
  withCheckpoint = false;
  Begin(3);
  Stroke({0, 0}, {10.5f, 0}, 60, false);
  EXPECT_EQ(input->inputState, InputState::Completed);
  EXPECT_FALSE(input->lastCheckPointPathIndex.has_value());
}

// The finish index, computed from the points before the end point.
TEST_F(DrawingWorld, NearFinishLineIndexTable) {
  struct Case {
    int points;                    // on x = 0, 1, 2, ...; the end point is at x = points + 1
    std::optional<int> lastCheckpoint;
    int carriedIn;                 // left by an earlier drawing
    int expected;
  };
  const Case cases[] = {
      {3, std::nullopt, 0, 0},    // fewer than four points
      {12, 12, 0, 12},           // the first point farther than 2 from x = 13 is index 10
      {12, 5, 0, 10},
      {12, std::nullopt, 0, 10},
      {4, std::nullopt, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    input->nearFinishLineIndex = c.carriedIn;
    Begin(3);
    input->inputState = InputState::DrawingPath;
    input->allCheckPointsReached = true;
    input->lastCheckPointPathIndex = c.lastCheckpoint;
    input->playerInputPath.clear();
    for (int i = 0; i < c.points; ++i) input->playerInputPath.push_back({static_cast<float>(i), 0.0f});
    input->EndTouch(std::nullopt, true, engine::Vector2{static_cast<float>(c.points) + 1.0f, 0.0f});
    EXPECT_EQ(input->nearFinishLineIndex, c.expected);
    input->StopAllCoroutines();
  }
}

TEST_F(DrawingWorld, NearFinishLineIndexStartsAtZeroForEveryDrawing) {
  input->nearFinishLineIndex = 40;  // what a long stroke of the previous player left
  Begin(3);
  input->inputState = InputState::DrawingPath;
  input->allCheckPointsReached = true;
  input->playerInputPath = {{0, 0}, {8.5f, 0}, {9, 0}, {9.5f, 0}};
  // Every point before the end lies within 2 of it except the first: i runs down to 1 and
  // finds none, so the index is left as the drawing began it.
  input->EndTouch(std::nullopt, true, engine::Vector2{10, 0});
  EXPECT_EQ(input->nearFinishLineIndex, 0);
}

TEST_F(DrawingWorld, TutorialHoldsTheDrawingUntilClosed) {
  input->tutorialPages = 2;
  int closed = 0;
  input->onTutorialClosed = [&] { ++closed; };
  Begin(3, true);
  EXPECT_TRUE(input->tutorialShown);
  Stroke({0, 0}, {10.5f, 0}, 60, false);
  EXPECT_EQ(input->inputState, InputState::Waiting) << "no stroke while the tutorial is up";
  input->UI_Event_InfoButton();  // ignored while it is shown
  input->UI_Event_CloseTutorial();
  EXPECT_EQ(closed, 1);
  engine::Input::Main().PointerUp(0, {10.5f, 0});
  runtime.RunFrames(20, kDt);
  EXPECT_FALSE(input->tutorialShown);
  EXPECT_EQ(input->inputState, InputState::Ready);
  input->UI_Event_InfoButton();
  EXPECT_TRUE(input->tutorialShown) << "the info button opens it again";
  // A second press while the tutorial it opened is up changes nothing: no fade from zero.
  runtime.RunFrames(20, kDt);
  ASSERT_FLOAT_EQ(input->tutorialAlpha, 1.0f);
  input->UI_Event_InfoButton();
  runtime.Frame(kDt);
  EXPECT_FLOAT_EQ(input->tutorialAlpha, 1.0f);
  input->UI_Event_CloseTutorial();
  runtime.RunFrames(20, kDt);
  EXPECT_FALSE(input->tutorialShown);
  EXPECT_EQ(closed, 2);
  // On a shared device closing it says nothing about the signed-in player.
  input->isLocalMatch = true;
  input->UI_Event_InfoButton();
  input->UI_Event_CloseTutorial();
  EXPECT_EQ(closed, 2);
}

TEST(Grade, ThresholdsAreInclusive) {
  MLevel level;
  level.slowInputTimeThreshold = 2.0f;
  level.fastInputTimeThreshold = 1.0f;
  struct Case {
    bool success;
    float time;
    PlayerResultType grade;
    float seconds;
  };
  const Case cases[] = {{false, 0.5f, PlayerResultType::YoureOut, 2.0f}, {true, 2.0f, PlayerResultType::Slow, 2.0f},
                        {true, 1.0f, PlayerResultType::Wow, 3.0f},       {true, 1.5f, PlayerResultType::WellDone, 2.0f},
                        {true, 100.0f, PlayerResultType::Slow, 2.0f}};
  for (const Case& c : cases) {
    float seconds = 0;
    EXPECT_EQ(InputManager::GradeFor(c.success, c.time, level, seconds), c.grade) << c.time;
    EXPECT_EQ(seconds, c.seconds);
  }
}

TEST(Overlay, MoreThanFiveAttemptsShowFiveIconsAndWarn) {
  engine::LogCapture log;
  InputUI ui;
  ui.ShowAttempts(8, engine::Color{1, 0, 0, 1});
  EXPECT_EQ(ui.attemptsShown, 5);
  EXPECT_TRUE(log.Contains("UI don't allow that many attempts, max allowed is 5"));
  ui.ShowAttempts(2, std::nullopt);
  EXPECT_EQ(ui.attemptsShown, 2);
  EXPECT_EQ(ui.attemptsColor, (engine::Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace slugrace::drawing
