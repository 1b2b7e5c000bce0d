// The blend our copies into the headless frame share works two colours to a multiply; it must
// give what the plain per-colour sums give, rounded down, for every colour, ground and alpha.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/render/SoftwarePixels.h"

namespace {

std::uint32_t Reference(std::uint32_t s, std::uint32_t d, std::uint32_t sa) {
  const std::uint32_t inv = 255 - sa;
  auto colour = [&](int shift) { return ((((s >> shift) & 255) * sa + ((d >> shift) & 255) * inv) / 255) << shift; };
  return ((sa + (d >> 24) * inv / 255) << 24) | colour(16) | colour(8) | colour(0);
}

TEST(SoftwarePixels, TwoColourBlendMatchesThePlainSumsEverywhere) {
  long wrong = 0;
  for (std::uint32_t sa = 1; sa < 255; ++sa)
    for (std::uint32_t c = 0; c < 256; ++c)
      for (std::uint32_t g = 0; g < 256; ++g) {
        // Every lane at once, with the neighbours of each lane at other values than its own,
        // so a carry from one lane into the next shows.
        const std::uint32_t s = (c << 16) | ((255 - c) << 8) | c, d = (g << 24) | ((255 - g) << 16) | (g << 8) | (255 - g);
        if (engine::software::Mix(s, d, sa) != Reference(s, d, sa) && ++wrong < 5)
          ADD_FAILURE() << "alpha " << sa << " colour " << c << " ground " << g;
        const std::uint32_t s2 = 0x00FFFFFFu & (s ^ 0x00FFFFFFu), d2 = d ^ 0xFFFFFFFFu;
        if (engine::software::Mix(s2, d2, sa) != Reference(s2, d2, sa) && ++wrong < 5)
          ADD_FAILURE() << "alpha " << sa << " colour " << c << " ground " << g << " (inverted)";
      }
  EXPECT_EQ(wrong, 0);
}

// A mesh of one colour tints through a table worked out once; every picture pixel must come
// out over every ground as the plain tinted put gives it.
TEST(SoftwarePixels, TintTableGivesWhatTheTintedPutGives) {
  long wrong = 0;
  for (const SDL_Color t : {SDL_Color{255, 255, 255, 255}, SDL_Color{230, 128, 77, 204}, SDL_Color{0, 255, 13, 255},
                            SDL_Color{255, 255, 255, 1}, SDL_Color{17, 200, 255, 0}})
    for (std::uint32_t a = 0; a < 256; a += 5)
      for (std::uint32_t c = 0; c < 256; c += 3) {
        const std::uint32_t s = (a << 24) | (c << 16) | ((255 - c) << 8) | (c ^ 0x5Au);
        const std::uint32_t d = 0xFF000000u | ((c * 7) & 255) << 16 | ((a * 3) & 255) << 8 | (255 - a);
        std::uint32_t want = d, got = d;
        engine::software::Put(s, &want, t);
        engine::software::TintTable(t).Put(s, &got);
        if (got != want && ++wrong < 5)
          ADD_FAILURE() << "tint " << int(t.r) << "," << int(t.g) << "," << int(t.b) << "," << int(t.a) << " pixel " << std::hex << s;
      }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
