/*
 * Animates interface texts and images with the same folding of steps into 1..4 as the sprite
 * animators. Each Update either compares RhythmManager's step with the last one seen or adds delta
 * time to a timer, and draws when a step is due. The fixed class picks one of four frames from the
 * step itself, while the variable one walks its own index through a list and uses the step only
 * for the tint.
 */
#include "race/FourFrameAnimationsUI.h"

#include <cmath>

#include "engine/core/Time.h"
#include "model/GameData.h"
#include "race/FourFrameAnimations.h"

namespace slugrace {

namespace {
// Folds the step first, so GetColor is asked only for colours 1 to 4.
engine::Color PaletteOf(int step) { return GameData::GetColor(FourFrameOf(step)); }
}  // namespace

// ---- FourFrameTextColor ----

void FourFrameTextColor::OnEnable() {
  currentColorQuart = -1;
  Step();
}

void FourFrameTextColor::Step() {
  const RhythmManager* rhythm = RhythmManager::Instance();
  if (!rhythm) return;
  const int c = FourFrameWrap(rhythm->GetCurrentQuart() + colorRhythmOffset);
  if (c == currentColorQuart) return;
  if (useBaseColors) {
    ChangeColor(rhythm->GetCurrentQuarColor(colorRhythmOffset));
    currentColorQuart = c;
  } else {
    const int c2 = FourFrameWrap(c + colorRhythmOffset);
    ChangeColor(frameColors[static_cast<std::size_t>(FourFrameOf(c2) - 1)]);
    currentColorQuart = c2;
  }
}

void FourFrameTextColor::ChangeColor(engine::Color color) {
  if (text) text->style.color = color;
}

// ---- FourFrameAnimationUI ----

void FourFrameAnimationUI::Show(int step) {
  if (image2D) {
    image2D->sprite = frames[static_cast<std::size_t>(FourFrameOf(step) - 1)];
    if (changeColor) image2D->color = PaletteOf(step);
  }
}

void FourFrameAnimationUI::Update() {
  Advance(unscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime());
}

void FourFrameAnimationUI::Advance(float deltaTime) {
  if (useBPM) {
    const RhythmManager* rhythm = RhythmManager::Instance();
    if (!rhythm) return;
    const int s = FourFrameWrap(rhythm->GetCurrentThirtytwothQuart());
    // currentSpriteQuart starts at 1, so a first step of 1 draws nothing and the image keeps the
    // sprite it has, such as f1 from SetFrames.
    if (s != currentSpriteQuart) {
      Show(s);
      currentSpriteQuart = s;
    }
    return;
  }
  frameTimer += deltaTime;
  if (frameTimer > frameTime) {
    frameTimer -= frameTime;
    quartNum += 1;
    if (frameTimer > frameTime) {
      // Catches up after a long frame in one go. With frameTime 0.2 and an empty timer, a delta of
      // 0.9 leaves 0.7 and quartNum 2; k is then 3, the timer ends at 0.1, and quartNum 5 wraps to
      // 1. The division needs a frameTime above 0.
      const float k = std::floor(frameTimer / frameTime);
      frameTimer -= k * frameTime;
      quartNum += static_cast<int>(k);
    }
    quartNum = FourFrameWrap(quartNum);
    Show(quartNum);
  }
}

void FourFrameAnimationUI::SetFrames(const engine::Sprite& f1, const engine::Sprite& f2, const engine::Sprite& f3,
                                     const engine::Sprite& f4) {
  frames = {f1, f2, f3, f4};
  if (image2D) image2D->sprite = f1;
}

void FourFrameAnimationUI::SetColor(engine::Color color) {
  if (image2D) image2D->color = color;
}

void FourFrameAnimationUI::OnRhythmBeat(int beatNum) {
  // A quarter beat is used as it comes, so a number outside 1..4 shows frame 1; for other rhythms
  // 6 wraps and shows frame 2.
  const int s = rhythmType == RhythmType::Quarts ? beatNum : FourFrameWrap(beatNum);
  Show(s);
}

// ---- VarialbeFrameAnimationUI ----

void VarialbeFrameAnimationUI::OnEnable() {
  if (!useBPM) return;
  if (const RhythmManager* rhythm = RhythmManager::Instance()) currentSpriteQuart = rhythm->GetCurrentThirtytwothQuart();
}

void VarialbeFrameAnimationUI::Update() {
  Advance(unscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime());
}

void VarialbeFrameAnimationUI::ShowAndAdvance(int colorId) {
  if (frames.empty()) return;
  // frames is public and may have been replaced by a shorter list since the last call.
  if (currentSpriteIndex >= static_cast<int>(frames.size())) currentSpriteIndex = 0;
  if (image2D) {
    image2D->sprite = frames[static_cast<std::size_t>(currentSpriteIndex)];
    if (changeColor) image2D->color = PaletteOf(colorId);
  }
  // The index names the frame to show next, and it moves on even when there is no image.
  currentSpriteIndex = currentSpriteIndex + 1 >= static_cast<int>(frames.size()) ? 0 : currentSpriteIndex + 1;
}

void VarialbeFrameAnimationUI::Advance(float deltaTime) {
  if (useBPM) {
    const RhythmManager* rhythm = RhythmManager::Instance();
    if (!rhythm) return;
    const int s = FourFrameWrap(rhythm->GetCurrentThirtytwothQuart());
    if (s != currentSpriteQuart) {
      ShowAndAdvance(s);
      currentSpriteQuart = s;
    }
    return;
  }
  frameTimer += deltaTime;
  if (frameTimer > frameTime) {
    frameTimer -= frameTime;
    ShowAndAdvance(currentColor);
    // The tint cycles through 1..4 independently of the list length: six frames get 1, 2, 3, 4, 1,
    // 2, and the next round starts with 3.
    currentColor = currentColor >= 4 ? 1 : currentColor + 1;
  }
}

void VarialbeFrameAnimationUI::SetFrames(std::vector<engine::Sprite> list) {
  frames = std::move(list);
  currentSpriteIndex = 0;
  if (image2D && !frames.empty()) image2D->sprite = frames[0];
}

}  // namespace slugrace
