#pragma once
// The egg shop's list: one card per egg of every world, in world order, in a vertical list that
// snaps the nearest card to the middle of the view when a drag ends. When a world is bought its
// cards unlock in place.
#include <functional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

namespace slugrace {

class EggShopUI;

class LootVerticalScrollSnapEggs : public engine::Widget {
 public:
  // Makes one empty card under the list's grid (the game's card by default).
  using CardTemplate = std::function<EggShopUI*(engine::Widget& parent)>;

  explicit LootVerticalScrollSnapEggs(std::string name = "LootVerticalScrollSnapEggs");

  std::vector<EggShopUI*> eggsShopUI;
  engine::ScrollView* scrollRect = nullptr;
  engine::GridLayoutGroup* contentGrid = nullptr;
  int columnCount = 1;
  float paddingAndSpacing = 10.0f;
  std::vector<engine::Vector2> scrollPositions;
  int currentSelectedIndex = 0;
  engine::Vector2 verticalLerpTarget;
  bool isLerpingVertical = false;

  void Init(CardTemplate eggShopUITemplate = {});
  void UpdateUnlockedEggs();
  void CalculateChildren();
  // The nearest of the positions (the first of equal ones), whose index becomes the selection;
  // the origin when there are none.
  engine::Vector2 FindClosestFrom(engine::Vector2 start, const std::vector<engine::Vector2>& positions);
  void OnDrag();
  void OnEndDrag();

  // The content's scroll offset (its anchored position).
  engine::Vector2 ContentPosition() const;
  void Tick(float dt) override;

 private:
  float viewHeight_ = -1.0f;
};

}  // namespace slugrace
