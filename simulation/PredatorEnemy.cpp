/*
 * Drives a predator through alert, charge, attack, hold, kill and recovery. In simulation, zone
 * contacts and a per-tick countdown move the state, and alerts, attacks, hits and kills are sent
 * out as events. In playback those events set the state again, while attack and hold endings come
 * from local timers and are not sent. Both faces share the state, the durations and
 * nextTickTarget, which is a remaining count in simulation but an absolute tick in playback. The
 * start methods must run first, because they set the durations and choose the face.
 */
#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "simulation/BaseEnemy.h"
#include "simulation/SlugControllerSim.h"
#include "simulation/enemies/EnemyTime.h"

namespace slugrace {

namespace {
template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
}  // namespace

void PredatorEnemy::InitEnemy(int seed) {
  sim_HittingSlugs.clear();
  BaseEnemy::InitEnemy(seed);
}

// Shared by both faces, so the same unscaled times and converter give the same tick durations in
// each.
void PredatorEnemy::ActivatePredator(float converter) {
  currentPredatorState = PredatorState::Idle;
  OnPredatorIdle();
  attackChargeTicks = DurationToTicks(attackChargeUnscaledTime, converter);
  attackHitTicks = DurationToTicks(attackHitUnscaledTime, converter);
  attackMissTicks = DurationToTicks(attackMissUnscaledTime, converter);
  recoverTicks = DurationToTicks(recoverUnscaledTime, converter);
}

void PredatorEnemy::StartSimulation(float converter, std::optional<int> initEventRefID) {
  // The base call sets isSimulating, which later decides whether RelaseSlugs works on the
  // simulation or the stage list.
  BaseEnemy::StartSimulation(converter, initEventRefID);
  predatorSimulating = true;
  simTick_ = 0;
  postponedAttackAt_.reset();
  // A time far in the past lets the first attack start without waiting for the spacing.
  lastAttackTime = -1.0e9f;
  slugsInAlertZone.clear();
  ActivatePredator(converter);
}

void PredatorEnemy::StartRace(float delayTime, float converter) {
  BaseEnemy::StartRace(delayTime, converter);
  predatorSimulating = false;
  stageIsAlerted = false;
  stage_HittingSlugs.clear();
  prevTick = 0;
  ActivatePredator(converter);
}

// ---- simulation ----

void PredatorEnemy::SlugEnteredAlertZone(SlugControllerSim& slug) {
  if (!predatorSimulating) return;
  // A repeated contact is stored once, so a single exit is enough to remove the slug.
  if (!Contains(slugsInAlertZone, &slug)) slugsInAlertZone.push_back(&slug);
  // A slug arriving during an attack or recovery only joins the list; the end of that phase reads
  // it to choose between Alert and Idle.
  if (slugsInAlertZone.size() == 1 && currentPredatorState == PredatorState::Idle) {
    currentPredatorState = PredatorState::Alert;
    OnPredatorAlerted();
    Simulation_SendEvent(false, static_cast<int>(PredatorEvents::Alerted), std::nullopt);
  }
}

void PredatorEnemy::SlugLeftAlertZone(SlugControllerSim& slug) {
  if (!predatorSimulating) return;
  auto it = std::find(slugsInAlertZone.begin(), slugsInAlertZone.end(), &slug);
  if (it != slugsInAlertZone.end()) slugsInAlertZone.erase(it);
  // An empty zone calms the predator only from Alert, so a running attack is not cut short.
  if (slugsInAlertZone.empty() && currentPredatorState == PredatorState::Alert) {
    currentPredatorState = PredatorState::Idle;
    OnPredatorIdle();
    Simulation_SendEvent(false, static_cast<int>(PredatorEvents::Idle), std::nullopt);
  }
}

void PredatorEnemy::OnSlugSimActivatedPredatorTrigger(SlugControllerSim& /*slug*/) {
  if (!predatorSimulating || currentPredatorState != PredatorState::Alert) return;
  // With the last attack ending at 1.0 and a spacing of 0.2, a trigger at tick 110 (1.10 s) is
  // postponed to 1.2. Further triggers before then keep that one pending time.
  const float due = lastAttackTime + minSimTimeBetweenAttacks;
  if (SimGameTime() > due) {
    StartAttack();
  } else if (!postponedAttackAt_) {
    // Started once the spacing has passed, if still alerted then.
    postponedAttackAt_ = due;
  }
}

void PredatorEnemy::StartAttack() {
  currentPredatorState = PredatorState::AttackCharge;
  OnAttackTriggered();
  Simulation_SendEvent(false, static_cast<int>(PredatorEvents::Attacking), std::nullopt);
  nextTickTarget = attackChargeTicks;
}

void PredatorEnemy::Sim_OnVirtualFrame(float gameTime) {
  if (postponedAttackAt_ && gameTime >= *postponedAttackAt_) {
    postponedAttackAt_.reset();
    // The request is already cleared, so if the predator has left Alert by now the postponed
    // attack is dropped, not retried.
    if (currentPredatorState == PredatorState::Alert) StartAttack();
  }
}

// Hits count from the charge until the hold ends. Each one adds a slug and restarts the hold
// timer, so a late second hit prolongs the hold for the slugs already caught.
void PredatorEnemy::OnSlugHit(SlugControllerSim& slug) {
  if (currentPredatorState != PredatorState::AttackCharge && currentPredatorState != PredatorState::Attack &&
      currentPredatorState != PredatorState::AttackHit)
    return;
  sim_HittingSlugs.push_back(&slug);
  slug.HitByPredatorEnemy(this);
  Simulation_SendEvent(false, static_cast<int>(PredatorEvents::HitSlug), slug.PlayerClientID());
  currentPredatorState = PredatorState::AttackHit;
  nextTickTarget = attackHitTicks;
}

void PredatorEnemy::Sim_OnSimulationUpdate(int currentTick, bool /*record*/) {
  // Stored before any transition, because SimGameTime derives the end time of an attack from it.
  simTick_ = currentTick;
  switch (currentPredatorState) {
    case PredatorState::AttackCharge:
    case PredatorState::Attack:
    case PredatorState::AttackHit:
    case PredatorState::Kill:
    case PredatorState::Recover: break;
    default: return;
  }
  // A countdown of 3 passes 2 and 1 and expires on the third update; zero or less expires on the
  // next one.
  if (--nextTickTarget > 0) return;
  switch (currentPredatorState) {
    case PredatorState::AttackCharge:
      currentPredatorState = PredatorState::Attack;
      OnAttack();
      nextTickTarget = attackMissTicks;
      break;
    case PredatorState::Attack:
    case PredatorState::AttackHit:
      currentPredatorState = PredatorState::AttackEndNoKill;
      // AttackEndNoKill is only passed through here: the base handler moves straight on to Alert
      // or Idle.
      OnAttackEndNoKill(true);
      lastAttackTime = SimGameTime();
      break;
    case PredatorState::Kill:
      currentPredatorState = PredatorState::Recover;
      OnRecover();
      nextTickTarget = recoverTicks;
      lastAttackTime = SimGameTime();
      break;
    case PredatorState::Recover:
      // Slugs still in the zone bring the predator back to Alert, ready for another trigger. No
      // event is sent for this change.
      if (!slugsInAlertZone.empty()) {
        currentPredatorState = PredatorState::Alert;
        OnPredatorAlerted();
      } else {
        currentPredatorState = PredatorState::Idle;
        OnPredatorIdle();
      }
      break;
    default: break;
  }
}

void PredatorEnemy::Sim_KillSlug(SlugControllerSim& slug) {
  // The victim is taken off the list before the release, so only the other held slugs get
  // ReleasedByPredatorEnemy.
  auto it = std::find(sim_HittingSlugs.begin(), sim_HittingSlugs.end(), &slug);
  if (it != sim_HittingSlugs.end()) sim_HittingSlugs.erase(it);
  // A dead slug leaves the zone for good; its collider going off gives the exit later.
  RelaseSlugs();
  Simulation_SendEvent(false, static_cast<int>(PredatorEvents::KillSlug), slug.PlayerClientID());
  currentPredatorState = PredatorState::Kill;
  nextTickTarget = attackChargeTicks;
}

void PredatorEnemy::RelaseSlugs() {
  if (isSimulating) {
    // The list is copied and emptied before the callbacks run, so a slug that calls back into the
    // predator cannot disturb the loop or be released twice.
    const auto held = sim_HittingSlugs;
    sim_HittingSlugs.clear();
    for (SlugControllerSim* slug : held) slug->ReleasedByPredatorEnemy(this);
  } else {
    const auto held = stage_HittingSlugs;
    stage_HittingSlugs.clear();
    for (SlugControllerBase* slug : held) slug->ReleasedByPredatorEnemy(this);
  }
}

void PredatorEnemy::OnAttackEndNoKill(bool relaseSlugs) {
  if (relaseSlugs) RelaseSlugs();
  if (isSimulating) {
    if (slugsInAlertZone.empty()) {
      currentPredatorState = PredatorState::Idle;
      OnPredatorIdle();
    } else {
      currentPredatorState = PredatorState::Alert;
      OnPredatorAlerted();
    }
  } else if (stageIsAlerted) {
    OnPredatorAlerted();
  } else {
    OnPredatorIdle();
  }
}

// ---- playback ----

void PredatorEnemy::OnRaceUpdateTick(int currentTick) {
  // Must precede the dispatch, since the event handlers add their durations to prevTick.
  prevTick = currentTick;
  // Events go before timers, so a hit recorded for this tick replaces an attack that would
  // otherwise time out on it.
  BaseEnemy::OnRaceUpdateTick(currentTick);
  switch (currentPredatorState) {
    case PredatorState::AttackCharge:
      if (nextTickTarget <= currentTick) {
        currentPredatorState = PredatorState::Attack;
        OnAttack();
        // A charge of 3 ticks begun at tick 50 ends at 53; with a miss time of 5 the attack then
        // ends at 58.
        nextTickTarget = currentTick + attackMissTicks;
      }
      break;
    case PredatorState::Attack:
    case PredatorState::AttackHit:
    case PredatorState::Recover:
      if (nextTickTarget <= currentTick) {
        currentPredatorState = PredatorState::AttackEndNoKill;
        OnAttackEndNoKill(true);
      }
      break;
    default: break;
  }
}

void PredatorEnemy::Stage_ReceiveEvent(int eventID, std::optional<int> refID) {
  switch (static_cast<PredatorEvents>(eventID)) {
    case PredatorEvents::Alerted:
      // Alert events change only this flag and the display, not currentPredatorState, so they do
      // not interrupt an attack timer.
      stageIsAlerted = true;
      OnPredatorAlerted();
      break;
    case PredatorEvents::Idle:
      stageIsAlerted = false;
      OnPredatorIdle();
      break;
    case PredatorEvents::Attacking:
      OnAttackTriggered();
      currentPredatorState = PredatorState::AttackCharge;
      nextTickTarget = prevTick + attackChargeTicks;
      break;
    case PredatorEvents::HitSlug: {
      // The state and timer are set before the lookup, so the hold runs its length even when the
      // slug is not found.
      currentPredatorState = PredatorState::AttackHit;
      nextTickTarget = prevTick + attackHitTicks;
      SlugControllerBase* slug = refID && stage_.findSlug ? stage_.findSlug(*refID) : nullptr;
      if (!slug) {
        engine::Log::Error("CHAMALEON ATTACK ERROR: Slug not found: no race slug with client id " +
                           (refID ? std::to_string(*refID) : std::string("(none)")));
        break;
      }
      slug->HitByPredatorEnemy(this);
      stage_HittingSlugs.push_back(slug);
      break;
    }
    case PredatorEvents::KillSlug: {
      SlugControllerBase* slug = refID && stage_.findSlug ? stage_.findSlug(*refID) : nullptr;
      // Unlike a hit, a kill without a matching slug leaves the state and timer untouched.
      if (!slug) {
        engine::Log::Error("ERROR!: TARGET SLUG TO EAT NOT FOUND");
        break;
      }
      Stage_KillSlug(*slug);
      currentPredatorState = PredatorState::Kill;
      nextTickTarget = prevTick + attackChargeTicks;
      break;
    }
    default: break;
  }
}

void PredatorEnemy::Stage_KillSlug(SlugControllerBase& slug) {
  slug.OnDeath(enemyID, true);
  auto it = std::find(stage_HittingSlugs.begin(), stage_HittingSlugs.end(), &slug);
  // As in the simulation, the dead slug is removed first so that the release reaches only the
  // survivors.
  if (it != stage_HittingSlugs.end()) stage_HittingSlugs.erase(it);
  RelaseSlugs();
}

void PredatorEnemy::SaveReplayState() {
  BaseEnemy::SaveReplayState();
  replayPredatorState = currentPredatorState;
  replayNextTickTarget = nextTickTarget;
  replayStageIsAlerted = stageIsAlerted;
}

void PredatorEnemy::LoadReplayState() {
  BaseEnemy::LoadReplayState();
  currentPredatorState = replayPredatorState;
  // The target is an absolute playback tick, so it fits a clock that resumes from the moment of
  // the save.
  nextTickTarget = replayNextTickTarget;
  stageIsAlerted = replayStageIsAlerted;
  // Calling the hook of the restored state brings derived classes back in step with it. The
  // attack-end and kill hooks also release held slugs in their base form, and a saved AttackHit
  // shows as idle.
  switch (currentPredatorState) {
    case PredatorState::Alert: OnPredatorAlerted(); break;
    case PredatorState::AttackCharge: OnAttackTriggered(); break;
    case PredatorState::Attack: OnAttack(); break;
    case PredatorState::AttackEndNoKill: OnAttackEndNoKill(true); break;
    case PredatorState::Kill: OnSlugKill(); break;
    case PredatorState::Recover: OnRecover(); break;
    case PredatorState::Idle:
    case PredatorState::AttackHit: OnPredatorIdle(); break;
  }
}

}  // namespace slugrace
