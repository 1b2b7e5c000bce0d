// The turning ring of a drawing target: it turns, flies off when reached, flashes red on real
// time when missed, and comes back to rest.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/SceneRendering.h"
#include "race/widgets/SecondaryIntection.h"

namespace slugrace {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Ring : ::testing::Test {
  engine::Runtime runtime;
  SecondaryIntection* ring = nullptr;
  engine::SpriteRenderer* sprite = nullptr;
  void SetUp() override {
    auto* holder = engine::GameObject::Create("Ring");
    holder->transform()->SetLocalScale({0.5f, 0.5f, 1});
    sprite = engine::GameObject::Create("Sprite", holder->transform())->AddComponent<engine::SpriteRenderer>();
    ring = holder->AddComponent<SecondaryIntection>();
    ring->spriteClickable = sprite;
  }
  float Scale() const { return ring->transform()->localScale().x; }
  float SpriteScale() const { return sprite->transform()->localScale().x; }
};

TEST_F(Ring, KeepsItsSizeAndTurnsAtItsSpeed) {
  EXPECT_EQ(ring->startingScale.x, 0.5f);
  runtime.RunFrames(60, kDt);
  EXPECT_NEAR(ring->transform()->localEulerAngles().z, 10.0f, 0.01f) << "10 degrees a second by default";
}

TEST_F(Ring, ReachedItDoublesAndFadesToClearThenResets) {
  ring->HighlightSprite(engine::Color{1, 0, 0, 1});
  EXPECT_TRUE(ring->lit());
  runtime.RunFrames(30, kDt);  // past the 0.4 s tween
  EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
  EXPECT_NEAR(sprite->color.a, 0.0f, 1e-4f);
  EXPECT_EQ(sprite->color.g, 1.0f) << "the colour given is not used: it fades white";
  ring->ResetHighlight();
  EXPECT_FALSE(ring->lit());
  EXPECT_EQ(Scale(), 0.5f);
  EXPECT_EQ(sprite->color, engine::Color::white());
  runtime.RunFrames(10, kDt);
  EXPECT_EQ(Scale(), 0.5f) << "no tween left running after the reset";
}

// The flash runs on real time, so it shows even while the game is frozen; its way back
// follows the game's clock.
TEST_F(Ring, MissedItFlashesRedOnRealTime) {
  struct Case {
    float timeScale;
    bool backToWhite;
  };
  const Case cases[] = {{1.0f, true}, {0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    ring->ResetHighlight();
    engine::Time::SetTimeScale(c.timeScale);
    ring->pulseRedScale = 3.0f;
    ring->PulseRed();
    runtime.RunFrames(12, kDt);  // 0.2 s
    EXPECT_EQ(sprite->color.g, 0.0f) << "red at the end of the first half";
    EXPECT_NEAR(SpriteScale(), 3.0f, 1e-3f);
    runtime.RunFrames(30, kDt);
    EXPECT_EQ(sprite->color == engine::Color::white(), c.backToWhite);
    EXPECT_EQ(SpriteScale() == 0.0f, c.backToWhite) << "shrinks away on game time";
  }
  EXPECT_EQ(ring->pulseCount(), 2);
  engine::Time::SetTimeScale(1.0f);
}

}  // namespace
}  // namespace slugrace
