#pragma once
// The four-frame animators of the interface: frames and colours on interface images and texts,
// locked to the beat or on their own timers.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"
#include "race/RhythmManager.h"

namespace slugrace {

// Colours of a text on the quarter step, as FourFrameColors does for sprites.
class FourFrameTextColor : public engine::Component {
 public:
  engine::Text* text = nullptr;
  int colorRhythmOffset = 0;
  bool useBaseColors = true;
  std::array<engine::Color, 4> frameColors{engine::Color::white(), engine::Color::white(), engine::Color::white(),
                                           engine::Color::white()};
  int currentColorQuart = -1;

  void Step();
  void ChangeColor(engine::Color color);
  void ResetColor() { ChangeColor(engine::Color::white()); }
  void DisableColorChange(engine::Color color) { ChangeColor(color); }

 protected:
  void OnEnable() override;
  void Update() override { Step(); }
};

// Four frames on an interface image: on the thirty-second step, or on its own timer with
// catch-up; optionally tinted with the palette colour of the frame.
class FourFrameAnimationUI : public engine::Component {
 public:
  engine::Image* image2D = nullptr;
  std::array<engine::Sprite, 4> frames;
  bool useBPM = false;
  bool unscaledTime = false;
  bool changeColor = false;
  RhythmType rhythmType = RhythmType::Thirtytwoth;
  float frameTime = 0.2f;
  float frameTimer = 0.0f;
  int quartNum = 1;
  int currentSpriteQuart = 1;

  // One frame with the given frame time (Update passes the scaled or unscaled one).
  void Advance(float deltaTime);
  void SetFrames(const engine::Sprite& f1, const engine::Sprite& f2, const engine::Sprite& f3,
                 const engine::Sprite& f4);
  void SetColor(engine::Color color);
  void OnRhythmBeat(int beatNum);

 protected:
  void Update() override;

 private:
  void Show(int step);
};

// Any number of frames on an interface image: one frame per change of the thirty-second
// step, or on its own timer.
class VarialbeFrameAnimationUI : public engine::Component {
 public:
  engine::Image* image2D = nullptr;
  std::vector<engine::Sprite> frames;
  bool useBPM = false;
  bool unscaledTime = false;
  bool changeColor = false;
  float frameTime = 0.2f;
  float frameTimer = 0.0f;
  int currentSpriteIndex = 0;
  int currentColor = 1;
  int currentSpriteQuart = 1;

  void Advance(float deltaTime);
  void SetFrames(std::vector<engine::Sprite> list);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void ShowAndAdvance(int colorId);
};

}  // namespace slugrace
