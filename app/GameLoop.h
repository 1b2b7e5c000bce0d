#pragma once
// The frame loop around the engine's runtime: platform events in, one runtime frame (input,
// components, routines, physics steps), then the scene's cameras and the interface drawn.
#include <functional>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/FrameInput.h"

namespace slugrace {

class GameLoop {
 public:
  explicit GameLoop(engine::Renderer& renderer);
  ~GameLoop();
  GameLoop(const GameLoop&) = delete;
  GameLoop& operator=(const GameLoop&) = delete;

  engine::Runtime& runtime() { return runtime_; }

  // Runs until the window closes or the game quits. F12 saves the frame as slugrace-N.png.
  void RunWindowed();
  // Runs `frames` frames of `dt` with no display; `beforeFrame(i)` may script input.
  void RunHeadless(int frames, float dt, const std::function<void(int frame)>& beforeFrame = {});
  // One frame of `dt` seconds, drawn.
  void Frame(float dt);

 private:
  void PumpEvents();
  void Draw();

  engine::Renderer& renderer_;
  engine::Runtime runtime_;
  engine::FrameInputHook inputHook_;
  bool textInputOn_ = false;
  bool screenKeptAwake_ = false;
  bool screenshotWanted_ = false;  // F12 in the window
  int screenshots_ = 0;
};

}  // namespace slugrace
