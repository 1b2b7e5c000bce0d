// Seeded, stateless noise: the same inputs give the same texture on every run.
#pragma once

#include <cmath>
#include <cstdint>

namespace slugrace::art::noise {

inline std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}
inline float Hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f;
}

inline int Wrap(int v, int period) {
  if (period <= 0) return v;
  int m = v % period;
  return m < 0 ? m + period : m;
}

// Smooth value noise in [0, 1]; with a period > 0 it tiles every `period` lattice cells.
inline float Value(float x, float y, std::uint32_t seed, int period = 0) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto h = [&](int dx, int dy) { return Hash01(Wrap(ix + dx, period), Wrap(iy + dy, period), seed); };
  float a = h(0, 0), b = h(1, 0), c = h(0, 1), d = h(1, 1);
  float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

// Fractal sum of octaves, normalised to [0, 1].
inline float Fbm(float x, float y, std::uint32_t seed, int octaves, int period = 0) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Value(x, y, seed + static_cast<std::uint32_t>(i) * 131u, period);
    norm += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    if (period > 0) period *= 2;
  }
  return sum / norm;
}

// A small deterministic generator for placing things (pebbles, petals, blades of grass).
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
  float Range(float a, float b) { return a + (b - a) * Unit(); }

 private:
  std::uint32_t state_;
};

}  // namespace slugrace::art::noise
