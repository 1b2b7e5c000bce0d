#pragma once
// The arithmetic of the snapping lists (the egg shop's and the pre-race picker's): one snap point
// per row of cards, the nearest point to where a drag left the content, and the eased step
// towards it; and the vertical scroll with its one-column grid that both lists are built on.
// The lists themselves hold their cards.
#include <functional>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {
class GridLayoutGroup;
class ScrollView;
class Widget;
}  // namespace engine

namespace slugrace::snaplist {

// Row i of `children` cards in `columns` columns sits at y = (cellHeight + spacing) * i + offset.
std::vector<engine::Vector2> RowPositions(int children, int columns, float cellHeight, float spacing, float offset);
// The offset that puts a row's middle in the middle of a view `viewHeight` tall.
float CentreOffset(float cellHeight, float viewHeight);
// The nearest point (the first of equal distances) and its index; the origin and -1 when empty.
engine::Vector2 FindClosest(engine::Vector2 start, const std::vector<engine::Vector2>& positions, int& index);
// One frame of the snap: y moves by min(1, 10 dt) of the way; true once within 0.001 of the target.
bool StepTowards(float& y, float targetY, float dt);

// A vertical scroll filling `owner` with a grid of cards hung from its top; `onDrag` and
// `onEndDrag` get the scroll's drags.
engine::GridLayoutGroup* AddSnappingScroll(engine::Widget& owner, engine::ScrollView*& scroll,
                                           std::function<void()> onDrag, std::function<void()> onEndDrag);

}  // namespace slugrace::snaplist
