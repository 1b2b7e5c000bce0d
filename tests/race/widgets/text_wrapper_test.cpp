// The show/hide wrappers: the panel shown and hidden, the bouncing text filled with its colour
// and changed without losing it, the panel's image tinted and faded.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenRunner.h"
#include "race/widgets/TextWrapper.h"

namespace slugrace {
namespace {

TEST(TextWrapper, ShowsItsTextInColourChangesItAndFadesThePanel) {
  engine::Runtime runtime;
  engine::TweenRunner::Ensure();
  engine::Image panel("Panel");
  engine::Text text("Text"), shadow("Shadow");
  auto* bounce = engine::GameObject::Create("Bounce")->AddComponent<FontAnimationBounceLocalized>();
  bounce->animatedText = &text;
  bounce->shadowText = &shadow;
  TextWrapper wrapper;
  wrapper.wrapper = &panel;
  wrapper.wrapperImage = &panel;
  wrapper.textAnimationField = bounce;
  wrapper.Hide();
  EXPECT_FALSE(wrapper.shown());

  const engine::Color green{0.2f, 0.8f, 0.3f, 1.0f};
  wrapper.Show("ANNA", green);
  EXPECT_TRUE(wrapper.shown());
  EXPECT_EQ(text.text, "ANNA");
  EXPECT_EQ(shadow.text, "ANNA");
  EXPECT_EQ(text.style.color, green);
  wrapper.ChangeText("BORIS");
  EXPECT_EQ(text.text, "BORIS");
  EXPECT_EQ(text.style.color, green) << "a changed text keeps its colour";

  wrapper.SetWrapperColor({1, 0, 0, 1});
  EXPECT_EQ(panel.color, (engine::Color{1, 0, 0, 1}));
  wrapper.Fade(0.25f, 0.5f);
  runtime.RunFrames(20, 0.05f);
  EXPECT_FLOAT_EQ(panel.color.a, 0.25f);
  EXPECT_FLOAT_EQ(panel.color.r, 1.0f) << "the fade keeps the tint";
  wrapper.Hide();
  EXPECT_FALSE(wrapper.shown());
}

}  // namespace
}  // namespace slugrace
