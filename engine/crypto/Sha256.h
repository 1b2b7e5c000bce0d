#pragma once
// SHA-256 through OpenSSL, for deriving identifiers that must not be stored themselves.
#include <string>
#include <string_view>

namespace engine {

// The digest of `bytes` as 64 lower-case hexadecimal characters.
std::string Sha256Hex(std::string_view bytes);

}  // namespace engine
