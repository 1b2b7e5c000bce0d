/*
 * Checks which sprite and colour the frame animations show, driven either by elapsed seconds or by
 * the steps of the beat clock, and how skin sheets are cut into cells. The frames are blank
 * sprites told apart by a number in their rectangle, so no picture has to be loaded for them. The
 * beat tests start a silent clip first, then add the animation to an inactive object and activate
 * it once its fields are filled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "model/GameData.h"
#include "race/FourFrameAnimations.h"
#include "race/FourFrameAnimationsUI.h"

namespace slugrace {
namespace {

engine::Sprite Tagged(int x) {
  engine::Sprite s;
  s.rect = {x, 0, 1, 1};
  return s;
}
int TagOf(const engine::Sprite& s) { return s.rect.x; }

TEST(FourFrameAnimationUI, ItsTimerCatchesUpOnALongFrame) {
  engine::Runtime runtime;
  engine::Image image;
  auto* anim = engine::GameObject::Create("Icon")->AddComponent<FourFrameAnimationUI>();
  anim->image2D = &image;
  anim->changeColor = true;
  anim->SetFrames(Tagged(1), Tagged(2), Tagged(3), Tagged(4));
  EXPECT_EQ(TagOf(image.sprite), 1);
  // A frame lasts 0.2 s, so 0.7 s moves from frame 1 to frame 4 and keeps 0.1 s. The next 0.15 s
  // makes 0.25 s, enough for one more step, which wraps to frame 1.
  anim->Advance(0.7f);  // three frames on, 0.1 s kept
  EXPECT_EQ(anim->quartNum, 4);
  EXPECT_NEAR(anim->frameTimer, 0.1f, 1e-6f);
  EXPECT_EQ(TagOf(image.sprite), 4);
  EXPECT_EQ(image.color, GameData::GetColor(4));
  anim->Advance(0.15f);  // past 4: back to frame 1
  EXPECT_EQ(TagOf(image.sprite), 1);
  EXPECT_EQ(image.color, GameData::GetColor(1));
}

TEST(VarialbeFrameAnimationUI, OneFramePerThirtySecondStepWhateverTheFrameRate) {
  engine::Runtime runtime;
  GameSettings settings;
  auto* rhythm = engine::GameObject::Create("GameManager")->AddComponent<RhythmManager>(settings);
  rhythm->playClip = engine::AudioClip::Create("silence", 44100, 1, 44100);
  rhythm->PlayRaceMusic(true);
  engine::Image image;
  engine::GameObject* o = engine::GameObject::Create("Spinner");
  // Kept inactive until the image, the beat option and the frames are set, so the component
  // doesn't become active half configured.
  o->SetActive(false);
  auto* anim = o->AddComponent<VarialbeFrameAnimationUI>();
  anim->image2D = &image;
  anim->useBPM = true;
  anim->SetFrames({Tagged(0), Tagged(1), Tagged(2), Tagged(3), Tagged(4), Tagged(5), Tagged(6)});
  o->SetActive(true);
  // Each step shows the next frame of the list: the first shows frame 0 again.
  int advances = 0;
  int last = anim->currentSpriteIndex;
  int steps = 0;
  // Counts the clock's steps independently of the animation, so the two totals can be compared at
  // the end.
  engine::EventSubscription s = RhythmManager::OnRhythmThirtytwothChanged.Subscribe([&](int) { ++steps; });
  for (int i = 0; i < 600; ++i) {  // 5 s at 120 frames a second
    runtime.Frame(1.0f / 120.0f);
    if (anim->currentSpriteIndex != last) {
      ++advances;
      // The index already points at the frame to show next, so the visible one is one behind.
      // Adding 6 modulo 7 steps back without going negative: index 3 shows 2, index 0 shows 6.
      EXPECT_EQ(TagOf(image.sprite), (anim->currentSpriteIndex + 6) % 7);
    }
    last = anim->currentSpriteIndex;
  }
  // 600 frames of 1/120 s make 5 s. With 21 steps in that time, one comes about every 29 frames,
  // so comparing once per frame misses none.
  EXPECT_EQ(steps, 21);
  EXPECT_EQ(advances, steps);
}

TEST(SkinSheets, CellsAreCutFromTheBottomLeftInTheirRows) {
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(16, 16, &error);
  ASSERT_TRUE(renderer) << error;
  // The sizes fix the grid: 256 × 128 holds 4 × 2 head cells of 64 pixels, and 272 × 204 holds 4 ×
  // 3 body cells of 68, at four bytes a pixel.
  std::vector<std::uint8_t> head(256 * 128 * 4, 255), body(272 * 204 * 4, 255);
  SlugSkinSprites skin;
  LoadHeadFromTexture(renderer->CreateTexture(256, 128, head.data()), skin);
  LoadBodyFromTexture(renderer->CreateTexture(272, 204, body.data()), skin);
  // Rectangles from the picture's top-left: the running row is on top, the tail row at the bottom.
  EXPECT_EQ(skin.headRunning[2].rect, (engine::RectInt{128, 0, 64, 64}));
  EXPECT_EQ(skin.headScreaming[0].rect, (engine::RectInt{0, 64, 64, 64}));
  // The index gives the column and the body part the row: torso 3 starts at x = 3 × 68 = 204, and
  // the tail row at y = 2 × 68 = 136.
  EXPECT_EQ(skin.torso[3].rect, (engine::RectInt{204, 0, 68, 68}));
  EXPECT_EQ(skin.hip[1].rect, (engine::RectInt{68, 68, 68, 68}));
  EXPECT_EQ(skin.tail[0].rect, (engine::RectInt{0, 136, 68, 68}));
  EXPECT_FLOAT_EQ(skin.tail[0].pixelsPerUnit, 100.0f);
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

TEST(FourFramesAnimations, WithoutASpriteRendererItAnimatesItsInterfaceImage) {
  engine::Runtime runtime;
  GameSettings settings;
  auto* rhythm = engine::GameObject::Create("GameManager")->AddComponent<RhythmManager>(settings);
  rhythm->playClip = engine::AudioClip::Create("silence", 44100, 1, 44100);
  rhythm->PlayRaceMusic(true);
  // The counters start from 0, so 2 means the third step. No frame runs afterwards, so the clock
  // can't move them before Step reads them and picks frames[2], tagged 3.
  rhythm->rhythmCurrentThirtytwoth = 2;  // step 3
  rhythm->rhythmCurrentQuart = 2;        // quarter step 3
  engine::Image image;
  engine::GameObject* o = engine::GameObject::Create("Icon");
  o->SetActive(false);
  auto* anim = o->AddComponent<FourFramesAnimations>();
  anim->image = &image;
  for (int i = 0; i < 4; ++i) anim->frames[static_cast<std::size_t>(i)] = Tagged(i + 1);
  o->SetActive(true);
  anim->Step();
  EXPECT_EQ(TagOf(image.sprite), 3);
  EXPECT_EQ(image.color, rhythm->GetCurrentQuarColor(0));
}

}  // namespace
}  // namespace slugrace
