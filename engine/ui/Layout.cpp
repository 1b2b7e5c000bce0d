/*
 * Lays out children in two steps: MeasureLayout sizes a group from its children when fitContent is
 * set, and ArrangeChildren then writes anchors and positions, and in some modes sizes, into the
 * children's rects. Anchors or positions set on a child by hand are therefore overwritten at the
 * next arrangement. Inactive and destroyed children are skipped in both steps, so they take no
 * space.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

namespace engine {

// Three children 50 high with spacing 10 and padding 5 above and below give 10 + 150 + 20 = 180.
// Sizes count after the child's own scale, as they do in ArrangeChildren, so measuring and placing
// agree.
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

  // Padding is taken off again because slack is compared with the inner size. With an inner height
  // of 200 and an extent of 160, slack is 40, and middle alignment starts 20 down. Slack is
  // negative when the content is too long, so centred content then sticks out equally at both
  // ends.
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
    // The size must be set before it is read below, where it drives alignment and the pivot
    // offset.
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

int GridLayoutGroup::ActiveChildren() const {
  int n = 0;
  for (const auto& c : children()) n += c->activeSelf() && !c->destroyed();
  return n;
}

int GridLayoutGroup::ColumnCount(float width) const {
  int n = ActiveChildren();
  switch (constraint) {
    case Constraint::FixedColumnCount:
      return std::max(1, constraintCount);
    case Constraint::FixedRowCount: {
      int rows = std::max(1, constraintCount);
      // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
      return std::max(1, (n + rows - 1) / rows);
    }
    case Constraint::Flexible:
      break;
  }
  float inner = (width >= 0.0f ? width : size().x) - padding.left - padding.right;
  float step = cellSize.x + spacing.x;
  // A row of k cells has k - 1 gaps, so one extra spacing is added to make the division exact: an
  // inner width of 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. A step of zero or
  // less falls back to one column instead of dividing.
  int fit = step > 0.0f ? static_cast<int>((inner + spacing.x) / step) : 1;
  return std::max(1, fit);
}

int GridLayoutGroup::RowCount(float width) const {
  int n = ActiveChildren();
  if (constraint == Constraint::FixedRowCount) return std::max(1, constraintCount);
  int cols = ColumnCount(width);
  // ColumnCount is at least 1, so this cannot divide by zero; no children gives zero rows.
  return (n + cols - 1) / cols;
}

void GridLayoutGroup::MeasureLayout() {
  Widget::MeasureLayout();
  if (!fitContent) return;
  // Before placement the width is the rect's own size when its anchors do not stretch it.
  float width = rect.anchorMin.x == rect.anchorMax.x ? rect.sizeDelta.x : size().x;
  int rows = RowCount(width);
  rect.sizeDelta.y =
      padding.top + padding.bottom + (rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0.0f);
}

void GridLayoutGroup::ArrangeChildren() {
  int cols = ColumnCount();
  int rows = RowCount();
  float usedW = cols * cellSize.x + (cols - 1) * spacing.x;
  // Without the test, an empty grid would get a height of minus one spacing.
  float usedH = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0.0f;
  float innerW = size().x - padding.left - padding.right;
  float innerH = size().y - padding.top - padding.bottom;
  int h = HorizontalPart(childAlignment), v = VerticalPart(childAlignment);
  float offX = padding.left + (h == 1 ? (innerW - usedW) * 0.5f : h == 2 ? innerW - usedW : 0.0f);
  float offY = padding.top + (v == 1 ? (innerH - usedH) * 0.5f : v == 2 ? innerH - usedH : 0.0f);
  int i = 0;
  for (const auto& cp : children()) {
    Widget& c = *cp;
    if (!c.activeSelf() || c.destroyed()) continue;
    // The index counts placed children, so a hidden one leaves no hole. Cells fill row by row even
    // when the row count is the fixed one.
    int col = i % cols, row = i / cols;
    ++i;
    RectTransform& t = c.rect;
    t.anchorMin = t.anchorMax = {0.0f, 1.0f};
    t.sizeDelta = cellSize;
    float left = offX + col * (cellSize.x + spacing.x);
    float top = offY + row * (cellSize.y + spacing.y);
    // Anchored y points up while top grows downward, hence the minus. A cell of 100 at left 0 and
    // top 0 with a centred pivot lands on (50, -50).
    t.anchoredPosition = {left + t.pivot.x * cellSize.x, -(top + (1.0f - t.pivot.y) * cellSize.y)};
  }
}

}  // namespace engine
