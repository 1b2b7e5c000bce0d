/*
 * Checks how raw pointer events turn into touches with one phase per frame. Events arrive from a
 * timed script, from direct pointer calls or from SDL, and become visible to the getters at the
 * next Update. Each test therefore feeds events first, calls Update, and then reads phases,
 * positions or the pinch distance. The final test looks at the generated stroke script by itself,
 * without an Input.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"

using namespace engine;

namespace {

// Runs a script frame by frame (1/60 s) and writes the first touch's phase per frame ("-" for none).
std::vector<std::string> Phases(std::vector<ScriptedTouch> script, int frames) {
  Input input;
  TouchScript ts(std::move(script));
  std::vector<std::string> out;
  for (int i = 0; i < frames; ++i) {
    // Feeding must come before Update; the other way round, a phase would show up one frame late.
    ts.Feed(input, i / 60.0f);
    input.Update();
    auto t = input.FirstTouch();
    out.push_back(t ? ToString(t->phase) : "-");
  }
  return out;
}

using P = TouchPhase;
using V = std::vector<std::string>;

TEST(TouchPhases, ScriptedSequencesGiveOnePhasePerFrame) {
  struct Case {
    const char* name;
    std::vector<ScriptedTouch> script;
    V expected;
  };
  // Doubling a float is exact, so f, 2 * f and 4 * f equal the i / 60.0f times used in Phases and
  // land in the intended frame. A factor such as 3 has no such guarantee.
  const float f = 1.0f / 60.0f;
  // A fifth value of true marks a focus loss: such an entry yields Canceled although its phase
  // field says Began.
  const Case cases[] = {
      {"press, hold, move, lift",
       {{0, P::Began, {10, 10}}, {2 * f, P::Moved, {20, 10}}, {4 * f, P::Ended, {20, 10}}},
       {"Began", "Stationary", "Moved", "Stationary", "Ended", "-"}},
      {"down and up in one frame are both seen",
       {{0, P::Began, {10, 10}}, {0, P::Ended, {10, 10}}},
       {"Began", "Ended", "-"}},
      {"focus loss cancels a held touch",
       {{0, P::Began, {10, 10}}, {f, P::Moved, {12, 10}}, {2 * f, P::Began, {0, 0}, 0, true}},
       {"Began", "Moved", "Canceled", "-"}},
      {"focus loss right after a press still shows the press",
       {{0, P::Began, {10, 10}}, {0, P::Began, {0, 0}, 0, true}},
       {"Began", "Canceled", "-"}},
      {"a lift after a cancel is ignored",
       {{0, P::Began, {10, 10}}, {f, P::Canceled, {}}, {2 * f, P::Ended, {10, 10}}},
       {"Began", "Canceled", "-", "-"}},
      {"press again in the frame after a lift",
       {{0, P::Began, {10, 10}}, {f, P::Ended, {10, 10}}, {f, P::Began, {30, 30}}},
       {"Began", "Ended", "Began", "Stationary"}},
      {"a move with no touch down is dropped",
       {{0, P::Moved, {10, 10}}},
       {"-", "-"}},
  };
  for (const Case& c : cases) {
    // The length of expected also sets the number of frames, so a closing "-" checks that the
    // touch is really gone.
    EXPECT_EQ(Phases(c.script, static_cast<int>(c.expected.size())), c.expected) << c.name;
  }
}

TEST(TouchPhases, PositionsAndDeltasFollowTheFinger) {
  Input input;
  input.PointerDown(7, {10, 10});
  input.Update();
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2{});
  input.PointerMove(7, {15, 10});
  input.PointerMove(7, {18, 14});
  input.Update();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 7);
  EXPECT_EQ(input.GetTouch(0).position, (Vector2{18, 14}));
  // Two moves in one frame merge, and the delta is measured from the previous frame: (18,14) -
  // (10,10) = (8,4), not from the point (15,10) in between.
  EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{8, 4}));
  input.PointerUp(7, {20, 14});
  input.Update();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  // A lift brings its own position, even without a move before it.
  EXPECT_EQ(input.GetTouch(0).position, (Vector2{20, 14}));
}

TEST(TouchPhases, FirstTouchIsTheOldestAndPinchMeasuresSpread) {
  Input input;
  input.PointerDown(1, {100, 100});
  input.Update();
  input.PointerDown(2, {200, 100});
  input.Update();
  EXPECT_EQ(input.FirstTouch()->fingerId, 1);
  EXPECT_FLOAT_EQ(input.PinchDelta(), 0.0f);  // the second just began: no change yet
  input.PointerMove(1, {90, 100});
  input.PointerMove(2, {220, 100});
  input.Update();
  // The spread was 200 - 100 = 100 and is now 220 - 90 = 130, so the change is 30.
  EXPECT_FLOAT_EQ(input.PinchDelta(), 30.0f);
  input.PointerMove(2, {150, 100});
  input.Update();
  // The spread shrinks from 130 to 150 - 90 = 60.
  EXPECT_FLOAT_EQ(input.PinchDelta(), -70.0f);
  input.PointerUp(1, {90, 100});
  input.Update();
  // The first Update shows finger 1 as Ended; the second drops it and leaves finger 2 as the
  // oldest.
  input.Update();
  EXPECT_EQ(input.FirstTouch()->fingerId, 2);
  EXPECT_FLOAT_EQ(input.PinchDelta(), 0.0f);

  // With one finger the wheel stands in, for one frame only.
  input.MouseWheel(-1.5f);
  input.Update();
  EXPECT_FLOAT_EQ(input.PinchDelta(), -1.5f * input.wheelPinchPixels);
  input.Update();
  EXPECT_FLOAT_EQ(input.PinchDelta(), 0.0f);
}

TEST(TouchPhases, SdlMouseStandsInForAFingerAndTouchMiceAreIgnored) {
  Input input;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 50;
  input.HandleSdlEvent(e, 360, 640, 720, 1280);  // output twice the window size
  input.Update();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, Input::kMouseId);
  EXPECT_EQ(input.GetTouch(0).position, (Vector2{200, 1180}));  // y flipped to grow upwards

  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONUP;
  fake.button.button = SDL_BUTTON_LEFT;
  // SDL marks mouse events it makes up from touches with this id. If this one counted, the held
  // button would read Ended instead of Stationary.
  fake.button.which = SDL_TOUCH_MOUSEID;
  input.HandleSdlEvent(fake, 360, 640, 720, 1280);
  input.Update();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  input.HandleSdlEvent(finger, 360, 640, 720, 1280);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The finger needs a frame of its own, so that the focus loss later meets two touches already
  // held.
  input.Update();
  ASSERT_EQ(input.touchCount(), 2);
  // SDL finger coordinates run from 0 to 1: 0.25 * 720 = 180, and 1280 - 0.25 * 1280 = 960 after
  // the flip.
  EXPECT_EQ(input.GetTouch(1).position, (Vector2{180, 960}));
  input.HandleSdlEvent(focus, 360, 640, 720, 1280);
  input.Update();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
}

TEST(TouchScript, StrokeRunsFromStartToEnd) {
  auto s = TouchScript::Stroke({0, 0}, {100, 0}, 1.0f, 0.5f, 0.1f);
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s.front().phase, TouchPhase::Began);
  EXPECT_EQ(s.back().phase, TouchPhase::Ended);
  // Start time 1.0 plus duration 0.5.
  EXPECT_FLOAT_EQ(s.back().time, 1.5f);
  EXPECT_EQ(s.back().point, (Vector2{100, 0}));
  // Covers just the entries between press and lift; the size check above ensures there is at least
  // one.
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    EXPECT_EQ(s[i].phase, TouchPhase::Moved);
    EXPECT_GE(s[i].point.x, s[i - 1].point.x);
  }
}

}  // namespace
