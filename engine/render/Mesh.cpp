/*
 * Builds triangle lists for strips, fans and circles into a mesh the caller passes in. Each
 * builder clears that mesh first, so its buffers can be reused from frame to frame. Too few points
 * leave the mesh empty, while a circle with too few segments is raised to a triangle. Positions
 * stay in the caller's own units.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

void BuildRibbon(std::span<const Vector2> points, const RibbonStyle& style, Mesh& out) {
  out.Clear();
  std::vector<Vector2> pts;
  pts.reserve(points.size());
  for (Vector2 p : points) {
    // Squared lengths are compared, so a point within about 1e-6 units of the last kept one is
    // dropped and no zero-length segment reaches the normals below.
    if (pts.empty() || (p - pts.back()).sqrMagnitude() > 1e-12f) pts.push_back(p);
  }
  if (pts.size() < 2) return;

  std::vector<float> along(pts.size(), 0.0f);
  for (std::size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Vector2::Distance(pts[i - 1], pts[i]);
  float total = along.back();

  out.vertices.reserve(pts.size() * 2);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Vector2 dirIn = i > 0 ? (pts[i] - pts[i - 1]).normalized() : Vector2{};
    Vector2 dirOut = i + 1 < pts.size() ? (pts[i + 1] - pts[i]).normalized() : Vector2{};
    Vector2 dir = (dirIn + dirOut).normalized();
    if (dir.sqrMagnitude() == 0.0f) dir = dirOut.sqrMagnitude() > 0.0f ? dirOut : dirIn;  // a full turn back
    Vector2 normal{-dir.y, dir.x};
    float t = total > 0.0f ? along[i] / total : 0.0f;
    float half = Mathf::LerpUnclamped(style.startWidth, style.endWidth, t) * 0.5f;
    Color c = Color::Lerp(style.startColor, style.endColor, t);
    // Even vertices lie left of the direction of travel and odd ones right; the index loop relies
    // on this pairing.
    out.vertices.push_back({pts[i] + normal * half, c, {t, 0.0f}});
    out.vertices.push_back({pts[i] - normal * half, c, {t, 1.0f}});
  }
  out.indices.reserve((pts.size() - 1) * 6);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    int a = static_cast<int>(i * 2);
    // The first segment gives triangles 0, 1, 2 and 1, 3, 2, which share the edge from 1 to 2.
    out.indices.insert(out.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
}

void BuildFan(std::span<const Vector2> outline, Color color, Mesh& out) {
  out.Clear();
  if (outline.size() < 3) return;
  for (Vector2 p : outline) out.vertices.push_back({p, color, {}});
  for (int i = 1; i + 1 < static_cast<int>(outline.size()); ++i) out.indices.insert(out.indices.end(), {0, i, i + 1});
}

void BuildCircle(Vector2 center, float radius, int segments, Color color, Mesh& out) {
  out.Clear();
  if (segments < 3) segments = 3;
  out.vertices.push_back({center, color, {}});
  for (int i = 0; i < segments; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * Mathf::PI;
    out.vertices.push_back({{center.x + std::cos(a) * radius, center.y + std::sin(a) * radius}, color, {}});
  }
  // The modulo closes the ring: with three segments the last triangle is 0, 3, 1.
  for (int i = 0; i < segments; ++i) out.indices.insert(out.indices.end(), {0, 1 + i, 1 + (i + 1) % segments});
}

}  // namespace engine
