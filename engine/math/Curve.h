#pragma once
#include <nlohmann/json.hpp>

#include <vector>

namespace engine {

// One key of a curve. Tangents are slopes (value per unit of time); an infinite tangent on
// either side of a segment makes that segment a step that holds the left key's value.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  bool operator==(const Keyframe&) const = default;
};

// A keyframe curve, as content authors write the tuning curves (rewards, points, trace speed).
class AnimationCurve {
 public:
  // In increasing time. from_json sorts them; code that fills `keys` directly keeps the order.
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}

  // 0 with no keys; the first / last value at or outside the ends; between keys i and i + 1 the
  // cubic Hermite of their values with tangents keys[i].outTangent and keys[i+1].inTangent, each
  // scaled by the segment's width. Evaluated in single precision in a fixed order, so every
  // device gets the same bits.
  float Evaluate(float t) const;

  // Two keys joined by a straight line (both tangents the slope); a zero-width line is flat.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // One key at time 0: the value everywhere.
  static AnimationCurve Constant(float value);

  bool operator==(const AnimationCurve&) const = default;
};

// {"time":0,"value":0,"inTangent":0,"outTangent":0}; a missing tangent reads as 0, and an
// infinite one is written and read as the text "Infinity" / "-Infinity" (JSON has no infinity).
void to_json(nlohmann::json& j, const Keyframe& k);
void from_json(const nlohmann::json& j, Keyframe& k);
// {"keys":[...]}; reading sorts the keys by time (stable, so equal times keep their order).
void to_json(nlohmann::json& j, const AnimationCurve& c);
void from_json(const nlohmann::json& j, AnimationCurve& c);

void to_json(nlohmann::ordered_json& j, const Keyframe& k);
void from_json(const nlohmann::ordered_json& j, Keyframe& k);
void to_json(nlohmann::ordered_json& j, const AnimationCurve& c);
void from_json(const nlohmann::ordered_json& j, AnimationCurve& c);

}  // namespace engine
