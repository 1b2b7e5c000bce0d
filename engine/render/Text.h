#pragma once
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct TextStyle {
  float fontSize = 24.0f;  // in the units of the rect the text is drawn in
  bool bold = false;
  std::string font;  // a font file; empty: DejaVu Sans (Bold with `bold`)
  Color color = Color::white();
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool shadow = false;
  Color shadowColor{0.0f, 0.0f, 0.0f, 0.5f};
  Vector2 shadowOffset{2.0f, -2.0f};  // same units as fontSize
  bool wrap = false;  // break lines at words to fit the rect's width
};

// 0 left, 1 centre, 2 right; and 0 top, 1 middle, 2 bottom.
inline int HorizontalPart(TextAlignment a) { return static_cast<int>(a) % 3; }
inline int VerticalPart(TextAlignment a) { return static_cast<int>(a) / 3; }

}  // namespace engine
