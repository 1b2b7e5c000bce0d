/*
 * Evaluates keyframe curves and converts them to and from JSON. Evaluation handles the ends first,
 * then finds the enclosing segment by binary search and blends its two keys, so it relies on keys
 * being in time order. Reading JSON establishes that order by sorting. The conversions are
 * templates, so the plain and the ordered JSON types share one implementation behind the overloads
 * at the end.
 */
#include "engine/math/Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  const Keyframe& first = keys.front();
  const Keyframe& last = keys.back();
  // Written so that a NaN time gives the first value rather than poisoning the caller.
  if (!(t > first.time)) return first.value;
  if (t >= last.time) return last.value;

  // First key strictly after t; the segment starts just before it.
  auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                [](float x, const Keyframe& k) { return x < k.time; });
  // The checks above leave t strictly between the first and last times, so with sorted keys right
  // is neither begin nor end. Among keys of equal time the last one starts the segment, which also
  // keeps width above zero.
  const Keyframe& k1 = *right;
  const Keyframe& k0 = *(right - 1);

  const float width = k1.time - k0.time;
  // An infinite tangent would turn the cubic into infinities or NaN, so the step is handled before
  // any arithmetic.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

  const float u = (t - k0.time) / width;
  const float u2 = u * u;
  const float u3 = u2 * u;
  // Tangents are slopes per unit of time but u runs from 0 to 1, hence the scaling. For keys (0,
  // 0) and (2, 4) with slope 2 and t = 1, u is 0.5 and both tangents become 4; the sum is 0.5 + 2
  // - 0.5 = 2.
  const float m0 = k0.outTangent * width;
  const float m1 = k1.inTangent * width;

  const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
  const float h10 = u3 - 2.0f * u2 + u;
  const float h01 = -2.0f * u3 + 3.0f * u2;
  const float h11 = u3 - u2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  float slope = 0.0f;
  if (timeEnd != timeStart) slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve({{timeStart, valueStart, 0.0f, slope}, {timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0.0f, value, 0.0f, 0.0f}}); }

namespace {

template <class Json>
Json TangentToJson(float v) {
  // The library writes a non-finite number as null, which TangentFromJson reads as 0, so a step
  // would come back as a smooth segment.
  if (std::isinf(v)) return Json(v > 0 ? "Infinity" : "-Infinity");
  return Json(v);
}

template <class Json>
float TangentFromJson(const Json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return 0.0f;
  if (it->is_string()) {
    const std::string& s = it->template get_ref<const std::string&>();
    if (s == "Infinity" || s == "inf") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity" || s == "-inf") return -std::numeric_limits<float>::infinity();
    throw std::invalid_argument("curve key: " + std::string(name) + " is not a number: " + s);
  }
  return it->template get<float>();
}

template <class Json>
void KeyToJson(Json& j, const Keyframe& k) {
  j = Json::object();
  j["time"] = k.time;
  j["value"] = k.value;
  j["inTangent"] = TangentToJson<Json>(k.inTangent);
  j["outTangent"] = TangentToJson<Json>(k.outTangent);
}

template <class Json>
void KeyFromJson(const Json& j, Keyframe& k) {
  // Time and value are required: at() throws when either is missing, unlike the tangents.
  k.time = j.at("time").template get<float>();
  k.value = j.at("value").template get<float>();
  k.inTangent = TangentFromJson(j, "inTangent");
  k.outTangent = TangentFromJson(j, "outTangent");
}

template <class Json>
void CurveToJson(Json& j, const AnimationCurve& c) {
  Json keys = Json::array();
  for (const auto& k : c.keys) {
    Json kj;
    KeyToJson(kj, k);
    keys.push_back(std::move(kj));
  }
  j = Json::object();
  j["keys"] = std::move(keys);
}

template <class Json>
void CurveFromJson(const Json& j, AnimationCurve& c) {
  c.keys.clear();
  for (const auto& kj : j.at("keys")) {
    Keyframe k;
    KeyFromJson(kj, k);
    c.keys.push_back(k);
  }
  // Evaluate's binary search needs this order, whatever order the author wrote the keys in.
  std::stable_sort(c.keys.begin(), c.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace

void to_json(nlohmann::json& j, const Keyframe& k) { KeyToJson(j, k); }
void from_json(const nlohmann::json& j, Keyframe& k) { KeyFromJson(j, k); }
void to_json(nlohmann::json& j, const AnimationCurve& c) { CurveToJson(j, c); }
void from_json(const nlohmann::json& j, AnimationCurve& c) { CurveFromJson(j, c); }
void to_json(nlohmann::ordered_json& j, const Keyframe& k) { KeyToJson(j, k); }
void from_json(const nlohmann::ordered_json& j, Keyframe& k) { KeyFromJson(j, k); }
void to_json(nlohmann::ordered_json& j, const AnimationCurve& c) { CurveToJson(j, c); }
void from_json(const nlohmann::ordered_json& j, AnimationCurve& c) { CurveFromJson(j, c); }

}  // namespace engine
