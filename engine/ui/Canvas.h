#pragma once
#include <cstdint>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widget.h"

union SDL_Event;

namespace engine {

// The root of a widget tree drawn over the game in screen space. With ScaleWithScreenSize the
// canvas is laid out at a reference resolution and scaled to the screen, matching the width,
// the height or a blend of both (0 width, 1 height), the same way for every screen shape.
// Canvas units have the origin at the lower-left, y up.
class Canvas : public Widget {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  explicit Canvas(std::string name = "Canvas");
  ~Canvas() override;  // leaves every event system it was added to

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{720.0f, 1280.0f};
  float matchWidthOrHeight = 0.0f;
  float constantScaleFactor = 1.0f;
  int sortingOrder = 0;  // higher canvases draw later and take pointers first
  // Pixels a pointer must travel before a press turns into a drag.
  float dragThresholdPixels = 10.0f;

  // With a camera the canvas fills that camera's viewport (so a letterboxed camera letterboxes
  // its interface too); without one it fills the screen. The camera must outlive the canvas's use.
  Camera* worldCamera = nullptr;

  void SetScreenSize(int width, int height);
  int screenWidth() const { return static_cast<int>(area_.width); }
  int screenHeight() const { return static_cast<int>(area_.height); }
  // The screen rectangle the canvas covers, in pixels.
  const Rect& screenRect() const { return area_; }
  float scaleFactor() const { return scaleFactor_; }
  Vector2 ScreenToCanvas(Vector2 screen) const { return (screen - area_.min()) / scaleFactor_; }
  Vector2 CanvasToScreen(Vector2 canvasPoint) const { return canvasPoint * scaleFactor_ + area_.min(); }

  // Removes destroyed widgets, then sizes and places every widget.
  void Layout();
  // Sizes and places without removing destroyed widgets (safe inside event handlers).
  void UpdateLayout();
  void Render(Renderer& renderer);
  void Update(float unscaledDeltaTime);

  // The topmost widget under a canvas point that takes raycasts.
  Widget* Raycast(Vector2 canvasPoint);
  // Feeds one touch of this frame. True when the canvas owns the pointer (it began over one of
  // its widgets), so the game should not also treat it as a world touch.
  bool HandleTouch(const Touch& touch);
  bool OwnsPointer(std::int64_t pointerId) const;

  // The widget that took the last press (input fields take typed text while selected).
  Widget* selected() const { return selected_; }
  void SetSelected(Widget* widget);

 private:
  struct PointerState {
    std::int64_t id;
    Widget* press;
    Widget* dragTarget;
    bool dragging;
    bool outside;  // the pointer is off the pressed widget
    Vector2 pressScreen;
    Vector2 pressCanvas;
    Vector2 lastCanvas;
  };
  void DrawTree(Widget& w, UIDrawContext& ctx, float alpha, const Rect* clip);
  Widget* RaycastTree(Widget& w, Vector2 p);
  void ForgetDoomed();

  Rect area_{0.0f, 0.0f, 720.0f, 1280.0f};
  float scaleFactor_ = 1.0f;
  std::vector<PointerState> pointers_;
  Widget* selected_ = nullptr;
  friend class UIEventSystem;
  std::vector<class UIEventSystem*> systems_;
};

// Routes touches and typed text to a set of canvases (not owned).
class UIEventSystem {
 public:
  // The process-wide one the real loop feeds; screens add their canvases to it.
  static UIEventSystem& Main();
  UIEventSystem() = default;
  ~UIEventSystem();
  UIEventSystem(const UIEventSystem&) = delete;
  UIEventSystem& operator=(const UIEventSystem&) = delete;
  void Add(Canvas* canvas);
  void Remove(Canvas* canvas);
  // Ticks every canvas (scroll inertia, caret blink), and draws them lowest sorting order first.
  void Update(float unscaledDeltaTime);
  void Render(Renderer& renderer);
  // Feeds this frame's touches; returns the ids the interface took.
  std::vector<std::int64_t> Process(const Input& input);
  // Whether a screen point is over a widget that takes raycasts.
  bool IsPointerOverUI(Vector2 screen);
  // Whether the interface has this touch (it began over a widget), up to its Ended frame.
  bool IsPointerTaken(std::int64_t pointerId) const;
  // Text and editing keys go to the selected input field; true when one took the event.
  bool HandleSdlEvent(const SDL_Event& event);
  // The input field taking text, if any (to switch the platform's text input on and off).
  class InputField* focusedInputField() const;
  // The canvases it routes to, in the order they were added.
  const std::vector<Canvas*>& canvases() const { return canvases_; }

 private:
  std::vector<Canvas*> SortedCanvases() const;
  std::vector<Canvas*> canvases_;
  std::vector<std::int64_t> taken_;  // touches taken by the last Process
};

}  // namespace engine
