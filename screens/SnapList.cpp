/*
 * Works out where a snapping list may rest and moves it there, and builds the scroll such a list
 * uses. A list computes its row points once its cards are known, picks the closest when a drag
 * ends, then steps towards it frame by frame until told it has arrived.
 */
#include "screens/SnapList.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

namespace slugrace::snaplist {

std::vector<engine::Vector2> RowPositions(int children, int columns, float cellHeight, float spacing, float offset) {
  std::vector<engine::Vector2> points;
  if (children <= 0) return points;
  const int cols = std::max(1, columns);
  // Rounds up so a part-filled last row still gets a point: 7 cards in 3 columns give (7 + 2) / 3
  // = 3 rows.
  const int rows = (children + cols - 1) / cols;
  for (int i = 0; i < rows; ++i) points.push_back({0.0f, (cellHeight + spacing) * static_cast<float>(i) + offset});
  return points;
}

// A 250 high row in a 600 high view gives 125 - 300 = -175.
float CentreOffset(float cellHeight, float viewHeight) { return std::round(cellHeight * 0.5f - viewHeight * 0.5f); }

engine::Vector2 FindClosest(engine::Vector2 start, const std::vector<engine::Vector2>& positions, int& index) {
  index = -1;
  engine::Vector2 best;
  float bestDistance = 0.0f;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const engine::Vector2 d = positions[i] - start;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    // The strict comparison keeps the earlier point on a tie.
    if (index < 0 || distance < bestDistance) {
      index = static_cast<int>(i);
      bestDistance = distance;
      best = positions[i];
    }
  }
  return best;
}

bool StepTowards(float& y, float targetY, float dt) {
  // A frame of 0.016 s covers 16% of the remaining way; from 0.1 s on, the clamp lands on the
  // target instead of overshooting.
  y += (targetY - y) * std::clamp(dt * 10.0f, 0.0f, 1.0f);
  return std::fabs(targetY - y) < 0.001f;
}

engine::GridLayoutGroup* AddSnappingScroll(engine::Widget& owner, engine::ScrollView*& scroll,
                                           std::function<void()> onDrag, std::function<void()> onEndDrag) {
  owner.rect.Stretch();
  scroll = owner.Add<engine::ScrollView>("Scroll");
  scroll->rect.Stretch();
  scroll->horizontal = false;
  scroll->vertical = true;
  // The snap brings the list back; a hard stop at the ends would fight it.
  scroll->movementType = engine::ScrollView::MovementType::Unrestricted;
  auto* grid = scroll->content->Add<engine::GridLayoutGroup>("Grid");
  grid->rect.anchorMin = {0, 1};
  grid->rect.anchorMax = {1, 1};
  grid->rect.pivot = {0.5f, 1};
  grid->rect.sizeDelta = {0, 0};
  grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->childAlignment = engine::TextAlignment::UpperCenter;
  grid->fitContent = true;
  scroll->onDrag.Add([onDrag](const engine::PointerEvent&) { onDrag(); });
  scroll->onEndDrag.Add([onEndDrag](const engine::PointerEvent&) { onEndDrag(); });
  return grid;
}

}  // namespace slugrace::snaplist
