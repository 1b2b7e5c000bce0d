#include "engine/crypto/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

struct Vector {
  const char* plain;
  const char* text;
};

TEST(Base64, KnownVectorsBothWays) {
  // RFC 4648 test vectors, plus bytes from the top of the range.
  const Vector vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff", "/w=="},
      {"\xfb\xff\xbf", "+/+/"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.text);
    EXPECT_EQ(engine::Base64Encode(std::string_view(v.plain)), v.text);
    const auto decoded = engine::Base64Decode(v.text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, Bytes(v.plain));
  }
}

TEST(Base64, RefusesEverythingThatIsNotStrictBase64) {
  const char* bad[] = {
      "0",          // the placeholder sent for a failed drawing
      "Zg",         // padding left out
      "Zg=",        // length not a multiple of 4
      "Zm9v\n",     // line break
      " Zm9v",      // blank before
      "Zm 9v",      // blank inside
      "Zm9v====",   // a whole block of padding
      "Z===",       // three padding characters
      "Zg==Zg==",   // padding in the middle
      "Z=g=",       // padding before data
      "Zh==",       // leftover bits not zero
      "Zm9=",       // leftover bits not zero
      "-_8A",       // URL-safe alphabet
      "Zm9v:&:",    // trailer (the callers cut it first)
      "\xc3\xa9xx", // non-ASCII
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(engine::Base64Decode(text).has_value());
  }
  EXPECT_FALSE(engine::Base64Decode(std::string_view("Zm\0v", 4)).has_value());
}

TEST(Base64, EveryLengthRoundTrips) {
  std::mt19937 gen(20261226);
  for (std::size_t n = 0; n < 200; ++n) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
    const std::string text = engine::Base64Encode(bytes);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    const auto back = engine::Base64Decode(text);
    ASSERT_TRUE(back.has_value()) << n;
    EXPECT_EQ(*back, bytes) << n;
  }
}

}  // namespace
