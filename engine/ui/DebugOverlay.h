#pragma once
// Immediate-mode drawing over everything, for developer read-outs (frame rate, the on-screen log).
// Each drawing pass raises onGUI; its handlers place labels in screen pixels measured from the
// top-left corner, y down, as such overlays are written. Nothing is kept between passes.
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/render/Rect.h"
#include "engine/render/Text.h"

namespace engine {

class Renderer;

struct OverlayStyle {
  int fontSize = 14;  // pixels
  TextAlignment alignment = TextAlignment::UpperLeft;
  Color textColor = Color::white();
  bool box = true;  // a translucent dark box behind the text
  Color boxColor{0.0f, 0.0f, 0.0f, 0.55f};
  float padding = 4.0f;
};

class DebugOverlay {
 public:
  static Event<>& onGUI();
  // During a pass: a label in `rect` (x, y from the top-left, pixels).
  static void Label(const Rect& rect, std::string text, const OverlayStyle& style = {});
  // One pass: raises onGUI, draws what it placed, forgets it. Returns the labels drawn.
  static int Render(Renderer& renderer);
};

}  // namespace engine
