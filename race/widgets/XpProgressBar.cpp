/*
 * Shows a level as a whole number on the badge and its fraction as the width of the fill. SetLevel
 * jumps straight to a value, while the routine starts width tweens and waits out the same time
 * beside them, setting the exact width after each stage. The tweens carry this widget as their
 * target, so killing by target stops whatever is moving the fill.
 */
#include "race/widgets/XpProgressBar.h"

#include <cmath>

#include "engine/render/SpriteAtlas.h"
#include "engine/tween/TweenManager.h"

namespace slugrace {

namespace {

constexpr float kBadge = 72.0f;
constexpr float kTroughHeight = 40.0f;
constexpr float kFillInset = 6.0f;

engine::Sprite Art(const engine::SpriteAtlas* atlas, const char* file) {
  return atlas ? atlas->Get(file) : engine::Sprite{};
}

}  // namespace

XpProgressBar::XpProgressBar(const engine::SpriteAtlas* atlas, std::string name) : engine::Widget(std::move(name)) {
  // Comes to 72 + 240 + 12 + 8 = 332. The badge sits at the left edge and the 252 wide trough at
  // the right, which leaves a gap of 8 between them.
  rect.sizeDelta = {kBadge + fullProgressWidth + 2 * kFillInset + 8, kBadge};
  auto* trough = Add<engine::Image>("Trough");
  trough->rect.anchorMin = trough->rect.anchorMax = trough->rect.pivot = {1, 0.5f};
  trough->rect.sizeDelta = {fullProgressWidth + 2 * kFillInset, kTroughHeight};
  trough->sprite = Art(atlas, "ui/bar_back.png");
  trough->type = engine::Image::Type::Sliced;
  trough->pixelsPerUnitMultiplier = 2.0f;
  if (!trough->sprite.valid()) trough->color = {0.25f, 0.2f, 0.3f, 1};
  trough->raycast = false;

  progressRectTransform = trough->Add<engine::Image>("Fill");
  // Anchor and pivot are on the left, so a growing width extends only to the right. At the full
  // 240 the same inset of 6 remains at the other end.
  progressRectTransform->rect.anchorMin = progressRectTransform->rect.anchorMax = {0, 0.5f};
  progressRectTransform->rect.pivot = {0, 0.5f};
  progressRectTransform->rect.anchoredPosition = {kFillInset, 0};
  progressRectTransform->rect.sizeDelta = {0, kTroughHeight - 2 * kFillInset};
  progressRectTransform->sprite = Art(atlas, "ui/bar_fill.png");
  progressRectTransform->type = engine::Image::Type::Sliced;
  progressRectTransform->pixelsPerUnitMultiplier = 3.0f;
  progressRectTransform->color = progressRectTransform->sprite.valid() ? engine::Color{0.55f, 0.85f, 1.0f, 1}
                                                                       : engine::Color{0.4f, 0.8f, 1.0f, 1};
  progressRectTransform->raycast = false;

  auto* badge = Add<engine::Image>("LevelBadge");
  badge->rect.anchorMin = badge->rect.anchorMax = badge->rect.pivot = {0, 0.5f};
  badge->rect.sizeDelta = {kBadge, kBadge};
  badge->sprite = Art(atlas, "ui/icons/star.png");
  badge->preserveAspect = true;
  if (!badge->sprite.valid()) badge->color = {1.0f, 0.8f, 0.2f, 1};
  badge->raycast = false;
  levelText = badge->Add<engine::Text>("Level");
  levelText->rect.anchorMin = levelText->rect.anchorMax = levelText->rect.pivot = {0.5f, 0.5f};
  levelText->rect.anchoredPosition = {0, -3};
  levelText->rect.sizeDelta = {kBadge - 16, 34};
  levelText->style.fontSize = 26;
  levelText->style.bold = true;
  levelText->style.color = {0.35f, 0.2f, 0.05f, 1};
}

// The tween lambdas use this object, so they must stop before it goes.
XpProgressBar::~XpProgressBar() { engine::tweens::Kill(this); }

void XpProgressBar::SetLevel(float level) {
  // A tween still running would overwrite the width set below.
  engine::tweens::Kill(this);
  const float whole = std::floor(level);
  levelText->text = std::to_string(static_cast<int>(whole));
  // Level 3.25 shows "3" and a width of 240 × 0.25 = 60.
  progressRectTransform->rect.sizeDelta.x = fullProgressWidth * (level - whole);
}

void XpProgressBar::TweenWidth(float width, float seconds) {
  engine::tweens::To<float>([this] { return progressRectTransform->rect.sizeDelta.x; },
                            [this](float w) { progressRectTransform->rect.sizeDelta.x = w; }, width, seconds)
      ->SetTarget(this);
}

// From 2.5 to 4.25 the bar fills up in 0.25 s, runs through level 3 in 0.5 s, then reaches width
// 60 in 0.125 s. The starting width is not set here, so the bar should already show currentLevel.
engine::Routine XpProgressBar::SetLevelAnimationRoutine(float currentLevel, float nextLevel) {
  float c = std::floor(currentLevel);
  const float n = std::floor(nextLevel);
  levelText->text = std::to_string(static_cast<int>(c));
  while (c < n) {
    const float seconds = kSecondsPerLevel * (c - currentLevel + 1.0f);
    TweenWidth(fullProgressWidth, seconds);
    co_await engine::WaitForSeconds(seconds);
    // The wait and the tween are timed separately; without the kill a late tween step could refill
    // the bar after its reset to empty.
    engine::tweens::Kill(this);
    c += 1.0f;
    // Only the first pass can start partway. From here the level is whole, so a further pass takes
    // the full kSecondsPerLevel.
    currentLevel = c;
    progressRectTransform->rect.sizeDelta.x = 0.0f;
    levelText->text = std::to_string(static_cast<int>(c));
  }
  const float rest = nextLevel - n;
  // The time follows the final fraction, not the distance: 3.25 to 3.5 takes 0.25 s. A whole
  // nextLevel gives zero time and an empty bar.
  TweenWidth(rest * fullProgressWidth, kSecondsPerLevel * rest);
  co_await engine::WaitForSeconds(kSecondsPerLevel * rest);
  engine::tweens::Kill(this);
  progressRectTransform->rect.sizeDelta.x = rest * fullProgressWidth;
}

}  // namespace slugrace
