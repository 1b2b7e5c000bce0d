/*
 * Keeps a scrolling list of slug buttons in step with a roster copy and turns the end of a drag
 * into a pick. Init rebuilds the buttons and rests the list on a starting slug, while
 * CalculateChildren works out one content position per row from the laid-out view. A drag end or
 * SnapTo sets currentSelectedIndex and verticalLerpTarget and then calls Pick, which reports the
 * slug and starts the glide. Tick moves the content towards the target and recomputes the rows
 * when the view's height changes.
 */
#include "screens/LootVerticalScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "race/scream/ScreamRecorder.h"
#include "screens/SnapList.h"

namespace slugrace {

LootVerticalScrollSnap::LootVerticalScrollSnap(std::string name) : engine::Widget(std::move(name)) {
  ScrollRectContentTransform = snaplist::AddSnappingScroll(*this, scrollRect, [this] { OnDrag(); }, [this] { OnEndDrag(); });
}

void LootVerticalScrollSnap::Init(std::vector<SlugDataRef> copy, std::optional<int> startingIndex,
                                  ButtonTemplate buttonTemplate, ScreamRecorder* recorder) {
  ScrollRectContentTransform->DestroyChildren();
  buttons_.clear();
  slugsRoasterCopy_ = std::move(copy);
  template_ = std::move(buttonTemplate);
  screamRecorder_ = recorder;
  // The layout has to be current here, because scrollWidth is read from this widget's size just
  // below.
  if (engine::Canvas* c = canvas()) c->UpdateLayout();
  scrollWidth = size().x;
  ScrollRectContentTransform->cellSize = cellSize;
  ScrollRectContentTransform->constraintCount = columnCount;
  ScrollRectContentTransform->spacing = {paddingAndSpacing, paddingAndSpacing};
  for (const SlugDataRef& slug : slugsRoasterCopy_) {
    engine::Widget* button = template_.make ? template_.make(*ScrollRectContentTransform, slug) : nullptr;
    if (button) button->rect.rotation = 0.0f;
    // A null button is stored too, so buttons_[i] keeps matching slugsRoasterCopy_[i]. Code that
    // uses a button checks it for null first.
    buttons_.push_back(button);
  }
  // Without inertia the content stops where the drag leaves it, so OnEndDrag looks for the nearest
  // row from a resting position.
  scrollRect->inertia = false;
  scrollRect->vertical = slugsRoasterCopy_.size() > 1;
  isLerpingVertical = false;
  // Must follow the loop above, since the number of rows comes from buttons_.size().
  CalculateChildren();
  int index = startingIndex.value_or(0);
  // A starting index outside the copy falls back to the first slug: with 3 slugs, 3 and -1 both
  // become 0.
  if (index < 0 || index >= static_cast<int>(slugsRoasterCopy_.size())) index = 0;
  currentSelectedIndex = index;
  // An empty copy has nothing to point at: no row, no pick.
  if (scrollPositions.empty()) return;
  const std::size_t row = static_cast<std::size_t>(index / std::max(1, columnCount));
  scrollRect->content->rect.anchoredPosition.y = scrollPositions[std::min(row, scrollPositions.size() - 1)].y;
  // Selects the button directly rather than through Pick, so opening the list neither glides nor
  // calls OnSlugSelectionChange.
  if (buttons_[static_cast<std::size_t>(index)] && template_.select) template_.select(*buttons_[static_cast<std::size_t>(index)]);
}

void LootVerticalScrollSnap::CalculateChildren() {
  if (engine::Canvas* c = canvas()) c->UpdateLayout();
  viewHeight_ = scrollRect->size().y;
  const float h = ScrollRectContentTransform->cellSize.y;
  const int children = static_cast<int>(buttons_.size());
  // The picked slug sits in the middle of the view, its neighbours peeking above and below.
  scrollPositions = snaplist::RowPositions(children, columnCount, h, paddingAndSpacing, snaplist::CentreOffset(h, viewHeight_));
  // Counts one spacing per row, the last included: 3 rows of height 300 with spacing 10 give 930.
  totalSize = (h + paddingAndSpacing) * static_cast<float>(scrollPositions.size());
}

engine::Vector2 LootVerticalScrollSnap::FindClosestFrom(engine::Vector2 point) {
  int index = -1;
  const engine::Vector2 closest = snaplist::FindClosest(point, scrollPositions, index);
  // With no positions the index stays -1 and the earlier selection is kept.
  if (index >= 0) currentSelectedIndex = index;
  return closest;
}

void LootVerticalScrollSnap::OnDrag() {
  // Ends a running glide, otherwise Tick would keep writing the content position against the drag.
  isLerpingVertical = false;
  if (screamRecorder_) screamRecorder_->StopScream();
  if (template_.deselectAll) template_.deselectAll();
}

void LootVerticalScrollSnap::OnEndDrag() {
  if (!scrollRect->vertical || scrollPositions.empty()) return;
  verticalLerpTarget = FindClosestFrom(ContentPosition());
  Pick();
}

void LootVerticalScrollSnap::SnapTo(int index) {
  const int row = index / std::max(1, columnCount);
  if (row < 0 || row >= static_cast<int>(scrollPositions.size())) return;
  // No drag has cleared the earlier pick on this path, so it is cleared here before Pick selects
  // the new button.
  if (template_.deselectAll) template_.deselectAll();
  currentSelectedIndex = index;
  verticalLerpTarget = scrollPositions[static_cast<std::size_t>(row)];
  Pick();
}

void LootVerticalScrollSnap::Pick() {
  // Set before the range check, so the list still glides to its target when the index has no slug
  // to report.
  isLerpingVertical = true;
  const std::size_t i = static_cast<std::size_t>(currentSelectedIndex);
  if (i >= slugsRoasterCopy_.size()) return;
  if (OnSlugSelectionChange) OnSlugSelectionChange(slugsRoasterCopy_[i]);
  if (buttons_[i] && template_.select) template_.select(*buttons_[i]);
}

void LootVerticalScrollSnap::Tick(float dt) {
  // The view's height is known once it is laid out (and changes with the window).
  if (scrollRect->size().y != viewHeight_ && scrollRect->size().y > 0.0f) {
    CalculateChildren();
    // A resting list is moved straight to its row's new position. During a drag or a glide the
    // content is left to whoever is moving it.
    if (!scrollRect->dragging() && !isLerpingVertical && !scrollPositions.empty()) {
      const std::size_t row = std::min(scrollPositions.size() - 1, static_cast<std::size_t>(std::max(0, currentSelectedIndex)));
      scrollRect->content->rect.anchoredPosition.y = scrollPositions[row].y;
    }
  }
  if (!isLerpingVertical) return;
  float y = scrollRect->content->rect.anchoredPosition.y;
  // The step changes y in place and its true result ends the glide. The position is written back
  // afterwards, so the last step is applied as well.
  if (snaplist::StepTowards(y, verticalLerpTarget.y, dt)) isLerpingVertical = false;
  scrollRect->content->rect.anchoredPosition.y = y;
}

}  // namespace slugrace
