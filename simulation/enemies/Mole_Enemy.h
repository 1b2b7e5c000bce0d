#pragma once
// A mole that comes out of its hole in a fixed rhythm and blocks slugs while out. It stays
// in (BlockedIn) while a slug stands on the hole when it should come out, and comes out as
// soon as the last slug has left.
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/math/Affine2.h"
#include "simulation/BaseEnemy.h"

namespace slugrace {

enum class MoleEvents : int { Invalid = 0, BlockedIn = 1, UnBlocked = 2 };
enum class MoleState : int { Out = 0, In = 1, BlockedIn = 2 };
enum class MoleAnimation : int { In = 0, Out = 1, ComingOut = 2, Entering = 3, Turning = 4 };

class Mole_Enemy : public BaseEnemy {
 public:
  struct Shape {
    float zoneRadius = 0.45f;      // slugs inside it hold the mole in
    float obstacleRadius = 0.35f;  // blocks slugs while the mole is out
  };

  // The zone and the obstacle collider go into world at the mole's placement (the obstacle
  // off, as the template has it). A mole without a world has no colliders (playback only).
  Mole_Enemy(engine::PhysicsWorld2D* world, const engine::Affine2& placement, Shape shape);
  Mole_Enemy() : Mole_Enemy(nullptr, engine::Affine2::Identity(), Shape{}) {}
  ~Mole_Enemy() override;
  Mole_Enemy(const Mole_Enemy&) = delete;
  Mole_Enemy& operator=(const Mole_Enemy&) = delete;

  float hiddenUnscaledTime = 0.5f;
  float outsideUnscaledTime = 0.25f;

  void InitEnemy(int randomSeed) override;
  void StartSimulation(float unscaledtimeToTicksConverter, std::optional<int> initEventRefID) override;
  void Sim_OnSimulationUpdate(int currentTick, bool recordPathPointThisFrame) override;
  void StartRace(float delayTime, float unscaledtimeToTicksConverter) override;
  void OnRaceUpdateTick(int currentTick) override;
  void SaveReplayState() override;
  void LoadReplayState() override;
  void Stage_ReceiveEvent(int eventID, std::optional<int> refID) override;

  // The beat clock's thirty-second notes: one animation frame each.
  void OnRhythmThirtytwoth();

  // Zone contacts (simulation only); public for the contact handlers and tests.
  void SlugEnteredZone(SlugControllerSim& slug);
  void SlugLeftZone(SlugControllerSim& slug);

  MoleState currentMoleState = MoleState::In;
  MoleAnimation currentMoleAnimtion = MoleAnimation::In;
  int frameIndex = 1;
  int hiddenTicks = 0, outsideTicks = 0;
  int nextTickTarget = 0;
  int prevRaceTick = 0;
  std::vector<SlugControllerSim*> collidingSlugs;

  // What the mole shows: the mole sprite (shown or not) and the hole sprite, as content refs.
  bool moleShown = false;
  std::string moleSprite;
  std::string holeSprite;
  bool ObstacleOn() const;
  engine::ColliderId ZoneCollider() const { return zone_; }
  engine::ColliderId ObstacleCollider() const { return obstacle_; }

 private:
  void ActivateMole(float converter);
  void ComeOut();
  void Hide();
  void SetObstacle(bool on);
  void ShowFrame();

  engine::PhysicsWorld2D* world_;
  engine::ColliderId zone_ = 0, obstacle_ = 0;
  MoleState replayMoleState = MoleState::In;
  int replayNextTickTarget = 0;
};

}  // namespace slugrace
