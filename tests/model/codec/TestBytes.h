/*
 * Turns hex text into bytes and back, so that binary data can be written and compared as readable
 * text.
 */
#pragma once
// Hex fixtures for the codec tests: "05 04 03" <-> bytes.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace codec_test {

// Two digits make a byte, high one first: "9C" gives 9 * 16 + 12 = 156. Other characters are
// skipped, so spaces may group fields freely, and a last digit without a partner is dropped.
inline std::vector<std::uint8_t> Hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  int nibbles = 0;
  unsigned value = 0;
  for (char c : hex) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else continue;
    value = value * 16 + d;
    if (++nibbles == 2) {
      out.push_back(static_cast<std::uint8_t>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

// Gives upper case with single spaces between bytes, which expected strings must match exactly.
inline std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(' ');
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

}  // namespace codec_test
