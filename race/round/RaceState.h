#pragma once
// The state of one race round. It only moves forward within a round: a late reply, a late
// socket event or a late press cannot set a round back (a round set back from Playing to
// Simulating would wait for a simulation that never comes).
namespace slugrace {

enum class RaceState : int {
  Initializing = 0,
  Drawing = 1,
  WaitingMatchStart = 2,
  RecivingTraces = 3,
  WaitingSimulation = 4,
  Simulating = 5,
  RaceReady = 6,
  Playing = 7,
  Ending = 8,
  Replay = 9,
  Pause = 10,
};

const char* ToString(RaceState state);

class RaceStateValue {
 public:
  RaceState get() const { return state_; }
  // Moves to `next` when it lies ahead; returns whether it moved.
  bool Set(RaceState next) {
    if (static_cast<int>(next) <= static_cast<int>(state_)) return false;
    state_ = next;
    return true;
  }

 private:
  RaceState state_ = RaceState::Initializing;
};

}  // namespace slugrace
