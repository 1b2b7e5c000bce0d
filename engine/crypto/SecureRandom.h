#pragma once
// Random bytes from the operating system's cryptographic generator (OpenSSL), for values an
// attacker must not guess (sign-in IVs, session tokens). Never seeded by the game, so drawing
// from it leaves the race's seeded generators alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// `count` random bytes, or none when the generator fails.
std::optional<std::vector<std::uint8_t>> SecureRandomBytes(std::size_t count);
// `length` characters, each drawn uniformly from `alphabet` (at most 256 characters); none when
// the generator fails or the alphabet is empty.
std::optional<std::string> SecureRandomText(std::string_view alphabet, std::size_t length);

}  // namespace engine
