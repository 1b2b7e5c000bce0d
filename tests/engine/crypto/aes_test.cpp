/*
 * Checks AES-256 in CBC mode against fixed ciphertexts and checks that wrong key or IV sizes are
 * refused. Inputs come from hex or plain text through two small helpers, and the encryptor returns
 * an optional that is empty on refusal.
 */
#include "engine/crypto/Aes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crypto/Base64.h"

namespace {

// Reads two digits at a time; an odd last digit is dropped, and std::stoi throws if a pair does
// not start with a hex digit.
std::vector<std::uint8_t> Hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}
std::vector<std::uint8_t> Ascii(std::string_view s) { return {s.begin(), s.end()}; }

const auto kNistKey = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const auto kNistIv = Hex("000102030405060708090a0b0c0d0e0f");

TEST(Aes256Cbc, MatchesTheStandardVectorAndPadsAWholeBlock) {
  // First block: the published CBC-AES256 vector; a block-sized input gets a full pad block.
  const auto out = engine::Aes256CbcEncrypt(kNistKey, kNistIv, Hex("6bc1bee22e409f96e93d7e117393172a"));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6485a5c81519cf378fa36d42b8547edc0"));
}

TEST(Aes256Cbc, EmptyInputIsOnePadBlock) {
  const auto out = engine::Aes256CbcEncrypt(kNistKey, kNistIv, {});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, Hex("7e9248e5d829ca7593f0c549db2f5b8c"));
}

TEST(Aes256Cbc, AsciiKeyAndIvTokenForm) {
  // A player id, a 32-character key and a 16-character IV, as the sign-in token uses them.
  const auto out = engine::Aes256CbcEncrypt(Ascii("0123456789abcdef0123456789abcdef"), Ascii("abcdefghij012345"),
                                            Ascii("player-7f3a"));
  // The 11 input bytes pad up to one 16-byte block, which Base64 writes as 24 characters.
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(engine::Base64Encode(*out), "Rc56GjMj9fjbnLpmS0FwTA==");
}

TEST(Aes256Cbc, RefusesWrongKeyOrIvSizes) {
  struct Case {
    std::size_t key, iv;
    const char* error;
  };
  // Each row has one wrong size, so the table does not settle which error wins when both are
  // wrong. Sizes that are too long are refused, not cut down.
  const Case cases[] = {{16, 16, "AES-256 needs a 32-byte key"},
                        {0, 16, "AES-256 needs a 32-byte key"},
                        {33, 16, "AES-256 needs a 32-byte key"},
                        {32, 15, "AES-CBC needs a 16-byte IV"},
                        {32, 32, "AES-CBC needs a 16-byte IV"}};
  for (const auto& c : cases) {
    std::string error;
    // The parentheses matter: they ask for c.key copies of 7, where braces would mean a list of
    // two elements.
    const std::vector<std::uint8_t> key(c.key, 7), iv(c.iv, 9);
    EXPECT_FALSE(engine::Aes256CbcEncrypt(key, iv, Ascii("x"), &error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
