#pragma once
// The enemies' common face towards the simulation driver: an id from 100 up in spawn order,
// a start phase from a seeded generator, a tick, and events the driver records.
#include <optional>

#include "engine/events/Event.h"

namespace slugrace {

class SlugControllerSim;

class BaseEnemy {
 public:
  virtual ~BaseEnemy() = default;

  // (anticipateTick, enemyID, eventID, refID)
  using EnemySimulationEvent = engine::Event<bool, int, int, std::optional<int>>;
  EnemySimulationEvent OnEnemySimulationEvent;

  static constexpr int kStartEventId = 254;

  int ID() const { return enemyID; }
  void AssignID(int id) { enemyID = id; }

  virtual void InitEnemy(int randomSeed) = 0;
  // Records the start event at the current tick; the driver then ticks the enemy.
  virtual void StartSimulation(float unscaledtimeToTicksConverter, std::optional<int> initEventRefID) = 0;
  virtual void Sim_OnSimulationUpdate(int currentTick, bool recordPathPointThisFrame) = 0;
  // Frame-timed work (postponed attacks) on the simulation's virtual frames.
  virtual void Sim_OnVirtualFrame(float /*gameTime*/) {}

  void Simulation_SendEvent(bool anticipateTick, int eventID, std::optional<int> refID) {
    OnEnemySimulationEvent.Invoke(anticipateTick, enemyID, eventID, refID);
  }

 protected:
  int enemyID = 0;
};

// A predator holds slugs and eats those whose stamina runs out in its hold.
class PredatorEnemy : public BaseEnemy {
 public:
  virtual void Sim_KillSlug(SlugControllerSim& slug) = 0;
};

}  // namespace slugrace
