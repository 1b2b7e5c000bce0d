/*
 * Drives small interface widgets from the beat clock, timers or direct calls. The shadowed texts
 * pass a frame number from 1 to 4 through ShowFrame to the subclass's ApplyFrame, which writes a
 * font or a size to the text and its shadow. For bouncing texts useBPM decides, on enabling,
 * whether a rhythm event or a coroutine supplies that number. Colour widgets poll the current
 * quarter and repaint when it changes. The banner does nothing until it has a wrapper, which Bind
 * can find, and widgets are held by raw pointers that must outlive their use.
 */
#include "race/widgets/BeatWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "model/GameData.h"

namespace slugrace {

// --- texts with a shadow ------------------------------------------------------------------

void ShadowedTextAnimation::SetText(const std::string& text, std::optional<engine::Color> color) {
  if (!animatedText) return;
  animatedText->text = text;
  if (color) animatedText->style.color = *color;
  if (shadowText) {
    shadowText->text = text;
    // The offset follows the size of the frame on show: 120 gives -4.8 on both axes, 124 gives
    // -4.96. It replaces any shadow position passed earlier with a size.
    const float size = animatedText->style.fontSize;
    shadowText->rect.anchoredPosition = {-0.04f * size, -0.04f * size};
  }
}

void ShadowedTextAnimation::SetColor(engine::Color color) {
  if (animatedText) animatedText->style.color = color;
}

engine::Color ShadowedTextAnimation::GetColor() const {
  return animatedText ? animatedText->style.color : engine::Color::white();
}

float ShadowedTextAnimation::GetSize() const { return animatedText ? animatedText->style.fontSize : 0.0f; }

void ShadowedTextAnimation::SetAlignment(engine::TextAlignment anchor) {
  if (animatedText) animatedText->style.alignment = anchor;
  if (shadowText) shadowText->style.alignment = anchor;
}

void ShadowedTextAnimation::SetBothSizes(float size, std::optional<engine::Vector2> shadowPosition) {
  if (animatedText) animatedText->style.fontSize = size;
  if (shadowText) {
    shadowText->style.fontSize = size;
    if (shadowPosition) shadowText->rect.anchoredPosition = *shadowPosition;
  }
}

// Runs until StopTimed ends it. Speed and clock are read again on each pass, so a change takes
// effect at the next wait.
engine::Routine ShadowedTextAnimation::TimedFrames() {
  int frame = 1;
  for (;;) {
    ShowFrame(frame);
    if (unscaledTime)
      co_await engine::WaitForSecondsRealtime(speed);
    else
      co_await engine::WaitForSeconds(speed);
    frame = frame % 4 + 1;
  }
}

// Stops the running loop first, so two never write frames at once; the new one begins at frame 1.
void ShadowedTextAnimation::StartTimed() {
  StopTimed();
  animationRoutine = StartCoroutine(TimedFrames());
}

void ShadowedTextAnimation::StopTimed() {
  StopCoroutine(animationRoutine);
  animationRoutine.reset();
}

void FontAnimation::OnEnable() {
  if (!useBPM) StartTimed();
}

void FontAnimation::OnDisable() { StopTimed(); }

void FontAnimation::SetAnimationEnabled(bool enabled) {
  if (!enabled) {
    StopTimed();
  } else if (!useBPM && isActiveAndEnabled()) {
    StartTimed();
  }
}

void FontAnimation::ApplyFrame(int frame) {
  const std::string& font = fonts[static_cast<std::size_t>(frame - 1)];
  if (animatedText) animatedText->style.font = font;
  if (shadowText) shadowText->style.font = font;
}

void FontAnimationBounceLocalized::SetSize(float size, std::optional<engine::Vector2> shadowPosition) {
  // The step is a whole number: size 60 gives 1.2, rounded to 1, so the frames are 60, 61, 59 and
  // 62. Positive sizes up to 25 give 0 and do not bounce.
  const float d = engine::Mathf::RoundHalfEven(size * 2.0f / 100.0f);
  frameFontSizes = {size, size + d, size - d, size + 2.0f * d};
  SetBothSizes(size, shadowPosition);
}

// With eighths or sixteenths, 14 folds through 10 and 6 to 2. With the other rhythm types a number
// above 4 is left alone and shows size 1.
void FontAnimationBounceLocalized::OnRhythmBeat(int beatNum) {
  if (rhythmType == RhythmType::Eights || rhythmType == RhythmType::Sixteenths) {
    while (beatNum > 4) beatNum -= 4;
  }
  ShowFrame(beatNum >= 2 && beatNum <= 4 ? beatNum : 1);
}

void FontAnimationBounceLocalized::OnEnable() {
  // The source is chosen once here, so a new useBPM or rhythmType counts only after the next
  // enable.
  if (useBPM) {
    auto& beat = rhythmType == RhythmType::Thirtytwoth ? RhythmManager::OnRhythmThirtytwothChanged
                                                        : RhythmManager::OnRhythmQuartChanged;
    beat_ = beat.Subscribe([this](int n) { OnRhythmBeat(n); });
  } else {
    StartTimed();
  }
}

void FontAnimationBounceLocalized::OnDisable() {
  beat_ = {};
  StopTimed();
}

void FontAnimationBounceLocalized::ApplyFrame(int frame) {
  const float size = frameFontSizes[static_cast<std::size_t>(frame - 1)];
  if (animatedText) animatedText->style.fontSize = size;
  if (shadowText) shadowText->style.fontSize = size;
}

// --- beat colours -------------------------------------------------------------------------

void UIColorRhythmAnimation::Bind() {
  if (!image) {
    if (!text) {
      engine::Log::Error("UIColorRhythmAnimation : Element to animate not found");
      engine::Destroy(gameObject());
      return;
    }
    animateText = true;
  }
  // Update skips quarter 1 at first because currentColorQuart starts there, so its colour has to
  // be painted here.
  RhythmManager* rhythm = RhythmManager::Instance();
  Apply(rhythm ? rhythm->GetQuartColor(1) : GameData::GetColor(1));
}

void UIColorRhythmAnimation::Apply(engine::Color c) {
  if (animateText) {
    if (text) text->style.color = c;
  } else if (image) {
    image->color = c;
  }
}

void UIColorRhythmAnimation::ResetColor() { Apply(engine::Color::white()); }

void UIColorRhythmAnimation::Update() {
  RhythmManager* rhythm = RhythmManager::Instance();
  if (!rhythm) return;
  const int q = rhythm->GetCurrentQuart();
  if (q == currentColorQuart) return;
  engine::Color c;
  if (useBaseColors)
    c = rhythm->GetCurrentQuarColor(0);
  else
    c = q == 2 ? frame2Color : q == 3 ? frame3Color : q == 4 ? frame4Color : frame1Color;
  Apply(c);
  currentColorQuart = q;
}

// --- spinner, banner, sounds --------------------------------------------------------------

void RotatingUI::Update() {
  if (target) target->rect.rotation += rotationSpeed * engine::Time::deltaTime();
}

namespace {
void CollectImages(engine::Widget& w, std::vector<engine::Image*>& out) {
  if (auto* img = dynamic_cast<engine::Image*>(&w)) out.push_back(img);
  for (const auto& c : w.children()) CollectImages(*c, out);
}
}  // namespace

void AnimatedUI::Bind(engine::Widget& root) {
  if (!wrapper && !root.children().empty()) wrapper = root.children().front().get();
  if (!wrapper) return;
  wrapper->SetActive(false);
  wrapperImage = dynamic_cast<engine::Image*>(wrapper);
  images.clear();
  CollectImages(*wrapper, images);
}

void AnimatedUI::Tint(std::optional<engine::Color> color) {
  if (!color) return;
  // CollectImages puts the wrapper's own image in the list too; it is passed over here to keep its
  // colour.
  for (engine::Image* img : images)
    if (img != wrapperImage) img->color = *color;
}

void AnimatedUI::Show(bool state, std::optional<engine::Color> color) {
  if (!wrapper) return;
  if (!state) {
    wrapper->SetActive(false);
    return;
  }
  Tint(color);
  wrapper->SetActive(true);
}

// Each call hides the wrapper when its own time ends: after ShowFor(3) and another one second
// later, it vanishes at 3 seconds unless the first handle is stopped.
engine::RoutineHandle AnimatedUI::ShowFor(float seconds, std::optional<engine::Color> color) {
  return StartCoroutine(ShowForRoutine(seconds, color));
}

engine::Routine AnimatedUI::ShowForRoutine(float seconds, std::optional<engine::Color> color) {
  Show(true, color);
  co_await engine::WaitForSeconds(seconds);
  Show(false);
}

void AnimatedUI::HidePlayerUI() {
  if (wrapper) wrapper->SetActive(false);
  // Tint passes over this image, so the black remains when the banner is shown again.
  if (wrapperImage) wrapperImage->color = engine::Color::black();
}

std::vector<PreWarmSpawn> PreWarmSpawns(float maxSpawnTime, float maxMovementTime, float startingCharX,
                                        float endCharX) {
  std::vector<PreWarmSpawn> out;
  if (!(maxSpawnTime > 0.0f)) return out;  // would never advance
  constexpr int kMaxPreWarm = 8;
  for (int i = 1; i <= kMaxPreWarm; ++i) {
    const float t = maxSpawnTime * static_cast<float>(i);
    if (!(t < maxMovementTime)) break;
    // t is the travel time still left. With a spawn every 2 s, a 5 s trip and x from 0 to 10, t =
    // 2 gives x = 6 and t = 4 gives x = 2; the next t, 6, exceeds the trip and ends the loop.
    const float x = startingCharX + (1.0f - t / maxMovementTime) * (endCharX - startingCharX);
    out.push_back({x, t});
  }
  return out;
}

void SoundPlayer::Play(const engine::AudioClipPtr& clip) {
  if (!audioSource) return;
  audioSource->SetClip(clip);
  audioSource->Play();
}

}  // namespace slugrace
