/*
 * Samples the frame rate at intervals and draws it with the memory size through the debug overlay.
 * Update refreshes the text, and the subscription made in OnEnable draws it on each overlay pass
 * until OnDisable drops it.
 */
#include "screens/dev/FpsCounter.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/render/Screen.h"
#include "engine/ui/DebugOverlay.h"

namespace slugrace {

const char* FpsCounter::QualityName(int level) {
  switch (level) {
    case 1: return "VeryLow";
    case 2: return "Low";
    case 3: return "Medium";
    default: return "";
  }
}

void FpsCounter::Start() {
  if (quality) quality->text = std::to_string(engine::Device::QualityLevel());
}

void FpsCounter::Update() {
  const float now = engine::Time::unscaledTime();
  if (now <= _timer) return;
  const float dt = engine::Time::unscaledDeltaTime();
  // This is the rate of the one frame that falls on the refresh, not an average: a frame of 0.016
  // seconds reads 62. A zero frame time reads 0.
  currFps = "FPS: " + std::to_string(dt > 0.0f ? static_cast<int>(1.0f / dt) : 0);
  _timer = now + _hudRefreshRate;
}

std::string FpsCounter::Label() const {
  return currFps + "\n MEM: " + std::to_string(engine::Device::SystemMemoryMB());
}

int FpsCounter::FontSizeFor(int screenHeight) const {
  // A screen 844 high halves the default size of 20 to 10.
  return static_cast<int>(fontSize * static_cast<float>(screenHeight) / 1688.0f);
}

void FpsCounter::OnEnable() {
  gui_ = engine::DebugOverlay::onGUI().Subscribe([this] {
    // Zero means not yet worked out. The minimum of 1 keeps a tiny screen from giving zero again,
    // and a later change of height has no effect.
    if (styleFontSize_ == 0) styleFontSize_ = std::max(1, FontSizeFor(engine::Screen::height()));
    engine::OverlayStyle style;
    style.fontSize = styleFontSize_;
    engine::DebugOverlay::Label({5.0f, 20.0f, 500.0f, 200.0f}, Label(), style);
  });
}

void FpsCounter::OnDisable() { gui_.Reset(); }

void FpsCounter::UI_Event_ChangeQuality() {
  // Steps 1, 2, 3 and then back to 1.
  index = index >= 3 ? 1 : index + 1;
  engine::Device::SetQualityLevel(index);
  if (quality) quality->text = QualityName(index);
}

}  // namespace slugrace
