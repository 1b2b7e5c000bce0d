#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Affine2.h"
#include "engine/math/Vector.h"
#include "engine/render/Rect.h"

namespace engine {

class Canvas;
class Renderer;

// Placement of a widget in its parent's rectangle. Anchors are normalised corners of the parent
// (0, 0 lower-left); the pivot is normalised within the widget; `anchoredPosition` moves the pivot
// from the anchor reference point; `sizeDelta` is the size beyond the anchors' span (the size
// itself when both anchors are equal).
struct RectTransform {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 localScale{1.0f, 1.0f};
  float rotation = 0.0f;  // degrees about the view axis

  // Fills the parent, keeping `inset` units from every edge.
  void Stretch(float inset = 0.0f) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {-2.0f * inset, -2.0f * inset};
  }
  // Anchors and pivot at one point of the parent (e.g. {0.5f, 1} for the top centre).
  void AnchorAt(Vector2 point, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = pivot = point;
    anchoredPosition = position;
    sizeDelta = size;
  }
};

// What a pointer event tells a widget. Positions are in canvas units.
struct PointerEvent {
  std::int64_t pointerId = 0;
  Vector2 position;
  Vector2 pressPosition;
  Vector2 delta;
};

struct UIDrawContext {
  Renderer& renderer;
  Affine2 canvasToScreen;
  float alpha = 1.0f;
};

// A retained widget: a node with a rect transform, children drawn after (over) it in order.
// Screens build their trees in code. Destroy() takes effect at the canvas's next update, so a
// button may close its own box from its click handler.
class Widget {
 public:
  explicit Widget(std::string name = {}) : name_(std::move(name)) {}
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  RectTransform rect;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active) { active_ = active; }

  // Tree.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    Adopt(std::move(child));
    return raw;
  }
  Widget* Adopt(std::unique_ptr<Widget> child);
  std::unique_ptr<Widget> Release(Widget* child);
  // Moves this widget under another parent, as its last child (a root cannot move).
  void SetParent(Widget* newParent);
  Widget* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Depth-first search by name (itself included).
  Widget* Find(std::string_view name);
  template <class T>
  T* FindAs(std::string_view name) {
    return dynamic_cast<T*>(Find(name));
  }
  bool IsAncestorOf(const Widget* other) const;
  void Destroy();
  void DestroyChildren();
  bool destroyed() const { return destroyed_; }
  Canvas* canvas();

  // Geometry, valid after the canvas's layout pass.
  Vector2 size() const { return size_; }
  // Own rectangle in own units, around the pivot.
  Rect localRect() const { return {-rect.pivot.x * size_.x, -rect.pivot.y * size_.y, size_.x, size_.y}; }
  // Own units to canvas units.
  const Affine2& canvasTransform() const { return toCanvas_; }
  // Bounding box in canvas units.
  Rect canvasRect() const;
  bool ContainsCanvasPoint(Vector2 canvasPoint) const;
  Vector2 CanvasToLocal(Vector2 canvasPoint) const;

  // Hooks.
  virtual void Draw(UIDrawContext&) {}
  virtual void Tick(float /*unscaledDeltaTime*/) {}
  // Whether a pointer over this widget hits it (and blocks what is below).
  virtual bool raycastTarget() const { return false; }
  // Whether it takes presses/drags; events go to the nearest such widget above the hit.
  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  // While pressed: the pointer left the widget, or came back onto it.
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  virtual void OnDeselect() {}
  // Clips children to this widget's rect (axis-aligned masks only).
  virtual bool clipsChildren() const { return false; }
  // Group values (see CanvasGroup).
  virtual float groupAlpha() const { return 1.0f; }
  virtual bool groupInteractable() const { return true; }
  virtual bool groupBlocksRaycasts() const { return true; }

  // True when this and every group above it let it be used.
  bool InteractableInHierarchy() const;

  // Layout passes, run by the canvas: sizes bottom-up (fitters), then placement top-down.
  virtual void MeasureLayout();
  virtual void ArrangeChildren() {}
  void Place(const Rect& parentRect, const Affine2& parentToCanvas);
  void SweepDestroyed();

 private:
  friend class Canvas;
  std::string name_;
  bool active_ = true;
  bool destroyed_ = false;
  Widget* parent_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;
  Vector2 size_;
  Affine2 toCanvas_;
};

// Fades and locks a subtree: alpha multiplies everything below; when not interactable nothing
// below can be used; when not blocking raycasts pointers pass through it.
class CanvasGroup : public Widget {
 public:
  using Widget::Widget;
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  float groupAlpha() const override { return alpha; }
  bool groupInteractable() const override { return interactable; }
  bool groupBlocksRaycasts() const override { return blocksRaycasts; }
};

}  // namespace engine
