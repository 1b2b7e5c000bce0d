#pragma once
// An interface image that runs four frames on its own unscaled timer, optionally tinting each
// frame with the game's palette colour of that frame. The slug buttons, the roster button and
// the details panel draw heads, stars and button frames with it; being a widget it ticks with
// its canvas, so a list of cloned buttons needs no game object per button.
#include <array>

#include "engine/ui/Widgets.h"
#include "model/MData.h"

namespace slugrace {

class FourFrameImage : public engine::Image {
 public:
  using engine::Image::Image;

  std::array<engine::Sprite, 4> frames;
  float frameTime = 0.15f;
  bool changeColor = false;  // palette colour per frame instead of `color`

  // New frames, shown from frame 1.
  void SetFrames(const std::array<engine::Sprite, 4>& f);
  // The four sprites of an animations-database entry.
  void SetFrames(const CatalogBaseAsset& asset);
  // Frame 1..4 currently shown.
  int currentFrame() const { return step_ + 1; }
  void Advance(float dt);
  void Tick(float dt) override { Advance(dt); }

 private:
  void Show();
  float timer_ = 0.0f;
  int step_ = 0;
};

}  // namespace slugrace
