/*
 * Builds six labelled sliders from the current settings and writes each moved value straight back
 * into the GameSettings object it was given. SliderValue and ApplySlider are the two directions of
 * one mapping, so a change to a case in one needs the matching change in the other. That mapping
 * counts sliders from 1, while the names, ranges and widget arrays count from 0.
 */
#include "screens/dev/SettingsTester.h"

#include <cmath>
#include <cstdio>

#include "race/ScreenWidgets.h"
#include "race/SlugRaceView.h"

namespace slugrace {

namespace {
// Slider ranges: around each setting's default, wide enough to feel the change.
constexpr float kRowHeight = 92.0f;
const engine::Color kInk{0.24f, 0.16f, 0.2f, 1.0f};
struct Range {
  float min, max;
};
// Same order as SliderNames, so entry 0 belongs to slider 1. The last range is a slowdown: 1
// stands for a multiplier of 1, and 200 for 1 / 200 = 0.005.
constexpr std::array<Range, SettingsTester::kSliders> kRanges{
    {{0.0f, 40.0f}, {0.0f, 20.0f}, {0.0f, 10.0f}, {0.0f, 1000.0f}, {0.0f, 10.0f}, {1.0f, 200.0f}}};
}  // namespace

const std::array<const char*, SettingsTester::kSliders>& SettingsTester::SliderNames() {
  static const std::array<const char*, kSliders> names{"TRACE SPEED CAP", "SPEED HEALTH LOSS CAP", "(UNUSED)",
                                                       "STAMINA RECOVER MIN", "HEALTH RECOVER TIME",
                                                       "RACE SLOWDOWN"};
  return names;
}

std::string SettingsTester::ValueText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

// A number without a case, such as 3, changes nothing.
void SettingsTester::ApplySlider(GameSettings& s, int slider, float value) {
  switch (slider) {
    case 1: s.slugTraceSpeedCapRuntime = value; break;
    case 2: s.rawSpeedHealtLossCap = value; break;
    case 4: s.staminaRecoverUnscaledMin = value; break;
    case 5: s.healtRecoverTime = value; break;
    case 6:
      // A race at infinite speed is no race: 0 keeps the last multiplier.
      if (value != 0.0f && std::isfinite(value)) s.raceSpeedMultiplier = 1.0f / value;
      break;
    default: break;
  }
}

float SettingsTester::SliderValue(const GameSettings& s, int slider) {
  switch (slider) {
    case 1: return s.slugTraceSpeedCapRuntime;
    case 2: return s.rawSpeedHealtLossCap;
    case 4: return s.staminaRecoverUnscaledMin;
    case 5: return s.healtRecoverTime;
    // The inverse of case 6 in ApplySlider: a multiplier of 0.25 shows as 4.0, and moving the
    // slider to 5 stores 0.2. A zero multiplier shows as 0 instead of being divided by.
    case 6: return s.raceSpeedMultiplier != 0.0f ? 1.0f / s.raceSpeedMultiplier : 0.0f;
    default: return 0.0f;
  }
}

SettingsTester::SettingsTester(engine::Widget& parent, GameSettings& settings, const engine::SpriteAtlas* atlas)
    : settings_(settings) {
  // Index i picks the array entries and the row, n picks the setting: i = 5 gives n = 6 and a row
  // top of -460.
  for (int i = 0; i < kSliders; ++i) {
    const int n = i + 1;
    const float top = -static_cast<float>(i) * kRowHeight;
    engine::Text* name = AddScreenLabel(parent, "SliderName", {0.5f, 1}, {0, top}, {600, 40}, 26);
    name->text = SliderNames()[static_cast<std::size_t>(i)];
    name->style.alignment = engine::TextAlignment::MiddleLeft;
    name->style.color = kInk;
    name->style.shadow = false;
    auto* slider = parent.Add<engine::Slider>("Slider" + std::to_string(n));
    slider->rect.AnchorAt({0.5f, 1}, {-60, top - 48}, {480, 34});
    slider->sprite = ResolveSprite(atlas, "art/ui/bar_back.png");
    slider->type = engine::Image::Type::Sliced;
    auto* fill = slider->Add<engine::Image>("Fill");
    fill->sprite = ResolveSprite(atlas, "art/ui/bar_fill.png");
    fill->type = engine::Image::Type::Sliced;
    fill->raycast = false;
    fill->rect.sizeDelta = {0, 0};  // the slider stretches it to the value
    slider->fillRect = fill;
    auto* handle = slider->Add<engine::Image>("Handle");
    handle->sprite = ResolveSprite(atlas, "art/ui/button_round.png");
    handle->rect.sizeDelta = {48, 14};  // as tall as the bar plus a little
    handle->preserveAspect = true;
    handle->raycast = false;
    slider->handleRect = handle;
    const Range r = kRanges[static_cast<std::size_t>(i)];
    slider->minValue = r.min;
    slider->maxValue = r.max;
    engine::Text* value = AddScreenLabel(parent, "SliderValue", {0.5f, 1}, {250, top - 48}, {120, 40}, 28);
    value->style.color = kInk;
    value->style.shadow = false;
    const float now = SliderValue(settings_, n);
    // Set before the listener below is added, so building the panel writes nothing back to the
    // settings.
    slider->SetValue(now, false);
    value->text = ValueText(now);
    // The listener keeps raw pointers to this object and to the value label, so both must live as
    // long as the slider can report a change.
    slider->onValueChanged.Add([this, n, value](float v) {
      value->text = ValueText(v);
      ApplySlider(settings_, n, v);
    });
    valueTexts[static_cast<std::size_t>(i)] = value;
    sliders[static_cast<std::size_t>(i)] = slider;
  }
}

}  // namespace slugrace
