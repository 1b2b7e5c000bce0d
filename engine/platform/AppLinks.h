#pragma once
// Application links: the address that launched the game and a notice when a link opens the
// running game. On a desktop the launch address comes from the command line (--link URL);
// a running game is told of a later link through Activate.
#include <string>
#include <string_view>

#include "engine/events/Event.h"

namespace engine {

class AppLinks {
 public:
  // The address that launched the application; empty when none.
  static const std::string& absoluteURL();
  static void SetAbsoluteURL(std::string url);
  // Raised with the address when a link opens the running application.
  static Event<std::string>& deepLinkActivated();
  // A link opened the running application: it becomes the current address and the notice goes out.
  static void Activate(std::string url);
  // The value of "--link URL" or "--link=URL" on a command line; empty when absent.
  static std::string LaunchLinkFromArgs(int argc, const char* const* argv);
};

}  // namespace engine
