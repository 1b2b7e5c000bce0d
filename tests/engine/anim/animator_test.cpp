/*
 * Drives small hand-made state machines through chosen time steps and checks the state, normalized
 * time, sprite cell and events that come out. Most of the cases share the controller built by
 * HopController, and Recorder puts state entries and animation events into one log so that their
 * relative order can be compared. The step lengths are picked to land on, before or past exits and
 * event times, so changing a length or a step changes the expected values too. The last tests
 * check clips and sprite sheets without an animator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

AnimatorState State(std::string name, float length, bool loop) {
  AnimatorState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  return s;
}

AnimatorTransition AfterExit(std::string to) {
  AnimatorTransition t;
  t.destination = std::move(to);
  t.hasExitTime = true;
  // Exit time is in normalized units: 1.0 is one full play, whatever the state's length in
  // seconds.
  t.exitTime = 1.0f;
  return t;
}

AnimatorTransition When(std::string to, AnimatorCondition condition) {
  AnimatorTransition t;
  t.destination = std::move(to);
  t.conditions.push_back(std::move(condition));
  return t;
}

// Intro (0.5 s, once) -> Idle (1 s loop, 4 frames) -> on "Jump": Jump (0.25 s) -> Idle.
std::shared_ptr<AnimatorController> HopController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "hop";
  c->defaultState = "Intro";
  c->parameters = {{"Jump", AnimatorParameterType::Trigger, 0.0f}, {"Speed", AnimatorParameterType::Float, 1.0f}};
  AnimatorState intro = State("Intro", 0.5f, false);
  intro.transitions.push_back(AfterExit("Idle"));
  AnimatorState idle = State("Idle", 1.0f, true);
  idle.clip = SpriteFrameClip{"idle", {10, 11, 12, 13}, 4.0f, true};
  // Event times are normalized as well. "half" falls at 0.5 s here because the state lasts 1 s.
  idle.events = {{0.0f, "step"}, {0.5f, "half"}};
  idle.transitions.push_back(When("Jump", {ConditionMode::If, "Jump", 0.0f}));
  AnimatorState jump = State("Jump", 0.25f, false);
  // The event sits at the very end, where the exit transition also becomes due, so the tests can
  // check that it still fires before the state is left.
  jump.events = {{1.0f, "land"}};
  jump.transitions.push_back(AfterExit("Idle"));
  c->states = {intro, idle, jump};
  return c;
}

// The lambdas hold this object's address, so a Recorder must stay where it was built. The log is
// declared before the subscriptions, so it exists before a handler can write to it and is
// destroyed after them.
struct Recorder {
  explicit Recorder(Animator& a)
      : states(a.OnStateEnter.Subscribe([this](const std::string& s) { log.push_back("enter " + s); })),
        events(a.OnAnimationEvent.Subscribe([this](const std::string& e) { log.push_back(e); })) {}
  std::vector<std::string> log;
  EventSubscription states, events;
};

TEST(Animator, StateSequenceWithExitTimesTriggersAndCarriedTime) {
  Animator a;
  // Subscribed before the controller is set, so that entering the default state is logged too.
  Recorder r(a);
  a.SetController(HopController());
  EXPECT_EQ(a.currentStateName(), "Intro");
  a.Update(0.25f);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.5f);
  a.Update(0.5f);  // the intro ends at 0.5 s; the 0.25 s left over runs in Idle
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f);
  EXPECT_EQ(a.currentCell(), 11);
  a.Update(0.5f);
  EXPECT_EQ(a.currentCell(), 13);
  a.SetTrigger("Jump");
  a.Update(0.125f);  // the trigger is taken at this update
  EXPECT_EQ(a.currentStateName(), "Jump");
  EXPECT_FALSE(a.GetBool("Jump"));  // consumed
  // This step ends Jump exactly, leaving no time for Idle. That is why the log below closes with
  // "enter Idle" and has no second "step".
  a.Update(0.25f);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_EQ(r.log, (std::vector<std::string>{"enter Intro", "enter Idle", "step", "half", "enter Jump", "land",
                                             "enter Idle"}));
}

TEST(Animator, LoopEventsFireOncePerCycleInOrder) {
  Animator a(HopController());
  a.Play("Idle", 0.0f);
  // Attached after Play, so the log starts without an "enter Idle".
  Recorder r(a);
  a.Update(0.0f);  // entry-time events fire once
  a.Update(0.0f);
  EXPECT_EQ(r.log, (std::vector<std::string>{"step"}));
  r.log.clear();
  a.Update(2.25f);  // two and a quarter cycles: half, step, half, step
  EXPECT_EQ(r.log, (std::vector<std::string>{"half", "step", "half", "step"}));
  // In a looping state the normalized time keeps counting whole cycles instead of wrapping at 1.
  EXPECT_FLOAT_EQ(a.normalizedTime(), 2.25f);
  r.log.clear();
  a.Update(1000.0f);  // a huge frame is bounded
  // Unbounded, 1000 cycles with two events each would log 2000 entries; the limit allows 66
  // cycles' worth.
  EXPECT_LE(r.log.size(), 2u * 66u);
}

TEST(Animator, SpeedParameterPlaysBackwardsAndClamps) {
  // Like an egg that opens while held and runs back when let go.
  const auto j = nlohmann::json::parse(R"({
    "name": "egg", "defaultState": "Egg_Idle_Clip",
    "parameters": [{"name": "IsOpening", "type": "Bool", "default": false},
                   {"name": "OpeningSpeed", "type": "Float", "default": 1}],
    "states": [
      {"name": "Egg_Idle_Clip", "length": 1, "loop": true,
       "transitions": [{"to": "Egg_Ray_Clip", "conditions": [{"mode": "If", "parameter": "IsOpening"}]}]},
      {"name": "Egg_Ray_Clip", "length": 2, "speedParameter": "OpeningSpeed",
       "events": [{"time": 0.5, "function": "Animation_Event_OpningSound2"}],
       "transitions": [{"to": "Egg_Idle_Clip", "conditions": [{"mode": "IfNot", "parameter": "IsOpening"},
                                                              {"mode": "Less", "parameter": "OpeningSpeed", "threshold": 0}]}]}
    ]})");
  auto controller = std::make_shared<AnimatorController>(j.get<AnimatorController>());
  Animator a(controller);
  Recorder r(a);
  a.SetBool("IsOpening", true);
  a.SetFloat("OpeningSpeed", 2.0f);
  // This update only enters the state; its time starts to run with the next one, as the exact 0.75
  // below requires.
  a.Update(0.1f);
  EXPECT_EQ(a.currentStateName(), "Egg_Ray_Clip");
  a.Update(0.75f);  // 2x on a 2 s state: 0.75 of it
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.75f);
  EXPECT_EQ(r.log.back(), "Animation_Event_OpningSound2");
  a.SetFloat("OpeningSpeed", -1.0f);  // still held: no transition yet, runs back
  // One second at speed -1 on a 2 s state moves back by 0.5, from 0.75 to 0.25, crossing the event
  // at 0.5 again.
  a.Update(1.0f);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f);
  EXPECT_EQ(r.log.back(), "Animation_Event_OpningSound2");  // passed again going back
  EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "Animation_Event_OpningSound2"), 2);
  // Unclamped, this would reach 0.25 - 2.5 = -2.25.
  a.Update(5.0f);
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);  // clamped at the start
  // Both conditions of the way back now hold: the bool is off and the speed is still -1. The
  // zero-length update shows that transitions are checked even when no time passes.
  a.SetBool("IsOpening", false);
  a.Update(0.0f);
  EXPECT_EQ(a.currentStateName(), "Egg_Idle_Clip");
}

TEST(Animator, PlayUnknownStateAndUnknownParametersChangeNothing) {
  LogCapture log;
  Animator a(HopController());
  EXPECT_FALSE(a.Play("Fly"));
  EXPECT_EQ(a.currentStateName(), "Intro");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator: no state named \"Fly\""));
  a.SetFloat("NoSuchThing", 3.0f);
  // Setting an undeclared parameter does not create it; reading it gives 0.
  EXPECT_EQ(a.GetFloat("NoSuchThing"), 0.0f);
  EXPECT_TRUE(a.Play("Jump", 0.5f));
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.5f);
  a.speed = 0.0f;
  // At normal speed, ten seconds would carry Jump past its exit time and into Idle.
  a.Update(10.0f);
  EXPECT_EQ(a.currentStateName(), "Jump");  // frozen
  // Without a controller, updating is harmless, no state can be played and the cell is -1.
  Animator empty;
  empty.Update(1.0f);
  EXPECT_FALSE(empty.Play("Idle"));
  EXPECT_EQ(empty.currentCell(), -1);
}

TEST(Animator, AnyStateTransitionsAndNumberConditions) {
  auto c = std::make_shared<AnimatorController>();
  // No default state is named; the first row of the table expects the machine to be in Calm, the
  // first state listed.
  c->parameters = {{"Stage", AnimatorParameterType::Int, 0.0f}, {"Heat", AnimatorParameterType::Float, 0.0f}};
  c->states = {State("Calm", 1.0f, true), State("Warm", 1.0f, true), State("Boss", 1.0f, true)};
  c->anyStateTransitions = {When("Boss", {ConditionMode::Equals, "Stage", 3.0f})};
  c->states[0].transitions = {When("Warm", {ConditionMode::Greater, "Heat", 0.5f})};
  // Two transitions to the same state act as alternatives: either low heat or a non-zero stage
  // leads back to Calm.
  c->states[1].transitions = {When("Calm", {ConditionMode::Less, "Heat", 0.25f}),
                              When("Calm", {ConditionMode::NotEqual, "Stage", 0.0f})};
  Animator a(c);
  struct Step {
    int stage;
    float heat;
    const char* expected;
  };
  // Heat 0.5 is not greater than the threshold 0.5, and 0.3 lies between the two thresholds, so
  // Warm is kept. In row six the stage sends Warm to Calm, and although heat 0.9 would allow Warm
  // again, that is not followed in the same update. In row seven the any-state transition wins
  // over Calm's own.
  for (const Step& s : {Step{0, 0.5f, "Calm"}, Step{0, 0.6f, "Warm"}, Step{0, 0.3f, "Warm"}, Step{0, 0.2f, "Calm"},
                        Step{0, 0.9f, "Warm"}, Step{1, 0.9f, "Calm"}, Step{3, 0.9f, "Boss"}, Step{3, 0.9f, "Boss"}}) {
    a.SetInteger("Stage", s.stage);
    a.SetFloat("Heat", s.heat);
    a.Update(0.1f);
    EXPECT_EQ(a.currentStateName(), s.expected) << "stage " << s.stage << " heat " << s.heat;
  }
  // Staying in Boss: the any-state transition does not re-enter the state it is already in.
  EXPECT_NEAR(a.normalizedTime(), 0.1f, 1e-6f);
}

TEST(Animator, EventHandlerMayPlayAnotherState) {
  Animator a(HopController());
  a.Play("Idle");
  auto sub = a.OnAnimationEvent.Subscribe([&](const std::string& e) {
    if (e == "half") a.Play("Jump");
  });
  // "half" is crossed at 0.5 s. The remaining 0.25 s must be dropped, since spending it on Jump
  // would finish that state and its time would no longer be 0.
  a.Update(0.75f);
  EXPECT_EQ(a.currentStateName(), "Jump");
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);
}

TEST(AnimatorController, JsonRoundTripAndBadNames) {
  const auto original = HopController();
  const nlohmann::json j = *original;
  const auto back = j.get<AnimatorController>();
  // Comparing the JSON forms covers the fields that are written out, without needing equality on
  // the controller types.
  EXPECT_EQ(nlohmann::json(back), j);
  ASSERT_NE(back.FindState("Idle"), nullptr);
  EXPECT_EQ(back.FindState("Idle")->clip->frames, (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(back.FindState("Idle")->transitions[0].conditions[0].parameter, "Jump");
  auto bad = j;
  bad["parameters"][0]["type"] = "Colour";
  EXPECT_THROW(bad.get<AnimatorController>(), nlohmann::json::exception);
}

TEST(SpriteClip, FrameAtTimeLoopsOrHolds) {
  SpriteFrameClip looped{"walk", {0, 1, 2, 3}, 5.0f, true};  // 0.2 s a frame
  SpriteFrameClip once{"pop", {7, 8, 9}, 10.0f, false};
  struct Case {
    const SpriteFrameClip* clip;
    float t;
    int cell;
  };
  // The times sit just beside the frame borders to stay clear of rounding. 2.5 s is three loops of
  // 0.8 s plus 0.1 s, hence cell 0; a negative time gives the first frame rather than wrapping,
  // and the clip that plays once holds its last.
  for (const Case& c : {Case{&looped, 0.0f, 0}, Case{&looped, 0.19f, 0}, Case{&looped, 0.21f, 1}, Case{&looped, 0.79f, 3},
                        Case{&looped, 0.81f, 0}, Case{&looped, 2.5f, 0}, Case{&looped, -1.0f, 0}, Case{&once, 0.15f, 8},
                        Case{&once, 5.0f, 9}}) {
    EXPECT_EQ(c.clip->CellAt(c.t), c.cell) << c.clip->name << " at " << c.t;
  }
  EXPECT_FLOAT_EQ(looped.length(), 0.8f);
  EXPECT_EQ(SpriteFrameClip{}.CellAt(1.0f), -1);
}

TEST(SpriteClip, SheetCellsFromTheBottomLeft) {
  // Cells count from the top row, left to right, while y is measured from the bottom edge. Cell 6
  // of the 4 by 3 body sheet is column 2, row 1: x = 2 * 68 = 136 and y = 204 - 2 * 68 = 68.
  const SpriteSheet head{"Slugs/Heads/1.png", 256, 128, 4, 2};
  EXPECT_EQ(head.CellRect(0), (SpriteSheet::Rect{0, 64, 64, 64}));    // running 1
  EXPECT_EQ(head.CellRect(3), (SpriteSheet::Rect{192, 64, 64, 64}));  // running 4
  EXPECT_EQ(head.CellRect(4), (SpriteSheet::Rect{0, 0, 64, 64}));     // screaming 1
  const SpriteSheet body{"Slugs/Bodies/1.png", 272, 204, 4, 3};
  EXPECT_EQ(body.CellRect(1), (SpriteSheet::Rect{68, 136, 68, 68}));  // torso 2
  EXPECT_EQ(body.CellRect(6), (SpriteSheet::Rect{136, 68, 68, 68}));  // hip 3
  EXPECT_EQ(body.CellRect(11), (SpriteSheet::Rect{204, 0, 68, 68}));  // tail 4
  // The sheet has 12 cells, so index 12 wraps round to the first.
  EXPECT_EQ(body.CellRect(12), body.CellRect(0));
}

}  // namespace
}  // namespace engine
