#pragma once
// Application-wide state: version, frame-rate target, pause and quit with its veto.
#include <functional>
#include <string>

#include "engine/events/Event.h"

namespace engine {

class Application {
 public:
  // "major.minor.patch" of the build.
  static const std::string& version();
  static void SetVersion(std::string version);

  // -1: the platform default. Stored here; the real loop paces its frames by it.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Asks every quit veto (in the order they were added); any that returns false cancels the
  // request. Otherwise the application quits at the end of the frame (at once outside a
  // frame): OnApplicationQuit to every active and enabled component, then `quitting`.
  static void Quit();
  static int AddWantsToQuit(std::function<bool()> veto);
  static void RemoveWantsToQuit(int id);
  static bool isQuitRequested();
  static Event<>& quitting();

  static bool isPaused();
  static bool isFocused() { return !isPaused(); }

  // Back to the start state (no vetoes, no quit, target -1); the runtime calls it.
  static void Reset();
};

}  // namespace engine
