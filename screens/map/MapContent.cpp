/*
 * Turns the map's JSON text into a MapSceneContent, with Load fetching the text and Parse refusing
 * a map that has no spawn points.
 */
#include "screens/map/MapContent.h"

#include "engine/platform/Content.h"

namespace slugrace {

std::optional<MapSceneContent> MapSceneContent::Parse(std::string_view text, std::string* error) {
  std::optional<MapSceneContent> content = json_io::FromJsonText<MapSceneContent>(text, error);
  if (!content) return std::nullopt;
  if (content->spawnPoints.empty()) {
    // The error pointer may be null, so the reason is optional.
    if (error) *error = "the map has no spawn point";
    return std::nullopt;
  }
  return content;
}

std::optional<MapSceneContent> MapSceneContent::Load(std::string* error) {
  const std::optional<std::string> text = engine::LoadContentText(kPath, error);
  if (!text) return std::nullopt;
  return Parse(*text, error);
}

}  // namespace slugrace
