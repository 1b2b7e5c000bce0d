#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/anim/AnimatorController.h"
#include "engine/events/Event.h"

namespace engine {

// Plays one AnimatorController: the current state's time advances by Update, its events fire as
// their times pass, and its transitions are taken as their conditions come true. States switch
// at once (no blending). Time left over when an exit-time transition fires carries into the next
// state, so chains of timed states keep their rhythm.
class Animator {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  Animator(const Animator&) = delete;
  Animator& operator=(const Animator&) = delete;

  // Replaces the controller: parameters go back to their defaults, the default state starts.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  // Enters the named state at a normalised time (0 = its start). An unknown name logs a
  // warning and changes nothing; the answer says whether the state was found.
  bool Play(std::string_view stateName, float normalizedTime = 0.0f);

  // Advances by dt seconds (scaled or unscaled: the owner decides, see unscaledTime).
  void Update(float dt);

  float speed = 1.0f;          // the whole animator; 0 freezes it
  bool unscaledTime = false;   // the owner's hint for which clock to feed Update

  const AnimatorState* currentState() const { return state_; }
  std::string_view currentStateName() const;
  bool IsInState(std::string_view stateName) const;
  // Time in the state in cycles: 2.25 is a quarter into the third loop. Non-looping states stay in [0, 1].
  float normalizedTime() const { return time_; }
  // The sprite cell the current state's clip shows now, or -1 without a clip.
  int currentCell() const;

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // The state's event functions by name, and every state entered.
  Event<const std::string&> OnAnimationEvent;
  Event<const std::string&> OnStateEnter;

 private:
  void Enter(const AnimatorState* state, float normalizedTime);
  void FireEvents(float from, float to, bool includeFrom);
  bool ConditionsHold(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  // Takes the first transition that is due; returns whether it did (and the seconds left over
  // past an exit time, from the state's unclamped time).
  bool TryTransition(float unclampedTime, float& leftoverSeconds);
  float Rate() const;

  std::shared_ptr<const AnimatorController> controller_;
  const AnimatorState* state_ = nullptr;
  float time_ = 0.0f;
  bool justEntered_ = false;
  std::unordered_map<std::string, float> values_;
};

}  // namespace engine
