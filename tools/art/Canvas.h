// Float RGBA canvas with signed-distance painting: the drawing core of the art generator.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace slugrace::art {

struct V2 {
  float x = 0, y = 0;
  V2() = default;
  V2(float ax, float ay) : x(ax), y(ay) {}
  V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
  V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
  V2 operator*(float s) const { return {x * s, y * s}; }
  V2 operator/(float s) const { return {x / s, y / s}; }
  V2 operator-() const { return {-x, -y}; }
};
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float Cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
inline float Len(V2 a) { return std::sqrt(Dot(a, a)); }
inline V2 Norm(V2 a) {
  float l = Len(a);
  return l > 1e-6f ? a / l : V2{0, 0};
}
inline V2 Rot(V2 p, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}
inline V2 Lerp(V2 a, V2 b, float t) { return a + (b - a) * t; }

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
constexpr float kPi = 3.14159265358979f;

// Straight (not premultiplied) colour, components 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  Rgba() = default;
  constexpr Rgba(float ar, float ag, float ab, float aa = 1) : r(ar), g(ag), b(ab), a(aa) {}
  Rgba WithAlpha(float na) const { return {r, g, b, na}; }
  Rgba Scaled(float k) const { return {r * k, g * k, b * k, a}; }
};
Rgba Hex(std::uint32_t rgb, float alpha = 1);
Rgba MixColor(Rgba a, Rgba b, float t);

// The colour a shader gives for a pixel centre p (pixel units) at signed distance d.
using Sdf = std::function<float(V2)>;
using Shader = std::function<Rgba(V2 p, float d)>;

class Image {
 public:
  Image() = default;
  Image(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }

  // Premultiplied pixel access.
  const float* At(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
  float* At(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }

  // Source-over of a straight colour with extra coverage.
  void Blend(int x, int y, Rgba c, float coverage);
  // Paints the region sdf < 0 (anti-aliased over one pixel) with the shader's colour.
  void Fill(const Sdf& sdf, const Shader& shader);
  void Fill(const Sdf& sdf, Rgba c);
  // Paints within a pixel rectangle only (speed for big canvases).
  void FillRect(int x0, int y0, int x1, int y1, const Sdf& sdf, const Shader& shader);
  // Draws another image over this one with its top-left corner at (x, y).
  void Blit(const Image& src, int x, int y, float opacity = 1);
  // Multiplies every pixel's colour (not alpha) by c.
  void Tint(Rgba c);
  Image Downsample(int factor) const;
  // Rotated copy around the centre (bilinear), same size.
  Image Rotated(float radians) const;
  bool SavePng(const std::string& path) const;
  // Straight RGBA8 bytes, rows top to bottom.
  std::vector<std::uint8_t> ToRgba8() const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<float> px_;
};

}  // namespace slugrace::art
