/*
 * Plays a moving obstacle's trip between two local points and stores its settings as JSON text.
 * Trigger picks the first leg, and Update advances it by frame time, chaining the yoyo's out, wait
 * and back legs through StartLeg until no leg is left. Update reads obstacleData again as each leg
 * begins, so data changed during a move affects the legs still to come.
 */
#include "simulation/level/LevelObjects.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/json/JsonText.h"

namespace slugrace {

namespace {
nlohmann::ordered_json Point(engine::Vector2 p) { return {{"x", p.x}, {"y", p.y}}; }
// Level files are outside input: a number beyond float's range must not reach a float cast.
bool ReadNumber(const nlohmann::json& j, double limit, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(std::fabs(v) <= limit)) return false;
  out = static_cast<float>(v);
  return true;
}
// Local offsets stay within the world's +-32.767; times within a race's minute.
constexpr double kMaxOffset = 32.767;
constexpr double kMaxSeconds = 60.0;
// Leaves out untouched unless both coordinates pass, so a half-valid point is never stored.
bool ReadPoint(const nlohmann::json& j, engine::Vector2& out) {
  if (!j.is_object() || !j.contains("x") || !j.contains("y")) return false;
  engine::Vector2 p;
  if (!ReadNumber(j["x"], kMaxOffset, p.x) || !ReadNumber(j["y"], kMaxOffset, p.y)) return false;
  out = p;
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
  // Keys missing from the text take the struct's defaults (movementTime 1, for instance), not the
  // values held before.
  TriggerMovingObstacle_Data d;
  if (j.contains("yoyoMovement")) {
    if (!j["yoyoMovement"].is_boolean()) return false;
    d.yoyoMovement = j["yoyoMovement"].get<bool>();
  }
  if (j.contains("yoyoWaitTimeInEndPosition")) {
    if (!ReadNumber(j["yoyoWaitTimeInEndPosition"], kMaxSeconds, d.yoyoWaitTimeInEndPosition)) return false;
  }
  if (j.contains("localStartPosition") && !ReadPoint(j["localStartPosition"], d.localStartPosition)) return false;
  if (j.contains("localEndPosition") && !ReadPoint(j["localEndPosition"], d.localEndPosition)) return false;
  if (j.contains("movementTime")) {
    if (!ReadNumber(j["movementTime"], kMaxSeconds, d.movementTime)) return false;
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

// A call during a move starts afresh from the given position. For one-way moves startingPosition
// flips only on arrival, so triggering again midway keeps the same direction.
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
  // A zero duration counts as finished, which also avoids dividing by zero.
  const float t = duration_ > 0.0f ? std::min(elapsed_ / duration_, 1.0f) : 1.0f;
  if (leg_ != Leg::Wait) {
    // Fast at first, then slowing: halfway through the time (t = 0.5) gives 0.75 of the distance.
    const float eased = t * (2.0f - t);  // OutQuad, the tweens' default ease
    position_ = t >= 1.0f ? to_ : from_ + (to_ - from_) * eased;
  }
  if (t < 1.0f) return position_;
  // Must be taken before StartLeg, which resets elapsed_ and replaces duration_.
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
  // Time beyond the leg's end goes to the next one, so long frames don't stretch the trip. With
  // movementTime 1 and a wait of 0.25, a first step of 0.6 ends the 0.5 outward leg and spends 0.1
  // of the wait.
  return left > 0.0f ? Update(left) : position_;
}

}  // namespace slugrace
