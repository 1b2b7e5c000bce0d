#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

struct MeshVertex {
  Vector2 position;
  Color color = Color::white();
  Vector2 uv;  // normalised texture coordinates, (0, 0) at the picture's top-left
};

// A run-time triangle mesh: trails, obstacles, waveforms. Three indices per triangle;
// with no indices the vertices are taken three at a time.
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  bool empty() const { return vertices.empty(); }
};

// Colour along a ribbon: start at the first point, end at the last, linear in length.
struct RibbonStyle {
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
};

// Turns a polyline into a strip two vertices wide (a finger trail). Joints use the mean of the
// neighbouring segment normals, so sharp turns do not spike. Repeated points are skipped.
// Fewer than two distinct points give an empty mesh.
void BuildRibbon(std::span<const Vector2> points, const RibbonStyle& style, Mesh& out);

// A filled convex or fan-shaped polygon around its first vertex (quick shapes drawn by code).
void BuildFan(std::span<const Vector2> outline, Color color, Mesh& out);

// A circle approximated by `segments` triangles.
void BuildCircle(Vector2 center, float radius, int segments, Color color, Mesh& out);

}  // namespace engine
