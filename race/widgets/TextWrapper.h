#pragma once
// Show/hide wrappers around a panel: the panel object shown and hidden, its image tinted or
// faded; the text wrapper adds a bouncing text that it fills when shown (the race's win banner).
#include <string>

#include "engine/math/Color.h"
#include "engine/ui/Widgets.h"
#include "race/widgets/BeatWidgets.h"

namespace slugrace {

class BaseWrapper {
 public:
  virtual ~BaseWrapper() = default;
  engine::Widget* wrapper = nullptr;
  engine::Image* wrapperImage = nullptr;
  bool isActiveOnStart = false;
  bool init = false;

  virtual void OnCreate() {}
  virtual void Show();
  virtual void Hide();
  virtual void SetWrapperColor(engine::Color wrapperColor);
  // Tweens the image's alpha to `alpha` over `time` seconds.
  virtual void Fade(float alpha, float time);
  bool shown() const { return wrapper && wrapper->activeSelf(); }
};

class TextWrapper : public BaseWrapper {
 public:
  FontAnimationBounceLocalized* textAnimationField = nullptr;

  void OnCreate() override {}
  using BaseWrapper::Show;
  void Show(const std::string& text, engine::Color color);
  // Keeps the text's colour.
  void ChangeText(const std::string& text);
};

}  // namespace slugrace
