// A plain start as a player sees it: the renderer (the software one, 720×1280), the sound
// device, the game-flow object and the intro, frames paced at 60 per second of wall time as
// the window's loop runs them. Reports how long after start the first frame with content is
// drawn (first_content_ms), and when the menu is up and drawn (menu_ms, after the intro's
// wait). One run per process: a start is cold only once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/GameLoop.h"
#include "app/Startup.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"

namespace slugrace {
namespace {

using Clock = std::chrono::steady_clock;

// More than one colour in a coarse grid of the frame.
bool HasContent(engine::Renderer& r) {
  const engine::Color first = r.ReadPixel(0, 0);
  for (int y = 0; y < r.height(); y += 40)
    for (int x = 0; x < r.width(); x += 40) {
      const engine::Color c = r.ReadPixel(x, y);
      if (c.r != first.r || c.g != first.g || c.b != first.b) return true;
    }
  return false;
}

void BM_StartToFirstContent(benchmark::State& state) {
  engine::Log::SetDefaultSinkEnabled(false);
  double firstContent = -1.0, menuUp = -1.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    auto renderer = engine::Renderer::CreateHeadless(720, 1280);
    if (!renderer) {
      state.SkipWithError("no renderer");
      return;
    }
    engine::AudioOutput::Open(engine::AudioBackend::Null);
    {
      GameLoop loop(*renderer);
      // As the game does: the pictures first, then the flow objects and the intro.
      auto atlas = engine::SpriteAtlas::LoadContent(*renderer);
      StartThroughIntro(*renderer, atlas ? &*atlas : nullptr);
      auto last = Clock::now();
      for (int frame = 0; frame < 600 && menuUp < 0.0; ++frame) {
        const auto now = Clock::now();
        const float dt = std::max(1.0f / 60.0f, std::chrono::duration<float>(now - last).count());
        last = now;
        const bool menuBuilt = engine::SceneManager::GetActiveScene().name() == "Menu";
        loop.Frame(dt);
        renderer->Present();
        if (firstContent < 0.0 && HasContent(*renderer)) firstContent = ms();
        if (menuBuilt) menuUp = ms();
        std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
      }
      engine::SceneManager::ClearRegistry();
    }
    engine::AudioOutput::Close();
  }
  state.counters["first_content_ms"] = firstContent;
  state.counters["menu_ms"] = menuUp;
  state.counters["intro_wait_ms"] = kIntroWait * 1000.0;
}
BENCHMARK(BM_StartToFirstContent)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slugrace
