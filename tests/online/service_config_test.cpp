// Where the game service is and its key: from the environment or a stored setting, never built
// in; plain http/ws only to this machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/StoredSettings.h"
#include "online/ServiceConfig.h"

namespace {

using slugrace::ServiceConfig;

TEST(ServiceConfig, PlainAddressesOnlyForThisMachine) {
  struct Row {
    const char* url;
    bool allowed;
  };
  const std::vector<Row> rows = {
      {"https://api.example.com/api/1.0/", true}, {"wss://socket.example.com/", true},
      {"http://127.0.0.1:8765/api/1.0/", true},   {"ws://127.0.0.1:8765/", true},
      {"http://127.5.0.1/", true},                {"http://localhost:80/", true},
      {"ws://[::1]:9000/", true},                 {"http://example.com/api/1.0/", false},
      {"ws://192.168.1.4:8765/", false},          {"http://127.0.0.1.example.com/", false},
      {"http://user@example.com/", false},        {"http://example.com@127.0.0.1/", true},
      {"ftp://127.0.0.1/", false},                {"127.0.0.1:8765", false},
      {"https://", false},                        {"HTTP://LOCALHOST/", true},
  };
  for (const Row& row : rows) EXPECT_EQ(ServiceConfig::IsAllowedAddress(row.url), row.allowed) << row.url;
}

TEST(ServiceConfig, NothingConfiguredMeansOfflineWithAReason) {
  unsetenv(ServiceConfig::kBaseEnvironment);
  unsetenv(ServiceConfig::kKeyEnvironment);
  // The directory must be redirected before Reload, or settings stored on the machine running the
  // test could supply an address or key and change the reasons expected below.
  setenv("SLUGRACE_DATA_DIR", "/nonexistent-slugrace-test", 1);
  engine::StoredSettings::Reload();  // no stored settings either
  struct Row {
    const char* base;
    const char* key;
    std::string why;  // a part of the reason; empty: online
  };
  // The rows fail one condition after another: no address, no key, a key of the wrong length, a
  // plain address to another host. The last passes with a key of 2 × 16 = 32 characters.
  const std::vector<Row> rows = {
      {"", "", "no game service configured"},
      {"http://127.0.0.1:1/api/1.0", "", "no application key"},
      {"http://127.0.0.1:1/api/1.0", "short", "32 characters"},
      {"http://example.com/api/1.0/", "0123456789abcdef0123456789abcdef", "https://"},
      {"http://127.0.0.1:1/api/1.0", "0123456789abcdef0123456789abcdef", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.base) + " / " + row.key);
    setenv(ServiceConfig::kBaseEnvironment, row.base, 1);
    setenv(ServiceConfig::kKeyEnvironment, row.key, 1);
    const std::string why = ServiceConfig::WhyOffline();
    if (row.why.empty()) {
      EXPECT_EQ(why, "");
      // The configured address ends in "1.0" and comes back as "1.0/", so paths can be appended
      // directly.
      EXPECT_EQ(ServiceConfig::BasePath(), "http://127.0.0.1:1/api/1.0/");
    } else {
      EXPECT_NE(why.find(row.why), std::string::npos) << why;
    }
    // Searching for the first 16 characters also catches a reason that quotes just half of the
    // key.
    EXPECT_EQ(why.find("0123456789abcdef"), std::string::npos) << "the key is never shown";
  }
  // Environment and stored settings outlast this test, so the overrides are removed first and
  // Reload then runs without them.
  unsetenv(ServiceConfig::kBaseEnvironment);
  unsetenv(ServiceConfig::kKeyEnvironment);
  unsetenv("SLUGRACE_DATA_DIR");
  engine::StoredSettings::Reload();
}

}  // namespace
