#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/SpriteClip.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0.0f;  // bools and triggers: non-zero is true
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  ConditionMode mode = ConditionMode::If;
  std::string parameter;
  float threshold = 0.0f;
};

// Leaves the state for `destination` when every condition holds and, with hasExitTime, once the
// state's normalised time has reached exitTime (1 = the end of its first cycle).
struct AnimatorTransition {
  std::string destination;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  std::vector<AnimatorCondition> conditions;
};

// Raised when the state's normalised time passes `normalizedTime` (every cycle on a loop).
struct AnimationEvent {
  float normalizedTime = 0.0f;
  std::string function;
};

struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds of one cycle at speed 1; a state with a clip takes the clip's
  bool loop = false;
  float speed = 1.0f;
  // When set, the state's speed is multiplied by this float parameter (negative plays backwards).
  std::string speedParameter;
  std::optional<SpriteFrameClip> clip;
  std::vector<AnimationEvent> events;
  std::vector<AnimatorTransition> transitions;

  float CycleLength() const { return clip && clip->length() > 0.0f ? clip->length() : length; }
};

// A state machine description: content, shared by every animator that plays it.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorTransition> anyStateTransitions;  // checked before the state's own

  const AnimatorState* FindState(std::string_view stateName) const;
  const AnimatorParameter* FindParameter(std::string_view parameterName) const;
  const AnimatorState* DefaultState() const;
};

// JSON form: {"name", "defaultState", "parameters":[{"name","type":"Float|Int|Bool|Trigger","default"}],
// "states":[{"name","length","loop","speed","speedParameter","clip":{...},"events":[{"time","function"}],
// "transitions":[{"to","hasExitTime","exitTime","conditions":[{"mode","parameter","threshold"}]}]}],
// "anyState":[transitions]}. Unknown enum names fail with nlohmann::json::other_error.
void to_json(nlohmann::json& j, const AnimatorController& c);
void from_json(const nlohmann::json& j, AnimatorController& c);

}  // namespace engine
