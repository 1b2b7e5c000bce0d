/*
 * Checks how a button swells when pressed, settles again, ignores input while disabled and slides
 * into place when its object is enabled. Bind ties the component to a button, after which the
 * button's events drive the scale and the entrance writes to the button's own rect. The first
 * tests fire those events or call the handlers directly; the last one sends scripted touches
 * through a canvas and the event system.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameInput.h"
#include "race/widgets/MenuButtonsEase.h"

namespace slugrace {
namespace {

// The button stands alone without a canvas, so a test fires its events by hand. The runtime comes
// first because creating the component's object follows it.
struct ButtonFixture {
  engine::Runtime runtime;
  engine::Button button{"Play"};
  engine::Text label{"Label"};
  MenuButtonsEase* ease = engine::GameObject::Create("Play")->AddComponent<MenuButtonsEase>();
  ButtonFixture() {
    ease->fontStatic = &label;
    ease->Bind(button);
  }
  float Scale() const { return button.rect.localScale.x; }
};

TEST(MenuButtonsEase, SwellsOnPressAndSettlesOnLeaveOrClick) {
  ButtonFixture f;
  f.button.onPointerDown.Invoke();
  EXPECT_TRUE(f.ease->selected);
  // 0.5 s is past the end of the swelling, so the scale can be compared with its final value.
  f.runtime.RunFrames(10, 0.05f);
  EXPECT_FLOAT_EQ(f.Scale(), 1.2f);
  f.button.onPointerExit.Invoke();
  f.runtime.RunFrames(10, 0.05f);
  EXPECT_FLOAT_EQ(f.Scale(), 1.0f);

  f.button.onPointerDown.Invoke();
  f.runtime.RunFrames(2, 0.05f);  // part way up, then clicked: back to 1 and stays clicked
  f.button.onClick.Invoke();
  f.runtime.RunFrames(10, 0.05f);
  EXPECT_TRUE(f.ease->clicked);
  EXPECT_FLOAT_EQ(f.Scale(), 1.0f);
}

TEST(MenuButtonsEase, ADisabledButtonIgnoresPressesAndClicks) {
  ButtonFixture f;
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1.0f};
  const engine::Color dark{0.2f, 0.2f, 0.2f, 1.0f};
  f.ease->DisableButton(grey, dark);
  EXPECT_TRUE(f.ease->disabled);
  EXPECT_FALSE(f.button.interactable);
  EXPECT_EQ(f.label.style.color, dark);
  // The handlers are called directly, past the button and its interactable flag, so it is the
  // component's own disabled state that has to refuse them.
  f.ease->OnPointerDown();
  f.ease->Ui_Event_OnClick();
  f.runtime.RunFrames(10, 0.05f);
  EXPECT_FALSE(f.ease->selected);
  EXPECT_FALSE(f.ease->clicked);
  EXPECT_FLOAT_EQ(f.Scale(), 1.0f);

  f.ease->EnableButton(grey, engine::Color::white());
  EXPECT_TRUE(f.button.interactable);
  EXPECT_EQ(f.label.style.color, engine::Color::white());
  f.ease->OnPointerDown();
  EXPECT_TRUE(f.ease->selected);
}


TEST(MenuButtonsEase, EntranceSlidesAndTurnsIntoPlaceAfterItsDelays) {
  engine::Runtime runtime;
  engine::Button button{"Start"};
  engine::GameObject* g = engine::GameObject::Create("Start");
  // The object stays inactive while the fields are set and the button is bound; otherwise the
  // entrance, which plays on enabling, would start without them.
  g->SetActive(false);
  auto* ease = g->AddComponent<MenuButtonsEase>();
  ease->moveTween = true;
  ease->startingYPos = -400;
  ease->endYPos = 120;
  ease->easeMoveType = engine::Ease::Linear;
  ease->easeMoveTime = 1.0f;
  ease->easeMoveDelay = 0.5f;
  ease->rotationTween = true;
  ease->startingZRot = 30;
  ease->endZRotation = 0;
  ease->easeRotType = engine::Ease::Linear;
  ease->easeRotTime = 0.5f;
  ease->easeRotDelay = 0.0f;
  ease->Bind(button);
  // A position unlike either end of the slide shows that enabling moves the button to its start at
  // once, x included, without waiting for the delay.
  button.rect.anchoredPosition = {55, 9};
  g->SetActive(true);  // enabling plays the entrance
  EXPECT_EQ(button.rect.anchoredPosition.x, 0.0f);
  EXPECT_EQ(button.rect.anchoredPosition.y, -400.0f);
  EXPECT_EQ(button.rect.rotation, 30.0f);
  runtime.RunFrames(5, 0.1f);  // 0.5 s: still waiting on the move, the turn done
  EXPECT_NEAR(button.rect.anchoredPosition.y, -400.0f, 1e-3f);
  EXPECT_NEAR(button.rect.rotation, 0.0f, 1e-3f);
  runtime.RunFrames(5, 0.1f);  // half of the move
  // 1 s less the 0.5 s delay is half of the 1 s move: -400 + 0.5 × 520 = -140.
  EXPECT_NEAR(button.rect.anchoredPosition.y, -140.0f, 1.0f);
  runtime.RunFrames(10, 0.1f);
  EXPECT_FLOAT_EQ(button.rect.anchoredPosition.y, 120.0f);
}

TEST(MenuButtonsEase, AFingerMovingOnThePressedButtonLetsItSettle) {
  engine::Runtime runtime;
  engine::FrameInputHook input;
  engine::Canvas canvas{"C"};
  canvas.SetScreenSize(720, 1280);
  auto* button = canvas.Add<engine::Button>("B");
  // Centred on a 720 wide screen, the button spans x from 210 to 510. The finger moves from 360 to
  // 370 and stays inside, so it is the movement that settles the button, not leaving it.
  button->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {300, 200});
  engine::UIEventSystem::Main().Add(&canvas);
  auto* ease = engine::GameObject::Create("B")->AddComponent<MenuButtonsEase>();
  ease->Bind(*button);
  canvas.Layout();
  engine::TouchScript touches({{0.0f, engine::TouchPhase::Began, {360, 640}},
                               {0.5f, engine::TouchPhase::Moved, {370, 640}},
                               {1.2f, engine::TouchPhase::Ended, {370, 640}}});
  float t = 0;
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // Touches are fed before the frame that reads them. The clock runs on between calls: the
      // first 9 frames end before the move at 0.5 s, the next 12 before the release at 1.2 s.
      touches.Feed(engine::Input::Main(), t);
      runtime.Frame(0.05f);
      t += 0.05f;
    }
  };
  step(9);  // held still: swollen
  EXPECT_TRUE(ease->selected);
  EXPECT_NEAR(button->rect.localScale.x, 1.2f, 0.01f);
  step(12);  // the move settles it while the finger is still down
  EXPECT_NEAR(button->rect.localScale.x, 1.0f, 0.01f);
  // The event system outlives this test while the canvas does not, so the canvas is taken out
  // before it is destroyed.
  engine::UIEventSystem::Main().Remove(&canvas);
}

}  // namespace
}  // namespace slugrace
