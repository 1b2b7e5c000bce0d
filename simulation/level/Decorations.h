#pragma once
// Small decoration behaviours: a bird that wanders over the screen, a material pattern that
// steps through four values, and a collider outline drawn as a flat mesh.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/geometry/Polygon.h"
#include "engine/math/Vector.h"
#include "simulation/level/LevelObjects.h"

namespace slugrace {

class PigeonTest {
 public:
  // screenWorldBounds gives the world rectangle the main camera shows.
  explicit PigeonTest(std::function<engine::Bounds2()> screenWorldBounds, engine::Vector2 position = {})
      : bounds_(std::move(screenWorldBounds)), position_(position) {}

  float speed = 0.5f;  // world units per second
  engine::Vector2 targetPosition;
  bool started = false;

  // First frame: picks a target (the engine's generator: y first, then x).
  void Start();
  void Update(float deltaTime);
  engine::Vector2 Position() const { return position_; }

 private:
  void PickTarget();
  std::function<engine::Bounds2()> bounds_;
  engine::Vector2 position_, from_;
  float duration_ = 0.0f, elapsed_ = 0.0f;
};

class PatternAnimation {
 public:
  std::array<float, 4> frameValues{0.0f, 0.004f, 0.008f, 0.004f};
  bool useBPM = true;  // no behaviour belongs to the beat mode: the pattern stays still
  float speed = 0.1f;  // seconds per frame
  // The material's "_WarpTiling" value.
  float warpTiling = 0.0f;

  void Start();
  void Update(float deltaTime);

 private:
  int frame_ = 0;
  float wait_ = 0.0f;
  bool running_ = false;
};

// An outline as a flat mesh: vertices (x, y, 0), texture coordinates (x, y), triangles by
// ear clipping.
struct OutlineMesh {
  std::vector<engine::Vector2> vertices;
  std::vector<engine::Vector2> uvs;
  std::vector<std::uint32_t> triangles;
};
OutlineMesh DrawCollider(const std::vector<engine::Vector2>& outline);

}  // namespace slugrace
