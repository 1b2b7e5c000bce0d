/*
 * Ties the input step to this object's lifetime: the constructor registers it and the destructor
 * removes it. Canvases tick on unscaled time, not game time.
 */
#include "engine/ui/FrameInput.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace engine {

FrameInputHook::FrameInputHook() {
  handle_ = Runtime::inputHooks().Add([] {
    Input::Main().Update();
    UIEventSystem::Main().Process(Input::Main());
    UIEventSystem::Main().Update(Time::unscaledDeltaTime());
  });
}

FrameInputHook::~FrameInputHook() { Runtime::inputHooks().Remove(handle_); }

}  // namespace engine
