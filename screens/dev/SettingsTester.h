#pragma once
// The tuning panel: six sliders that change race settings while the game runs (the third has
// no setting). The changes last until the application ends.
#include <array>
#include <string>

#include "engine/ui/Widgets.h"
#include "model/GameSettings.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

class SettingsTester {
 public:
  static constexpr int kSliders = 6;
  // What each slider tunes, for its label.
  static const std::array<const char*, kSliders>& SliderNames();
  // "0.0": one decimal.
  static std::string ValueText(float value);
  // Slider n (1..6) moved to value: the setting it tunes takes it (the sixth as its reciprocal,
  // and a value of 0 leaves the setting alone rather than dividing by zero).
  static void ApplySlider(GameSettings& settings, int slider, float value);
  // The value slider n shows for the current settings.
  static float SliderValue(const GameSettings& settings, int slider);

  // Builds the sliders under `parent` from the current settings.
  SettingsTester(engine::Widget& parent, GameSettings& settings, const engine::SpriteAtlas* atlas);

  std::array<engine::Text*, kSliders> valueTexts{};
  std::array<engine::Slider*, kSliders> sliders{};

 private:
  GameSettings& settings_;
};

}  // namespace slugrace
