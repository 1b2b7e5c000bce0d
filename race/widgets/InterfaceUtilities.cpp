/*
 * Holds small helpers that do not depend on one another, apart from the counting text: its routine
 * asks CountStep once for a signed step, then adds it at a fixed interval until the end value is
 * reached. Both read the shared CountFPS and Duration, so changing these affects every count
 * started later.
 */
#include "race/widgets/InterfaceUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Application.h"

namespace slugrace {
namespace UsefulScripts {

int Utilities::CountFPS = 30;
float Utilities::Duration = 1.0f;

int Utilities::CountStep(int startingValue, int endValue) {
  // Taken in 64 bits because the gap between two ints can exceed an int.
  const std::int64_t diff = static_cast<std::int64_t>(endValue) - startingValue;
  if (diff == 0) return 0;
  const float steps = Duration * static_cast<float>(CountFPS);
  const float raw = static_cast<float>(diff) / steps;
  // No usable step count (0 or a negative duration): jump to the end in one step.
  if (!(steps > 0.0f) || !std::isfinite(raw)) {
    return static_cast<int>(std::clamp<std::int64_t>(diff, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
  }
  // From 0 to 100 in 30 steps, 3.33 becomes 4, so the count ends after 25 steps, about 0.83 s.
  // Rounding towards zero could give a step of 0 and a count that never ends.
  const float rounded = diff < 0 ? std::floor(raw) : std::ceil(raw);
  return static_cast<int>(std::clamp<double>(rounded, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

engine::Routine Utilities::CountTextRoutine(engine::Text* text, int startingValue, int endValue,
                                            std::string attachedEndtext) {
  const float wait = 1.0f / static_cast<float>(std::max(CountFPS, 1));
  const std::int64_t step = CountStep(startingValue, endValue);
  std::int64_t previous = startingValue;
  while (startingValue < endValue ? previous < endValue : previous > endValue) {
    // The last step is cut to land on endValue: counting 0 to 70 by 3, it goes from 69 to 70, not
    // 72.
    previous = startingValue < endValue ? std::min<std::int64_t>(previous + step, endValue)
                                        : std::max<std::int64_t>(previous + step, endValue);
    if (text) text->text = std::to_string(previous) + attachedEndtext;
    co_await engine::WaitForSeconds(wait);
  }
}

engine::AnimationCurve Utilities::ScaleCurve(const engine::AnimationCurve& curve, float maxX, float maxY) {
  engine::AnimationCurve out;
  out.keys.reserve(curve.keys.size());
  for (engine::Keyframe k : curve.keys) {
    k.value = k.value * maxY;
    k.time = k.time * maxX;
    // A tangent is value over time, so both factors act on it: with maxX 2 and maxY 10, a slope of
    // 1 becomes 5. maxX must not be 0.
    k.inTangent = k.inTangent * maxY / maxX;
    k.outTangent = k.outTangent * maxY / maxX;
    out.keys.push_back(k);
  }
  return out;
}

engine::AnimationCurve Utilities::NormalizeCurve(const engine::AnimationCurve& curve, float maxX, float maxY) {
  engine::AnimationCurve out;
  out.keys.reserve(curve.keys.size());
  for (engine::Keyframe k : curve.keys) {
    k.value = k.value / maxY;
    k.time = k.time / maxX;
    k.inTangent = k.inTangent / maxY * maxX;
    k.outTangent = k.outTangent / maxY * maxX;
    out.keys.push_back(k);
  }
  return out;
}

}  // namespace UsefulScripts

void ToggleButtonActivator::Set(bool isOn) {
  if (OnGraphicContainer) OnGraphicContainer->SetActive(isOn);
  if (OffGraphicContainer) OffGraphicContainer->SetActive(!isOn);
  if (toggle) toggle->SetIsOn(isOn);
}

void SetVersionText::Start() {
  if (versionText) versionText->text = "V" + engine::Application::version();
}

engine::Vector2 AnchoredScreenPoint(int screenWidth, int screenHeight, float screenPositionXToAnchor,
                                    bool fromEndOfScreen) {
  const float x = fromEndOfScreen ? static_cast<float>(screenWidth) - screenPositionXToAnchor : screenPositionXToAnchor;
  // Integer division drops the remainder: a height of 1000 gives 333.
  return {x, static_cast<float>(screenHeight / 3)};
}

}  // namespace slugrace
