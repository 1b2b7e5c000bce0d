/*
 * Scalar helpers for rounding, clamping, interpolation and tolerant comparison, all stateless
 * apart from the floating-point rounding mode that the rounding functions read.
 */
#pragma once
#include <cfenv>
#include <cmath>
#include <cstdint>

namespace engine::Mathf {

inline constexpr float PI = 3.14159274f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;

// Round half to even, the rounding the game uses for every tick and reward.
// nearbyint follows the current rounding mode, which we never change from to-nearest-even.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }
inline float RoundHalfEven(float v) { return std::nearbyintf(v); }
// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The rounded value must fit the
// integer type, since the cast is undefined otherwise.
inline std::int64_t RoundToInt64(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyintf(v)); }

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero, so they give 0.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself prevents overshoot: from 9 towards 10 with a step of 3 the result
  // is 10, not 12.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
  float m = std::fmax(std::fabs(a), std::fabs(b));
  // The tolerance grows with the larger magnitude; the small floor keeps it above zero, so 0 and 0
  // pass the strict comparison.
  float eps = std::fmax(1e-6f * m, 1.17549435e-38f * 8.0f);
  return std::fabs(b - a) < eps;
}

}  // namespace engine::Mathf
