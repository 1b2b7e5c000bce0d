#pragma once
#include "engine/events/Event.h"
#include "engine/ui/Widgets.h"

namespace engine {

// A clipping view over a larger `content` (made with the view, anchored to its top edge and
// stretched across it). Dragging moves the content along the enabled axes; a normalised
// position of 0 shows the bottom or left end, 1 the top or right end.
class ScrollView : public Image {
 public:
  enum class MovementType { Unrestricted, Clamped };

  explicit ScrollView(std::string name = {});

  Widget* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second

  Event<Vector2> onValueChanged;
  Event<const PointerEvent&> onBeginDrag;
  Event<const PointerEvent&> onDrag;
  Event<const PointerEvent&> onEndDrag;

  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 position);
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);
  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  bool clipsChildren() const override { return true; }
  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void Tick(float dt) override;

 private:
  // Content bounds in the view's own units, from the last layout plus moves since.
  Rect ContentRect();
  void MoveContentTo(Vector2 anchored);
  void Clamp();

  bool dragging_ = false;
  Vector2 dragStartContent_;
  Vector2 dragStartPointer_;
  Vector2 velocity_;
  Vector2 lastTickPosition_;
  bool haveLastTick_ = false;
};

}  // namespace engine
