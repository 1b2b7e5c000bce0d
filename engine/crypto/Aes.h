#pragma once
// AES-256 in CBC mode with PKCS7 padding, through OpenSSL EVP. The game only ever encrypts
// (its sign-in token), so that is all there is.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

inline constexpr std::size_t kAes256KeyBytes = 32;
inline constexpr std::size_t kAesBlockBytes = 16;

// The ciphertext (a whole number of blocks, always at least one), or none when the key is not
// 32 bytes, the IV not 16 bytes, or OpenSSL fails; `error` then says which. Neither the key nor
// the data ever appears in the error text.
std::optional<std::vector<std::uint8_t>> Aes256CbcEncrypt(std::span<const std::uint8_t> key,
                                                          std::span<const std::uint8_t> iv,
                                                          std::span<const std::uint8_t> plaintext,
                                                          std::string* error = nullptr);

}  // namespace engine
