// Signed-distance shapes (negative inside, pixel units) and ways to combine them.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/art/Canvas.h"
#include "tools/art/Noise.h"

namespace slugrace::art::sdf {

inline Sdf Circle(V2 c, float r) {
  return [=](V2 p) { return Len(p - c) - r; };
}

// Scaled-circle distance: close enough for drawing once the ellipse is not extremely flat.
inline Sdf Ellipse(V2 c, float rx, float ry, float angle = 0) {
  return [=](V2 p) {
    V2 q = Rot(p - c, -angle);
    float k0 = Len(V2{q.x / rx, q.y / ry});
    float k1 = Len(V2{q.x / (rx * rx), q.y / (ry * ry)});
    if (k1 < 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1.0f) / k1;
  };
}

inline Sdf RoundBox(V2 c, V2 half, float radius, float angle = 0) {
  return [=](V2 p) {
    V2 q = Rot(p - c, -angle);
    V2 d{std::fabs(q.x) - half.x + radius, std::fabs(q.y) - half.y + radius};
    V2 o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return Len(o) + std::min(std::max(d.x, d.y), 0.0f) - radius;
  };
}

inline float SegmentT(V2 p, V2 a, V2 b) {
  V2 ab = b - a;
  float l2 = Dot(ab, ab);
  return l2 > 0 ? Clamp01(Dot(p - a, ab) / l2) : 0.0f;
}

// A capsule whose radius changes linearly from ra at a to rb at b.
inline Sdf Capsule(V2 a, V2 b, float ra, float rb) {
  return [=](V2 p) {
    float t = SegmentT(p, a, b);
    return Len(p - Lerp(a, b, t)) - Mix(ra, rb, t);
  };
}
inline Sdf Capsule(V2 a, V2 b, float r) { return Capsule(a, b, r, r); }

// A chain of capsules through the points, radius interpolated along the chain.
inline Sdf Stroke(std::vector<V2> pts, float r0, float r1) {
  return [pts = std::move(pts), r0, r1](V2 p) {
    float best = 1e9f;
    size_t n = pts.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      float t = SegmentT(p, pts[i], pts[i + 1]);
      float u = (static_cast<float>(i) + t) / static_cast<float>(n - 1);
      best = std::min(best, Len(p - Lerp(pts[i], pts[i + 1], t)) - Mix(r0, r1, u));
    }
    return best;
  };
}

// Exact distance to a closed polygon, inside by the even-odd rule.
inline float PolygonDistance(const std::vector<V2>& v, V2 p) {
  size_t n = v.size();
  if (n < 3) return 1e9f;
  float d = Dot(p - v[0], p - v[0]);
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    V2 e = v[j] - v[i], w = p - v[i];
    float t = Dot(e, e) > 0 ? Clamp01(Dot(w, e) / Dot(e, e)) : 0.0f;
    V2 b = w - e * t;
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}
inline Sdf Polygon(std::vector<V2> v) {
  return [v = std::move(v)](V2 p) { return PolygonDistance(v, p); };
}

inline std::vector<V2> StarPoints(V2 c, float rOuter, float rInner, int n, float angle) {
  std::vector<V2> pts;
  for (int i = 0; i < 2 * n; ++i) {
    float a = angle + kPi * static_cast<float>(i) / static_cast<float>(n);
    float r = (i % 2 == 0) ? rOuter : rInner;
    pts.push_back(c + V2{std::sin(a), -std::cos(a)} * r);
  }
  return pts;
}

inline Sdf Union(Sdf a, Sdf b) {
  return [=](V2 p) { return std::min(a(p), b(p)); };
}
inline Sdf Union(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](V2 p) {
    float d = 1e9f;
    for (const auto& s : parts) d = std::min(d, s(p));
    return d;
  };
}
// Blended union: k is the width of the fillet in pixels.
inline Sdf Smooth(Sdf a, Sdf b, float k) {
  return [=](V2 p) {
    float da = a(p), db = b(p);
    float h = Clamp01(0.5f + 0.5f * (db - da) / k);
    return Mix(db, da, h) - k * h * (1 - h);
  };
}
inline Sdf Subtract(Sdf a, Sdf cut) {
  return [=](V2 p) { return std::max(a(p), -cut(p)); };
}
inline Sdf Intersect(Sdf a, Sdf b) {
  return [=](V2 p) { return std::max(a(p), b(p)); };
}
inline Sdf Offset(Sdf a, float r) {
  return [=](V2 p) { return a(p) - r; };
}
// The band of width w around a shape's edge.
inline Sdf Ring(Sdf a, float w) {
  return [=](V2 p) { return std::fabs(a(p)) - w * 0.5f; };
}
// Wobbles the edge with smooth noise: amp in pixels, freq in cycles per pixel.
inline Sdf Wobble(Sdf a, float amp, float freq, std::uint32_t seed) {
  return [=](V2 p) { return a(p) + amp * (2.0f * noise::Value(p.x * freq, p.y * freq, seed) - 1.0f); };
}
inline Sdf Moved(Sdf a, V2 by) {
  return [=](V2 p) { return a(p - by); };
}
// Rotation and uniform scale about a centre.
inline Sdf Transformed(Sdf a, V2 centre, float angle, float scale) {
  return [=](V2 p) { return a(centre + Rot(p - centre, -angle) / scale) * scale; };
}
// Non-uniform squash about a centre (distances approximate).
inline Sdf Squashed(Sdf a, V2 centre, float sx, float sy) {
  return [=](V2 p) {
    V2 q = p - centre;
    return a(centre + V2{q.x / sx, q.y / sy}) * std::min(sx, sy);
  };
}

}  // namespace slugrace::art::sdf
