/*
 * Lays out, draws and hit-tests widget trees in screen space, and routes touches and keys to them.
 * UIEventSystem::Process offers each new touch to its canvases from the top one down; the canvas
 * that takes it stores a PointerState, which brings that finger's later phases back to it until
 * the touch ends. Hit tests read the placement left by the last layout, so UpdateLayout runs
 * before each raycast made while handling a touch. Handlers may destroy widgets, so ForgetDoomed
 * clears the pointers held to them before Layout sweeps them away.
 */
#include "engine/ui/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"

namespace engine {

Canvas::Canvas(std::string name) : Widget(std::move(name)) { rect.pivot = {0, 0}; }

Canvas::~Canvas() {
  std::vector<UIEventSystem*> systems = systems_;
  for (UIEventSystem* s : systems) s->Remove(this);
}

void Canvas::SetScreenSize(int width, int height) {
  // At least one pixel each way keeps the logarithms below finite.
  width = std::max(1, width);
  height = std::max(1, height);
  area_ = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  if (worldCamera) {
    worldCamera->SetScreenSize(width, height);
    Rect r = worldCamera->pixelRect();
    if (r.width >= 1.0f && r.height >= 1.0f) area_ = r;
  }
  if (scaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) {
    scaleFactor_ = constantScaleFactor > 0.0f ? constantScaleFactor : 1.0f;
    return;
  }
  // Blend in log space so that a screen twice as wide and half as high scales by 1 at 0.5.
  float logW = std::log2(area_.width / referenceResolution.x);
  float logH = std::log2(area_.height / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // With a 720x1280 reference and a 1080x2400 area, width alone gives 1.5 and height alone 1.875;
  // at 0.5 the result is their geometric mean, about 1.68.
  scaleFactor_ = std::pow(2.0f, logW + (logH - logW) * m);
}

void Canvas::Layout() {
  // Must precede the sweep, because it reads the flags and parents of widgets the sweep removes.
  ForgetDoomed();
  SweepDestroyed();
  UpdateLayout();
}

void Canvas::UpdateLayout() {
  MeasureLayout();
  size_ = {area_.width / scaleFactor_, area_.height / scaleFactor_};
  toCanvas_ = Affine2::Identity();
  ArrangeChildren();
  Rect own{0, 0, size_.x, size_.y};
  for (auto& c : children_) {
    if (c->activeSelf() && !c->destroyed()) c->Place(own, toCanvas_);
  }
}

void Canvas::Update(float unscaledDeltaTime) {
  struct Ticker {
    static void Run(Widget& w, float dt) {
      if (!w.activeSelf() || w.destroyed()) return;
      w.Tick(dt);
      // Index loop: a tick may add children.
      for (std::size_t i = 0; i < w.children().size(); ++i) Run(*w.children()[i], dt);
    }
  };
  for (std::size_t i = 0; i < children_.size(); ++i) Ticker::Run(*children_[i], unscaledDeltaTime);
}

void Canvas::Render(Renderer& renderer) {
  if (!activeSelf()) return;
  // The size comes first, since the layout divides the area by the scale computed here.
  SetScreenSize(renderer.width(), renderer.height());
  Layout();
  UIDrawContext ctx{renderer, Affine2::Translation(area_.min()) * Affine2::Scale({scaleFactor_, scaleFactor_}), 1.0f};
  const Rect* clip = worldCamera ? &area_ : nullptr;
  renderer.SetClip(clip);
  for (auto& c : children_) DrawTree(*c, ctx, 1.0f, clip);
  renderer.SetClip(nullptr);
}

void Canvas::DrawTree(Widget& w, UIDrawContext& ctx, float alpha, const Rect* clip) {
  if (!w.activeSelf() || w.destroyed()) return;
  // Group alpha multiplies down the tree, 0.5 inside 0.5 giving 0.25, and zero skips the whole
  // subtree.
  alpha *= w.groupAlpha();
  if (alpha <= 0.0f) return;
  ctx.alpha = alpha;
  // What a mask hides entirely is not drawn (rows scrolled out of a list).
  if (!clip || TransformBounds(w.localRect(), ctx.canvasToScreen * w.canvasTransform()).Overlaps(*clip)) w.Draw(ctx);
  Rect inner;
  const Rect* childClip = clip;
  if (w.clipsChildren()) {
    Rect r = TransformBounds(w.localRect(), ctx.canvasToScreen * w.canvasTransform());
    if (clip) {
      // Nested masks intersect: x 0..100 with 80..150 leaves 80..100, a width of 20. Disjoint ones
      // would give a negative width, which is raised to 0.
      float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
      float x1 = std::min(r.xMax(), clip->xMax()), y1 = std::min(r.yMax(), clip->yMax());
      r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    inner = r;
    childClip = &inner;
    ctx.renderer.SetClip(childClip);
  }
  for (std::size_t i = 0; i < w.children().size(); ++i) DrawTree(*w.children()[i], ctx, alpha, childClip);
  // Siblings still to be drawn need the outer clip, and inner goes out of scope with this call.
  if (childClip != clip) ctx.renderer.SetClip(clip);
}

// Tests in reverse drawing order: later children first, then the widget itself, which is drawn
// beneath them. Children can be hit outside their parent's rectangle unless it clips, and a group
// that does not block raycasts takes its whole subtree out of the test.
Widget* Canvas::RaycastTree(Widget& w, Vector2 p) {
  if (!w.activeSelf() || w.destroyed() || !w.groupBlocksRaycasts()) return nullptr;
  bool inside = w.ContainsCanvasPoint(p);
  if (!w.clipsChildren() || inside) {
    for (auto it = w.children().rbegin(); it != w.children().rend(); ++it) {
      if (Widget* hit = RaycastTree(**it, p)) return hit;
    }
  }
  if (w.raycastTarget() && inside) return &w;
  return nullptr;
}

Widget* Canvas::Raycast(Vector2 canvasPoint) {
  if (!activeSelf()) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (Widget* hit = RaycastTree(**it, canvasPoint)) return hit;
  }
  return nullptr;
}

bool Canvas::OwnsPointer(std::int64_t pointerId) const {
  return std::any_of(pointers_.begin(), pointers_.end(), [&](const PointerState& s) { return s.id == pointerId; });
}

void Canvas::SetSelected(Widget* widget) {
  if (selected_ == widget) return;
  Widget* previous = selected_;
  selected_ = widget;
  if (previous) previous->OnDeselect();
}

namespace {

// The first press handler met settles the search: if it cannot interact the result is null, and
// the press does not pass to a parent. NearestDragHandler differs, climbing past handlers that
// cannot interact.
Widget* NearestPressHandler(Widget* w) {
  for (; w; w = w->parent()) {
    if (w->HandlesPress()) return w->InteractableInHierarchy() ? w : nullptr;
  }
  return nullptr;
}
Widget* NearestDragHandler(Widget* w) {
  for (; w; w = w->parent()) {
    if (w->HandlesDrag() && w->InteractableInHierarchy()) return w;
  }
  return nullptr;
}

}  // namespace

bool Canvas::HandleTouch(const Touch& touch) {
  Vector2 p = ScreenToCanvas(touch.position);
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const PointerState& s) { return s.id == touch.fingerId; });
  if (touch.phase == TouchPhase::Began) {
    if (it != pointers_.end()) pointers_.erase(it);
    UpdateLayout();
    // Outside the area, such as on letterbox bars, nothing is hit, even if a widget reaches there.
    Widget* hit = area_.Contains(touch.position) ? Raycast(p) : nullptr;
    if (!hit) {
      SetSelected(nullptr);
      return false;
    }
    PointerState s{touch.fingerId, NearestPressHandler(hit), NearestDragHandler(hit), false, false, touch.position, p, p};
    pointers_.push_back(s);
    PointerEvent ev{touch.fingerId, p, p, {}};
    // A hit without a usable press handler still takes the pointer, but clears the selection.
    SetSelected(s.press);
    if (s.press) s.press->OnPointerDown(ev);
    ForgetDoomed();
    return true;
  }
  if (it == pointers_.end()) return false;
  PointerState& s = *it;
  PointerEvent ev{touch.fingerId, p, s.pressCanvas, p - s.lastCanvas};
  s.lastCanvas = p;
  switch (touch.phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      // The distance is in screen pixels, so the threshold does not vary with the canvas scale.
      if (!s.dragging && s.dragTarget && Vector2::Distance(touch.position, s.pressScreen) >= dragThresholdPixels) {
        s.dragging = true;
        // A drag that another widget takes is no longer a press of the widget under it.
        if (s.press && s.press != s.dragTarget) {
          s.press->OnPointerUp(ev);
          s.press = nullptr;
        }
        // The begin event carries the whole travel since the press. With two moves of 6 pixels in
        // one direction at scale 1 and the default threshold of 10, the second starts the drag
        // with a delta of 12, while the OnDrag that follows gets 6.
        PointerEvent begin = ev;
        begin.delta = p - s.pressCanvas;
        s.dragTarget->OnBeginDrag(begin);
      }
      if (s.dragging && touch.phase == TouchPhase::Moved && s.dragTarget) s.dragTarget->OnDrag(ev);
      if (s.press && touch.phase == TouchPhase::Moved) {
        UpdateLayout();
        Widget* under = Raycast(p);
        bool outside = !(under && s.press->IsAncestorOf(under));
        // Only a change of side is reported, so exit and enter alternate, beginning with exit
        // because a press starts inside.
        if (outside != s.outside) {
          s.outside = outside;
          if (outside) s.press->OnPointerExit(ev);
          else s.press->OnPointerEnter(ev);
        }
      }
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled: {
      // Copied out because erasing the state invalidates s; the erase comes before the handlers,
      // so they find the pointer already released.
      Widget* press = s.press;
      Widget* drag = s.dragging ? s.dragTarget : nullptr;
      pointers_.erase(it);
      if (press) {
        press->OnPointerUp(ev);
        // A cancelled touch gets the up event but no click, and neither does a widget destroyed by
        // its own OnPointerUp.
        if (touch.phase == TouchPhase::Ended && !press->destroyed()) {
          UpdateLayout();
          Widget* under = Raycast(p);
          if (under && press->IsAncestorOf(under)) press->OnPointerClick(ev);
        }
      }
      if (drag) drag->OnEndDrag(ev);
      break;
    }
    case TouchPhase::Began:
      break;
  }
  ForgetDoomed();
  return true;
}

void Canvas::ForgetDoomed() {
  // The flag is looked for up the whole parent chain, so destroying a panel also releases a press
  // on a button inside it.
  auto doomed = [](const Widget* w) {
    for (; w; w = w->parent()) {
      if (w->destroyed()) return true;
    }
    return false;
  };
  for (PointerState& s : pointers_) {
    if (s.press && doomed(s.press)) s.press = nullptr;
    if (s.dragTarget && doomed(s.dragTarget)) {
      s.dragTarget = nullptr;
      s.dragging = false;
    }
  }
  if (selected_ && doomed(selected_)) selected_ = nullptr;
}

UIEventSystem& UIEventSystem::Main() {
  static UIEventSystem system;
  return system;
}

UIEventSystem::~UIEventSystem() {
  std::vector<Canvas*> canvases = canvases_;
  for (Canvas* c : canvases) Remove(c);
}

void UIEventSystem::Add(Canvas* canvas) {
  if (!canvas || std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end()) return;
  canvases_.push_back(canvas);
  canvas->systems_.push_back(this);
}

void UIEventSystem::Remove(Canvas* canvas) {
  auto it = std::find(canvases_.begin(), canvases_.end(), canvas);
  if (it == canvases_.end()) return;
  canvases_.erase(it);
  // Both lists change together, so whichever side is destroyed first can unhook itself from the
  // other.
  canvas->systems_.erase(std::remove(canvas->systems_.begin(), canvas->systems_.end(), this), canvas->systems_.end());
}

std::vector<Canvas*> UIEventSystem::SortedCanvases() const {
  // Highest order first; among equals the one added last (drawn on top) first.
  std::vector<Canvas*> sorted(canvases_.rbegin(), canvases_.rend());
  // The list starts reversed and the sort is stable: A(0), B(5), C(0) become C, B, A and then B,
  // C, A.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  return sorted;
}

std::vector<std::int64_t> UIEventSystem::Process(const Input& input) {
  std::vector<std::int64_t> taken;
  std::vector<Canvas*> sorted = SortedCanvases();
  for (Canvas* c : sorted) c->Layout();
  for (const Touch& t : input.touches()) {
    for (Canvas* c : sorted) {
      if (!c->activeSelf()) continue;
      // Later phases go only to a canvas holding the pointer, even when the finger has moved over
      // another one.
      if (t.phase != TouchPhase::Began && !c->OwnsPointer(t.fingerId)) continue;
      if (c->HandleTouch(t)) {
        taken.push_back(t.fingerId);
        break;
      }
    }
  }
  // Kept because an ended touch has already left pointers_, yet IsPointerTaken must still answer
  // true for that frame.
  taken_ = taken;
  return taken;
}

void UIEventSystem::Update(float unscaledDeltaTime) {
  std::vector<Canvas*> canvases = canvases_;
  for (Canvas* c : canvases) c->Update(unscaledDeltaTime);
}

void UIEventSystem::Render(Renderer& renderer) {
  std::vector<Canvas*> sorted = SortedCanvases();
  // Walks the order backwards, so the canvas offered touches first is painted last.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) (*it)->Render(renderer);
}

bool UIEventSystem::IsPointerOverUI(Vector2 screen) {
  for (Canvas* c : canvases_) {
    if (!c->activeSelf()) continue;
    c->UpdateLayout();
    if (c->Raycast(c->ScreenToCanvas(screen))) return true;
  }
  return false;
}

bool UIEventSystem::IsPointerTaken(std::int64_t pointerId) const {
  if (std::find(taken_.begin(), taken_.end(), pointerId) != taken_.end()) return true;
  return std::any_of(canvases_.begin(), canvases_.end(), [&](const Canvas* c) { return c->OwnsPointer(pointerId); });
}

InputField* UIEventSystem::focusedInputField() const {
  for (Canvas* c : canvases_) {
    if (auto* field = dynamic_cast<InputField*>(c->selected()); field && field->isFocused()) return field;
  }
  return nullptr;
}

bool UIEventSystem::HandleSdlEvent(const SDL_Event& e) {
  InputField* field = focusedInputField();
  // With no focused field, or for a key not listed below, the event is left to the caller.
  if (!field) return false;
  if (e.type == SDL_TEXTINPUT) {
    field->ProcessTextInput(e.text.text);
    return true;
  }
  if (e.type == SDL_KEYDOWN) {
    switch (e.key.keysym.sym) {
      case SDLK_BACKSPACE: field->Backspace(); return true;
      case SDLK_DELETE: field->DeleteForward(); return true;
      case SDLK_LEFT: field->MoveCaret(-1); return true;
      case SDLK_RIGHT: field->MoveCaret(1); return true;
      case SDLK_HOME: field->MoveCaret(-(1 << 30)); return true;
      case SDLK_END: field->MoveCaret(1 << 30); return true;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_ESCAPE: field->DeactivateInputField(); return true;
      default: return false;
    }
  }
  return false;
}

}  // namespace engine
