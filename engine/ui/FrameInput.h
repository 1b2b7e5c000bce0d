#pragma once
// Feeds touches to the game inside the runtime's frame: while one of these lives, every
// Runtime frame first closes the input frame (Input::Main().Update), lets the interface take
// its touches (UIEventSystem::Main().Process) and ticks the canvases, before any component's
// Update reads the touches. The real loop and headless tests use the same hook.
#include "engine/events/Event.h"

namespace engine {

class FrameInputHook {
 public:
  FrameInputHook();
  ~FrameInputHook();
  FrameInputHook(const FrameInputHook&) = delete;
  FrameInputHook& operator=(const FrameInputHook&) = delete;

 private:
  EventHandle handle_;
};

}  // namespace engine
