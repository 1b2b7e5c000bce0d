/*
 * Checks that a background icon gets a new picture set, place and rotation whenever its animation
 * reports a finished cycle, and only while the host component is enabled. The test predicts the
 * result by drawing from the same seeded global generator, then compares it with what the
 * completion event did to the icon.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "race/widgets/BgIcon.h"

namespace slugrace {
namespace {

// Stores a number in the sprite's rectangle so that a frame can later be recognised by its x.
engine::Sprite Tagged(int x) {
  engine::Sprite s;
  s.rect = {x, 0, 1, 1};
  return s;
}

TEST(BgIcon, ACompletedCycleReshufflesTheIconFromTheGlobalGenerator) {
  engine::Runtime runtime;
  auto* iconObject = engine::GameObject::Create("Icon");
  auto* icon = iconObject->AddComponent<FourFramesAnimations>();
  auto* host = engine::GameObject::Create("Background");
  host->SetActive(false);
  auto* bg = host->AddComponent<BgIcon>();
  bg->bgIcons = {icon};
  for (int c = 0; c < 3; ++c)
    bg->animations.push_back({{Tagged(10 * c + 1), Tagged(10 * c + 2), Tagged(10 * c + 3), Tagged(10 * c + 4)}});
  // Activated only after the icons and sets are filled in, so the component starts with complete
  // data.
  host->SetActive(true);

  for (int seed : {1, 7, 42}) {
    engine::Random::InitState(seed);
    // These draws must match the component's in order and ranges: set, column, row, quarter turns.
    // Adding or swapping a draw there shifts every later value and fails the test.
    const int index = engine::Random::Range(0, 3);
    const int xi = engine::Random::Range(0, 22);
    const int yi = engine::Random::Range(0, 11);
    const int turns = engine::Random::Range(0, 5);
    // Seeding again rewinds the generator, so the event handler receives the numbers just drawn.
    engine::Random::InitState(seed);
    icon->OnAnimationComplete.Invoke(icon);
    SCOPED_TRACE(seed);
    EXPECT_EQ(icon->frames[0].rect.x, 10 * index + 1);
    EXPECT_EQ(icon->frames[3].rect.x, 10 * index + 4);
    const engine::Vector3 p = iconObject->transform()->position();
    EXPECT_FLOAT_EQ(p.x, static_cast<float>(xi) - 10.5f);
    EXPECT_FLOAT_EQ(p.y, static_cast<float>(yi - 5));
    EXPECT_GE(p.x, -10.5f);
    EXPECT_LE(p.x, 10.5f);
    EXPECT_FLOAT_EQ(iconObject->transform()->localEulerAngles().z, static_cast<float>(turns * 90));
  }

  // Disabled: cycles no longer move it.
  host->SetActive(false);
  const engine::Vector3 before = iconObject->transform()->position();
  engine::Random::InitState(99);
  icon->OnAnimationComplete.Invoke(icon);
  EXPECT_EQ(iconObject->transform()->position().x, before.x);
  EXPECT_EQ(iconObject->transform()->position().y, before.y);
}

}  // namespace
}  // namespace slugrace
