/*
 * Draws images and text, and turns pointer and typed input into button, toggle, slider and
 * text-field state. Drawing fades the widget's colour by the context's alpha and hands quads or
 * text to the renderer through the transform that layout left behind. A selectable's press state
 * and the group locks above it choose its tint, and click and drag handlers test those locks
 * before they change a value or raise an event. Sliders feed their value back into layout through
 * anchors, while the text field edits code points and pushes the result into a separate text
 * widget.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The square root of the area factor gives one number for uneven scales: 2 by 8 becomes 4.
// Mirrored transforms have a negative determinant, hence the absolute value before the root.
float PixelScale(const Affine2& m) { return std::sqrt(std::fabs(m.Determinant())); }

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length, and 0 marks a byte that cannot start
    // one. For C3 A9, C3 >> 5 is 6, so n is 2; the mask 0x1F leaves 3, and 3 << 6 | 0x29 makes
    // U+00E9.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      // Only one byte is skipped, so a good character that starts inside the broken sequence is
      // still read.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeAll(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t c : cps) Encode(c, out);
  return out;
}

}  // namespace

// --- Image, Text ---

void Image::Draw(UIDrawContext& ctx) {
  Color c = Mul(color, transitionTint);
  c.a *= ctx.alpha;
  if (c.a <= 0.0f) return;
  Rect r = localRect();
  RectInt source = sprite.valid() ? sprite.rect : RectInt{0, 0, 1, 1};
  if (preserveAspect && sprite.valid() && type != Type::Sliced && r.width > 0 && r.height > 0) {
    // The longer side is trimmed and the slack shared out by the pivot. A 200 by 100 sprite in a
    // 300 by 100 rect wants 2 but has 3, so the width becomes 200 and a centred pivot moves it
    // right by 50.
    float want = static_cast<float>(sprite.rect.width) / static_cast<float>(sprite.rect.height);
    if (r.width / r.height > want) {
      float w = r.height * want;
      r.x += (r.width - w) * rect.pivot.x;
      r.width = w;
    } else {
      float h = r.width / want;
      r.y += (r.height - h) * rect.pivot.y;
      r.height = h;
    }
  }
  // Cuts the rect after any aspect fit, and the picture by the same share so that it is cropped,
  // not squeezed. At 0.25, a rect 200 wide and a source 64 wide become 50 and 16; from the right,
  // the source also starts 48 pixels further in.
  if (type == Type::Filled) {
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0.0f) return;
    if (fillMethod == FillMethod::Horizontal) {
      float w = r.width * f;
      int sw = static_cast<int>(std::lround(source.width * f));
      if (fillOrigin == 1) {
        r.x = r.xMax() - w;
        if (sprite.valid()) source.x += source.width - sw;
      }
      r.width = w;
      if (sprite.valid()) source.width = sw;
    } else {
      float h = r.height * f;
      int sh = static_cast<int>(std::lround(source.height * f));
      if (fillOrigin == 1) r.y = r.yMax() - h;
      else if (sprite.valid()) source.y += source.height - sh;  // picture rows run from the top
      r.height = h;
      if (sprite.valid()) source.height = sh;
    }
  }
  Affine2 m = ctx.canvasToScreen * canvasTransform();
  const Texture* tex = sprite.valid() ? sprite.texture.get() : ctx.renderer.WhiteTexture().get();
  if (type == Type::Sliced && sprite.valid()) {
    DrawSliced(ctx, r, m, c);
    return;
  }
  ctx.renderer.DrawQuad(tex, source, r, m, c);
}

void Image::DrawSliced(UIDrawContext& ctx, const Rect& r, const Affine2& m, Color c) {
  // Canvas units per picture pixel: one at 100 pixels per unit, as the art is drawn.
  float k = 100.0f / (sprite.pixelsPerUnit * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f));
  const SpriteBorder& border = sprite.border;
  float l = border.left * k, rr = border.right * k, t = border.top * k, b = border.bottom * k;
  // Corners shrink together when the rect is smaller than they are.
  float sx = l + rr > r.width && l + rr > 0 ? r.width / (l + rr) : 1.0f;
  float sy = t + b > r.height && t + b > 0 ? r.height / (t + b) : 1.0f;
  // Borders of 20 and 20 in a rect 30 wide get a factor of 0.75, so they become 15 each and meet
  // instead of overlapping.
  l *= sx; rr *= sx; t *= sy; b *= sy;
  const RectInt& s = sprite.rect;
  float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
  float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};  // bottom to top
  // At a scale that is not whole, the nine pieces meet between pixels and the renderer cuts
  // each piece's place and size to whole pixels apart, which leaves hairline gaps. An unturned
  // image puts its seams on whole pixels, nudged up a little more at each seam so that no size
  // falls just short of a whole pixel.
  if (m.b == 0.0f && m.c == 0.0f && m.a != 0.0f && m.d != 0.0f)
    for (int i = 0; i < 4; ++i) {
      const float nudge = 0.01f * static_cast<float>(i + 1);
      // Goes to screen pixels, rounds, nudges and comes back to local units, because DrawQuad is
      // given m again. With a factor of 1.5 and no offset, the second seam at 10.2 maps to 15.3,
      // rounds to 15 and returns as 15.02 / 1.5.
      xs[i] = (std::round(m.a * xs[i] + m.tx) + nudge - m.tx) / m.a;
      ys[i] = (std::round(m.d * ys[i] + m.ty) + nudge - m.ty) / m.d;
    }
  const int us[4] = {s.x, s.x + border.left, s.x + s.width - border.right, s.x + s.width};
  // Picture rows count down from the top while ys climbs, so this array runs backwards: vs[j + 1]
  // is the top row of piece j, and vs[j] - vs[j + 1] its height.
  const int vs[4] = {s.y + s.height, s.y + s.height - border.bottom, s.y + border.top, s.y};  // picture rows
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
      int sw = us[i + 1] - us[i], sh = vs[j] - vs[j + 1];
      // A side without a border gives an empty row or column, which is left out.
      if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) continue;
      ctx.renderer.DrawQuad(sprite.texture.get(), {us[i], vs[j + 1], sw, sh}, {xs[i], ys[j], w, h}, m, c);
    }
  }
}

void Image::SetNativeSize() {
  if (!sprite.valid()) return;
  float k = 100.0f / sprite.pixelsPerUnit;
  // Collapsing the anchors makes their span zero, so Place takes sizeDelta as the whole size. A
  // 64-pixel picture at 50 pixels per unit becomes 128.
  rect.anchorMax = rect.anchorMin;
  rect.sizeDelta = {sprite.rect.width * k, sprite.rect.height * k};
}

void Text::Draw(UIDrawContext& ctx) {
  if (text.empty()) return;
  TextStyle s = style;
  // Only the plain path draws with this faded copy; the rich path passes the unfaded style and
  // hands over the alpha separately.
  s.color.a *= ctx.alpha;
  if (s.color.a <= 0.0f) return;
  Affine2 m = ctx.canvasToScreen * canvasTransform();
  if (richText) {
    // Colours from the markup fade with the group like the base colour.
    ctx.renderer.DrawRichText(text, style, localRect(), m, PixelScale(m), ctx.alpha);
    return;
  }
  ctx.renderer.DrawText(text, s, localRect(), m, PixelScale(m));
}

Vector2 Text::PreferredSize(Renderer& renderer) const {
  // Wrapping uses the width from the last Place, so a wrapped text must have been laid out before
  // its measure means anything. Unwrapped text passes 0 as the width.
  return renderer.MeasureText(text, style.fontSize, style.bold, style.wrap ? size().x : 0.0f, style.font);
}

// --- Selectable, Button ---

void Selectable::Draw(UIDrawContext& ctx) {
  Image* target = targetGraphic ? targetGraphic : this;
  bool usable = interactable && InteractableInHierarchy();
  // Disabled wins over pressed. The tint is only stored here: Image::Draw below picks it up when
  // the target is this widget, while another target shows it when it is drawn itself.
  target->transitionTint = !usable ? disabledColor : (pressed_ ? pressedColor : normalColor);
  Image::Draw(ctx);
}

void Button::OnPointerDown(const PointerEvent& e) {
  // The base runs first, so listeners already see the new pressed() state.
  Selectable::OnPointerDown(e);
  onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerEvent& e) {
  Selectable::OnPointerUp(e);
  onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
  // HandlesPress looks only at the widget's own flag, so a lock set by a group further up has to
  // be caught here.
  if (interactable && InteractableInHierarchy()) onClick.Invoke();
}

// --- Toggle ---

ToggleGroup::~ToggleGroup() {
  // Toggles hold a plain pointer to the group. Clearing it here, and unregistering in the toggle's
  // destructor, lets either side go first.
  for (Toggle* t : toggles_) t->group_ = nullptr;
}

void ToggleGroup::Register(Toggle* toggle) {
  if (std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) toggles_.push_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) { toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), toggle), toggles_.end()); }

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
  for (Toggle* t : toggles_) {
    // These calls use the default notify, so the others raise their events even when the new
    // toggle was set silently.
    if (t != toggle && t->isOn()) t->SetIsOn(false);
  }
}

bool ToggleGroup::AnyOtherOn(const Toggle* toggle) const {
  return std::any_of(toggles_.begin(), toggles_.end(), [&](const Toggle* t) { return t != toggle && t->isOn(); });
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles_) {
    if (t->isOn()) return t;
  }
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
  bool old = allowSwitchOff;
  // Without this the last toggle still on would refuse to go off in SetIsOn. The old setting is
  // put back afterwards.
  allowSwitchOff = true;
  for (Toggle* t : toggles_) t->SetIsOn(false);
  allowSwitchOff = old;
}

Toggle::~Toggle() {
  if (group_) group_->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group_) group_->Unregister(this);
  group_ = group;
  if (group_) {
    group_->Register(this);
    // A toggle that joins while on wins over whichever member was on before.
    if (isOn_) group_->NotifyToggleOn(this);
  }
}

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  // The last one on in a group stays on unless the group allows none.
  if (!on && group_ && !group_->allowSwitchOff && !group_->AnyOtherOn(this)) return;
  // Must be set before the group is told: the others may switch off only because AnyOtherOn now
  // finds this one on. Their events therefore come before this toggle's own.
  isOn_ = on;
  if (on && group_) group_->NotifyToggleOn(this);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (interactable && InteractableInHierarchy()) SetIsOn(!isOn_);
}

void Toggle::Draw(UIDrawContext& ctx) {
  // The marks follow isOn_ at each draw, so a silent SetIsOn shows up as well.
  if (graphic) graphic->SetActive(isOn_);
  if (offGraphic) offGraphic->SetActive(!isOn_);
  Selectable::Draw(ctx);
}

// --- Slider ---

float Slider::normalizedValue() const {
  // An empty range has no position to compute, so it reads as 0.
  return maxValue != minValue ? Mathf::InverseLerp(minValue, maxValue, value_) : 0.0f;
}

void Slider::SetValue(float v, bool notify) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = Mathf::RoundHalfEven(v);
  // Compared after clamping and rounding, so a drag inside one whole step raises nothing: 3.2
  // rounds to 3 and leaves a value of 3 alone.
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetNormalizedValue(float t, bool notify) {
  // Also works with the bounds reversed: from 10 to 0, a t of 0.25 gives 7.5, and SetValue sorts
  // the bounds before it clamps.
  SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t), notify);
}

void Slider::SetFromPointer(Vector2 canvasPoint) {
  Vector2 local = CanvasToLocal(canvasPoint);
  Rect r = localRect();
  // Local points are measured from the pivot, so the rect's edge is subtracted first. With width
  // 200 and a centred pivot the edge is -100, and a point at 50 gives 150 / 200 = 0.75. An empty
  // rect gives 0 instead of dividing by zero.
  float t = direction == Direction::LeftToRight ? (r.width > 0 ? (local.x - r.x) / r.width : 0.0f)
                                                : (r.height > 0 ? (local.y - r.y) / r.height : 0.0f);
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (interactable && InteractableInHierarchy()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (interactable && InteractableInHierarchy()) SetFromPointer(e.position);
}

void Slider::ArrangeChildren() {
  // Called from Place, so a new value moves the parts at the next layout. The fill spans from 0 to
  // t, while the handle has both anchors at t and thus keeps its own sizeDelta as its length along
  // the axis.
  float t = normalizedValue();
  bool horizontal = direction == Direction::LeftToRight;
  if (fillRect) {
    fillRect->rect.anchorMin = {0, 0};
    fillRect->rect.anchorMax = horizontal ? Vector2{t, 1} : Vector2{1, t};
  }
  if (handleRect) {
    handleRect->rect.anchorMin = horizontal ? Vector2{t, 0} : Vector2{0, t};
    handleRect->rect.anchorMax = horizontal ? Vector2{t, 1} : Vector2{1, t};
  }
}

// --- InputField ---

int InputField::CharacterCount(std::string_view utf8) { return static_cast<int>(Decode(utf8).size()); }

void InputField::SetTextWithoutNotify(std::string_view text) {
  std::vector<char32_t> cps = Decode(text);
  // The limit cuts whole characters, never the middle of one: "héllo" with a limit of 3 becomes
  // "hél", which is four bytes.
  if (characterLimit > 0 && static_cast<int>(cps.size()) > characterLimit) cps.resize(characterLimit);
  text_ = EncodeAll(cps);
  caret_ = std::min(caret_, static_cast<int>(cps.size()));
  Refresh();
}

void InputField::SetText(std::string_view text) {
  std::string before = text_;
  SetTextWithoutNotify(text);
  // Compares what was stored, not what was passed: with a limit of 3, setting "abcd" over "abc"
  // raises nothing.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (!interactable) return;
  focused_ = true;
  caret_ = CharacterCount(text_);
  blink_ = 0.0f;
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that deactivates the field again stops at the check
  // above and onEndEdit is not raised twice.
  focused_ = false;
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::ProcessTextInput(std::string_view utf8) {
  if (!focused_ || !interactable) return;
  for (char32_t ch : Decode(utf8)) {
    if (ch < 0x20 || ch == 0x7F) continue;  // one line: no control characters
    // A full field drops the rest of the input, whereas a 0 from the validator drops just that
    // character. The limit is tested again below because the validator may have filled the field.
    if (characterLimit > 0 && CharacterCount(text_) >= characterLimit) break;
    if (onValidateInput) ch = onValidateInput(text_, caret_, ch);
    if (ch == 0) continue;
    // The validator may have changed the text itself (a placeholder cleared on first key).
    std::vector<char32_t> cps = Decode(text_);
    if (characterLimit > 0 && static_cast<int>(cps.size()) >= characterLimit) break;
    caret_ = std::clamp(caret_, 0, static_cast<int>(cps.size()));
    cps.insert(cps.begin() + caret_, ch);
    ++caret_;
    text_ = EncodeAll(cps);
    Refresh();
    // Raised once per inserted character, and the next round decodes text_ afresh, so changes made
    // by a listener are kept.
    onValueChanged.Invoke(text_);
  }
}

void InputField::Backspace() {
  if (!focused_ || caret_ <= 0) return;
  std::vector<char32_t> cps = Decode(text_);
  caret_ = std::min(caret_, static_cast<int>(cps.size()));
  // Tested again because the clamp brings the caret to 0 when the text has become empty.
  if (caret_ <= 0) return;
  cps.erase(cps.begin() + (caret_ - 1));
  --caret_;
  text_ = EncodeAll(cps);
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::DeleteForward() {
  if (!focused_) return;
  std::vector<char32_t> cps = Decode(text_);
  if (caret_ >= static_cast<int>(cps.size())) return;
  cps.erase(cps.begin() + caret_);
  text_ = EncodeAll(cps);
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::MoveCaret(int by) {
  int n = CharacterCount(text_);
  // Added in 64 bits, so a huge step cannot overflow before the clamp.
  long long c = static_cast<long long>(caret_) + by;
  caret_ = static_cast<int>(std::clamp<long long>(c, 0, n));
  // Restarting the blink shows the caret at once in its new place.
  blink_ = 0.0f;
  Refresh();
}

void InputField::OnPointerClick(const PointerEvent&) {
  if (!interactable || !InteractableInHierarchy()) return;
  if (Canvas* c = canvas()) c->SetSelected(this);
  // A click on a field already being edited leaves its caret where it is, since activation would
  // send it to the end.
  if (!focused_) ActivateInputField();
}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::Tick(float dt) {
  if (!focused_) return;
  blink_ += dt;
  // Keeps the remainder so the rhythm does not drift: 0.98 plus 0.05 goes on from 0.03.
  if (blink_ >= 1.0f) blink_ -= 1.0f;
  Refresh();
}

void InputField::Refresh() {
  if (textComponent) {
    std::string shown = text_;
    if (focused_ && blink_ < 0.5f) {
      std::vector<char32_t> cps = Decode(text_);
      // The caret mark goes only into the shown copy, during the first half of each one-second
      // blink; text_ and the events never contain it.
      cps.insert(cps.begin() + std::clamp(caret_, 0, static_cast<int>(cps.size())), U'|');
      shown = EncodeAll(cps);
    }
    textComponent->text = shown;
  }
  if (placeholder) placeholder->SetActive(text_.empty() && !focused_);
}

void InputField::Draw(UIDrawContext& ctx) { Selectable::Draw(ctx); }

}  // namespace engine
