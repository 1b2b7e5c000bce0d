/*
 * Looks up states and parameters by name and converts a controller to and from JSON. Lookups scan
 * linearly and hand out pointers into the controller's own vectors, so a pointer is good only
 * while the controller lives and those vectors are not resized. Writing and reading share two name
 * tables and a pair of transition helpers, which serve both a state's own transitions and the
 * any-state list. Reading fills gaps with defaults, but throws on a missing required key or an
 * unknown enum name.
 */
#include "engine/anim/AnimatorController.h"

#include <array>
#include <nlohmann/json.hpp>

namespace engine {

// With duplicate names the first state in the list wins; no match gives null.
const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
  for (const auto& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view parameterName) const {
  for (const auto& p : parameters)
    if (p.name == parameterName) return &p;
  return nullptr;
}

const AnimatorState* AnimatorController::DefaultState() const {
  // A defaultState that matches no state falls through to the first one, so null comes back only
  // for a controller without states.
  if (const auto* s = FindState(defaultState)) return s;
  return states.empty() ? nullptr : &states.front();
}

namespace {

// Order must follow the enum declarations in the header: writing indexes these tables by enum
// value, and FromName casts the found index back. "Bool" sits at index 2, which is
// AnimatorParameterType::Bool.
constexpr std::array<const char*, 4> kTypes = {"Float", "Int", "Bool", "Trigger"};
constexpr std::array<const char*, 6> kModes = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};

// The match is exact and case-sensitive, so "float" is rejected where "Float" is accepted. `what`
// only words the error message.
template <class E, std::size_t N>
E FromName(const std::array<const char*, N>& names, const std::string& name, const char* what) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<E>(i);
  throw nlohmann::json::other_error::create(501, std::string("unknown ") + what + ": " + name, nullptr);
}

nlohmann::json TransitionJson(const AnimatorTransition& t) {
  nlohmann::json conditions = nlohmann::json::array();
  for (const auto& c : t.conditions)
    conditions.push_back({{"mode", kModes[static_cast<std::size_t>(c.mode)]}, {"parameter", c.parameter}, {"threshold", c.threshold}});
  return {{"to", t.destination}, {"hasExitTime", t.hasExitTime}, {"exitTime", t.exitTime}, {"conditions", conditions}};
}

AnimatorTransition TransitionFrom(const nlohmann::json& j) {
  AnimatorTransition t;
  // The destination is required, and at() throws without it. It is kept as a name and not checked
  // against the states here.
  t.destination = j.at("to").get<std::string>();
  t.hasExitTime = j.value("hasExitTime", false);
  t.exitTime = j.value("exitTime", 1.0f);
  for (const auto& c : j.value("conditions", nlohmann::json::array())) {
    AnimatorCondition cond;
    // A condition without a mode reads as If; its parameter name, below, has no default.
    cond.mode = FromName<ConditionMode>(kModes, c.value("mode", std::string("If")), "condition mode");
    cond.parameter = c.at("parameter").get<std::string>();
    cond.threshold = c.value("threshold", 0.0f);
    t.conditions.push_back(std::move(cond));
  }
  return t;
}

}  // namespace

void to_json(nlohmann::json& j, const AnimatorController& c) {
  j = nlohmann::json::object();
  j["name"] = c.name;
  j["defaultState"] = c.defaultState;
  j["parameters"] = nlohmann::json::array();
  // Defaults are written as numbers for all types, so a true bool comes out as 1.0 and reads back
  // as the same value.
  for (const auto& p : c.parameters)
    j["parameters"].push_back({{"name", p.name}, {"type", kTypes[static_cast<std::size_t>(p.type)]}, {"default", p.defaultValue}});
  j["states"] = nlohmann::json::array();
  for (const auto& s : c.states) {
    nlohmann::json js = {{"name", s.name}, {"length", s.length}, {"loop", s.loop}, {"speed", s.speed},
                         {"speedParameter", s.speedParameter}};
    // The key is left out when there is no clip, because from_json takes its mere presence to mean
    // that the state has one.
    if (s.clip) js["clip"] = *s.clip;
    js["events"] = nlohmann::json::array();
    for (const auto& e : s.events) js["events"].push_back({{"time", e.normalizedTime}, {"function", e.function}});
    js["transitions"] = nlohmann::json::array();
    for (const auto& t : s.transitions) js["transitions"].push_back(TransitionJson(t));
    j["states"].push_back(std::move(js));
  }
  j["anyState"] = nlohmann::json::array();
  for (const auto& t : c.anyStateTransitions) j["anyState"].push_back(TransitionJson(t));
}

void from_json(const nlohmann::json& j, AnimatorController& c) {
  // Start from a blank controller, so nothing from an earlier load survives. If a later step
  // throws, c holds whatever was read up to then.
  c = AnimatorController{};
  c.name = j.value("name", std::string());
  c.defaultState = j.value("defaultState", std::string());
  for (const auto& p : j.value("parameters", nlohmann::json::array())) {
    AnimatorParameter param;
    param.name = p.at("name").get<std::string>();
    param.type = FromName<AnimatorParameterType>(kTypes, p.value("type", std::string("Float")), "parameter type");
    // A JSON true or false becomes 1 or 0, a number is taken as it is, and a missing key gives 0.
    // contains() has to come first, since operator[] on a const object requires the key to exist.
    param.defaultValue = p.contains("default") && p["default"].is_boolean() ? (p["default"].get<bool>() ? 1.0f : 0.0f)
                                                                             : p.value("default", 0.0f);
    c.parameters.push_back(std::move(param));
  }
  for (const auto& js : j.value("states", nlohmann::json::array())) {
    AnimatorState s;
    s.name = js.at("name").get<std::string>();
    s.length = js.value("length", 1.0f);
    s.loop = js.value("loop", false);
    s.speed = js.value("speed", 1.0f);
    s.speedParameter = js.value("speedParameter", std::string());
    if (js.contains("clip")) s.clip = js["clip"].get<SpriteFrameClip>();
    for (const auto& e : js.value("events", nlohmann::json::array()))
      s.events.push_back({e.value("time", 0.0f), e.at("function").get<std::string>()});
    for (const auto& t : js.value("transitions", nlohmann::json::array())) s.transitions.push_back(TransitionFrom(t));
    c.states.push_back(std::move(s));
  }
  for (const auto& t : j.value("anyState", nlohmann::json::array())) c.anyStateTransitions.push_back(TransitionFrom(t));
}

}  // namespace engine
