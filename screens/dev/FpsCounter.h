#pragma once
// The frame-rate and memory read-out over everything, with a button that steps the rendering
// quality through its three levels.
#include <string>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widgets.h"

namespace slugrace {

class FpsCounter : public engine::Component {
 public:
  float _hudRefreshRate = 1.0f;
  float _timer = 0.0f;
  float fontSize = 20.0f;
  std::string currFps;
  engine::Text* quality = nullptr;
  int index = 1;

  // Level names of 1, 2 and 3.
  static const char* QualityName(int level);
  void UI_Event_ChangeQuality();
  // What the overlay shows: the frame rate, then the system memory.
  std::string Label() const;
  // The overlay's font size for a screen height: fontSize × height / 1688, whole pixels.
  int FontSizeFor(int screenHeight) const;

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::EventSubscription gui_;
  int styleFontSize_ = 0;  // made once, on the first drawing pass
};

}  // namespace slugrace
