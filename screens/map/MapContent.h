#pragma once
// The single-player map as content ("map/MapScene.json", written by tools/mapcontent): the map
// picture, where slugs spawn, the buildings with their slots and races, the obstacles and the
// hidden elements. Reading never throws; missing fields keep their defaults.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "model/BotArchive.h"
#include "model/Json.h"

namespace slugrace {

struct MapBuildingContent {
  std::string name;
  std::string picture;       // content sprite reference, "art/map/race_building.png#frame1"
  engine::Vector2 position;  // world units
  float pictureScale = 1.0f;
  float colliderRadius = 1.0f;        // the tappable and enterable circle
  engine::Vector2 targetOffset;       // where slugs stand inside, from the position
  int slots = 3;
  int buildingSize = 1;               // how far a leaving slug walks before it is out
  std::string raceName;               // a race building's title on its panel
  std::optional<SinglePlayerRaceData> race;  // only race buildings have one
  SLUGRACE_JSON_RECORD(JF(name) JF(picture) JF(position) JF(pictureScale) JF(colliderRadius) JF(targetOffset)
                           JF(slots) JF(buildingSize) JF(raceName) JF(race))
};

struct MapObstacleContent {
  engine::Vector2 position;
  float radius = 0.5f;
  SLUGRACE_JSON_RECORD(JF(position) JF(radius))
};

// A solid area the slugs stop at (the river), one closed outline in world units.
struct MapObstacleOutlineContent {
  std::vector<engine::Vector2> points;
  SLUGRACE_JSON_RECORD(JF(points))
};

struct MapHiddenElementContent {
  std::string picture;
  engine::Vector2 position;
  float pictureScale = 1.0f;
  float obstacleRadius = 0.5f;
  float discoverRadius = 0.8f;
  SLUGRACE_JSON_RECORD(JF(picture) JF(position) JF(pictureScale) JF(obstacleRadius) JF(discoverRadius))
};

struct MapSceneContent {
  static constexpr const char* kPath = "map/MapScene.json";

  std::string mapPicture = "art/map/map.png";
  engine::Vector2 mapSize{32.0f, 24.0f};  // world units, when the picture is not there to say
  engine::Vector2 cameraStart;             // where the camera looks when the map opens
  std::vector<engine::Vector2> spawnPoints;
  std::vector<MapBuildingContent> buildings;
  std::vector<MapObstacleContent> obstacles;
  std::vector<MapObstacleOutlineContent> obstacleOutlines;
  std::vector<MapHiddenElementContent> hiddenElements;
  SLUGRACE_JSON_RECORD(JF(mapPicture) JF(mapSize) JF(cameraStart) JF(spawnPoints) JF(buildings) JF(obstacles)
                           JF(obstacleOutlines) JF(hiddenElements))

  // From the content folder; none with the reason when the file is missing or not JSON, or
  // has no spawn point.
  static std::optional<MapSceneContent> Load(std::string* error = nullptr);
  static std::optional<MapSceneContent> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace slugrace
