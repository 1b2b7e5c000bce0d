/*
 * Implements two seeded generators, plus a process-wide instance of the first behind static
 * functions. Each draw advances the generator's state, so the number and order of draws matter as
 * much as the seed. The xorshift generator maps 32-bit words to ranges, while the subtractive one
 * fills a table from its seed and derives its integers and doubles from a single internal sample.
 */
#include "engine/math/Random.h"

#include <cstdint>
#include <limits>
#include <random>

namespace engine {
namespace {

// Two's complement wrap, as the managed runtime's unchecked int arithmetic does.
int Wrap32(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

constexpr int kMBig = std::numeric_limits<int>::max();
constexpr int kMSeed = 161803398;

}  // namespace

// ---- XorShift128 ----

void XorShift128::Seed(int seed) {
  s_[0] = static_cast<std::uint32_t>(seed);
  for (std::uint32_t i = 1; i < 4; ++i) {
    std::uint32_t p = s_[i - 1];
    // Adding i keeps seed 0 from leaving all four words zero, a state from which xorshift yields
    // nothing but zeros.
    s_[i] = 1812433253u * (p ^ (p >> 30)) + i;
  }
}

std::uint32_t XorShift128::NextUInt() {
  std::uint32_t t = s_[0] ^ (s_[0] << 11);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
  return s_[3];
}

int XorShift128::Range(int minInclusive, int maxExclusive) {
  // Drawn before the range check, so an empty range advances the stream just as a normal one does.
  std::uint32_t n = NextUInt();
  if (maxExclusive <= minInclusive) return minInclusive;
  // Unsigned subtraction holds widths beyond int: from -2000000000 to 2000000000 it is 4000000000.
  // For -5 to 5 the width is 10, and a word of 23 gives -5 + 3 = -2.
  std::uint32_t width = static_cast<std::uint32_t>(maxExclusive) - static_cast<std::uint32_t>(minInclusive);
  return static_cast<int>(static_cast<std::uint32_t>(minInclusive) + n % width);
}

float XorShift128::Value() {
  return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float XorShift128::Range(float a, float b) {
  float v = Value();
  float span = b - a;
  float scaled = span * v;
  return a + scaled;
}

// ---- Random ----

namespace {
XorShift128& Global() {
  static XorShift128 generator(static_cast<int>(std::random_device{}()));
  return generator;
}
}  // namespace

void Random::InitState(int seed) { Global().Seed(seed); }
int Random::Range(int minInclusive, int maxExclusive) { return Global().Range(minInclusive, maxExclusive); }
float Random::Range(float minInclusive, float maxInclusive) { return Global().Range(minInclusive, maxInclusive); }
float Random::value() { return Global().Value(); }
XorShift128::State Random::GetState() { return Global().state(); }
void Random::SetState(const XorShift128::State& state) { Global().set_state(state); }

// ---- SystemRandom ----

SystemRandom::SystemRandom(int seed) {
  // The smallest int has no positive counterpart, so it maps to the largest. A seed and its
  // negative give the same sequence.
  int subtraction = (seed == std::numeric_limits<int>::min()) ? kMBig : (seed < 0 ? -seed : seed);
  int mj = kMSeed - subtraction;
  seedArray_[55] = mj;
  int mk = 1;
  for (int i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so the steps 21, 42, 8 and so on fill slots 1 to 54 once each;
    // slot 55 is already set and slot 0 stays unused.
    int ii = (21 * i) % 55;
    seedArray_[ii] = mk;
    mk = Wrap32(static_cast<std::int64_t>(mj) - mk);
    if (mk < 0) mk += kMBig;
    mj = seedArray_[ii];
  }
  for (int k = 1; k < 5; ++k) {
    for (int i = 1; i < 56; ++i) {
      seedArray_[i] = Wrap32(static_cast<std::int64_t>(seedArray_[i]) - seedArray_[1 + (i + 30) % 55]);
      if (seedArray_[i] < 0) seedArray_[i] += kMBig;
    }
  }
  inext_ = 0;
  inextp_ = 21;
}

int SystemRandom::InternalSample() {
  int locINext = inext_ + 1;
  if (locINext >= 56) locINext = 1;
  int locINextp = inextp_ + 1;
  if (locINextp >= 56) locINextp = 1;
  int retVal = Wrap32(static_cast<std::int64_t>(seedArray_[locINext]) - seedArray_[locINextp]);
  // Together these two steps keep the result from 0 to kMBig - 1, so Sample stays below 1.
  if (retVal == kMBig) --retVal;
  if (retVal < 0) retVal += kMBig;
  seedArray_[locINext] = retVal;
  inext_ = locINext;
  inextp_ = locINextp;
  return retVal;
}

double SystemRandom::Sample() { return InternalSample() * (1.0 / kMBig); }

double SystemRandom::GetSampleForLargeRange() {
  int result = InternalSample();
  // The second draw picks the sign. Shifting by kMBig - 1 gives 0 to 2 * kMBig - 2, and the
  // divisor is one more than that top, so the result stays below 1.
  bool negative = InternalSample() % 2 == 0;
  if (negative) result = -result;
  double d = result;
  d += (kMBig - 1);
  d /= 2.0 * static_cast<unsigned>(kMBig) - 1;
  return d;
}

int SystemRandom::Next() { return InternalSample(); }

int SystemRandom::Next(int maxExclusive) {
  if (maxExclusive < 0) return 0;
  return static_cast<int>(Sample() * maxExclusive);
}

int SystemRandom::Next(int minInclusive, int maxExclusive) {
  if (minInclusive > maxExclusive) return minInclusive;
  // Widened to 64 bits because the difference of two ints can exceed int. For -10 to 10 and a
  // sample of 0.25, the result is 5 - 10 = -5.
  std::int64_t range = static_cast<std::int64_t>(maxExclusive) - minInclusive;
  if (range <= kMBig) return static_cast<int>(Sample() * static_cast<double>(range)) + minInclusive;
  return static_cast<int>(static_cast<std::int64_t>(GetSampleForLargeRange() * static_cast<double>(range)) + minInclusive);
}

double SystemRandom::NextDouble() { return Sample(); }

}  // namespace engine
