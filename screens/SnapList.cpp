#include "screens/SnapList.h"

#include <algorithm>
#include <cmath>

namespace slugrace::snaplist {

std::vector<engine::Vector2> RowPositions(int children, int columns, float cellHeight, float spacing, float offset) {
  std::vector<engine::Vector2> points;
  if (children <= 0) return points;
  const int cols = std::max(1, columns);
  const int rows = (children + cols - 1) / cols;
  for (int i = 0; i < rows; ++i) points.push_back({0.0f, (cellHeight + spacing) * static_cast<float>(i) + offset});
  return points;
}

float CentreOffset(float cellHeight, float viewHeight) { return std::round(cellHeight * 0.5f - viewHeight * 0.5f); }

engine::Vector2 FindClosest(engine::Vector2 start, const std::vector<engine::Vector2>& positions, int& index) {
  index = -1;
  engine::Vector2 best;
  float bestDistance = 0.0f;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const engine::Vector2 d = positions[i] - start;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (index < 0 || distance < bestDistance) {
      index = static_cast<int>(i);
      bestDistance = distance;
      best = positions[i];
    }
  }
  return best;
}

bool StepTowards(float& y, float targetY, float dt) {
  y += (targetY - y) * std::clamp(dt * 10.0f, 0.0f, 1.0f);
  return std::fabs(targetY - y) < 0.001f;
}

}  // namespace slugrace::snaplist
