#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "race/widgets/MenuButtonsEase.h"

namespace slugrace {
namespace {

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

}  // namespace
}  // namespace slugrace
