#pragma once
// Standard padded Base64 (A-Z, a-z, 0-9, "+", "/", "=" padding, no line breaks), through OpenSSL.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string Base64Encode(std::span<const std::uint8_t> bytes);
inline std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Strict: the length is a multiple of 4, every character is from the alphabet, "=" appears only
// as one or two final characters, and the bits that padding leaves over are zero. Anything else
// (whitespace, line breaks, URL-safe letters, missing padding) gives none, so every accepted text
// is the one Base64Encode would write for its bytes.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace engine
