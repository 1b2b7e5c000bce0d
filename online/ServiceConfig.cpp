/*
 * Reads the service address and the application key from the environment or the stored settings,
 * and decides whether the game may go online with them. WhyOffline tests the address before the
 * key and returns the first failure as text. Nothing is cached, so each call reads the sources
 * again.
 */
#include "online/ServiceConfig.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>

#include "engine/platform/StoredSettings.h"

namespace slugrace {

namespace {

// A variable that is set but empty counts as unset, so the stored setting still applies.
std::string FromEnvironmentOrSetting(const char* variable, const char* setting) {
  if (const char* env = std::getenv(variable); env && *env) return env;
  return engine::StoredSettings::GetString(setting, "");
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char cast is needed because std::tolower is undefined for negative char values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsLoopbackHost(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace

std::string ServiceConfig::BasePath() {
  std::string path = FromEnvironmentOrSetting(kBaseEnvironment, kBaseSetting);
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string ServiceConfig::ApplicationKey() { return FromEnvironmentOrSetting(kKeyEnvironment, kKeySetting); }

std::string ServiceConfig::WhyOffline() {
  const std::string base = BasePath();
  if (base.empty())
    return std::string("no game service configured (set ") + kBaseEnvironment + " and " + kKeyEnvironment + ")";
  if (!IsAllowedAddress(base)) return "the game service address must use https:// (plain http:// only on this machine)";
  const std::string key = ApplicationKey();
  if (key.empty()) return std::string("no application key configured (set ") + kKeyEnvironment + ")";
  // The 32 in this text is written by hand and has to follow kKeyLength.
  if (key.size() != kKeyLength) return "the application key must be 32 characters";
  return {};
}

bool ServiceConfig::IsAllowedAddress(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string scheme = Lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string host;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return false;
    // The brackets stay on here, and the search for a port's colon is skipped because an IPv6
    // address holds colons itself.
    host = std::string(rest.substr(0, close + 1));
  } else {
    host = std::string(rest.substr(0, rest.find(':')));
  }
  if (host.empty()) return false;
  if (scheme == "https" || scheme == "wss") return true;
  if (scheme == "http" || scheme == "ws") return IsLoopbackHost(Lower(host));
  return false;
}

}  // namespace slugrace
