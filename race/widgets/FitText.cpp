/*
 * Chooses the font size just before drawing, by measuring the text from the largest size down, one
 * unit at a time, until it fits the box.
 */
#include "race/widgets/FitText.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace slugrace {

namespace {
// Glyphs do not scale quite evenly with the size: keep a little room.
constexpr float kRoom = 0.96f;
}  // namespace

void FitText::Fit(engine::Renderer& renderer) {
  // Font and bold are not compared, so changing them alone keeps the old fit.
  if (text == fittedText_ && size().x == fittedSize_.x && size().y == fittedSize_.y && maxFontSize == fittedMax_)
    return;
  fittedText_ = text;
  fittedSize_ = size();
  fittedMax_ = maxFontSize;
  style.fontSize = maxFontSize;
  style.wrap = false;
  const float w = size().x * kRoom;
  const float h = size().y * kRoom;
  if (text.empty() || w <= 0.0f || h <= 0.0f) return;
  for (float f = maxFontSize; f >= minFontSize; f -= 1.0f) {
    const engine::Vector2 line = renderer.MeasureText(text, f, style.bold, 0.0f, style.font);
    if (line.x <= w && line.y <= h) {
      style.fontSize = f;
      return;
    }
    // Two lines at this size win over one line at a smaller size. Without a space there is nowhere
    // to wrap.
    if (allowTwoLines && text.find(' ') != std::string::npos) {
      const engine::Vector2 lines = renderer.MeasureText(text, f, style.bold, size().x, style.font);
      // A wrapped measure can report the whole wrap width.
      if (lines.x <= size().x && lines.y <= h) {
        style.fontSize = f;
        style.wrap = true;
        return;
      }
    }
  }
  // At the floor the text may still overflow its box.
  style.fontSize = minFontSize;
}

void FitText::Draw(engine::UIDrawContext& ctx) {
  Fit(ctx.renderer);
  engine::Text::Draw(ctx);
}

}  // namespace slugrace
