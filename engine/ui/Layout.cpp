#include "engine/ui/Layout.h"

namespace engine {

float LayoutGroup::ContentExtent() const {
  bool vertical = axis == Axis::Vertical;
  float total = vertical ? padding.top + padding.bottom : padding.left + padding.right;
  int n = 0;
  for (const auto& c : children()) {
    if (!c->activeSelf() || c->destroyed()) continue;
    Vector2 s = c->rect.sizeDelta;
    total += (vertical ? s.y : s.x) * (vertical ? c->rect.localScale.y : c->rect.localScale.x);
    ++n;
  }
  if (n > 1) total += spacing * static_cast<float>(n - 1);
  return total;
}

void LayoutGroup::MeasureLayout() {
  Widget::MeasureLayout();  // nested groups fit first
  if (!fitContent) return;
  if (axis == Axis::Vertical) rect.sizeDelta.y = ContentExtent();
  else rect.sizeDelta.x = ContentExtent();
}

void LayoutGroup::ArrangeChildren() {
  bool vertical = axis == Axis::Vertical;
  Rect r = localRect();
  float innerW = r.width - padding.left - padding.right;
  float innerH = r.height - padding.top - padding.bottom;
  int h = HorizontalPart(childAlignment);  // 0 left, 1 centre, 2 right
  int v = VerticalPart(childAlignment);    // 0 top, 1 middle, 2 bottom

  float extent = ContentExtent() - (vertical ? padding.top + padding.bottom : padding.left + padding.right);
  float slack = (vertical ? innerH : innerW) - extent;
  float along = vertical ? (v == 1 ? slack * 0.5f : v == 2 ? slack : 0.0f)
                         : (h == 1 ? slack * 0.5f : h == 2 ? slack : 0.0f);
  // Cursor: distance from the top edge (vertical) or the left edge (horizontal).
  float cursor = (vertical ? padding.top : padding.left) + along;

  for (const auto& cp : children()) {
    Widget& c = *cp;
    if (!c.activeSelf() || c.destroyed()) continue;
    RectTransform& t = c.rect;
    t.anchorMin = t.anchorMax = {0.0f, 1.0f};  // measure from the top-left corner
    if (vertical && controlChildWidth) t.sizeDelta.x = innerW;
    if (!vertical && controlChildHeight) t.sizeDelta.y = innerH;
    Vector2 size{t.sizeDelta.x * t.localScale.x, t.sizeDelta.y * t.localScale.y};
    float left, top;
    if (vertical) {
      top = cursor;
      left = padding.left + (h == 1 ? (innerW - size.x) * 0.5f : h == 2 ? innerW - size.x : 0.0f);
      cursor += size.y + spacing;
    } else {
      left = cursor;
      top = padding.top + (v == 1 ? (innerH - size.y) * 0.5f : v == 2 ? innerH - size.y : 0.0f);
      cursor += size.x + spacing;
    }
    // The anchor reference is the parent's top-left corner; place the child's pivot.
    t.anchoredPosition = {left + t.pivot.x * size.x, -(top + (1.0f - t.pivot.y) * size.y)};
  }
  (void)r;
}

}  // namespace engine
