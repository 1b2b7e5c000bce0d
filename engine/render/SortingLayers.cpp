/*
 * Keeps an ordered table of layer names in which a name's index is its draw order. Names stay
 * unique, since adding one already present just returns its position.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>

namespace engine {

SortingLayers::SortingLayers() : names_{"Default", "Trails", "OverSlugs", "UI"} {}

SortingLayers& SortingLayers::Global() {
  static SortingLayers layers;
  return layers;
}

std::optional<int> SortingLayers::Find(std::string_view name) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) return std::nullopt;
  return static_cast<int>(it - names_.begin());
}

int SortingLayers::OrderOf(std::string_view name) const {
  if (auto i = Find(name)) return *i;
  return Find("Default").value_or(0);
}

int SortingLayers::Add(std::string_view name) {
  if (auto i = Find(name)) return *i;
  names_.emplace_back(name);
  return static_cast<int>(names_.size()) - 1;
}

int SortingLayers::InsertBefore(std::string_view name, std::string_view before) {
  if (auto i = Find(name)) return *i;
  auto at = Find(before);
  if (!at) return Add(name);
  // Layers from this point on move up one, so positions read earlier may be stale: inserting
  // before "OverSlugs" at 2 moves "UI" from 3 to 4.
  names_.insert(names_.begin() + *at, std::string(name));
  return *at;
}

}  // namespace engine
