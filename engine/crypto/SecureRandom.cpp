#include "engine/crypto/SecureRandom.h"

#include <openssl/rand.h>

namespace engine {

std::optional<std::vector<std::uint8_t>> SecureRandomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  if (count == 0) return bytes;
  if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return std::nullopt;
  return bytes;
}

std::optional<std::string> SecureRandomText(std::string_view alphabet, std::size_t length) {
  if (alphabet.empty() || alphabet.size() > 256) return std::nullopt;
  // Bytes at or above the largest multiple of the alphabet size are thrown away, so every
  // character is equally likely.
  const unsigned n = static_cast<unsigned>(alphabet.size());
  const unsigned limit = 256u - 256u % n;
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    auto bytes = SecureRandomBytes(length - out.size() + 8);
    if (!bytes) return std::nullopt;
    for (std::uint8_t b : *bytes) {
      if (b >= limit) continue;
      out += alphabet[b % n];
      if (out.size() == length) break;
    }
  }
  return out;
}

}  // namespace engine
