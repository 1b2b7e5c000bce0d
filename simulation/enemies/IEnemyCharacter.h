#pragma once
// The frame-timed creatures' face towards the level: an id, a start in either mode, and the
// hit of a race slug. The level builder's list of them stays empty: nothing starts them.
namespace slugrace {

class SlugControllerBase;

class IEnemyCharacter {
 public:
  virtual ~IEnemyCharacter() = default;
  virtual void InitEnemy(int ID) = 0;
  virtual void StartSimulation() = 0;
  virtual void StartRace(float delayTime) = 0;
  virtual int GetId() const = 0;
  virtual void HitSlug(SlugControllerBase& slug) = 0;
  virtual void Simulation_SendEvent(int /*ID*/, int /*eventID*/) {}
  virtual void Stage_ReceiveEvent(int /*eventID*/) {}
};

}  // namespace slugrace
