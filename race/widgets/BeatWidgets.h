#pragma once
// Interface widgets that move with the beat clock or on their own timers: bouncing and
// font-changing texts with a shadow, beat-coloured images, a spinner, a timed banner and a
// three-clip sound player.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/Widgets.h"
#include "race/RhythmManager.h"

namespace slugrace {

// A text drawn twice: the text and a shadow copy offset down-left by 4 % of the font size.
class ShadowedTextAnimation : public engine::Component {
 public:
  engine::Text* animatedText = nullptr;
  engine::Text* shadowText = nullptr;
  bool useBPM = true;
  bool unscaledTime = false;
  RhythmType rhythmType = RhythmType::Quarts;
  float speed = 0.1f;  // seconds per frame in timed mode

  void SetText(const std::string& text, std::optional<engine::Color> color = std::nullopt);
  void SetColor(engine::Color color);
  engine::Color GetColor() const;
  float GetSize() const;
  void SetAlignment(engine::TextAlignment anchor);
  // The frame (1..4) shown now.
  int frame() const { return frame_; }

 protected:
  // Shows frame 1..4 (a font or a size) on text and shadow.
  virtual void ApplyFrame(int frame) = 0;
  void ShowFrame(int frame) {
    frame_ = frame;
    ApplyFrame(frame);
  }
  void SetBothSizes(float size, std::optional<engine::Vector2> shadowPosition);
  engine::Routine TimedFrames();
  void StartTimed();
  void StopTimed();

  engine::RoutineHandle animationRoutine;

 private:
  int frame_ = 1;
};

// Changes among four fonts on a timer. In beat mode (the default) it changes nothing.
class FontAnimation : public ShadowedTextAnimation {
 public:
  std::array<std::string, 4> fonts;  // font1..font4

  void SetSize(float size, std::optional<engine::Vector2> shadowPosition = std::nullopt) {
    SetBothSizes(size, shadowPosition);
  }
  // Switched off by the menu buttons when they are disabled.
  void SetAnimationEnabled(bool enabled);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void ApplyFrame(int frame) override;
};

// Bounces the font size: size, size + d, size − d, size + 2d with d = 2 % of the size.
class FontAnimationBounceLocalized : public ShadowedTextAnimation {
 public:
  std::array<float, 4> frameFontSizes{120.0f, 122.0f, 118.0f, 124.0f};

  void SetSize(float size, std::optional<engine::Vector2> shadowPosition = std::nullopt);
  // Beat numbers 2, 3, 4 show sizes 2, 3, 4; anything else size 1. Eighths and sixteenths
  // are folded into 1..4 first.
  void OnRhythmBeat(int beatNum);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void ApplyFrame(int frame) override;

 private:
  engine::EventSubscription beat_;
};

// Tints an image (or, without one, a text) with the colour of the current quarter beat.
class UIColorRhythmAnimation : public engine::Component {
 public:
  bool useBaseColors = true;
  engine::Color frame1Color, frame2Color, frame3Color, frame4Color;
  engine::Image* image = nullptr;
  engine::Text* text = nullptr;
  bool animateText = false;
  int currentColorQuart = 1;

  // Takes the element and gives it the first quarter's colour; with neither an image nor a
  // text it logs and removes its object. Call once the element is set.
  void Bind();
  void ResetColor();

  void Update() override;

 private:
  void Apply(engine::Color c);
};

// Turns a widget about the view axis at a steady speed.
class RotatingUI : public engine::Component {
 public:
  engine::Widget* target = nullptr;
  float rotationSpeed = 10.0f;  // degrees per second
  void Update() override;
};

// A banner wrapper shown for a state or for a while, its images tinted.
class AnimatedUI : public engine::Component {
 public:
  engine::Widget* wrapper = nullptr;
  engine::Image* wrapperImage = nullptr;
  std::vector<engine::Image*> images;

  // Without a wrapper the first child of root is used; hides it and collects its images.
  void Bind(engine::Widget& root);
  void Show(bool state, std::optional<engine::Color> color = std::nullopt);
  engine::RoutineHandle ShowFor(float seconds, std::optional<engine::Color> color = std::nullopt);
  void HidePlayerUI();

 private:
  void Tint(std::optional<engine::Color> color);
  engine::Routine ShowForRoutine(float seconds, std::optional<engine::Color> color);
};

// The positions and travel times of the characters already under way when the menu opens:
// one every maxSpawnTime seconds back, while shorter than maxMovementTime, at most 8.
struct PreWarmSpawn {
  float x;
  float moveTime;
};
std::vector<PreWarmSpawn> PreWarmSpawns(float maxSpawnTime, float maxMovementTime, float startingCharX,
                                        float endCharX);

// Plays one of three clips on its source (buttons and animation events).
class SoundPlayer : public engine::Component {
 public:
  engine::AudioSource* audioSource = nullptr;
  engine::AudioClipPtr E, S, G;
  void Play_E() { Play(E); }
  void Play_S() { Play(S); }
  void Play_G() { Play(G); }

 private:
  void Play(const engine::AudioClipPtr& clip);
};

}  // namespace slugrace
