#pragma once
// What every slug shares, in the simulation, in playback and on the map: its look and trail,
// the multipliers from its stats, the stepping of a drawn trace within a time budget, the
// speed, the counters that stop and release it, and the predator and death hooks.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "model/GameSettings.h"
#include "model/PlayerTraceInput.h"
#include "model/RaceMatch.h"
#include "model/SlugData.h"
#include "simulation/SlugTemplate.h"
#include "simulation/SlugTypes.h"
#include "simulation/TrailRendererWith2DCollider.h"

namespace slugrace {

class MapClickableInterface;
class MapTargetBase;
class PredatorEnemy;
class SlugControllerBase;
class SlugControllerSim;

// What a slug shows. The simulation has none; playback and the map give one.
class ISlugView {
 public:
  virtual ~ISlugView() = default;
  virtual void SetName(const std::string&) {}
  virtual void SetLook(engine::Color, const SlugData&) {}
  virtual void SetAnimationSpeed(float) {}
  virtual void SetScreaming(bool) {}
  virtual void StopScream() {}
  virtual void SetScreamPitch(float) {}
  // The body parts laid out behind the head along a direction.
  virtual void PlaceBodyParts(engine::Vector2 /*head*/, engine::Vector2 /*heading*/) {}
  virtual void UpdateBodyParts() {}
  virtual void SetBodyContainerOffset(engine::Vector2) {}
  virtual void ShowTrailStart(engine::Vector2, engine::Color) {}
};

// The body's contact handler: counts what the body touches and tells the controller.
class SlugCollider {
 public:
  explicit SlugCollider(SlugControllerBase& controller, bool isSimSlug, bool isMapSlug)
      : slugController(controller), simSlug(isSimSlug), mapSlug(isMapSlug) {}

  // `clickable` is the other collider's user when it lies on the "MapTarget" layer.
  void OnTriggerEnter(int otherLayer, const MapClickableInterface* clickable = nullptr);
  void OnTriggerExit(int otherLayer);
  void OnSolidBegin(int otherLayer);

  TerrainType terrainType = TerrainType::Track;
  int onTrailsNumber = 0;
  int insidePuddlesNumber = 0;
  int collidingObstaclesNumber = 0;
  bool onTrack = true;

 private:
  void UpdateTerrainType();

  SlugControllerBase& slugController;
  bool simSlug;
  bool mapSlug;
};

class SlugControllerBase {
 public:
  // The slug's colliders and trails live in `world`, its trails update in `trailBatches`, and
  // `clock` is the scaled game clock the trails age by.
  SlugControllerBase(const GameSettings& settings, const SlugTemplate& slugTemplate, engine::PhysicsWorld2D& world,
                     TrailBatches& trailBatches, std::function<float()> clock, ISlugView* view = nullptr);
  virtual ~SlugControllerBase();
  SlugControllerBase(const SlugControllerBase&) = delete;
  SlugControllerBase& operator=(const SlugControllerBase&) = delete;

  virtual void InitSlug(const SlugDataRef& slugData, const std::string& slugName, bool activeFromStart);
  virtual void OnDeath(int enemyID, bool deathHandledByKiller);
  virtual void MoveToStartingLine(engine::Vector2 startPosition, engine::Vector2 headingDirection, bool createTrail,
                                  bool trailCollisionEnabled, int trailSortingOrder);
  virtual void StartFollowingPath(PlayerTraceInput* trace);
  virtual void OnPhysicsStep();
  virtual void OnMove();
  virtual void OnNearFinishLine() {}
  virtual void OnPathEndReached();
  virtual float GetCappedTraceSpeed() const;
  virtual float GetCappedProcessedSpeed() const;
  virtual float GetSpeedModifiers() const { return 1.0f; }
  virtual float GetSpeed() const { return GetCappedProcessedSpeed() * GetSpeedModifiers(); }
  void StopScream();
  virtual void SetOnTrail(bool /*isOnTrail*/) {}
  virtual void ObstacleHit() {}
  // The body touched a building's target on the map (map slugs only).
  virtual void Singleplayer_MapLocationReached(MapTargetBase* /*target*/) {}
  virtual void SetTerrainType(TerrainType terrain);
  virtual void SlugStop();
  virtual void SlugCanMove();
  virtual void HitByPredatorEnemy(PredatorEnemy* enemy);
  void ReleasedByPredatorEnemy(PredatorEnemy* enemy);
  void EnemyStopSlug(bool disableColllider);
  void EnemyReleasedSlug();
  void ObstacleStopSlug();
  void ObstacleReleasedSlug();
  void OutOfStamina();
  void OutOfStaminaRestored() { outOfStamina = false; }
  void AssignCoins(int coins) { carringCoins += coins; }
  int RetriveCoins() { return std::exchange(carringCoins, 0); }
  void ChangeScreamPitch(float newPitch);
  void ForceFreezeSpritePosition(engine::Vector2 p);
  bool VerifyFinishLine() const { return inputPath && inputPath->VerifyFinishLine(); }

  bool CheckObstaclesDuringRace() const;
  // Hands rebuilt trail outlines to their colliders; the owner calls it after the trails update.
  void SyncTrailColliders();

  // The contact handlers of the slug's colliders.
  virtual void Sim_StunFromContact() {}
  virtual void SimCollision_FinishLineReached() {}

  // The head point: the slug's position everywhere.
  engine::Vector2 SlugTargetPosition() const { return headPosition; }
  int PlayerClientID() const { return player ? player->id_client : 0; }
  float RoadSpeedMultiplier() const { return roadSpeedMultiplier; }
  int MaxStamina() const { return maxStamina; }
  float Stamina() const { return stamina; }
  engine::Color SlugColor() const { return slugColor; }
  bool isInsidePuddle() const { return currentTerrainType == TerrainType::Water; }
  bool isOffroad() const { return currentTerrainType == TerrainType::OffRoad; }
  bool isHitByPredator() const { return !enemyHittingSlug.empty(); }
  engine::ColliderId BodyColliderId() const { return bodyCollider_; }
  const SlugCollider& BodyContacts() const { return *slugCollider; }
  engine::Vector2 TrailNodePosition() const { return trailNode_; }
  TrailRendererWith2DCollider& Trail() { return trail; }

  using StaminaConsumption = engine::Event<float, StaminaConsumptionLevel>;
  using SlugCollectedCoin = engine::Event<int, int>;
  StaminaConsumption OnStaminaUpdate;
  SlugCollectedCoin OnSlugCollectedCoin;

  std::string trailSortingLayer = "Trails";
  PlayerDataRef player;
  TerrainType currentTerrainType = TerrainType::Track;
  std::vector<std::shared_ptr<TrailObject>> trailObjects;
  int carringCoins = 0;
  PlayerTraceInput* inputPath = nullptr;
  float roadSpeedMultiplier = 0.0f, offroadSpeedMultiplier = 0.0f, puddleSpeedMultiplier = 0.0f,
        trailSpeedMultiplier = 0.0f;
  int maxStamina = 100;
  float screamingSpeedThreshold = 1.0f;
  float stamina = 100.0f;
  float terrainCurrentSpeedMultiplier = 1.0f;
  float trailSpeedCurrentMultiplier = 1.0f;
  bool sleeping = false, running = false, stoppedByEnemy = false, outOfStamina = false, isDead = false;
  std::vector<PredatorEnemy*> enemyHittingSlug;
  engine::Color slugColor = engine::Color::white();
  PlayerInputPoint* nextPathPoint = nullptr;
  bool pathFollow_nextPointIsEndPoint = false;
  bool pathFollow_endPointReached = false;
  int pathFollow_timeout = 50;
  bool nearFinishLine = false;
  int stoppedByPredatorSourcesCount = 0;
  int stoppedByRaceObstacleSourcesCount = 0;
  std::optional<engine::Vector2> hitPosition;
  std::optional<engine::Vector2> stoppedPosition;

 protected:
  // Physics time one OnMove spends.
  virtual float StepLength() const { return settings_.simulationFixedDeltaTimeTick; }
  void SetHeadPosition(engine::Vector2 p);
  void DeleteTrails();
  void SetAnimationSpeed(float speed) {
    if (view_) view_->SetAnimationSpeed(speed);
  }

  const GameSettings& settings_;
  const SlugTemplate& template_;
  engine::PhysicsWorld2D& world_;
  ISlugView* view_;
  std::unique_ptr<SlugCollider> slugCollider;
  engine::ColliderId bodyCollider_ = 0;
  engine::Vector2 headPosition;
  engine::Vector2 trailNode_;
  std::vector<engine::ColliderId> trailColliders_;
  std::vector<unsigned> trailRevisions_;
  TrailRendererWith2DCollider trail;
  SlugDataRef slugData_;

 private:
  void FollowTrailNode();
};

}  // namespace slugrace
