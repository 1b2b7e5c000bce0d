#pragma once
// The authoritative slug: follows its trace under the base rules and adds stun, stamina,
// the finish line and the recording of what happens to it.
#include <optional>

#include "simulation/SlugControllerBase.h"
#include "model/RaceEvent.h"

namespace slugrace {

class SlugControllerSim : public SlugControllerBase {
 public:
  using SlugControllerBase::SlugControllerBase;
  ~SlugControllerSim() override;

  // (slugID, pos, event, refID)
  using SlugSimulationEvent = engine::Event<int, std::optional<engine::Vector2>, RaceEvent, std::optional<int>>;
  SlugSimulationEvent OnSlugSimulationEvent;
  // (rawSpeed, debug_modifiers)
  engine::Event<float, float> OnSpeedUpdate;

  void InitSimSlug(const PlayerDataRef& player, bool renderSlug);
  void Simulation_GetReadyForSimulation(PlayerTraceInput* trace);
  void Sim_OnSimulationUpdate(int currentTick, bool recordPathPointThisFrame);
  void SimCollision_FinishLineReached() override;
  void StunSlug();
  void Simulation_RecordPathPointNow();

  void OnMove() override;
  void OnDeath(int enemyID, bool deathHandledByKiller) override;
  void OnNearFinishLine() override;
  float GetCappedTraceSpeed() const override;
  float GetCappedProcessedSpeed() const override;
  float GetSpeedModifiers() const override { return terrainCurrentSpeedMultiplier * trailSpeedCurrentMultiplier; }
  void SetOnTrail(bool isOnTrail) override;
  void ObstacleHit() override;
  void SetTerrainType(TerrainType terrain) override;
  void SlugStop() override;
  void SlugCanMove() override;
  void Sim_StunFromContact() override { StunSlug(); }

  engine::ColliderId HeadColliderId() const { return headPhotoFinishCollider_; }
  // Puts the notices of this slug's body and head before those of every other collider, at
  // its place among the slugs, so the slug side of a contact is told first.
  void SetContactOrder(int slugIndex);

  bool isStunned = false;
  bool isRecoveringStamina = false;
  bool slugReachedFinishLine = false;
  bool isScreaming = false;
  bool renderSlug = false;
  float stunTimer = 0.0f;
  float staminaRecoverPerTick = 0.0f;
  float staminaLowConsumePerTick = 0.0f;
  float staminaMediumConsumePerTick = 0.0f;
  float staminaHighConsumePerTick = 0.0f;

 private:
  void SimulationRecordEvent(RaceEvent event, std::optional<int> refID = std::nullopt);
  void UpdateStamina();
  void UpdateScream();

  engine::ColliderId headPhotoFinishCollider_ = 0;
};

}  // namespace slugrace
