/*
 * Keeps the fixed table of layer names and converts between names, table positions and bit masks.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {

namespace {
// Order matters: inserting a name renumbers those after it and changes their mask bits.
constexpr std::array<std::string_view, 16> kLayers = {
    "Default", "Track",      "Water",     "EndArea",     "SlugTrail", "Collectables", "Slug",
    "RaceObstacle", "StunningObstacle", "Trigger", "MapTarget", "PredatorHit", "Obstacle", "UI",
    "MapDiscover", "HiddenObstacle"};
}

std::span<const std::string_view> LayerMask::Names() { return kLayers; }

int LayerMask::NameToLayer(std::string_view name) {
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (kLayers[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= static_cast<int>(kLayers.size())) return {};
  return kLayers[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // Skipping -1 avoids a negative shift. "Track" and "Water" give 2 | 4 = 6.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

}  // namespace engine
