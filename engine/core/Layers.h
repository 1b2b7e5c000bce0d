#pragma once
// The named layer table. Layer numbers are the positions in this table; collision filters and
// level-object recognition go by these names.
#include <initializer_list>
#include <span>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  // "Default", "Track", "Water", "EndArea", "SlugTrail", "Collectables", "Slug", "RaceObstacle",
  // "StunningObstacle", "Trigger", "MapTarget", "PredatorHit", "Obstacle", "UI", "MapDiscover", "HiddenObstacle".
  static std::span<const std::string_view> Names();
  // -1 for a name that is not in the table.
  static int NameToLayer(std::string_view name);
  // Empty for a number outside the table.
  static std::string_view LayerToName(int layer);
  // Bit mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static bool Contains(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }
};

}  // namespace engine
