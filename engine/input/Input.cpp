/*
 * Turns pointer events that arrive at any time into one phase per finger and frame. HandleSdlEvent
 * and TouchScript::Feed both end in the Pointer calls, CancelPointer and FocusLost, which queue
 * into `pending_`. Update runs the queue through Apply, keeps back what this frame cannot show,
 * and rebuilds `touches_`, which FirstTouch and PinchDelta read. Events should therefore be fed
 * before Update, and touches read after it.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_set>

namespace engine {

const char* ToString(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

Input& Input::Main() {
  static Input input;
  return input;
}

// The pointer position changes at once, while the touch itself appears only after Update; the same
// holds for moves and lifts.
void Input::PointerDown(std::int64_t id, Vector2 position) {
  pending_.push_back({Kind::Down, id, position});
  pointerPosition_ = position;
}
void Input::PointerMove(std::int64_t id, Vector2 position) {
  pending_.push_back({Kind::Move, id, position});
  pointerPosition_ = position;
}
void Input::PointerUp(std::int64_t id, Vector2 position) {
  pending_.push_back({Kind::Up, id, position});
  pointerPosition_ = position;
}
void Input::CancelPointer(std::int64_t id) { pending_.push_back({Kind::Cancel, id, {}}); }
void Input::FocusLost() {
  pending_.push_back({Kind::FocusLost, 0, {}});
  // Cleared at once rather than in Update, so a button release that arrives later is ignored and
  // further motion counts as hover.
  mouseHeld_ = false;
}

void Input::HandleSdlEvent(const SDL_Event& e, int windowWidth, int windowHeight, int outputWidth, int outputHeight) {
  // Window units and output pixels differ on high-density displays: a window 800 wide with an
  // output of 1600 gives sx = 2. A zero size falls back to 1 instead of dividing by zero.
  float sx = windowWidth > 0 ? static_cast<float>(outputWidth) / windowWidth : 1.0f;
  float sy = windowHeight > 0 ? static_cast<float>(outputHeight) / windowHeight : 1.0f;
  auto fromWindow = [&](int x, int y) {
    // SDL measures y downwards from the top. With sy = 2 and an output height of 1200, y = 100
    // becomes 1000.
    return Vector2{x * sx, static_cast<float>(outputHeight) - y * sy};
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseHeld_ = true;
      PointerDown(kMouseId, fromWindow(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // Only a drag is queued; hovering just updates the pointer position.
      if (mouseHeld_) PointerMove(kMouseId, fromWindow(e.motion.x, e.motion.y));
      else pointerPosition_ = fromWindow(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
      mouseHeld_ = false;
      PointerUp(kMouseId, fromWindow(e.button.x, e.button.y));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) MouseWheel(e.wheel.preciseY);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions from 0 to 1, so the window size plays no part: y =
      // 0.25 with an output height of 1000 becomes 750.
      Vector2 p{e.tfinger.x * outputWidth, (1.0f - e.tfinger.y) * outputHeight};
      std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) PointerDown(id, p);
      else if (e.type == SDL_FINGERMOTION) PointerMove(id, p);
      else PointerUp(id, p);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) FocusLost();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      FocusLost();
      break;
    default:
      break;
  }
}

Input::Finger* Input::Find(std::int64_t id) {
  for (Finger& f : fingers_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

bool Input::Apply(const Pending& e) {
  if (e.kind == Kind::FocusLost) {
    // A press that began this frame is shown first; the loss cancels it next frame.
    for (const Finger& f : fingers_) {
      if (f.changedThisFrame && f.phase == TouchPhase::Began) return false;
    }
    for (Finger& f : fingers_) {
      // A finger that has already ended in this frame keeps that phase and is not cancelled as
      // well.
      if (f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled) {
        f.phase = TouchPhase::Canceled;
        f.changedThisFrame = true;
      }
    }
    return true;
  }
  Finger* f = Find(e.id);
  switch (e.kind) {
    case Kind::Down:
      if (!f) {
        fingers_.push_back({e.id, e.position, e.position, TouchPhase::Began, true});
        return true;
      }
      // The same id pressed again after a lift: the old touch must be reported as over before a
      // new one can begin.
      if (f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled) return false;  // next frame
      f->position = e.position;  // a repeated down is a move
      return true;
    case Kind::Move:
      if (!f) return true;  // a move of a finger that is not down is dropped
      if (f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled) return false;
      // The phase is left alone here. Update compares positions afterwards, so a finger that
      // begins and moves in one frame still shows Began.
      f->position = e.position;
      return true;
    case Kind::Up:
    case Kind::Cancel:
      if (!f) return true;
      if (f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled) return false;
      if (f->changedThisFrame && f->phase == TouchPhase::Began) return false;  // let the press be seen first
      // A cancel carries no position, so the finger stays where it was last seen.
      if (e.kind == Kind::Up) f->position = e.position;
      f->phase = e.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
      f->changedThisFrame = true;
      return true;
    // Handled before the switch.
    case Kind::FocusLost:
      break;
  }
  return true;
}

void Input::Update() {
  // Touches that ended last frame are gone; the rest start the frame unchanged.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                [](const Finger& f) {
                                  return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
                                }),
                 fingers_.end());
  for (Finger& f : fingers_) {
    f.previous = f.position;
    // Stationary is the starting assumption, which events and the comparison below may replace.
    f.changedThisFrame = false;
    f.phase = TouchPhase::Stationary;
  }
  // Events wait in order: once one event of a finger waits, its later ones wait too.
  std::vector<Pending> later;
  std::unordered_set<std::int64_t> waiting;
  bool focusWaiting = false;
  // A down, up and down of one finger queued together take three frames: Began first, with the up
  // held back and the second down behind it; then Ended; then Began again.
  for (const Pending& e : pending_) {
    // A focus loss touches all fingers, so it waits for any waiting finger. Once it waits,
    // everything behind it waits too, or a press made after the loss would be cancelled by it.
    bool blocked = e.kind == Kind::FocusLost ? (focusWaiting || !waiting.empty()) : (focusWaiting || waiting.count(e.id));
    if (blocked || !Apply(e)) {
      later.push_back(e);
      if (e.kind == Kind::FocusLost) focusWaiting = true;
      else waiting.insert(e.id);
    }
  }
  pending_ = std::move(later);
  // Wheel movement lasts one frame: what gathered since the last Update is shown now and then
  // starts again from zero.
  wheel_ = pendingWheel_;
  pendingWheel_ = 0.0f;

  touches_.clear();
  for (Finger& f : fingers_) {
    // Only the net change counts, so a finger that moves away and back within one frame stays
    // Stationary.
    if (f.phase == TouchPhase::Stationary && (f.position.x != f.previous.x || f.position.y != f.previous.y)) {
      f.phase = TouchPhase::Moved;
    }
    // An ending touch still reports its last step.
    Vector2 delta = f.phase == TouchPhase::Began ? Vector2{} : f.position - f.previous;
    touches_.push_back({f.id, f.position, delta, f.phase});
  }
}

std::optional<Touch> Input::FirstTouch() const {
  if (touches_.empty()) return std::nullopt;
  // New fingers are appended and removal keeps the order, so the front is the oldest.
  return touches_.front();
}

float Input::PinchDelta() const {
  if (touches_.size() < 2) return wheel_ * wheelPinchPixels;
  const Touch& a = touches_[0];
  const Touch& b = touches_[1];
  float now = Vector2::Distance(a.position, b.position);
  // Position minus delta is last frame's position. Fingers now at x = 100 and 400 that came from
  // 150 and 350 give 300 - 200 = 100.
  float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
  return now - before;
}

// Drops touches without reporting them as ended or cancelled; the pointer position and
// `wheelPinchPixels` stay.
void Input::Reset() {
  pending_.clear();
  pendingWheel_ = wheel_ = 0.0f;
  fingers_.clear();
  touches_.clear();
  mouseHeld_ = false;
}

TouchScript::TouchScript(std::vector<ScriptedTouch> entries) : entries_(std::move(entries)) {
  // A stable sort keeps entries with equal times as listed, so a move and a lift at the same
  // moment stay in that order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.time < b.time; });
}

void TouchScript::Feed(Input& input, float now) {
  // `next_` only moves forward, so each entry is fed once. A long frame may feed several, and
  // Input spreads them over frames where needed.
  while (next_ < entries_.size() && entries_[next_].time <= now) {
    const ScriptedTouch& t = entries_[next_++];
    if (t.focusLost) {
      input.FocusLost();
      continue;
    }
    switch (t.phase) {
      case TouchPhase::Began: input.PointerDown(t.fingerId, t.point); break;
      case TouchPhase::Moved: input.PointerMove(t.fingerId, t.point); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: input.PointerUp(t.fingerId, t.point); break;
      case TouchPhase::Canceled: input.CancelPointer(t.fingerId); break;
    }
  }
}

std::vector<ScriptedTouch> TouchScript::Stroke(Vector2 from, Vector2 to, float start, float duration, float step,
                                               std::int64_t fingerId) {
  std::vector<ScriptedTouch> out;
  out.push_back({start, TouchPhase::Began, from, fingerId});
  // Rounds down: a duration of 1 with a step of 0.4 gives moves at 0.4 and 0.8, then the lift at
  // 1. A step of 0 or less gives no moves.
  int moves = step > 0.0f ? static_cast<int>(duration / step) : 0;
  for (int i = 1; i <= moves; ++i) {
    // The cap keeps rounding from carrying the last move past `to`.
    float t = duration > 0.0f ? std::min(1.0f, i * step / duration) : 1.0f;
    out.push_back({start + i * step, TouchPhase::Moved, Vector2::LerpUnclamped(from, to, t), fingerId});
  }
  out.push_back({start + duration, TouchPhase::Ended, to, fingerId});
  return out;
}

}  // namespace engine
