/*
 * Centres an item by turning its distance from the middle of the visible area into a change of the
 * view's normalised scroll position. Bind stores the view and picks the mask, TargetPosition does
 * the arithmetic without moving anything, and CenterOnItem tweens the view to that result. One
 * tween is held at a time, so a new target replaces a scroll still under way.
 */
#include "race/widgets/ScrollRectCenterOnTargetUtil.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/ScrollView.h"

namespace slugrace {

namespace {

// The centre of a widget's rectangle in canvas units.
engine::Vector2 CanvasCentre(const engine::Widget& w) {
  const engine::Rect r = w.localRect();
  return w.canvasTransform().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

// Searches depth first: a child's whole subtree is tried before its next sibling, and w itself is
// not tested.
engine::Widget* FirstClipping(engine::Widget& w) {
  for (const auto& child : w.children()) {
    if (child->clipsChildren()) return child.get();
    if (engine::Widget* found = FirstClipping(*child)) return found;
  }
  return nullptr;
}

}  // namespace

void ScrollRectCenterOnTargetUtil::Bind(engine::ScrollView& view) {
  scrollRect = &view;
  Reset();
}

void ScrollRectCenterOnTargetUtil::Reset() {
  // A mask that is already set wins, so one chosen by hand before Bind is kept.
  if (maskTransform || !scrollRect) return;
  maskTransform = FirstClipping(*scrollRect);
  if (!maskTransform) maskTransform = scrollRect;
}

engine::Vector2 ScrollRectCenterOnTargetUtil::GetWorldPointInWidget(const engine::Widget& target,
                                                                    engine::Vector2 canvasPoint) {
  return target.CanvasToLocal(canvasPoint);
}

engine::Vector2 ScrollRectCenterOnTargetUtil::TargetPosition(const engine::Widget& target) const {
  if (!scrollRect || !scrollRect->content) return {};
  engine::ScrollView& view = *scrollRect;
  engine::Vector2 pos = view.normalizedPosition();
  const engine::Widget* mask = maskTransform ? maskTransform : scrollRect;
  // Both centres are brought into the view's own space, so their difference has the same units as
  // the sizes it is divided by below.
  const engine::Vector2 t = view.CanvasToLocal(CanvasCentre(target));
  const engine::Vector2 m = view.CanvasToLocal(CanvasCentre(*mask));
  const engine::Vector2 content{view.content->size().x * view.content->rect.localScale.x,
                               view.content->size().y * view.content->rect.localScale.y};
  const engine::Vector2 viewSize = view.size();
  const bool clamp = view.movementType != engine::ScrollView::MovementType::Unrestricted;
  // Content no larger than the view has nothing to scroll, and the divisor would be zero or
  // negative, so the axis keeps its current position.
  if (view.horizontal && content.x > viewSize.x) {
    // The divisor is the scrollable distance. Content 2000 wide in a view of 800 can travel 1200,
    // so a target 300 beyond the mask's centre adds 300 / 1200 = 0.25 to the position.
    pos.x -= (m.x - t.x) / (content.x - viewSize.x);
    if (clamp) pos.x = std::clamp(pos.x, 0.0f, 1.0f);
  }
  if (view.vertical && content.y > viewSize.y) {
    pos.y -= (m.y - t.y) / (content.y - viewSize.y);
    if (clamp) pos.y = std::clamp(pos.y, 0.0f, 1.0f);
  }
  return pos;
}

void ScrollRectCenterOnTargetUtil::CenterOnItem(const engine::Widget& target) {
  if (!scrollRect) return;
  const engine::Vector2 goal = TargetPosition(target);
  if (moveTween_) moveTween_->Kill();
  engine::TweenRunner::Ensure();
  engine::ScrollView* view = scrollRect;
  // Ends the view's own motion first, so that it does not pull against the tween over the same
  // position.
  view->StopMovement();
  auto t = engine::tweens::To<engine::Vector2>([view] { return view->normalizedPosition(); },
                                               [view](engine::Vector2 p) { view->SetNormalizedPosition(p); }, goal,
                                               moveToTargetTime);
  engine::Ref<ScrollRectCenterOnTargetUtil> self(this);
  t->SetEase(engine::Ease::OutCubic).SetLink([self] { return self.get() != nullptr; });
  moveTween_ = t;
}

void ScrollRectCenterOnTargetUtil::OnDestroy() {
  if (moveTween_) moveTween_->Kill();
  moveTween_.reset();
}

}  // namespace slugrace
