// The cryptographic generator: lengths, alphabets and that it is not a fixed sequence.
#include <gtest/gtest.h>

#include <set>

#include "engine/crypto/SecureRandom.h"
#include "engine/crypto/Sha256.h"

// The 200 texts give 3200 draws over 36 characters, about 89 each, so missing one, or repeating a
// text among 36^16, is too unlikely to make the test flaky.
TEST(SecureRandom, TextsUseOnlyTheAlphabetAndEveryCharacterAppears) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::set<char> seen;
  std::set<std::string> texts;
  for (int i = 0; i < 200; ++i) {
    auto t = engine::SecureRandomText(alphabet, 16);
    ASSERT_TRUE(t.has_value());
    ASSERT_EQ(t->size(), 16u);
    EXPECT_EQ(t->find_first_not_of(alphabet), std::string::npos);
    seen.insert(t->begin(), t->end());
    texts.insert(*t);
  }
  // Comparing sizes is enough, as the alphabet repeats no character and the loop has ruled out
  // strangers.
  EXPECT_EQ(seen.size(), alphabet.size());
  EXPECT_EQ(texts.size(), 200u);
  EXPECT_FALSE(engine::SecureRandomText("", 4).has_value());
  EXPECT_EQ(engine::SecureRandomBytes(0)->size(), 0u);
  EXPECT_EQ(engine::SecureRandomBytes(33)->size(), 33u);
}

// Digests are compared as text, so the hex must be lower case.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(engine::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(engine::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
