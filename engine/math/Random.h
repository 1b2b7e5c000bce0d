#pragma once
#include <array>
#include <cstdint>

namespace engine {

// Marsaglia's xorshift128, seeded from one integer the way the engine's global generator is:
// s[0] = seed, s[i] = 1812433253 * (s[i-1] ^ (s[i-1] >> 30)) + i (unsigned 32-bit), i = 1..3.
// Every device must draw the same numbers from the same seed, so the range mappings below are
// part of the contract; never replace them with std:: distributions.
class XorShift128 {
 public:
  using State = std::array<std::uint32_t, 4>;

  explicit XorShift128(int seed = 0) { Seed(seed); }
  void Seed(int seed);
  std::uint32_t NextUInt();

  // [minInclusive, maxExclusive): min + (next % (max - min)) in unsigned 32-bit arithmetic.
  // When max <= min it still draws once and returns min.
  int Range(int minInclusive, int maxExclusive);
  // [0, 1]: the low 23 bits of the next word / 8388607, in single precision (1 is reachable).
  float Value();
  // a + (b - a) * Value(), evaluated in that order in single precision. Any order of a and b.
  float Range(float a, float b);

  const State& state() const { return s_; }
  void set_state(const State& s) { s_ = s; }

 private:
  State s_{};
};

// The engine's process-wide generator. The level build re-seeds it with the map seed; between
// that and the level's last draw nothing else may draw from it. Until the first InitState it is
// seeded from the system's entropy, so menus differ between runs.
class Random {
 public:
  static void InitState(int seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float value();
  // Save and restore the whole stream, e.g. around a draw that must not disturb it.
  static XorShift128::State GetState();
  static void SetState(const XorShift128::State& state);
};

// The managed runtimes' seeded Random: Knuth's subtractive generator with a 55-entry table
// (MBIG = 2147483647, MSEED = 161803398). Enemy start phases and other per-seed draws use it,
// and their numbers must match the published sequences exactly.
class SystemRandom {
 public:
  explicit SystemRandom(int seed);

  // [0, 2147483647).
  int Next();
  // [0, maxExclusive): (int)(Sample() * max). A negative max is a caller error: gives 0, no draw.
  int Next(int maxExclusive);
  // [minInclusive, maxExclusive); ranges wider than int max use two draws (the large-range
  // sample). min == max gives min after one draw. min > max is a caller error: gives min and
  // draws nothing (the managed library throws there).
  int Next(int minInclusive, int maxExclusive);
  // [0, 1): Sample().
  double NextDouble();

 private:
  int InternalSample();
  double Sample();
  double GetSampleForLargeRange();

  std::array<int, 56> seedArray_{};
  int inext_ = 0;
  int inextp_ = 21;
};

}  // namespace engine
