/*
 * Finds layout problems by measuring text as it would be drawn. CheckLayout gives each active
 * canvas the screen size and lays it out, Collect walks its widgets and records every visible text
 * in screen pixels, and the records are then tested one by one against their limits and in pairs
 * for overlap. The canvases are changed by this: they keep the size they were given.
 */
#include "engine/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "engine/render/RichText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// One visible text, measured. The pointers are borrowed from the canvases, so a record must not
// outlive the check.
struct Seen {
  const Canvas* canvas;
  const Text* text;
  Rect box;   // glyphs, screen pixels
  Rect own;   // its rectangle, screen pixels
  float fontPixels;
};

std::string Where(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.0f,%.0f %.0fx%.0f]", static_cast<double>(r.x), static_cast<double>(r.y),
                static_cast<double>(r.width), static_cast<double>(r.height));
  return buf;
}

std::string Name(const Seen& s) {
  std::string shown = s.text->text;
  for (char& c : shown)
    if (c == '\n') c = '|';
  // Keeps messages short: anything over 40 bytes becomes 37 plus three dots.
  if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
  return s.canvas->name() + "/" + s.text->name() + " \"" + shown + "\"";
}

// The alpha the canvas draws a widget with: its colour times every group above it.
float DrawnAlpha(const Text& t) {
  float a = t.style.color.a;
  for (const Widget* w = &t; w; w = w->parent()) a *= w->groupAlpha();
  return a;
}

// Rich text is reduced to the text of its runs, so the markup does not count towards the measured
// size.
std::string PlainText(const Text& t) {
  if (!t.richText) return t.text;
  std::string plain;
  for (const RichRun& run : ParseRichText(t.text, t.style)) plain += run.text;
  return plain;
}

Affine2 CanvasToScreen(const Canvas& c) {
  const float s = c.scaleFactor();
  // At scale 2 with the screen rectangle's corner at (100, 0), canvas point (10, 20) lands on
  // (120, 40).
  return Affine2{s, 0, 0, s, c.screenRect().x, c.screenRect().y};
}

// Clipped away by a mask above it: a scrolled-out row is not on screen.
bool HiddenByMask(const Text& t) {
  const Rect own = t.canvasRect();
  // Starts at the parent because a text's own clipping applies to its children. A text that a mask
  // cuts in part still counts as visible.
  for (const Widget* w = t.parent(); w; w = w->parent())
    if (w->clipsChildren() && !w->canvasRect().Overlaps(own)) return true;
  return false;
}

bool Inside(const Rect& inner, const Rect& outer, float tol) {
  return inner.x >= outer.x - tol && inner.y >= outer.y - tol && inner.xMax() <= outer.xMax() + tol &&
         inner.yMax() <= outer.yMax() + tol;
}

// The smaller of the two overlaps, negative when the boxes are apart on either axis. Boxes sharing
// an area 50 wide and 1 high give 1, which the default tolerance of 2 lets pass.
float OverlapDepth(const Rect& a, const Rect& b) {
  const float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
  const float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
  return std::min(w, h);
}

// A shadow is the same text, the same size, a little offset.
bool IsShadowPair(const Seen& a, const Seen& b) {
  if (a.text->text != b.text->text) return false;
  if (std::fabs(a.fontPixels - b.fontPixels) > 0.5f) return false;
  // A fifth of the font size, but at least 4 pixels: text of 40 pixels allows an offset of 8.
  const float reach = std::max(4.0f, 0.2f * a.fontPixels);
  return std::fabs(a.box.x - b.box.x) <= reach && std::fabs(a.box.y - b.box.y) <= reach;
}

void Collect(Renderer& renderer, Canvas& canvas, Widget& w, std::vector<Seen>& out) {
  // An inactive widget hides its whole subtree, whereas a text that fails the tests below is
  // skipped alone and its children are still visited.
  if (!w.activeSelf()) return;
  if (auto* t = dynamic_cast<Text*>(&w); t && !t->destroyed() && DrawnAlpha(*t) > 0.02f && !HiddenByMask(*t)) {
    const Rect box = TextScreenBox(renderer, canvas, *t);
    if (box.width > 0 && box.height > 0) {
      const Affine2 m = CanvasToScreen(canvas) * t->canvasTransform();
      // The determinant is the area scale, so its root is the length scale: 2 by 2 gives 4, then
      // 2. The absolute value covers mirrored widgets.
      const float scale = std::sqrt(std::fabs(m.Determinant()));
      out.push_back({&canvas, t, box, TransformBounds(t->localRect(), m), t->style.fontSize * scale});
    }
  }
  for (const auto& child : w.children()) Collect(renderer, canvas, *child, out);
}

}  // namespace

Rect TextScreenBox(Renderer& renderer, const Canvas& canvas, const Text& text) {
  const std::string plain = PlainText(text);
  if (plain.empty()) return {};
  const Rect r = text.localRect();
  const Vector2 need = renderer.MeasureText(plain, text.style.fontSize, text.style.bold,
                                            text.style.wrap ? r.width : 0.0f, text.style.font);
  const int h = HorizontalPart(text.style.alignment), v = VerticalPart(text.style.alignment);
  // The box may pass the rectangle's edges: a centred text 300 wide in a rectangle of 200 starts
  // 50 to its left. With y up, top alignment measures down from yMax.
  const float x = h == 0 ? r.x : h == 1 ? r.x + (r.width - need.x) * 0.5f : r.xMax() - need.x;
  const float y = v == 0 ? r.yMax() - need.y : v == 1 ? r.y + (r.height - need.y) * 0.5f : r.y;
  return TransformBounds({x, y, need.x, need.y}, CanvasToScreen(canvas) * text.canvasTransform());
}

std::vector<LayoutProblem> CheckLayout(Renderer& renderer, const std::vector<Canvas*>& canvases, const Rect& screen,
                                       const LayoutCheckOptions& options) {
  std::vector<Seen> seen;
  for (Canvas* c : canvases) {
    if (!c || !c->activeSelf()) continue;
    c->SetScreenSize(static_cast<int>(screen.width), static_cast<int>(screen.height));
    c->UpdateLayout();
    Collect(renderer, *c, *c, seen);
  }
  const float tol = options.tolerance;
  std::vector<LayoutProblem> problems;
  for (const Seen& s : seen) {
    if (!Inside(s.box, screen, tol))
      problems.push_back({LayoutProblem::Kind::OutsideScreen,
                          Name(s) + " at " + Where(s.box) + " leaves the screen " + Where(screen)});
    // Sizes are compared rather than edges, so one test serves every alignment.
    if (s.box.width > s.own.width + tol || s.box.height > s.own.height + tol)
      problems.push_back({LayoutProblem::Kind::OutsideOwnRect,
                          Name(s) + " needs " + Where(s.box) + ", more than its rectangle " + Where(s.own)});
  }
  // Starting j after i compares each pair once and keeps a text from being matched with itself.
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      if (OverlapDepth(seen[i].box, seen[j].box) <= tol || IsShadowPair(seen[i], seen[j])) continue;
      problems.push_back({LayoutProblem::Kind::Overlap, Name(seen[i]) + " at " + Where(seen[i].box) + " covers " +
                                                            Name(seen[j]) + " at " + Where(seen[j].box)});
    }
  return problems;
}

std::vector<LayoutProblem> CheckLayout(Renderer& renderer, const UIEventSystem& events, const Rect& screen,
                                       const LayoutCheckOptions& options) {
  return CheckLayout(renderer, events.canvases(), screen, options);
}

std::string Describe(const std::vector<LayoutProblem>& problems) {
  std::string out;
  for (const LayoutProblem& p : problems) out += p.message + "\n";
  return out;
}

}  // namespace engine
