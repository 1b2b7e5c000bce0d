#pragma once
// One track as a level file (assets/levels/<name>.json) holds it.
//
// Coordinates are world units. The track outline is a list of closed paths: outer paths run
// counter-clockwise, holes clockwise (the positive fill rule then gives the drivable area).
// Points must stay within +-32.767, the range of a trace point in the trace text.
//
// A level file may come from anywhere a player can put one, so what it holds is bounded:
// counts of points and objects, spawn counts and weights (their sums must fit an int), sizes,
// scales and angles; outlines must be simple and not repeat one another. Validate names the
// field of every breach.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "model/Json.h"
#include "model/ModelTypes.h"
#include "model/SimulationData.h"

namespace slugrace {

// Bounds of what a level may hold; far above the shipped tracks, low enough that building
// and triangulating a level stays a matter of milliseconds.
struct LevelLimits {
  static constexpr std::size_t kMaxTrackPaths = 32;
  static constexpr std::size_t kMaxPathPoints = 1024;
  static constexpr std::size_t kMaxObstaclePoints = 256;
  static constexpr std::size_t kMaxObjects = 256;  // per list: obstacles, dirt, checkpoints, ...
  static constexpr std::size_t kMaxSpawnElements = 256;
  static constexpr int kMaxSpawnCount = 256;
  static constexpr int kMaxSpawnWeight = 1000000;
  static constexpr float kMaxCoordinate = 32.767f;
  static constexpr float kMaxSize = 2.0f * kMaxCoordinate;
  static constexpr float kMaxScale = 100.0f;
  static constexpr float kMaxAngle = 3600.0f;
  static constexpr int kMaxSortingOrder = 32767;
  static constexpr float kMaxTraceTime = 60.0f;
};

struct RaceElement {
  engine::Vector3 position;

  RaceElement() = default;
  // From a scene object's world position.
  explicit RaceElement(engine::Vector3 worldPosition) : position(worldPosition) {}
  SLUGRACE_JSON_RECORD(JF(position))
};

// One weighted element of a spawner group: its main form and its alternative form.
struct SpawnableAlternatives {
  int weight = 1;
  bool ForceAlternative = false;
  TemplateRef spawnSuccessGroup;
  bool invalidSpawnAsset = false;
  engine::Vector2 position;
  engine::Vector3 rotation;
  engine::Vector2 scale{1.0f, 1.0f};
  bool isCharacter = false;
  int sortingOrder = 0;
  int animationFrameOffset = 0;
  TemplateRef alternativeGroup;
  engine::Vector2 positionAlternative;
  engine::Vector3 rotationAlternative;
  engine::Vector2 alternatveScale{1.0f, 1.0f};
  bool alternativeIsCharacter = false;
  int alterativeSortingOrder = 0;
  int alternativeAnimationFrameOffset = 0;
  bool isAlternative = false;

  SLUGRACE_JSON_RECORD(JF(weight) JF(ForceAlternative) JF(spawnSuccessGroup) JF(invalidSpawnAsset) JF(position)
                           JF(rotation) JF(scale) JF(isCharacter) JF(sortingOrder) JF(animationFrameOffset)
                               JF(alternativeGroup) JF(positionAlternative) JF(rotationAlternative)
                                   JF(alternatveScale) JF(alternativeIsCharacter) JF(alterativeSortingOrder)
                                       JF(alternativeAnimationFrameOffset))
};

// A spawner group: how many of its elements appear, drawn per level build.
struct RandomizedAlternatives {
  std::string spawnerName;
  int minSpawn = 0;
  int maxSpawn = 1;
  std::vector<SpawnableAlternatives> spawnableElements;
  int totalWeight = 0;  // working value of the last draw; not stored

  SLUGRACE_JSON_RECORD(JF(spawnerName) JF(minSpawn) JF(maxSpawn) JF(spawnableElements))
};

class MLevel {
 public:
  SpriteRef bgPreview;
  SpriteRef trackMask;
  SpriteRef trackFrame1, trackFrame2, trackFrame3, trackFrame4;
  // The drivable shape in place of a collider derived from the mask picture.
  std::vector<std::vector<engine::Vector2>> trackOutline;
  // Where the track picture lies in the world: its centre and its size in world units.
  engine::Vector2 trackPictureCenter;
  engine::Vector2 trackPictureSize{19.2f, 10.8f};
  float inputTraceTimeLimit = 3.0f;
  float slowInputTimeThreshold = 2.0f;
  float fastInputTimeThreshold = 1.0f;
  bool startIsEnd = false;
  std::optional<std::vector<engine::Vector2>> endCollider;  // not used in play
  std::vector<RaceElement> startElements;
  std::vector<RaceElement> endElements;
  std::vector<MSerializedTransform> dirtElements;
  std::vector<MSerializedObstacle> obstacles;
  std::vector<MSerializedTransform> checkpoints;
  std::vector<MSerializedTransform> triggers;
  std::vector<RandomizedAlternatives> spawners;

  SLUGRACE_JSON_RECORD(JF(bgPreview) JF(trackMask) JF(trackFrame1) JF(trackFrame2) JF(trackFrame3) JF(trackFrame4)
                           JF(trackOutline) JF(trackPictureCenter) JF(trackPictureSize) JF(inputTraceTimeLimit)
                               JF(slowInputTimeThreshold) JF(fastInputTimeThreshold) JF(startIsEnd) JF(endCollider)
                                   JF(startElements) JF(endElements) JF(dirtElements) JF(obstacles) JF(checkpoints)
                                       JF(triggers) JF(spawners))

  // Checks what the builder and the trace text rely on; each problem names the field.
  std::vector<std::string> Validate() const;

  // Reads and validates a level file. None, with the file and the fields named in *error,
  // when it cannot be read, is not JSON or does not hold a valid level.
  static std::optional<MLevel> LoadFile(const std::string& path, std::string* error = nullptr);
  static std::optional<MLevel> FromJsonText(std::string_view text, std::string_view fileName,
                                            std::string* error = nullptr);
};

// Twice the signed area of a closed path: positive when counter-clockwise.
float SignedArea2(const std::vector<engine::Vector2>& path);

}  // namespace slugrace
