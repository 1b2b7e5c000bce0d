/*
 * Keeps the current link in one process-wide string, announces later links through an event, and
 * extracts a launch link from the command line.
 */
#include "engine/platform/AppLinks.h"

namespace engine {

namespace {
std::string& Url() {
  static std::string url;
  return url;
}
}  // namespace

const std::string& AppLinks::absoluteURL() { return Url(); }

void AppLinks::SetAbsoluteURL(std::string url) { Url() = std::move(url); }

Event<std::string>& AppLinks::deepLinkActivated() {
  static Event<std::string> event;
  return event;
}

void AppLinks::Activate(std::string url) {
  // Stored before the event is raised, so a handler that reads absoluteURL() sees the new link.
  Url() = url;
  deepLinkActivated().Invoke(std::move(url));
}

std::string AppLinks::LaunchLinkFromArgs(int argc, const char* const* argv) {
  constexpr std::string_view kFlag = "--link";
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    std::string_view arg = argv[i];
    if (arg == kFlag) return (i + 1 < argc && argv[i + 1]) ? std::string(argv[i + 1]) : std::string();
    // Requiring the equals sign skips longer flags such as --linked.
    if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size()) == kFlag && arg[kFlag.size()] == '=')
      return std::string(arg.substr(kFlag.size() + 1));
  }
  return {};
}

}  // namespace engine
