#pragma once
// Where the game service is and the application key it shares with the game. Neither lives in
// the repository: each comes from an environment variable, else a stored setting. Plain http://
// and ws:// are accepted only for loopback hosts (a service on the player's own machine); every
// other host needs https:// or wss://, whose certificates are always verified.
#include <string>
#include <string_view>

namespace slugrace {

struct ServiceConfig {
  static constexpr const char* kBaseEnvironment = "SLUGRACE_API_BASE";
  static constexpr const char* kBaseSetting = "ServerBasePath";
  static constexpr const char* kKeyEnvironment = "SLUGRACE_APP_KEY";
  static constexpr const char* kKeySetting = "ApplicationKey";
  static constexpr std::size_t kKeyLength = 32;

  // The REST base address with a trailing "/", or empty when none is configured.
  static std::string BasePath();
  // The application key, or empty when none is configured. Never log or show it.
  static std::string ApplicationKey();
  // Empty when the game can go online; else one line that says why not (no key or address, a key
  // of the wrong length, an address the game refuses).
  static std::string WhyOffline();
  // https/wss anywhere; http/ws only to 127.0.0.0/8, ::1 or localhost.
  static bool IsAllowedAddress(std::string_view url);
};

}  // namespace slugrace
