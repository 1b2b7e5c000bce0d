/*
 * Runs the overlay in passes: Render empties a shared static list, raises onGUI so that handlers
 * fill it through Label, then draws the labels in the order they were placed. A label added
 * between passes is lost to the clear at the start of the next one.
 */
#include "engine/ui/DebugOverlay.h"

#include "engine/render/Renderer.h"

namespace engine {
namespace {

struct Label {
  Rect rect;
  std::string text;
  OverlayStyle style;
};

std::vector<Label>& Pending() {
  static std::vector<Label> labels;
  return labels;
}

}  // namespace

Event<>& DebugOverlay::onGUI() {
  static Event<> event;
  return event;
}

void DebugOverlay::Label(const Rect& rect, std::string text, const OverlayStyle& style) {
  Pending().push_back({rect, std::move(text), style});
}

int DebugOverlay::Render(Renderer& renderer) {
  Pending().clear();
  onGUI().Invoke();
  // Inside this class the plain name Label finds the method, so the type needs the struct keyword.
  std::vector<struct Label> labels;
  labels.swap(Pending());
  // On a screen 600 high, a label at y 10 and 20 tall gets its lower edge at 600 - 10 - 20 = 570.
  float h = static_cast<float>(renderer.height());
  for (const auto& l : labels) {
    // Top-left, y-down rectangles to the renderer's lower-left, y-up screen.
    Rect screen{l.rect.x, h - l.rect.y - l.rect.height, l.rect.width, l.rect.height};
    if (l.style.box) renderer.FillScreenRect(screen, l.style.boxColor);
    TextStyle ts;
    ts.fontSize = static_cast<float>(l.style.fontSize);
    ts.color = l.style.textColor;
    ts.alignment = l.style.alignment;
    ts.wrap = true;
    float p = l.style.padding;
    Rect inner{screen.x + p, screen.y + p, screen.width - 2 * p, screen.height - 2 * p};
    renderer.SetClip(&screen);
    renderer.DrawText(l.text, ts, inner, Affine2::Identity(), 1.0f);
    renderer.SetClip(nullptr);
  }
  return static_cast<int>(labels.size());
}

}  // namespace engine
