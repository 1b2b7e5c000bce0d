#pragma once
// A label for texts of any length, such as player names: drawn at its largest size when it
// fits its box, else on two lines when the box is tall enough, else smaller, down to a floor;
// measured with the real font.
#include <string>

#include "engine/ui/Widgets.h"

namespace slugrace {

class FitText : public engine::Text {
 public:
  using engine::Text::Text;
  float maxFontSize = 32.0f;
  float minFontSize = 10.0f;
  bool allowTwoLines = true;

  void Draw(engine::UIDrawContext& ctx) override;
  // Sets the font size (and wrap) for the current text and box.
  void Fit(engine::Renderer& renderer);

 private:
  std::string fittedText_;
  engine::Vector2 fittedSize_;
  float fittedMax_ = 0.0f;
};

}  // namespace slugrace
