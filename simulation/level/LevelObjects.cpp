#include "simulation/level/LevelObjects.h"

#include <nlohmann/json.hpp>

#include "engine/json/JsonText.h"

namespace slugrace {

namespace {
nlohmann::ordered_json Point(engine::Vector2 p) { return {{"x", p.x}, {"y", p.y}}; }
bool ReadPoint(const nlohmann::json& j, engine::Vector2& out) {
  if (!j.is_object() || !j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
    return false;
  out = {j["x"].get<float>(), j["y"].get<float>()};
  return true;
}
}  // namespace

std::string TriggerMovingObstacle::SerializeObstacleData() const {
  nlohmann::ordered_json j;
  j["yoyoMovement"] = obstacleData.yoyoMovement;
  j["yoyoWaitTimeInEndPosition"] = obstacleData.yoyoWaitTimeInEndPosition;
  j["localStartPosition"] = Point(obstacleData.localStartPosition);
  j["localEndPosition"] = Point(obstacleData.localEndPosition);
  j["movementTime"] = obstacleData.movementTime;
  return j.dump();
}

bool TriggerMovingObstacle::DeserializeObstacleData(const std::string& text) {
  const auto parsed = engine::json::Parse<nlohmann::json>(text);
  if (!parsed || !parsed->is_object()) return false;
  const auto& j = *parsed;
  TriggerMovingObstacle_Data d;
  if (j.contains("yoyoMovement")) {
    if (!j["yoyoMovement"].is_boolean()) return false;
    d.yoyoMovement = j["yoyoMovement"].get<bool>();
  }
  if (j.contains("yoyoWaitTimeInEndPosition")) {
    if (!j["yoyoWaitTimeInEndPosition"].is_number()) return false;
    d.yoyoWaitTimeInEndPosition = j["yoyoWaitTimeInEndPosition"].get<float>();
  }
  if (j.contains("localStartPosition") && !ReadPoint(j["localStartPosition"], d.localStartPosition)) return false;
  if (j.contains("localEndPosition") && !ReadPoint(j["localEndPosition"], d.localEndPosition)) return false;
  if (j.contains("movementTime")) {
    if (!j["movementTime"].is_number()) return false;
    d.movementTime = j["movementTime"].get<float>();
  }
  obstacleData = d;
  return true;
}

void TriggerMovingObstacle::StartLeg(Leg leg, engine::Vector2 from, engine::Vector2 to, float duration) {
  leg_ = leg;
  from_ = from;
  to_ = to;
  duration_ = duration;
  elapsed_ = 0.0f;
}

void TriggerMovingObstacle::Trigger(engine::Vector2 current) {
  position_ = current;
  const TriggerMovingObstacle_Data& d = obstacleData;
  if (d.yoyoMovement) {
    StartLeg(Leg::Out, current, d.localEndPosition, d.movementTime / 2.0f);
  } else if (startingPosition) {
    oneWayToEnd_ = true;
    StartLeg(Leg::OneWay, current, d.localEndPosition, d.movementTime);
  } else {
    oneWayToEnd_ = false;
    StartLeg(Leg::OneWay, current, d.localStartPosition, d.movementTime);
  }
}

engine::Vector2 TriggerMovingObstacle::Update(float dt) {
  if (leg_ == Leg::None) return position_;
  elapsed_ += dt;
  const float t = duration_ > 0.0f ? std::min(elapsed_ / duration_, 1.0f) : 1.0f;
  if (leg_ != Leg::Wait) {
    const float eased = t * (2.0f - t);  // OutQuad, the tweens' default ease
    position_ = t >= 1.0f ? to_ : from_ + (to_ - from_) * eased;
  }
  if (t < 1.0f) return position_;
  const float left = elapsed_ - duration_;
  switch (leg_) {
    case Leg::Out:
      StartLeg(Leg::Wait, position_, position_, obstacleData.yoyoWaitTimeInEndPosition);
      break;
    case Leg::Wait:
      StartLeg(Leg::Back, position_, obstacleData.localStartPosition, obstacleData.movementTime / 2.0f);
      break;
    case Leg::OneWay:
      startingPosition = !oneWayToEnd_;
      leg_ = Leg::None;
      return position_;
    default:
      leg_ = Leg::None;
      return position_;
  }
  return left > 0.0f ? Update(left) : position_;
}

}  // namespace slugrace
