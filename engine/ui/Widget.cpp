/*
 * Keeps a tree of UI nodes in which each parent owns its children and each child holds a plain
 * pointer back, and turns anchors into sizes and canvas transforms. Queries about state climb the
 * parent pointers, while layout walks down: MeasureLayout first, then Place, whose results the hit
 * test and coordinate conversions read. Destroy only marks a node; layout skips marked children,
 * and SweepDestroyed later frees them with their subtrees.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/render/RenderList.h"
#include "engine/ui/Canvas.h"

namespace engine {

bool Widget::activeInHierarchy() const {
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->active_ || w->destroyed_) return false;
  }
  return true;
}

Widget* Widget::Adopt(std::unique_ptr<Widget> child) {
  if (!child) return nullptr;
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::unique_ptr<Widget> Widget::Release(Widget* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Widget> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

void Widget::SetParent(Widget* newParent) {
  // IsAncestorOf counts the widget itself too, so this refuses both the widget and its descendants
  // as the new parent; either would make an ownership cycle.
  if (!parent_ || !newParent || newParent == parent_ || IsAncestorOf(newParent)) return;
  std::unique_ptr<Widget> self = parent_->Release(this);
  newParent->Adopt(std::move(self));
}

int Widget::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void Widget::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  int from = siblingIndex();
  std::unique_ptr<Widget> self = std::move(s[static_cast<std::size_t>(from)]);
  s.erase(s.begin() + from);
  // Clamped after the erase, when one slot fewer remains: among four siblings the huge index from
  // SetAsLastSibling becomes 3, the end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, std::move(self));
}

Widget* Widget::Find(std::string_view name) {
  if (name_ == name) return this;
  for (auto& c : children_) {
    if (Widget* w = c->Find(name)) return w;
  }
  return nullptr;
}

bool Widget::IsAncestorOf(const Widget* other) const {
  for (const Widget* w = other; w; w = w->parent_) {
    if (w == this) return true;
  }
  return false;
}

void Widget::Destroy() { destroyed_ = true; }

void Widget::DestroyChildren() {
  for (auto& c : children_) c->Destroy();
}

Canvas* Widget::canvas() {
  Widget* w = this;
  while (w->parent_) w = w->parent_;
  return dynamic_cast<Canvas*>(w);
}

Rect Widget::canvasRect() const { return TransformBounds(localRect(), toCanvas_); }

Vector2 Widget::CanvasToLocal(Vector2 canvasPoint) const {
  Affine2 inverse;
  if (!toCanvas_.TryInverse(inverse)) return {};
  return inverse.Apply(canvasPoint);
}

bool Widget::ContainsCanvasPoint(Vector2 canvasPoint) const {
  Affine2 inverse;
  // A transform with no inverse, such as one scaled to zero, covers no area and so is not hit.
  if (!toCanvas_.TryInverse(inverse)) return false;
  Vector2 p = inverse.Apply(canvasPoint);
  Rect r = localRect();
  return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

bool Widget::InteractableInHierarchy() const {
  for (const Widget* w = this; w; w = w->parent_) {
    if (!w->groupInteractable()) return false;
  }
  return true;
}

void Widget::MeasureLayout() {
  for (auto& c : children_) {
    if (c->active_ && !c->destroyed_) c->MeasureLayout();
  }
}

void Widget::Place(const Rect& parentRect, const Affine2& parentToCanvas) {
  Vector2 parentSize = parentRect.size();
  Vector2 span = rect.anchorMax - rect.anchorMin;
  // In a parent 800 wide, anchors 0 to 1 with a sizeDelta of -20 give 780; with equal anchors the
  // span is 0 and sizeDelta alone counts.
  size_ = {span.x * parentSize.x + rect.sizeDelta.x, span.y * parentSize.y + rect.sizeDelta.y};
  Vector2 reference{parentRect.x + (rect.anchorMin.x + span.x * rect.pivot.x) * parentSize.x,
                    parentRect.y + (rect.anchorMin.y + span.y * rect.pivot.y) * parentSize.y};
  Vector2 pivotAt = reference + rect.anchoredPosition;
  // Points are scaled, then turned, then moved, so scale and rotation both work around the pivot,
  // which is the origin of localRect.
  Affine2 local = Affine2::Translation(pivotAt);
  if (rect.rotation != 0.0f) local = local * Affine2::RotationDegrees(rect.rotation);
  if (rect.localScale.x != 1.0f || rect.localScale.y != 1.0f) local = local * Affine2::Scale(rect.localScale);
  toCanvas_ = parentToCanvas * local;
  // Runs once the own size is known but before the children are placed, because overrides such as
  // the slider's write anchors that the loop below reads.
  ArrangeChildren();
  Rect own = localRect();
  for (auto& c : children_) {
    if (c->active_ && !c->destroyed_) c->Place(own, toCanvas_);
  }
}

void Widget::SweepDestroyed() {
  children_.erase(std::remove_if(children_.begin(), children_.end(), [](const auto& c) { return c->destroyed_; }),
                  children_.end());
  for (auto& c : children_) c->SweepDestroyed();
}

}  // namespace engine
