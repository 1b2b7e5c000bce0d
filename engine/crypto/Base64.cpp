#include "engine/crypto/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace engine {
namespace {

// OpenSSL's block functions take an int length; big inputs go through in slices.
constexpr std::size_t kEncodeSlice = 3u << 24;  // bytes, a multiple of 3
constexpr std::size_t kDecodeSlice = 4u << 24;  // characters, a multiple of 4

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  const std::size_t total = (bytes.size() + 2) / 3 * 4;
  // EVP_EncodeBlock writes a terminating NUL after the characters: one more byte of room.
  std::string out(total + 1, '\0');
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kEncodeSlice) {
    const std::size_t n = std::min(kEncodeSlice, bytes.size() - offset);
    written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                        bytes.data() + offset, static_cast<int>(n)));
  }
  out.resize(written);
  return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t body = text.size() - padding;
  // OpenSSL's decoder skips blanks and accepts "=" in places we must refuse: check first.
  for (std::size_t i = 0; i < body; ++i) {
    if (kDecodeTable[static_cast<unsigned char>(text[i])] == kInvalid) return std::nullopt;
  }
  if (padding > 0) {
    // The last character before the padding must not carry bits past the end of the data.
    const std::uint8_t last = kDecodeTable[static_cast<unsigned char>(text[body - 1])];
    if ((padding == 1 && (last & 0x03) != 0) || (padding == 2 && (last & 0x0F) != 0)) return std::nullopt;
  }

  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < text.size(); offset += kDecodeSlice) {
    const std::size_t n = std::min(kDecodeSlice, text.size() - offset);
    const int bytes = EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(text.data() + offset), static_cast<int>(n));
    if (bytes < 0) return std::nullopt;
    written += static_cast<std::size_t>(bytes);
  }
  // EVP_DecodeBlock counts the padding as zero bytes.
  out.resize(written - padding);
  return out;
}

}  // namespace engine
