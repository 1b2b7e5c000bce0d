#pragma once
// The pre-race picker's list of the player's slugs: one slug button per slug of the roster copy,
// in a vertical list that snaps the nearest slug to the middle when a drag ends and picks it.
// Dragging stops the slug's scream and clears the pick until the list settles again.
#include <functional>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "model/SlugData.h"

namespace slugrace {

class ScreamRecorder;

class LootVerticalScrollSnap : public engine::Widget {
 public:
  // The slug buttons, as the picker makes them: one button for a slug under a parent, the pick
  // of one button, and clearing the pick.
  struct ButtonTemplate {
    std::function<engine::Widget*(engine::Widget& parent, const SlugDataRef& slug)> make;
    std::function<void(engine::Widget& button)> select;
    std::function<void()> deselectAll;
  };

  explicit LootVerticalScrollSnap(std::string name = "LootVerticalScrollSnap");

  std::function<void(SlugDataRef)> OnSlugSelectionChange;
  engine::ScrollView* scrollRect = nullptr;
  engine::GridLayoutGroup* ScrollRectContentTransform = nullptr;
  float paddingAndSpacing = 10.0f;
  int columnCount = 1;
  engine::Vector2 cellSize{420.0f, 300.0f};
  std::vector<engine::Vector2> scrollPositions;
  engine::Vector2 verticalLerpTarget;
  bool isLerpingVertical = false;
  float scrollWidth = 0.0f;
  int currentSelectedIndex = 0;
  float totalSize = 0.0f;

  void Init(std::vector<SlugDataRef> slugsRoasterCopy, std::optional<int> startingIndex, ButtonTemplate buttonTemplate,
            ScreamRecorder* recorder);
  void CalculateChildren();
  // The nearest snap position (the first of equal ones), whose index becomes the selection.
  engine::Vector2 FindClosestFrom(engine::Vector2 point);
  void OnDrag();
  void OnEndDrag();
  // Snaps to a slug and picks it, as a drag ending there does.
  void SnapTo(int index);

  const std::vector<SlugDataRef>& Copy() const { return slugsRoasterCopy_; }
  const std::vector<engine::Widget*>& Buttons() const { return buttons_; }
  engine::Vector2 ContentPosition() const { return scrollRect->content->rect.anchoredPosition; }
  void Tick(float dt) override;

 private:
  // Snaps to the target and picks the slug at the selected index.
  void Pick();
  std::vector<SlugDataRef> slugsRoasterCopy_;
  std::vector<engine::Widget*> buttons_;
  ButtonTemplate template_;
  ScreamRecorder* screamRecorder_ = nullptr;
  float viewHeight_ = -1.0f;
};

}  // namespace slugrace
