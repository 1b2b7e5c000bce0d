// slugrace: opens the game's window, or renders frames headless and writes a screenshot.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrontDoor.h"
#include "app/GameLoop.h"
#include "app/Startup.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AppLinks.h"
#include "engine/platform/LinkForwarding.h"
#include "engine/render/SpriteAtlas.h"
#include "race/round/LocalMatchLauncher.h"
#include "race/RhythmManager.h"
#include "screens/FrontDoorPlayer.h"
#include "screens/dev/DeveloperScreens.h"
#include "screens/map/MapScene.h"
#include "shell/DeepLinkManager.h"
#include "shell/GameManager.h"
#include "shell/IntroManager.h"
#include "shell/LinkListener.h"
#include "shell/Logger.h"
#include "shell/ShellStartUp.h"

namespace {

// Filled by Parse alone. When `error` is not empty, main prints it and uses none of the other
// fields.
struct Options {
  std::optional<slugrace::LocalMatchOptions> local;  // straight into a local match
  // Parse accepts only 1 to 1000000 here, so the default cannot be confused with a requested
  // count.
  int headlessFrames = -1;  // -1: a real window
  std::string screenshot;
  std::string link;  // the address that opened the game
  std::string scene;  // a developer's start straight into a scene ("Map")
  bool help = false;
  std::string error;
};

Options Parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> all(argv + 1, argv + argc), rest;
  // The local-match parser goes first and puts the arguments left for the loop below into `rest`;
  // an error from it ends parsing at once.
  o.local = slugrace::ParseLocalMatchArgs(all, rest, &o.error);
  if (!o.error.empty()) return o;
  const int count = static_cast<int>(rest.size());
  for (int i = 0; i < count; ++i) {
    std::string a = rest[static_cast<std::size_t>(i)];
    // Takes the argument after the current option and advances `i`, so the value is not read as an
    // option in turn. With `--link` as the last argument it sets "--link needs an address" and
    // returns null, on which the callers leave the loop. The pointer refers into `rest`, so
    // callers copy the text before Parse returns.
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
      // The whole text must be a number: "12x" stops at the x and is refused, and an empty text
      // converts to 0 and fails the lower bound. A number too large for strtol comes back as the
      // largest or smallest long and fails a bound too, so the cast to int below always fits.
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
    } else if (a == "--scene") {
      const char* v = value("a scene name");
      if (!v) break;
      o.scene = v;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      o.error = "unknown option: " + a;
      break;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (o.error.empty() && !o.screenshot.empty() && o.headlessFrames < 0) o.error = "--screenshot needs --headless-frames";
  return o;
}

constexpr const char* kUsage =
    "usage: slugrace [--local [--players N] [--world W] [--track T] [--attempts A] [--rounds R]\n"
    "                         [--tutorial]]\n"
    "                [--headless-frames N [--screenshot out.png]] [--link URL] [--scene NAME]\n"
    "  --local               start straight into a local match on one device (players 2-4,\n"
    "                        world and track from 1, attempts per drawing 0-5 with 0 unlimited,\n"
    "                        --tutorial shows how to draw first)\n"
    "  --headless-frames N   render N frames without a display (60 per second of game time)\n"
    "  --screenshot FILE     write the last headless frame as PNG\n"
    "  --link URL            open the game through a link (an invitation to a match)\n"
    "  --scene NAME          start in a scene after the intro's set-up (Map, DeveloperScreens)\n";

// The single-player map, the scenes its races pass through and the developer screens; with
// `scene` the game starts there instead of the intro. False when there is no such scene.
bool RegisterSinglePlayerScenes(const Options& o, engine::Renderer& renderer, const engine::SpriteAtlas* atlas) {
  // Both callers run StartThroughIntro first, so the flow object and the front door's scenes
  // already exist when these are added.
  slugrace::MapSceneOptions map;
  map.atlas = atlas;
  map.renderer = &renderer;
  map.openDeveloperScreens = [] { engine::SceneManager::LoadScene("DeveloperScreens"); };
  slugrace::RegisterMapScene(map);
  slugrace::RegisterMapRaceScenes(atlas, &renderer);
  slugrace::RegisterDeveloperScreens(atlas, &renderer);
  if (o.scene.empty()) return true;
  // The check comes after all registrations, so `--scene` can name a scene from the front door as
  // well as one registered here. An unknown name is refused before any load is requested.
  if (!engine::SceneManager::IsRegistered(o.scene)) return false;
  engine::SceneManager::LoadScene(o.scene);
  return true;
}

int RunHeadless(const Options& o) {
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(720, 1280, &error);
  if (!renderer) {
    std::fprintf(stderr, "slugrace: %s\n", error.c_str());
    return 1;
  }
  // The null backend lets the sound code run without a real device.
  engine::AudioOutput::Open(engine::AudioBackend::Null);
  int presses = 0;
  // A local match reports this fixed name; the other branch replaces it with the scene that is
  // active at the end.
  std::string reached = "Race";
  if (o.local) {
    // The atlas outlives the loop, whose objects point at its pictures.
    auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    slugrace::GameLoop loop(*renderer);
    if (!slugrace::StartLocalMatch(*o.local, atlas ? &*atlas : nullptr, renderer.get(), &error)) {
      std::fprintf(stderr, "slugrace: %s\n", error.c_str());
      return 1;
    }
    // Each frame counts as a sixtieth of a second however long it takes to render, so 600 frames
    // are ten seconds of game time.
    loop.RunHeadless(o.headlessFrames, 1.0f / 60.0f);
    if (!o.screenshot.empty() && !renderer->SavePNG(o.screenshot, &error)) {
      std::fprintf(stderr, "slugrace: %s\n", error.c_str());
      return 1;
    }
  } else {
    // Renderer, atlas and loop are created in this order and destroyed in reverse, because the
    // registered scenes keep using the first two for the whole run.
    auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    slugrace::GameLoop loop(*renderer);
    slugrace::StartThroughIntro(*renderer, atlas ? &*atlas : nullptr);
    if (!RegisterSinglePlayerScenes(o, *renderer, atlas ? &*atlas : nullptr)) {
      std::fprintf(stderr, "slugrace: no scene %s\n", o.scene.c_str());
      return 1;
    }
    // A scripted player walks through the screens with touches, as a person would; started on
    // the map, the first slug is held, then walked into the race building.
    const float dt = 1.0f / 60.0f;
    slugrace::FrontDoorPlayer player;
    std::optional<engine::TouchScript> mapWalk;
    // The callback runs before each frame, so the touches it feeds are there for that same frame.
    // Starts in a scene other than "Map" get no scripted touches.
    loop.RunHeadless(o.headlessFrames, dt, [&](int frame) {
      if (o.scene == "Map") {
        // The walk is created once, at frame 3, which leaves the map three frames to come up. Its
        // start time is then 3/60 + 0.1 = 0.15 s, on the same frame * dt clock that Feed is given
        // below.
        if (!mapWalk && frame > 2) mapWalk = slugrace::WalkFirstSlugIntoRaceBuilding(frame * dt + 0.1f);
        if (mapWalk) mapWalk->Feed(engine::Input::Main(), frame * dt);
      } else if (o.scene.empty()) {
        player.Frame(engine::Input::Main(), frame * dt);
      }
    });
    presses = player.taps();
    reached = engine::SceneManager::GetActiveScene().name();
    // Written after the last frame; a failed write makes the whole run fail, so a calling script
    // can notice it.
    if (!o.screenshot.empty() && !renderer->SavePNG(o.screenshot, &error)) {
      std::fprintf(stderr, "slugrace: %s\n", error.c_str());
      return 1;
    }
  }
  engine::AudioOutput::Close();
  std::printf("slugrace: %d headless frames, %d button presses, scene %s\n", o.headlessFrames, presses,
              reached.c_str());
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
  // Without a display SDL falls back to a window nobody can see: say so instead of running
  // on invisibly.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::fprintf(stderr,
                 "slugrace: there is no display to open the game's window on; use --headless-frames N "
                 "(with --screenshot out.png) to render without one\n");
    // Differs from the 1 returned for a failed start, so a caller can tell a missing display from
    // other trouble.
    return 2;
  }
  // Opened only after the checks above, whose early returns therefore have no sound to close;
  // every return below closes it.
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
    auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    slugrace::GameLoop loop(*renderer);
    slugrace::StartThroughIntro(*renderer, atlas ? &*atlas : nullptr);
    if (!RegisterSinglePlayerScenes(o, *renderer, atlas ? &*atlas : nullptr)) {
      std::fprintf(stderr, "slugrace: no scene %s\n", o.scene.c_str());
      engine::AudioOutput::Close();
      return 1;
    }
    // Blocks until the player quits. The sound output is closed after this block, once the loop
    // and its objects are gone.
    loop.RunWindowed();
  }
  engine::AudioOutput::Close();
  return 0;
}

}  // namespace

// The exit code is 0 for a finished run, help or a forwarded link, 1 when starting or saving the
// screenshot fails, and 2 for a bad command line or a missing display.
int main(int argc, char** argv) {
  Options o = Parse(argc, argv);
  // Errors are looked at before help, so `--help` together with an unknown option prints the error
  // and the usage to stderr.
  if (!o.error.empty()) {
    std::fprintf(stderr, "slugrace: %s\n%s", o.error.c_str(), kUsage);
    return 2;
  }
  if (o.help) {
    std::printf("%s", kUsage);
    return 0;
  }
  // A second launch with a link hands it to the game that already runs, and is done.
  if (!o.link.empty() && !o.local && o.headlessFrames < 0 && engine::LinkInbox::ForwardToRunningGame(o.link)) {
    // Local and headless runs never forward their link. When forwarding does not succeed, this
    // launch goes on and becomes the running game itself.
    std::printf("slugrace: the link went to the game that is already running\n");
    return 0;
  }
  // A link that launched the game is read once the game-flow object is up.
  engine::AppLinks::SetAbsoluteURL(o.link);
  // The link has to be set before this call, since both paths create the flow object inside it.
  return o.headlessFrames > 0 ? RunHeadless(o) : RunWindowed(o);
}
