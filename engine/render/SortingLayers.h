#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Named sorting layers drawn in list order (later layers on top). The game's table starts with
// "Default", "Trails", "OverSlugs", "UI"; more can be appended or placed before an existing one.
class SortingLayers {
 public:
  SortingLayers();

  // The process-wide table every renderer uses unless told otherwise.
  static SortingLayers& Global();

  // The position of a layer, or none for a name that is not in the table.
  std::optional<int> Find(std::string_view name) const;
  // Position of a layer; an unknown name draws with "Default".
  int OrderOf(std::string_view name) const;
  // Appends a layer (or returns the existing position).
  int Add(std::string_view name);
  // Inserts a layer right before `before` (appended when `before` is unknown).
  int InsertBefore(std::string_view name, std::string_view before);
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

}  // namespace engine
