/*
 * Plain value types with no logic beyond construction, comparison and one cast. SimulationData
 * gathers a race's seed, its two time figures, its slugs and a flat list of SimulationRecord
 * entries, each tied to a tick, a player and an event number. The level objects are a separate
 * family: an obstacle extends the plain transform with a kind and a settings text, and both name
 * their fields again in a JSON list.
 */
#pragma once
// One computed race as the simulation records it, and the level objects as level files hold them.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "model/Json.h"
#include "model/RaceEvent.h"
#include "model/ServiceRecords.h"
#include "model/SlugData.h"

namespace slugrace {

struct SimulationRecord {
  int simTick = 0;
  // None means the record has no position, which differs from a position of (0, 0).
  std::optional<engine::Vector2> point;
  // Kept as a bare int, so a number outside the enum survives; RaceEvent() casts it with no range
  // check.
  int raceEvent = 0;
  int playerID_client = 0;
  std::optional<int> refID;

  SimulationRecord() = default;
  // The slug id comes first and the tick second, unlike the field order. Both are ints, so swapped
  // arguments still compile.
  SimulationRecord(int slugID_client, int simTick_, std::optional<engine::Vector2> point_, int raceEvent_,
                   std::optional<int> refID_)
      : simTick(simTick_), point(point_), raceEvent(raceEvent_), playerID_client(slugID_client), refID(refID_) {}
  SimulationRecord(int slugID_client, int simTick_, std::optional<engine::Vector2> point_, slugrace::RaceEvent ev,
                   std::optional<int> refID_)
      : SimulationRecord(slugID_client, simTick_, point_, static_cast<int>(ev), refID_) {}

  slugrace::RaceEvent RaceEvent() const { return static_cast<slugrace::RaceEvent>(raceEvent); }
  // All five fields take part, so a missing refID is not equal to a refID of 0.
  bool operator==(const SimulationRecord&) const = default;
};

struct SlugDataWithPlayerID {
  int playerRaceID = 0;
  int playerClientID = 0;
  // A shared reference: copying this entry does not copy the slug, and later changes to the slug
  // show here too.
  SlugDataRef slugData;

  SlugDataWithPlayerID() = default;
  SlugDataWithPlayerID(int playerRaceID_, int playerclientID, SlugDataRef slugData_)
      : playerRaceID(playerRaceID_), playerClientID(playerclientID), slugData(std::move(slugData_)) {}
};

struct SimulationData {
  float unscaledtimeToTicksConverter = 0.0f;
  float simulationUnscaledTime = 0.0f;
  int enemiesRandSeed = 0;
  std::vector<SimulationRecord> recordedPoints;
  std::vector<BRoundMetaData> metadata;
  std::vector<SlugDataWithPlayerID> selectedSlugsDataWithIDs;
};

enum class ObstacleType : int { Idle = 0, TriggerMovement = 1, Stomp = 2 };

// A level object as a level file stores it.
struct MSerializedTransform {
  engine::Vector3 position;
  engine::Vector2 size{1.0f, 1.0f};
  int ID = 0;
  // Outline of the object's polygon collider, in its local space; none when it has none.
  std::optional<std::vector<engine::Vector2>> collderBounds;

  MSerializedTransform() = default;
  MSerializedTransform(engine::Vector3 position_, engine::Vector2 size_, int ID_,
                       std::optional<std::vector<engine::Vector2>> collider = std::nullopt)
      : position(position_), size(size_), ID(ID_), collderBounds(std::move(collider)) {}

  SLUGRACE_JSON_RECORD(JF(position) JF(size) JF(ID) JF(collderBounds))
};

struct MSerializedObstacle : MSerializedTransform {
  ObstacleType obstacleType = ObstacleType::Idle;
  // The obstacle's own settings as JSON text; empty for obstacles without settings.
  std::string obstacleData;

  MSerializedObstacle() = default;
  // The collider is a plain vector here, so collderBounds is set even when the outline is empty;
  // only a default-built obstacle starts with none.
  MSerializedObstacle(engine::Vector3 position_, engine::Vector2 size_, int ID_, std::vector<engine::Vector2> collider,
                      ObstacleType obstacleType_, std::string obstacleData_)
      : MSerializedTransform(position_, size_, ID_, std::move(collider)), obstacleType(obstacleType_),
        obstacleData(std::move(obstacleData_)) {}

  // The four inherited fields are listed again before the two new ones, so a field added to the
  // base belongs in both lists.
  SLUGRACE_JSON_RECORD(JF(position) JF(size) JF(ID) JF(collderBounds) JF(obstacleType) JF(obstacleData))
};

}  // namespace slugrace
