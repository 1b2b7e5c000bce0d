#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

using engine::Random;
using engine::SystemRandom;
using engine::XorShift128;

// Golden values come from an independent Python model of both generators:
//
//   M=0xFFFFFFFF
//   def xs_seed(seed): s=[seed&M]; [s.append((1812433253*(s[-1]^(s[-1]>>30))+i)&M) for i in (1,2,3)]; return s
//   def xs_next(s): t=(s[0]^(s[0]<<11))&M; s[:3]=s[1:]; s[3]=(s[3]^(s[3]>>19)^t^(t>>8))&M; return s[3]
//   range(lo,hi): n=next(); lo if hi<=lo else wrap32(lo + n % ((hi-lo)&M))
//   value(): float32((next() & 0x7FFFFF) / 8388607.0)
//   frange(a,b): float32(a + float32(float32(b-a) * value()))
//
//   Subtractive generator: the 55-entry table filled from MSEED - |seed| (int max for int min)
//   at indices 21*i % 55, four passes of a[i] -= a[1 + (i+30) % 55] (+MBIG when negative), all
//   int arithmetic wrapping at 32 bits; inext = 0, inextp = 21; Sample() = Internal() / MBIG.

TEST(XorShift128, GoldenWordsForSeveralSeeds) {
  struct Case {
    int seed;
    std::vector<std::uint32_t> words;
  };
  const Case cases[] = {
      {0, {1900725608u, 1900725064u, 559296695u, 107079455u, 556204862u}},
      {1, {3109168290u, 3914253911u, 2801160359u, 2387671499u, 2786044823u}},
      {42, {3900408612u, 3041846442u, 3457494728u, 4029378588u, 3296571294u}},
      {-1, {3241346346u, 2151718355u, 4245402445u, 2763453090u, 4260735307u}},
      {12345, {1940211899u, 2149415622u, 733474652u, 1882257883u, 696879094u}},
  };
  for (const auto& c : cases) {
    XorShift128 g(c.seed);
    std::vector<std::uint32_t> got;
    for (size_t i = 0; i < c.words.size(); ++i) got.push_back(g.NextUInt());
    EXPECT_EQ(got, c.words) << "seed " << c.seed;
  }
}

TEST(Random, GlobalRangesAreGoldenAndReseedable) {
  // A level build: map seed and coin seed drawn in [0, 9999).
  Random::InitState(42);
  std::vector<int> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(Random::Range(0, 9999));
  EXPECT_EQ(ints, (std::vector<int>{8691, 657, 512, 1566, 984, 5026}));

  Random::InitState(42);
  EXPECT_EQ(Random::value(), 0.9649397134780884f);
  EXPECT_EQ(Random::value(), 0.6163533329963684f);
  EXPECT_EQ(Random::value(), 0.16549016535282135f);

  Random::InitState(42);
  EXPECT_EQ(Random::Range(-2.5f, 7.25f), 6.9081621170043945f);
  EXPECT_EQ(Random::Range(-2.5f, 7.25f), 3.5094451904296875f);
  EXPECT_EQ(Random::Range(-2.5f, 7.25f), -0.8864709138870239f);
}

TEST(Random, EmptyRangeStillDrawsAndWideRangeWraps) {
  Random::InitState(3);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(9, 2), 9);
  EXPECT_EQ(Random::Range(0, 100), 24);  // the third word, so both empty draws consumed one each

  Random::InitState(3);
  std::vector<int> wide;
  for (int i = 0; i < 4; ++i) wide.push_back(Random::Range(INT_MIN, INT_MAX));
  EXPECT_EQ(wide, (std::vector<int>{1587433199, -1365656048, -1885158924, -1552334254}));
}

TEST(Random, ValueCoversBothEndsAndStateRestores) {
  // With x = 0 the next word is w ^ (w >> 19): state w = 0 gives 0, and w = 0x007FFFF0 gives
  // 0x007FFFFF, all 23 low bits set, which must map to exactly 1.
  XorShift128 g;
  g.set_state({0u, 0u, 0u, 0u});
  EXPECT_EQ(g.Value(), 0.0f);
  g.set_state({0u, 0u, 0u, 0x007FFFF0u});
  EXPECT_EQ(g.Value(), 1.0f);
  g.set_state({0u, 0u, 0u, 0x007FFFF0u});
  EXPECT_EQ(g.Range(-3.0f, 5.0f), 5.0f);

  Random::InitState(7);
  auto saved = Random::GetState();
  float a = Random::value();
  Random::SetState(saved);
  EXPECT_EQ(Random::value(), a);
}

TEST(SystemRandom, GoldenNextSequences) {
  struct Case {
    int seed;
    std::vector<int> values;
  };
  const Case cases[] = {
      {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829}},
      {42, {1434747710, 302596119, 269548474, 1122627734, 361709742}},
      {-42, {1434747710, 302596119, 269548474, 1122627734, 361709742}},  // absolute value
      {1, {534011718, 237820880, 1002897798, 1657007234, 1412011072}},
      {INT_MAX, {1559595546, 1755192844, 1649316172, 1198642031, 442452829}},
      {INT_MIN, {1559595546, 1755192844, 1649316172, 1198642031, 442452829}},  // as int max
      {161803398, {1639093931, 386245568, 1693263304, 12808401, 104424774}},
  };
  for (const auto& c : cases) {
    SystemRandom r(c.seed);
    std::vector<int> got;
    for (size_t i = 0; i < c.values.size(); ++i) got.push_back(r.Next());
    EXPECT_EQ(got, c.values) << "seed " << c.seed;
  }
}

TEST(SystemRandom, GoldenRangesAndDoubles) {
  {
    SystemRandom r(42);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(r.Next(100));
    EXPECT_EQ(got, (std::vector<int>{66, 14, 12, 52, 16}));
  }
  {
    // A coin's offsets in [-100, 100).
    SystemRandom r(7);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(r.Next(-100, 100));
    EXPECT_EQ(got, (std::vector<int>{-24, 74, 32, -90, -27}));
  }
  {
    // Wider than int max: two draws per value.
    SystemRandom r(7);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(r.Next(INT_MIN, INT_MAX));
    EXPECT_EQ(got, (std::vector<int>{822959690, -1419354886, -786909591, -91104739, 1811545598}));
  }
  {
    SystemRandom r(123);
    EXPECT_EQ(r.NextDouble(), 0.9845569152313084);
    EXPECT_EQ(r.NextDouble(), 0.9078153231683258);
    EXPECT_EQ(r.NextDouble(), 0.743545518137303);
  }
  // An enemy's start phase: the first integer in [1, 1000).
  EXPECT_EQ(SystemRandom(5).Next(1, 1000), 339);
}

TEST(SystemRandom, DegenerateArguments) {
  SystemRandom a(9), b(9);
  EXPECT_EQ(a.Next(4, 4), 4);      // draws once
  EXPECT_EQ(a.Next(0), 0);         // draws once
  EXPECT_EQ(a.Next(10, 3), 10);    // caller error: no draw
  EXPECT_EQ(a.Next(-5), 0);        // caller error: no draw
  b.Next();
  b.Next();
  EXPECT_EQ(a.Next(), b.Next());
}
