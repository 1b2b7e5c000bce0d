/*
 * Builds one card per egg into a grid inside a scroll view and keeps the list resting on a row.
 * Init fills the grid, and CalculateChildren turns the number of cards into one scroll offset per
 * row. The end of a drag picks the nearest offset as the target, and Tick moves the content there
 * over the following frames. The selected index outlives the drag, so the same row can be restored
 * when the view's height changes.
 */
#include "screens/roster/LootVerticalScrollSnapEggs.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "model/GameData.h"
#include "screens/SnapList.h"
#include "screens/roster/EggShopUI.h"

namespace slugrace {

LootVerticalScrollSnapEggs::LootVerticalScrollSnapEggs(std::string name) : engine::Widget(std::move(name)) {
  contentGrid = snaplist::AddSnappingScroll(*this, scrollRect, [this] { OnDrag(); }, [this] { OnEndDrag(); });
  contentGrid->cellSize = {EggShopUI::kWidth, EggShopUI::kHeight};
}

void LootVerticalScrollSnapEggs::Init(CardTemplate eggShopUITemplate) {
  if (!eggShopUITemplate) eggShopUITemplate = [](engine::Widget& parent) { return parent.Add<EggShopUI>(); };
  // The vector holds bare pointers to the grid's children, so both are emptied together when Init
  // runs again.
  contentGrid->DestroyChildren();
  eggsShopUI.clear();
  contentGrid->constraintCount = columnCount;
  contentGrid->spacing = {paddingAndSpacing, paddingAndSpacing};
  for (const GameWorldData& world : GameData::GetAllWorlds()) {
    for (const EggData& egg : world.eggs) {
      EggShopUI* card = eggShopUITemplate(*contentGrid);
      // A template may return null; that egg then gets no card and takes no row.
      if (!card) continue;
      card->InitEgg(&egg, world.id, world.name, !world.isUnlocked);
      eggsShopUI.push_back(card);
    }
  }
  scrollRect->inertia = false;
  // A snap still running would head for a row of the old list.
  isLerpingVertical = false;
  CalculateChildren();
  currentSelectedIndex = 0;
  if (!scrollPositions.empty()) scrollRect->content->rect.anchoredPosition.y = scrollPositions.front().y;
}

void LootVerticalScrollSnapEggs::CalculateChildren() {
  if (engine::Canvas* c = canvas()) c->UpdateLayout();
  viewHeight_ = scrollRect->size().y;
  const float h = contentGrid->cellSize.y;
  // The chosen card sits at the top of the view, a gap above it.
  scrollPositions = snaplist::RowPositions(static_cast<int>(eggsShopUI.size()), columnCount, h, paddingAndSpacing,
                                           -paddingAndSpacing);
}

engine::Vector2 LootVerticalScrollSnapEggs::FindClosestFrom(engine::Vector2 start,
                                                           const std::vector<engine::Vector2>& positions) {
  // Stays -1 when there are no positions, which leaves the selection as it was.
  int index = -1;
  const engine::Vector2 closest = snaplist::FindClosest(start, positions, index);
  if (index >= 0) currentSelectedIndex = index;
  return closest;
}

engine::Vector2 LootVerticalScrollSnapEggs::ContentPosition() const { return scrollRect->content->rect.anchoredPosition; }

void LootVerticalScrollSnapEggs::OnDrag() { isLerpingVertical = false; }

void LootVerticalScrollSnapEggs::OnEndDrag() {
  if (!scrollRect->vertical) return;
  verticalLerpTarget = FindClosestFrom(ContentPosition(), scrollPositions);
  isLerpingVertical = true;
}

void LootVerticalScrollSnapEggs::Tick(float dt) {
  // The view's height is known once it is laid out (and changes with the window).
  if (scrollRect->size().y != viewHeight_ && scrollRect->size().y > 0.0f) {
    CalculateChildren();
    // During a drag the content stays under the finger; OnEndDrag snaps it to the new offsets.
    if (!scrollRect->dragging() && !scrollPositions.empty()) {
      // The index is public, so it is clamped: with 3 rows, 5 becomes 2 and -1 becomes 0. The
      // empty check above keeps size() - 1 from wrapping.
      const std::size_t i = std::min(scrollPositions.size() - 1, static_cast<std::size_t>(std::max(0, currentSelectedIndex)));
      scrollRect->content->rect.anchoredPosition.y = scrollPositions[i].y;
    }
  }
  if (!isLerpingVertical) return;
  float y = scrollRect->content->rect.anchoredPosition.y;
  // y is changed in place, so it is written back on the final step too.
  if (snaplist::StepTowards(y, verticalLerpTarget.y, dt)) isLerpingVertical = false;
  scrollRect->content->rect.anchoredPosition.y = y;
}

void LootVerticalScrollSnapEggs::UpdateUnlockedEggs() {
  for (const GameWorldData& world : GameData::GetAllWorlds())
    for (EggShopUI* card : eggsShopUI)
      if (card->EggWorldId() && *card->EggWorldId() == world.id) card->UpdateUI(!world.isUnlocked);
}

}  // namespace slugrace
