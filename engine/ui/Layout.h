#pragma once
#include "engine/render/Text.h"
#include "engine/ui/Widget.h"

namespace engine {

struct Padding {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

// Places its active children one after another, top to bottom (vertical) or left to right
// (horizontal), with spacing and padding. Children keep their own size along the main axis;
// across it they keep theirs too unless the group controls it (then they fill the inner width
// or height). With `fitContent` the group's own size along the main axis follows its content
// (a content-size fitter; that axis's anchors should then be equal); switch it off to keep the
// size it was given.
class LayoutGroup : public Widget {
 public:
  enum class Axis { Vertical, Horizontal };
  LayoutGroup(Axis axis, std::string name = {}) : Widget(std::move(name)), axis(axis) {}

  Axis axis;
  float spacing = 0.0f;
  Padding padding;
  TextAlignment childAlignment = TextAlignment::UpperLeft;
  bool controlChildWidth = false;
  bool controlChildHeight = false;
  bool fitContent = false;

  // Main-axis extent of the content with padding and spacing.
  float ContentExtent() const;
  void MeasureLayout() override;
  void ArrangeChildren() override;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  explicit VerticalLayoutGroup(std::string name = {}) : LayoutGroup(Axis::Vertical, std::move(name)) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  explicit HorizontalLayoutGroup(std::string name = {}) : LayoutGroup(Axis::Horizontal, std::move(name)) {}
};

// Places its active children in a grid of equal cells, row by row from the top-left. The column
// count is fixed, or (flexible) as many as fit the inner width. Cells take `cellSize`. With
// `fitContent` the group's height follows its rows.
class GridLayoutGroup : public Widget {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  using Widget::Widget;

  Vector2 cellSize{100.0f, 100.0f};
  Vector2 spacing;
  Padding padding;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  TextAlignment childAlignment = TextAlignment::UpperLeft;
  bool fitContent = false;

  // Columns and rows for the current children and width (the last laid-out width by default).
  int ColumnCount(float width = -1.0f) const;
  int RowCount(float width = -1.0f) const;
  void MeasureLayout() override;
  void ArrangeChildren() override;

 private:
  int ActiveChildren() const;
};

}  // namespace engine
