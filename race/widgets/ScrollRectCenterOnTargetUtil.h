#pragma once
// Scrolls a scroll view so that one item sits in the middle of its visible area (the world
// map brings a world into view this way).
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

namespace engine {
class ScrollView;
class Widget;
}  // namespace engine

namespace slugrace {

class ScrollRectCenterOnTargetUtil : public engine::Component {
 public:
  float moveToTargetTime = 0.5f;
  engine::ScrollView* scrollRect = nullptr;
  // The visible area; none: the first clipping widget under the view, else the view itself.
  engine::Widget* maskTransform = nullptr;

  // Takes the view and finds the mask when none is set.
  void Bind(engine::ScrollView& view);
  void Reset();
  // The normalised position that centres target (the view's layout must be current).
  engine::Vector2 TargetPosition(const engine::Widget& target) const;
  void CenterOnItem(const engine::Widget& target);
  // A canvas point in target's own units.
  static engine::Vector2 GetWorldPointInWidget(const engine::Widget& target, engine::Vector2 canvasPoint);

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Tween> moveTween_;
};

}  // namespace slugrace
