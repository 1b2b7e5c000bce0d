#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Text.h"
#include "engine/ui/Widget.h"

namespace engine {

// A sprite or a plain colour filling the rect. Filled images show `fillAmount` of themselves
// (bars), cut along one axis from `fillOrigin` (0: left or bottom, 1: right or top). Sliced
// images keep their corners (the sprite's border, in picture pixels) and stretch the rest.
class Image : public Widget {
 public:
  enum class Type { Simple, Filled, Sliced };
  enum class FillMethod { Horizontal, Vertical };

  using Widget::Widget;
  Sprite sprite;  // none: a plain colour
  Color color = Color::white();
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  float pixelsPerUnitMultiplier = 1.0f;  // sliced: larger values give thinner corners
  bool preserveAspect = false;           // simple and filled: fit the sprite's shape inside the rect
  bool raycast = true;

  // Sizes the rect to the sprite's picture size (one canvas unit per pixel at 100 per unit).
  void SetNativeSize();
  // Multiplied in by a selectable that uses this image as its target (press and disabled tints).
  Color transitionTint = Color::white();

  void Draw(UIDrawContext& ctx) override;
  bool raycastTarget() const override { return raycast; }

 private:
  void DrawSliced(UIDrawContext& ctx, const Rect& r, const Affine2& m, Color c);
};

// Clips its children to its rect (axis-aligned).
class RectMask : public Widget {
 public:
  using Widget::Widget;
  bool clipsChildren() const override { return true; }
};

class Text : public Widget {
 public:
  using Widget::Widget;
  std::string text;
  TextStyle style;
  bool richText = false;  // read the markup of engine/render/RichText.h
  bool raycast = false;

  void Draw(UIDrawContext& ctx) override;
  bool raycastTarget() const override { return raycast; }
  // The size the text needs in canvas units (at its current width when it wraps).
  Vector2 PreferredSize(Renderer& renderer) const;
};

// A pressable image with colour-tint feedback on a target image (itself unless set).
class Selectable : public Image {
 public:
  using Image::Image;
  bool interactable = true;
  Image* targetGraphic = nullptr;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool HandlesPress() const override { return interactable; }
  bool pressed() const { return pressed_; }
  void Draw(UIDrawContext& ctx) override;
  void OnPointerDown(const PointerEvent&) override { pressed_ = true; }
  void OnPointerUp(const PointerEvent&) override { pressed_ = false; }
  // The pressed look shows only while the finger is on it.
  void OnPointerExit(const PointerEvent&) override { pressed_ = false; }
  void OnPointerEnter(const PointerEvent&) override { pressed_ = true; }

 private:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  using Selectable::Selectable;
  Event<> onClick;
  Event<> onPointerDown;  // for hold buttons
  Event<> onPointerUp;
  Event<> onPointerExit;  // the finger slid off while pressing
  Event<> onPointerEnter;

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override {
    Selectable::OnPointerExit(e);
    onPointerExit.Invoke();
  }
  void OnPointerEnter(const PointerEvent& e) override {
    Selectable::OnPointerEnter(e);
    onPointerEnter.Invoke();
  }
  void OnPointerClick(const PointerEvent&) override;
};

class Toggle;

// Keeps at most one of its toggles on (exactly one unless switching off is allowed).
class ToggleGroup {
 public:
  bool allowSwitchOff = false;
  ~ToggleGroup();
  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  void NotifyToggleOn(Toggle* toggle);
  bool AnyTogglesOn() const;
  bool AnyOtherOn(const Toggle* toggle) const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff();

 private:
  std::vector<Toggle*> toggles_;
};

// An on/off switch. `graphic` is shown while on, `offGraphic` while off.
class Toggle : public Selectable {
 public:
  using Selectable::Selectable;
  ~Toggle() override;
  Widget* graphic = nullptr;
  Widget* offGraphic = nullptr;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on, bool notify = true);
  void SetGroup(ToggleGroup* group);
  ToggleGroup* group() const { return group_; }
  void OnPointerClick(const PointerEvent&) override;
  void Draw(UIDrawContext& ctx) override;

 private:
  friend class ToggleGroup;
  bool isOn_ = false;
  ToggleGroup* group_ = nullptr;
};

// A value between min and max set by pressing or dragging along the rect, left to right
// (or bottom to top). `fillRect` is stretched up to the value; `handleRect` sits on it.
class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, BottomToTop };
  using Selectable::Selectable;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  Widget* fillRect = nullptr;
  Widget* handleRect = nullptr;
  Event<float> onValueChanged;

  float value() const { return value_; }
  float normalizedValue() const;
  void SetValue(float v, bool notify = true);
  void SetNormalizedValue(float t, bool notify = true);

  bool HandlesDrag() const override { return interactable; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void ArrangeChildren() override;

 private:
  void SetFromPointer(Vector2 canvasPoint);
  float value_ = 0.0f;
};

// A one-line text field. Typed text arrives through ProcessTextInput; every character goes
// through `onValidateInput` (text so far, caret index, character) which returns the character
// to insert, another one in its place, or 0 to drop it. `characterLimit` (0: none) counts
// characters, not bytes.
class InputField : public Selectable {
 public:
  using Validator = std::function<char32_t(const std::string& text, int caretIndex, char32_t ch)>;
  using Selectable::Selectable;

  Text* textComponent = nullptr;
  Text* placeholder = nullptr;
  int characterLimit = 0;
  Validator onValidateInput;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);               // raises onValueChanged when it differs
  void SetTextWithoutNotify(std::string_view text);
  int caretPosition() const { return caret_; }
  bool isFocused() const { return focused_; }

  void ActivateInputField();    // takes typed text, caret at the end
  void DeactivateInputField();  // stops and raises onEndEdit
  void ProcessTextInput(std::string_view utf8);
  void Backspace();
  void DeleteForward();
  void MoveCaret(int by);
  // Characters of a UTF-8 text (bad bytes count as one each).
  static int CharacterCount(std::string_view utf8);

  void OnPointerClick(const PointerEvent&) override;
  void OnDeselect() override;
  void Tick(float dt) override;
  void Draw(UIDrawContext& ctx) override;

 private:
  void Refresh();
  std::string text_;
  int caret_ = 0;
  bool focused_ = false;
  float blink_ = 0.0f;
};

}  // namespace engine
