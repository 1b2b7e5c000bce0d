#pragma once
// A 2D affine map: p' = M p + t with M = [a b; c d]. Enough for every placement in the
// game (rotation about z, mirroring by a 180° turn about x or y, any scale including 0),
// without ever inverting a 3D matrix.
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace engine {

struct Affine2 {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
  float tx = 0.0f, ty = 0.0f;

  static Affine2 Identity() { return {}; }
  static Affine2 Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 RotationDegrees(float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, -sn, sn, cs, 0, 0};
  }

  Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  Vector2 ApplyVector(Vector2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
  Vector2 translation() const { return {tx, ty}; }
  float Determinant() const { return a * d - b * c; }

  // this ∘ o: apply o first, then this.
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
            a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
  }

  // The inverse map; a degenerate map (a zero scale) has none and gives false.
  bool TryInverse(Affine2& out) const {
    float det = Determinant();
    if (det == 0.0f || !std::isfinite(det)) return false;
    float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.b * ty);
    out.ty = -(out.c * tx + out.d * ty);
    return true;
  }

  // Largest axis scale, used to scale circle radii.
  float MaxAxisScale() const {
    float sx = std::sqrt(a * a + c * c);
    float sy = std::sqrt(b * b + d * d);
    return sx > sy ? sx : sy;
  }
};

}  // namespace engine
