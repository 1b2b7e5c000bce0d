/*
 * Runs one slug through the simulation and reports what happens to it through a single event.
 * InitSimSlug builds or reuses the colliders and sets the rates, Simulation_GetReadyForSimulation
 * puts the slug on its trace, and then each tick Sim_OnSimulationUpdate moves it, updates stamina
 * and may record a path point. Contacts, terrain changes and enemies act on the same state through
 * the overridden methods. SimulationRecordEvent stamps its reports with the current head position,
 * so where it is called in a sequence matters.
 */
#include "simulation/SlugControllerSim.h"

#include "simulation/BaseEnemy.h"
#include "simulation/SimLayers.h"

namespace slugrace {

using engine::Vector2;

SlugControllerSim::~SlugControllerSim() {
  if (headPhotoFinishCollider_) world_.Remove(headPhotoFinishCollider_);
  OnSlugSimulationEvent.Clear();
  OnSpeedUpdate.Clear();
  OnStaminaUpdate.Clear();
}

void SlugControllerSim::InitSimSlug(const PlayerDataRef& participant, bool render) {
  renderSlug = render;
  player = participant;
  InitSlug(participant ? participant->AssignedSlugData() : nullptr, participant ? participant->PlayerName() : "",
           true);

  const SimLayers& layers = SimLayers::Get();
  const std::uint32_t group = static_cast<std::uint32_t>(PlayerClientID()) + 1;
  if (!bodyCollider_) {
    engine::ColliderDesc body;
    body.shape = engine::ColliderShape::Circle(template_.bodyRadius);
    body.layer = layers.Slug;
    // Solid, so that a solid obstacle gives its begin notice; every trigger still gives
    // enter and exit.
    body.isTrigger = false;
    body.group = group;
    body.transformSource = [this] { return engine::Affine2::Translation(headPosition); };
    // The handlers look up slugCollider when they fire. It is created below, so it must exist
    // before the world reports a contact, and a later InitSimSlug can replace it without adding
    // the collider again.
    body.handler.onTriggerEnter = [this](const engine::Contact& c) { slugCollider->OnTriggerEnter(c.otherLayer); };
    body.handler.onTriggerExit = [this](const engine::Contact& c) { slugCollider->OnTriggerExit(c.otherLayer); };
    body.handler.onSolidBegin = [this](const engine::Contact& c) { slugCollider->OnSolidBegin(c.otherLayer); };
    body.user = this;
    bodyCollider_ = world_.Add(std::move(body));
  }
  if (!headPhotoFinishCollider_) {
    engine::ColliderDesc head;
    head.shape = engine::ColliderShape::Circle(template_.headRadius);
    head.layer = layers.Slug;
    head.group = group;
    head.transformSource = [this] { return engine::Affine2::Translation(headPosition); };
    head.handler.onTriggerEnter = [this](const engine::Contact& c) {
      if (c.otherLayer == SimLayers::Get().EndArea) SimCollision_FinishLineReached();
    };
    head.user = this;
    headPhotoFinishCollider_ = world_.Add(std::move(head));
  }
  slugCollider = std::make_unique<SlugCollider>(*this, true, false);
  trail.buildMesh = false;  // nothing draws a simulation slug's trail
  slugReachedFinishLine = false;
  world_.SetEnabled(bodyCollider_, true);
  // The head waits until OnNearFinishLine switches it on, so it cannot report the finish earlier.
  world_.SetEnabled(headPhotoFinishCollider_, false);
  if (view_) view_->SetScreaming(false);
  screamingSpeedThreshold = 10.0f;

  // Per-tick rates, in single precision in this order.
  const float c = settings_.simulationFixedDeltaTimeTick * (1.0f / settings_.simulationSpeedDivisor);
  const SlugDataRef data = participant ? participant->AssignedSlugData() : nullptr;
  const int recoveryLevel = data ? data->recoveryLevel : 1;
  // Same line from minimum to maximum as in InitRaceSlug. Change both together, or the shown
  // stamina drifts away from the recorded events.
  const float r = settings_.staminaRecoverUnscaledMin +
                  (settings_.staminaRecoverUnscaledMax - settings_.staminaRecoverUnscaledMin) /
                      static_cast<float>(settings_.maxStatLevel - 1) * static_cast<float>(recoveryLevel - 1);
  staminaRecoverPerTick = ((c * r) * static_cast<float>(maxStamina)) / 100.0f;
  staminaLowConsumePerTick = c * settings_.staminaLowConsumeUnscaled;
  staminaMediumConsumePerTick = c * settings_.staminaMediumConsumeUnscaled;
  staminaHighConsumePerTick = c * settings_.staminaHighConsumeUnscaled;
  OnStaminaUpdate.Invoke(static_cast<float>(maxStamina), StaminaConsumptionLevel::NoConsume);
}

void SlugControllerSim::SetContactOrder(int slugIndex) {
  // Below every level collider (order 0): a tongue that turns into an obstacle when it
  // catches must not be seen as an obstacle by the slug it has just caught.
  const int order = -1000000 + slugIndex;
  // Both colliders must exist, so InitSimSlug comes first. Slug 3 gets -999997, which keeps the
  // slugs in order among themselves.
  world_.SetOrder(bodyCollider_, order);
  world_.SetOrder(headPhotoFinishCollider_, order);
}

void SlugControllerSim::Simulation_GetReadyForSimulation(PlayerTraceInput* trace) {
  SetAnimationSpeed(0.0f);
  StartFollowingPath(trace);
  SimulationRecordEvent(RaceEvent::None);
}

void SlugControllerSim::Sim_OnSimulationUpdate(int /*currentTick*/, bool recordPathPointThisFrame) {
  OnMove();
  // The move comes first, so the point shows where this tick ended. These regular points cease
  // once the slug has finished, died or been stopped.
  if (recordPathPointThisFrame && !slugReachedFinishLine && !isDead && !stoppedByEnemy)
    SimulationRecordEvent(RaceEvent::None);
}

void SlugControllerSim::Simulation_RecordPathPointNow() { SimulationRecordEvent(RaceEvent::None); }

void SlugControllerSim::OnMove() {
  if (isDead) return;
  if (isStunned) {
    // With 2.0 left and a step of 0.5 the slug is held for three ticks and moves again in the
    // fourth. A held tick also skips stamina and the speed notice.
    stunTimer -= StepLength();
    if (stunTimer > 0.0f) return;
    isStunned = false;
    if (view_ && slugData_) view_->SetLook(slugColor, *slugData_);
  }
  // An exhausted slug does not move, but its stamina must still be updated or it would never
  // recover.
  if (!outOfStamina) SlugControllerBase::OnMove();
  UpdateStamina();
  OnSpeedUpdate.Invoke(GetSpeed() * settings_.simulationSpeedDivisor, GetSpeedModifiers());
  if (view_) view_->UpdateBodyParts();
  UpdateScream();
}

void SlugControllerSim::UpdateStamina() {
  StaminaConsumptionLevel level = StaminaConsumptionLevel::NoConsume;
  bool recover = false;
  if (isHitByPredator()) {
    level = StaminaConsumptionLevel::High;
    // The killer may release other slugs; walk a copy of the hold list.
    const std::vector<PredatorEnemy*> holders = enemyHittingSlug;
    for (PredatorEnemy* predator : holders) {
      stamina -= staminaHighConsumePerTick;
      // With 2.5 left and a drain of 1, three holders bring it to 1.5, 0.5 and -0.5; the third is
      // the killer and its ID goes to OnDeath. The break keeps the slug from dying twice.
      if (stamina <= 0.0f) {
        if (predator) predator->Sim_KillSlug(*this);
        OnDeath(predator ? predator->ID() : 0, true);
        enemyHittingSlug.clear();
        break;
      }
    }
  } else if (isInsidePuddle()) {
    // No StaminaRecoverStart is recorded, because the playback recharges on water by itself.
    recover = true;
  } else if (outOfStamina || GetCappedProcessedSpeed() == 0.0f) {
    if (!isRecoveringStamina) {
      SimulationRecordEvent(RaceEvent::StaminaRecoverStart);
      isRecoveringStamina = true;
    }
    recover = true;
  } else if (running) {
    // At exactly full stamina the end is held back. This tick's drain takes it below the maximum
    // and the next running tick records the end.
    if (isRecoveringStamina && stamina != static_cast<float>(maxStamina)) {
      SimulationRecordEvent(RaceEvent::StaminaRecoverEnd);
      isRecoveringStamina = false;
    }
    if (isOffroad()) {
      stamina -= staminaMediumConsumePerTick;
      level = StaminaConsumptionLevel::Medium;
    } else {
      stamina -= staminaLowConsumePerTick;
      level = StaminaConsumptionLevel::Low;
    }
    if (stamina <= 0.0f) {
      SlugControllerBase::OutOfStamina();
      // The OutOfStamina event already starts recovery in the playback, so setting the flag keeps
      // a StaminaRecoverStart from being recorded as well.
      isRecoveringStamina = true;
      stamina = 0.0f;
      SimulationRecordEvent(RaceEvent::OutOfStamina);
    }
  }
  if (recover) {
    level = StaminaConsumptionLevel::NoConsume;
    const float maximum = static_cast<float>(maxStamina);
    if (stamina < maximum) {
      stamina += staminaRecoverPerTick;
      level = StaminaConsumptionLevel::Recharging;
      // Clamped so that 99.9 + 0.2 ends at 100 and not above. Full is reported once, as the next
      // recovering tick finds nothing to add; exhaustion ends here and not at the first point
      // regained.
      if (stamina >= maximum) {
        stamina = maximum;
        SimulationRecordEvent(RaceEvent::StaminaFullRestored);
        if (outOfStamina) OutOfStaminaRestored();
      }
    }
  }
  OnStaminaUpdate.Invoke(stamina, level);
}

void SlugControllerSim::UpdateScream() {
  const bool scream = GetSpeed() >= screamingSpeedThreshold || isHitByPredator();
  if (scream == isScreaming) return;
  isScreaming = scream;
  if (view_) view_->SetScreaming(scream);
}

float SlugControllerSim::GetCappedTraceSpeed() const {
  return isStunned ? 0.0f : SlugControllerBase::GetCappedTraceSpeed();
}

float SlugControllerSim::GetCappedProcessedSpeed() const {
  return isStunned ? 0.0f : SlugControllerBase::GetCappedProcessedSpeed();
}

void SlugControllerSim::SimulationRecordEvent(RaceEvent event, std::optional<int> refID) {
  OnSlugSimulationEvent.Invoke(PlayerClientID(), std::optional<Vector2>(headPosition), event, refID);
}

void SlugControllerSim::SetTerrainType(TerrainType terrain) {
  switch (terrain) {
    case TerrainType::Water: SimulationRecordEvent(RaceEvent::PuddleTerrain); break;
    case TerrainType::OffRoad: SimulationRecordEvent(RaceEvent::OffRoadTerrain); break;
    case TerrainType::Track: SimulationRecordEvent(RaceEvent::InTrackTerrain); break;
  }
  SlugControllerBase::SetTerrainType(terrain);
}

void SlugControllerSim::SetOnTrail(bool isOnTrail) {
  if (isOnTrail) {
    trailSpeedCurrentMultiplier = trailSpeedMultiplier;
    SimulationRecordEvent(RaceEvent::InTrail);
  } else {
    SimulationRecordEvent(RaceEvent::OutOfTrail);
    trailSpeedCurrentMultiplier = 1.0f;
  }
}

void SlugControllerSim::SlugStop() {
  SlugControllerBase::SlugStop();
  SimulationRecordEvent(RaceEvent::StoppedByEnemy);
}

void SlugControllerSim::SlugCanMove() {
  SlugControllerBase::SlugCanMove();
  SimulationRecordEvent(RaceEvent::ReleasedByEnemy);
}

void SlugControllerSim::OnDeath(int enemyID, bool deathHandledByKiller) {
  SimulationRecordEvent(RaceEvent::DeathByObstacle, enemyID);
  SlugControllerBase::OnDeath(enemyID, deathHandledByKiller);
}

void SlugControllerSim::OnNearFinishLine() {
  if (headPhotoFinishCollider_) world_.SetEnabled(headPhotoFinishCollider_, true);
}

void SlugControllerSim::SimCollision_FinishLineReached() {
  // The head can enter the end area more than once; only the first entry counts as the arrival.
  if (slugReachedFinishLine) return;
  SimulationRecordEvent(RaceEvent::TrackEnd);
  slugReachedFinishLine = true;
}

// A new stun restarts the two seconds and does not add to what is left.
void SlugControllerSim::StunSlug() {
  isStunned = true;
  stunTimer = 2.0f;
}

// The slug is not marked dead: OnMove still runs and stamina still changes.
void SlugControllerSim::ObstacleHit() {
  // The slug stays where it hit the obstacle for the rest of the race.
  inputPath = nullptr;
}

}  // namespace slugrace
