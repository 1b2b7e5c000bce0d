#pragma once
// The experience bar of the results recap and the hub's header: the level number on a star and a
// trough whose fill shows the way to the next level. Levels are real numbers (3.25: level 3, a
// quarter of the way to 4), as the experience curve gives them.
#include "engine/core/Routine.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

class XpProgressBar : public engine::Widget {
 public:
  // Seconds one whole level takes to fill in the animation.
  static constexpr float kSecondsPerLevel = 0.5f;

  // Without an atlas the pieces are plain colours (tests).
  explicit XpProgressBar(const engine::SpriteAtlas* atlas = nullptr, std::string name = "XpProgressBar");
  ~XpProgressBar() override;

  // Shows floor(level) and fills fullProgressWidth × the fraction.
  void SetLevel(float level);
  // Fills the rest of each level up to nextLevel, starting again from empty at each new level.
  engine::Routine SetLevelAnimationRoutine(float currentLevel, float nextLevel);

  engine::Text* levelText = nullptr;
  engine::Image* progressRectTransform = nullptr;  // the fill; its width shows the progress
  float fullProgressWidth = 240.0f;

 private:
  void TweenWidth(float width, float seconds);
};

}  // namespace slugrace
