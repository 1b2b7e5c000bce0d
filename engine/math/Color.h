/*
 * Holds a float colour and converts it to and from 8-bit channels, with interpolation that stays
 * between its two ends.
 */
#pragma once
#include <cstdint>

namespace engine {

// Linear RGBA in 0..1, as content authors write it.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr bool operator==(const Color&) const = default;
  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static Color Lerp(Color a, Color b, float t) {
    // Clamping first means t = 1.5 gives b rather than a colour beyond it.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  // 8-bit channels, rounded and clamped.
  static std::uint8_t ToByte(float v) {
    float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 becomes 127.5, then 128.
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
  }
  static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
};

}  // namespace engine
