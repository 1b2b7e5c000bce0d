#pragma once
// Level objects made from level records: triggers and obstacles with their outline, an
// obstacle's drawing mesh, and the moving obstacle's behaviour.
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/math/Vector.h"
#include "model/SimulationData.h"
#include "simulation/enemies/EnemyTime.h"
#include "simulation/enemies/IEnemyCharacter.h"

namespace slugrace {

struct MSerializedTransformObject {
  int object = -1;  // the level object
  int ID = 0;
  engine::ColliderId collider = 0;  // none when the record has no outline
  engine::Vector3 position;
  engine::Vector2 size{1.0f, 1.0f};
  std::optional<std::vector<engine::Vector2>> points;
};

struct TriggerMovingObstacle_Data {
  bool yoyoMovement = false;
  float yoyoWaitTimeInEndPosition = 0.0f;
  engine::Vector2 localStartPosition;
  engine::Vector2 localEndPosition;
  float movementTime = 1.0f;
};

// Moves its obstacle between two local positions when triggered (nothing in a race does).
class TriggerMovingObstacle {
 public:
  TriggerMovingObstacle_Data obstacleData;
  bool startingPosition = true;

  std::string SerializeObstacleData() const;
  // False, with the data unchanged, for a text that is not such a record.
  bool DeserializeObstacleData(const std::string& json);
  void Trigger(engine::Vector2 currentLocalPosition);
  // Advances the running move by scaled frame time; the obstacle's local position now.
  engine::Vector2 Update(float deltaTime);
  bool Moving() const { return leg_ != Leg::None; }

 private:
  enum class Leg { None, Out, Wait, Back, OneWay };
  void StartLeg(Leg leg, engine::Vector2 from, engine::Vector2 to, float duration);
  Leg leg_ = Leg::None;
  engine::Vector2 from_, to_, position_;
  float duration_ = 0.0f, elapsed_ = 0.0f;
  bool oneWayToEnd_ = true;
};

struct MSerializedObstacleObject : MSerializedTransformObject {
  ObstacleType obstacleType = ObstacleType::Idle;
  int layer = 0;
  bool patternShown = true;                 // its drawing, shown while the players draw
  std::vector<std::uint32_t> meshTriangles;  // ear-clipped outline, three indices each
  std::optional<TriggerMovingObstacle> mover;
};

}  // namespace slugrace
