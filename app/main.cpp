// slugrace: opens the game's window, or renders frames headless and writes a screenshot.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameLoop.h"
#include "app/Startup.h"
#include "app/TestScene.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AppLinks.h"
#include "engine/render/SpriteAtlas.h"
#include "race/round/LocalMatchLauncher.h"
#include "shell/DeepLinkManager.h"
#include "shell/GameManager.h"
#include "shell/IntroManager.h"
#include "shell/Logger.h"

namespace {

struct Options {
  std::optional<slugrace::LocalMatchOptions> local;  // straight into a local match
  int headlessFrames = -1;  // -1: a real window
  std::string screenshot;
  std::string link;  // the address that opened the game
  bool help = false;
  std::string error;
};

Options Parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> all(argv + 1, argv + argc), rest;
  o.local = slugrace::ParseLocalMatchArgs(all, rest, &o.error);
  if (!o.error.empty()) return o;
  const int count = static_cast<int>(rest.size());
  for (int i = 0; i < count; ++i) {
    std::string a = rest[static_cast<std::size_t>(i)];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= count) {
        o.error = a + " needs " + what;
        return nullptr;
      }
      return rest[static_cast<std::size_t>(++i)].c_str();
    };
    if (a == "--headless-frames") {
      const char* v = value("a frame count");
      if (!v) break;
      char* end = nullptr;
      long n = std::strtol(v, &end, 10);
      if (!end || *end != '\0' || n < 1 || n > 1000000) {
        o.error = "bad frame count: " + std::string(v);
        break;
      }
      o.headlessFrames = static_cast<int>(n);
    } else if (a == "--screenshot") {
      const char* v = value("a file name");
      if (!v) break;
      o.screenshot = v;
    } else if (a == "--link") {
      const char* v = value("an address");
      if (!v) break;
      o.link = v;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      o.error = "unknown option: " + a;
      break;
    }
  }
  if (o.error.empty() && !o.screenshot.empty() && o.headlessFrames < 0) o.error = "--screenshot needs --headless-frames";
  return o;
}

constexpr const char* kUsage =
    "usage: slugrace [--local [--players N] [--world W] [--track T] [--attempts A] [--rounds R]]\n"
    "                [--headless-frames N [--screenshot out.png]] [--link URL]\n"
    "  --local               start straight into a local match on one device (players 1-4,\n"
    "                        world and track from 1, attempts per drawing 0-5 with 0 unlimited)\n"
    "  --headless-frames N   render N frames without a display (60 per second of game time)\n"
    "  --screenshot FILE     write the last headless frame as PNG\n"
    "  --link URL            open the game through a link (an invitation to a match)\n";

int RunHeadless(const Options& o) {
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(720, 1280, &error);
  if (!renderer) {
    std::fprintf(stderr, "slugrace: %s\n", error.c_str());
    return 1;
  }
  engine::AudioOutput::Open(engine::AudioBackend::Null);
  int presses = 0;
  if (o.local) {
    // The atlas outlives the loop, whose objects point at its pictures.
    auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    slugrace::GameLoop loop(*renderer);
    if (!slugrace::StartLocalMatch(*o.local, atlas ? &*atlas : nullptr, renderer.get(), &error)) {
      std::fprintf(stderr, "slugrace: %s\n", error.c_str());
      return 1;
    }
    loop.RunHeadless(o.headlessFrames, 1.0f / 60.0f);
    if (!o.screenshot.empty() && !renderer->SavePNG(o.screenshot, &error)) {
      std::fprintf(stderr, "slugrace: %s\n", error.c_str());
      return 1;
    }
  } else {
    slugrace::GameLoop loop(*renderer);
    std::unique_ptr<slugrace::TestScene> menu;
    slugrace::StartThroughIntro(*renderer, menu, true);
    // Once the menu is up: a tap on its button and a stroke across the grass, through the same
    // input as a finger.
    const float dt = 1.0f / 60.0f;
    std::optional<engine::TouchScript> touches;
    float menuStart = 0.0f;
    loop.RunHeadless(o.headlessFrames, dt, [&](int frame) {
      if (menu && !touches) {
        engine::Vector2 button = menu->ButtonScreenCenter();
        menuStart = frame * dt;
        std::vector<engine::ScriptedTouch> script = {{0.10f, engine::TouchPhase::Began, button},
                                                     {0.15f, engine::TouchPhase::Ended, button}};
        auto stroke = engine::TouchScript::Stroke({120, 700}, {600, 820}, 0.3f, 0.5f, dt);
        script.insert(script.end(), stroke.begin(), stroke.end());
        touches.emplace(std::move(script));
      }
      if (touches) touches->Feed(engine::Input::Main(), frame * dt - menuStart);
    });
    presses = menu ? menu->presses() : 0;
    if (!o.screenshot.empty() && !renderer->SavePNG(o.screenshot, &error)) {
      std::fprintf(stderr, "slugrace: %s\n", error.c_str());
      return 1;
    }
  }
  engine::AudioOutput::Close();
  std::printf("slugrace: %d headless frames, %d button presses\n", o.headlessFrames, presses);
  return 0;
}

int RunWindowed(const Options& o) {
  std::string error;
  engine::WindowOptions window;
  window.title = "Slugrace";
  auto renderer = engine::Renderer::CreateWindowed(window, &error);
  if (!renderer) {
    std::fprintf(stderr, "slugrace: %s\n", error.c_str());
    return 1;
  }
  engine::AudioOutput::Open(engine::AudioBackend::Auto);
  if (o.local) {
    // The atlas outlives the loop, whose objects point at its pictures.
    auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    slugrace::GameLoop loop(*renderer);
    if (!slugrace::StartLocalMatch(*o.local, atlas ? &*atlas : nullptr, renderer.get(), &error)) {
      std::fprintf(stderr, "slugrace: %s\n", error.c_str());
      engine::AudioOutput::Close();
      return 1;
    }
    loop.RunWindowed();
  } else {
    slugrace::GameLoop loop(*renderer);
    std::unique_ptr<slugrace::TestScene> menu;
    slugrace::StartThroughIntro(*renderer, menu, true);
    loop.RunWindowed();
  }
  engine::AudioOutput::Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = Parse(argc, argv);
  if (!o.error.empty()) {
    std::fprintf(stderr, "slugrace: %s\n%s", o.error.c_str(), kUsage);
    return 2;
  }
  if (o.help) {
    std::printf("%s", kUsage);
    return 0;
  }
  // A link that launched the game is read once the game-flow object is up.
  engine::AppLinks::SetAbsoluteURL(o.link);
  return o.headlessFrames > 0 ? RunHeadless(o) : RunWindowed(o);
}
