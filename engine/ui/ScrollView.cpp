/*
 * Scrolls by changing the content's anchored position. Dragging, inertia and the position setters
 * all go through MoveContentTo, which raises onValueChanged; drags and inertia then call Clamp to
 * pull the content back to the view's edges. Tick estimates the velocity while a drag lasts and
 * spends it after release, so a fling depends on regular ticks during the drag.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/RenderList.h"
#include "engine/ui/Canvas.h"

namespace engine {

ScrollView::ScrollView(std::string name) : Image(std::move(name)) {
  color = Color::clear();  // transparent, but still catches drags
  content = Add<Widget>("Content");
  content->rect.anchorMin = {0, 1};
  content->rect.anchorMax = {1, 1};
  content->rect.pivot = {0, 1};
  content->rect.sizeDelta = {0, 0};
}

Rect ScrollView::ContentRect() {
  // Layout runs first so that a position written a moment ago already shows in the bounds; Clamp
  // relies on this straight after a move.
  if (Canvas* c = canvas()) c->UpdateLayout();
  Affine2 toView;
  if (!canvasTransform().TryInverse(toView)) return {};
  return TransformBounds(content->localRect(), toView * content->canvasTransform());
}

Vector2 ScrollView::normalizedPosition() {
  Rect view = localRect();
  Rect c = ContentRect();
  auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
    float room = contentSize - viewSize;
    // Content that fits leaves no range to divide by, so the answer is just 0 or 1.
    if (room <= 0.0f) return viewMin > contentMin ? 1.0f : 0.0f;
    // With the view starting at 0 and 100 long, and content starting at -150 and 300 long, this is
    // 150 / 200 = 0.75.
    return (viewMin - contentMin) / room;
  };
  return {axis(view.x, view.width, c.x, c.width), axis(view.y, view.height, c.y, c.height)};
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
  Rect view = localRect();
  Rect c = ContentRect();
  Vector2 p = content->rect.anchoredPosition;
  // Set by code, both axes move, whichever a drag may move.
  float roomX = c.width - view.width;
  // Moves by the gap between the wanted left edge and the present one. With 200 of room, position
  // 0.75 wants the edge at -150, so content at -200 moves by 50.
  if (roomX > 0.0f) p.x += (view.x - position.x * roomX) - c.x;
  float roomY = c.height - view.height;
  if (roomY > 0.0f) p.y += (view.y - position.y * roomY) - c.y;
  MoveContentTo(p);
}

void ScrollView::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }
void ScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

void ScrollView::MoveContentTo(Vector2 anchored) {
  // An unchanged position raises no event.
  if (anchored == content->rect.anchoredPosition) return;
  content->rect.anchoredPosition = anchored;
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollView::Clamp() {
  if (movementType != MovementType::Clamped) return;
  Rect view = localRect();
  Rect c = ContentRect();
  Vector2 p = content->rect.anchoredPosition;
  Vector2 shift;
  if (horizontal) {
    if (c.width <= view.width) shift.x = view.x - c.x;  // short content stays at the left
    else if (c.x > view.x) shift.x = view.x - c.x;
    else if (c.xMax() < view.xMax()) shift.x = view.xMax() - c.xMax();
  }
  if (vertical) {
    if (c.height <= view.height) shift.y = view.yMax() - c.yMax();  // short content stays at the top
    else if (c.y > view.y) shift.y = view.y - c.y;
    else if (c.yMax() < view.yMax()) shift.y = view.yMax() - c.yMax();
  }
  // Speed is dropped on the axis that was corrected, so inertia does not keep pushing against the
  // edge.
  if (shift.x != 0.0f) velocity_.x = 0.0f;
  if (shift.y != 0.0f) velocity_.y = 0.0f;
  if (shift.x != 0.0f || shift.y != 0.0f) MoveContentTo(p + shift);
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
  dragging_ = true;
  velocity_ = {};
  dragStartContent_ = content->rect.anchoredPosition;
  // Start from where the press was, so the threshold distance is not lost.
  dragStartPointer_ = CanvasToLocal(e.pressPosition);
  onBeginDrag.Invoke(e);
}

void ScrollView::OnDrag(const PointerEvent& e) {
  if (!dragging_) return;
  // Measured from the start of the drag, not from the last event, so distance lost to clamping
  // does not build up as an offset between pointer and content.
  Vector2 d = CanvasToLocal(e.position) - dragStartPointer_;
  Vector2 p = dragStartContent_;
  if (horizontal) p.x += d.x;
  if (vertical) p.y += d.y;
  MoveContentTo(p);
  Clamp();
  onDrag.Invoke(e);
}

void ScrollView::OnEndDrag(const PointerEvent& e) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
  onEndDrag.Invoke(e);
}

void ScrollView::Tick(float dt) {
  if (dt <= 0.0f) return;
  Vector2 p = content->rect.anchoredPosition;
  if (dragging_) {
    if (haveLastTick_) {
      Vector2 v = (p - lastTickPosition_) / dt;
      // Blends towards the latest speed to smooth uneven frames: a tick of 0.02 s takes 20 percent
      // of it, and 0.1 s or more takes all.
      velocity_ = Vector2::LerpUnclamped(velocity_, v, Mathf::Clamp01(dt * 10.0f));
    }
  } else if (inertia && (std::fabs(velocity_.x) >= 1.0f || std::fabs(velocity_.y) >= 1.0f)) {
    // The power makes the decay independent of the tick rate: two ticks of 0.5 s slow it as much
    // as one of 1 s.
    velocity_ *= std::pow(decelerationRate, dt);
    Vector2 next = p + velocity_ * dt;
    if (!horizontal) next.x = p.x;
    if (!vertical) next.y = p.y;
    MoveContentTo(next);
    Clamp();
  } else {
    velocity_ = {};
  }
  // Stored on idle ticks too, so a new drag is measured from a recent position.
  lastTickPosition_ = content->rect.anchoredPosition;
  haveLastTick_ = true;
}

}  // namespace engine
