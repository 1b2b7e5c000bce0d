/*
 * Drives the game at one of two paces: by the real clock in a window, or by a fixed step without
 * reading platform events when headless. Both loops go through Frame, which advances the runtime
 * and then draws, and leave presenting as their own last step, so a finished picture can still be
 * read back first. The windowed loop drains SDL's queue before each frame, offering every event to
 * the interface ahead of the game's input. Either loop ends once the runtime reports that quitting
 * was requested.
 */
#include "app/GameLoop.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"

namespace slugrace {

using engine::Input;
using engine::UIEventSystem;

GameLoop::GameLoop(engine::Renderer& renderer) : renderer_(renderer) {}

GameLoop::~GameLoop() = default;

void GameLoop::Frame(float dt) {
  runtime_.Frame(dt);
  Draw();
}

void GameLoop::Draw() { engine::DrawFrame(renderer_); }

void GameLoop::RunHeadless(int frames, float dt, const std::function<void(int)>& beforeFrame) {
  for (int i = 0; i < frames && !runtime_.quitRequested(); ++i) {
    if (beforeFrame) beforeFrame(i);
    Frame(dt);
    renderer_.Present();
  }
}

void GameLoop::PumpEvents() {
  int ww = 0, wh = 0;
  // Input gets both this size and the renderer's, because SDL reports the mouse in window units,
  // which can differ from output pixels. A resize inside the loop refreshes both, so later events
  // of the same batch use the new sizes.
  SDL_GetWindowSize(renderer_.window(), &ww, &wh);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine::Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          renderer_.UpdateOutputSize();
          SDL_GetWindowSize(renderer_.window(), &ww, &wh);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          runtime_.SetApplicationPaused(true);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          runtime_.SetApplicationPaused(false);
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) screenshotWanted_ = true;
        break;
      case SDL_AUDIODEVICEADDED:
      case SDL_AUDIODEVICEREMOVED:
        engine::AudioOutput::HandleDeviceListChanged();
        break;
      default:
        break;
    }
    // An event the interface handles stops here, so a press on a button does not also reach the
    // game's input.
    if (UIEventSystem::Main().HandleSdlEvent(e)) continue;
    Input::Main().HandleSdlEvent(e, ww, wh, renderer_.width(), renderer_.height());
  }
  // A screen that must not sleep (the intro asks for it) keeps the screen saver off.
  bool awake = engine::Device::SleepTimeout() == engine::Device::kNeverSleep;
  if (awake != screenKeptAwake_) {
    screenKeptAwake_ = awake;
    if (awake) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
  // The platform's text input runs only while a field takes text.
  bool wantText = UIEventSystem::Main().focusedInputField() != nullptr;
  if (wantText != textInputOn_) {
    textInputOn_ = wantText;
    if (wantText) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

void GameLoop::RunWindowed() {
  SDL_StopTextInput();
  Uint64 last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!runtime_.quitRequested()) {
    PumpEvents();
    // A quit found in the queue ends the loop before another frame is run or shown.
    if (runtime_.quitRequested()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    // A long stall (a dragged window, a debugger) must not turn into one huge step.
    float dt = static_cast<float>(std::min(0.1, static_cast<double>(now - last) / frequency));
    // Moving to the present even after a clamped step drops the lost time: a stall of 2.5 s
    // advances the game by 0.1 s and is never caught up.
    last = now;
    Frame(dt);
    if (screenshotWanted_) {
      // Read before presenting: the back buffer is undefined afterwards.
      screenshotWanted_ = false;
      std::string name = "slugrace-" + std::to_string(++screenshots_) + ".png", error;
      if (renderer_.SavePNG(name, &error)) engine::Log::Info("SCREENSHOT " + name);
      else engine::Log::Warning(error);
    }
    renderer_.Present();
    int fps = engine::Application::targetFrameRate();
    if (fps > 0) {
      // At a target of 60 the budget is about 16.67 ms; if 10 ms are spent, the remaining 6.67 ms
      // are cut to a delay of 6. A target of zero or below adds no delay.
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
      double budget = 1.0 / fps;
      if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
  }
}

}  // namespace slugrace
