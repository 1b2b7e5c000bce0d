#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* ToString(TouchPhase phase);

struct Touch {
  std::int64_t fingerId = 0;
  Vector2 position;       // screen pixels, lower-left origin
  Vector2 deltaPosition;  // since the previous frame; zero when it began
  TouchPhase phase = TouchPhase::Began;
};

// Touches as seen frame by frame. Pointer events arrive at any time; Update closes the frame
// and gives every touch one phase for it. A touch that begins and lifts within one frame is seen
// as Began in that frame and Ended in the next, so no press goes unseen. Losing focus cancels
// every touch still held.
class Input {
 public:
  // The mouse stands in for a finger with this id.
  static constexpr std::int64_t kMouseId = -1;

  // The process-wide input the game reads (the real loop and headless runs feed it).
  static Input& Main();

  void PointerDown(std::int64_t id, Vector2 position);
  void PointerMove(std::int64_t id, Vector2 position);
  void PointerUp(std::int64_t id, Vector2 position);
  void CancelPointer(std::int64_t id);
  void FocusLost();

  // SDL mouse, finger and window events. Window coordinates are scaled to the renderer's
  // output pixels; mouse events that SDL makes up from touches are ignored (the finger
  // events carry them).
  void HandleSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight, int outputWidth, int outputHeight);

  // Closes the frame: applies the queued events and sets the phases.
  void Update();

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  // The first touch (the one held longest), if any.
  std::optional<Touch> FirstTouch() const;
  // Change, this frame, of the distance between the first two touches (positive when spreading).
  // With fewer than two touches, the mouse wheel stands in: one notch is `wheelPinchPixels`.
  float PinchDelta() const;
  void MouseWheel(float notches) { pendingWheel_ += notches; }
  float wheelPinchPixels = 40.0f;
  // The last known pointer position (mouse hover included), for widgets that highlight.
  Vector2 pointerPosition() const { return pointerPosition_; }

  void Reset();

 private:
  enum class Kind { Down, Move, Up, Cancel, FocusLost };
  struct Pending {
    Kind kind;
    std::int64_t id;
    Vector2 position;
  };
  struct Finger {
    std::int64_t id;
    Vector2 position;
    Vector2 previous;  // at the end of the last frame
    TouchPhase phase;
    bool changedThisFrame;
  };
  Finger* Find(std::int64_t id);
  // Applies one event; false when it must wait for the next frame.
  bool Apply(const Pending& event);

  std::vector<Pending> pending_;
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  Vector2 pointerPosition_;
  bool mouseHeld_ = false;
  float pendingWheel_ = 0.0f;
  float wheel_ = 0.0f;
};

// Scripted input for headless runs and tests: entries at game times, fed when their time comes.
struct ScriptedTouch {
  float time = 0.0f;
  TouchPhase phase = TouchPhase::Began;  // Began: down, Moved: move, Ended: up, Canceled: cancel,
                                         // Stationary: nothing (holds)
  Vector2 point;
  std::int64_t fingerId = 0;
  bool focusLost = false;  // a focus loss at this time instead of a touch entry
};

class TouchScript {
 public:
  TouchScript() = default;
  explicit TouchScript(std::vector<ScriptedTouch> entries);
  // Feeds every entry whose time is at or before `now` (call before Input::Update).
  void Feed(Input& input, float now);
  bool finished() const { return next_ >= entries_.size(); }

  // A straight stroke from `from` to `to`: down at `start`, one move per `step` seconds, up at the end.
  static std::vector<ScriptedTouch> Stroke(Vector2 from, Vector2 to, float start, float duration, float step,
                                           std::int64_t fingerId = 0);

 private:
  std::vector<ScriptedTouch> entries_;
  std::size_t next_ = 0;
};

}  // namespace engine
