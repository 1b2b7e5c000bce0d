/*
 * Plays back a recorded race for one slug. InitRaceSlug sets identity, drawing order and per-tick
 * rates, then StartRace loads a record and rewinds two cursors, one over path segments and one
 * over events. The stage's race time drives StageManager_OnRaceUpdate, which advances the
 * segments, places the head and applies the events that have come due, while OnRaceUpdateTick
 * estimates stamina between recorded corrections. Updates only move the cursors forward, so going
 * back takes Replay_SaveSlugState and later Replay_ResetToRaceTimePosition, which rewinds both and
 * catches up to the saved time.
 */
#include "simulation/SlugControllerRace.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace slugrace {

using engine::Vector2;

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kSameTargetSqr = 9.9999994e-11f;

// Turns a direction into degrees with zero pointing up the screen: (0, 1) gives 90 - 90 = 0 and
// (1, 0) gives 0 - 90 = -90.
float HeadingAngle(Vector2 d) { return std::atan2(d.y, d.x) * kRadToDeg - 90.0f; }
}  // namespace

SlugControllerRace::SlugControllerRace(const GameSettings& settings, const SlugTemplate& slugTemplate,
                                       engine::PhysicsWorld2D& world, TrailBatches& trailBatches,
                                       IRaceSlugView* view)
    : SlugControllerBase(settings, slugTemplate, world, trailBatches,
                         [this] { return raceClock_ * trailClockScale_; }, view),
      raceView_(view) {}

SlugControllerRace::~SlugControllerRace() {
  OnSlugRaceDeath.Clear();
  OnSlugReplayArrival.Clear();
  OnStaminaNormalizedValueUpdate.Clear();
  OnSpeedUpdate.Clear();
  OnStaminaUpdate.Clear();
  OnSlugCollectedCoin.Clear();
}

// A null playerData is accepted: the slug then gets an empty name, recovery level 1 and the look
// without a slug. Call it before StartRace, which relies on own_ and localMatch_.
void SlugControllerRace::InitRaceSlug(const PlayerDataRef& playerData, float converter, bool localMatch) {
  player = playerData;
  localMatch_ = localMatch;
  const SlugDataRef slug = playerData ? playerData->AssignedSlugData() : nullptr;
  InitSlug(slug, playerData ? playerData->playerName : std::string(), true);
  if (!slug && raceView()) raceView()->SetLookWithoutSlug();

  const LocalProfile& profile = CurrentLocalProfile();
  own_ = !localMatch && profile.participant && playerData && profile.participant->id_client == playerData->id_client;
  const int clientId = PlayerClientID();
  if (raceView()) {
    raceView()->SetBodySortingOrder((own_ ? 1 : 0) * 1000 + clientId);
    raceView()->AddFxSortingOrder(clientId * 10 + (own_ ? 1 : 0) * 10000);
    raceView()->DestroyMarker();
  }
  if (bodyCollider_) world_.SetEnabled(bodyCollider_, false);

  // Per-tick rates, in single precision in this order.
  const float c = converter;
  const int recoveryLevel = slug ? slug->recoveryLevel : 1;
  // Straight line from the minimum at level 1 to the maximum at maxStatLevel, which must be above
  // 1 for the division. With 2 to 6 over 5 levels, level 3 gives 2 + 4 / 4 * 2 = 4.
  const float r = settings_.staminaRecoverUnscaledMin +
                  (settings_.staminaRecoverUnscaledMax - settings_.staminaRecoverUnscaledMin) /
                      static_cast<float>(settings_.maxStatLevel - 1) * static_cast<float>(recoveryLevel - 1);
  staminaRecoverPerTick = ((r * c) * static_cast<float>(maxStamina)) / 100.0f;
  staminaLowConsumePerTick = settings_.staminaLowConsumeUnscaled * c;
  staminaMediumConsumePerTick = settings_.staminaMediumConsumeUnscaled * c;
  staminaHighConsumePerTick = settings_.staminaHighConsumeUnscaled * c;
  screamingSpeedThreshold = 10.0f;

  // A trail lasts as many ticks here as in the simulation: race seconds to the simulation's
  // game seconds (one physics step per tick).
  const float raceSecondsPerTick = converter / settings_.raceSpeedMultiplier;
  // With a converter of 0.1 and a race multiplier of 2 a tick lasts 0.05 race seconds; a
  // simulation step of 0.02 then gives a scale of 0.4, so each tick ages the trail by 0.02. An
  // infinite or NaN quotient falls back to 1.
  trailClockScale_ = raceSecondsPerTick > 0.0f && std::isfinite(raceSecondsPerTick)
                         ? settings_.simulationFixedDeltaTimeTick / raceSecondsPerTick
                         : 1.0f;
  OnStaminaUpdate.Invoke(static_cast<float>(maxStamina), StaminaConsumptionLevel::NoConsume);
}

void SlugControllerRace::StartRace(const ProcessedSlugRaceData& data) {
  simulationData = data;
  simDataPathIndex = 0;
  simDataEventIndex = 0;
  pathEnd = false;
  eventsEnd = false;
  replay = false;
  cannotMove = false;
  isRecoveringStamina = false;
  raceClock_ = 0.0f;
  const auto& segments = simulationData.processedSlugPathPoints;
  if (segments.size() < 2) {
    engine::Log::Error("ERROR! Slug:" + (player ? player->playerName : std::string()) +
                       " Has not a valid race path!");
    SetHeadPosition(simulationData.startPosition);
    EnemyStopSlug(false);
    pathEnd = true;
    return;
  }

  DeleteTrails();
  const Vector2 first = segments[0].targetPoint;
  std::optional<Vector2> heading;
  // Looks for the first segment end that differs from the end of segment 0, so a slug that waits
  // at the start still faces where it will go: ends (0, 0), (0, 0), (0, 3) give (0, 3).
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const Vector2 d = segments[i].targetPoint - first;
    if (d.sqrMagnitude() >= kSameTargetSqr) {
      heading = d;
      break;
    }
  }
  // Every segment ends at one point: face from the start towards it, else up the screen.
  if (!heading) {
    const Vector2 d = first - simulationData.startPosition;
    heading = d.sqrMagnitude() >= kSameTargetSqr ? d : Vector2{0.0f, 1.0f};
  }
  MoveToStartingLine(simulationData.startPosition, *heading, true, false, PlayerClientID() * -10);
  // Lasts only when the first segment has no length; otherwise BeginSegment replaces it with the
  // direction from the start to the first target.
  headAngle_ = HeadingAngle(*heading);
  BeginSegment(0, simulationData.startPosition);
  if (raceView()) {
    raceView()->SetHeadPose(headPosition, headAngle_);
    raceView()->StartAnimations();
  }

  const bool local = localMatch_;
  // The size also sets loudness, with 0.5 as the floor, so only the own slug is louder. With
  // volumes from 0.2 to 1.0 it gets 0.2 + 0.7 * 0.8 = 0.76 and the others 0.6.
  const float size = local ? 0.3f : own_ ? 0.7f : 0.1f;
  screamVolume_ = settings_.minScreamVolume + std::max(0.5f, size) * (settings_.maxScreamVolume - settings_.minScreamVolume);
  if (raceView()) {
    raceView()->SetScreamVolume(screamVolume_);
    raceView()->SetBodySortingOrder((own_ ? 1 : 0) * 1000 + PlayerClientID());
    raceView()->SetColor(slugColor);
    raceView()->CreateMarker(player ? player->playerName : std::string(), slugColor, size);
  }
  // Entering and leaving trails is replayed from InTrail and OutOfTrail events, so the trail needs
  // no collider.
  trail.ChangeColliderEnabled(false);
}

void SlugControllerRace::BeginSegment(int index, Vector2 from) {
  const ProcessedSlugPathPoints& s = simulationData.processedSlugPathPoints[static_cast<std::size_t>(index)];
  simDataPathIndex = index;
  currentpathStartPosition = from;
  targetPosition = s.targetPoint;
  segmentStart_ = s.pathStartTime;
  segmentEnd_ = s.pathEndTime;
  duration = s.pathEndTime - s.pathStartTime;
  speed = s.simSpeed;
  const Vector2 d = targetPosition - currentpathStartPosition;
  // A segment without length keeps the previous angle; the direction (0, 0) would otherwise turn a
  // waiting slug to -90 degrees.
  if (d.sqrMagnitude() >= kSameTargetSqr) headAngle_ = HeadingAngle(d);
}

bool SlugControllerRace::MoveToNextTargetPoint() {
  const int next = simDataPathIndex + 1;
  if (next >= static_cast<int>(simulationData.processedSlugPathPoints.size())) {
    pathEnd = true;
    return false;
  }
  BeginSegment(next, targetPosition);
  OnSpeedUpdate.Invoke(speed, GetSpeedModifiers());
  return true;
}

// Expects race time that does not go back. A finished path ends the updates except in a replay,
// and a dead slug is skipped.
void SlugControllerRace::StageManager_OnRaceUpdate(float raceTime) {
  if ((pathEnd && !replay) || isDead) return;
  if (simulationData.processedSlugPathPoints.size() < 2) return;
  raceClock_ = raceTime;
  // One long frame can cross several segments. With ends at 1.0, 1.1 and 1.2, a raceTime of 1.15
  // steps twice and stops in the third.
  while (raceTime > segmentEnd_) {
    if (!MoveToNextTargetPoint()) {
      // The last segment is done: the head stands on its end, and the events recorded at its
      // end (the arrival among them) still come due.
      SetHeadPosition(targetPosition);
      if (raceView()) raceView()->SetHeadPose(headPosition, headAngle_);
      if (!eventsEnd) ProcessEvents(raceTime);
      return;
    }
  }
  // A held slug keeps its head still while the segment cursor goes on with the clock. The flag is
  // read before ProcessEvents, so a stop or release that comes due now affects the head from the
  // next update.
  if (cannotMove) {
    speed = 0.0f;
  } else {
    const float elapsed = std::max(0.0f, raceTime - segmentStart_);
    // A segment from 2.0 to 2.5 at raceTime 2.1 gives t = 0.2. One with no duration goes straight
    // to its target, which also avoids dividing by zero.
    const float t = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    SetHeadPosition(currentpathStartPosition + (targetPosition - currentpathStartPosition) * t);
    if (speed >= 0.0f)
      SetAnimationSpeed(std::max(settings_.minSlugAnimationSpeed,
                                 speed * settings_.raceSpeedMultiplier * settings_.slugBodyAnimationSpeedMult));
  }
  if (raceView()) raceView()->SetHeadPose(headPosition, headAngle_);
  if (!eventsEnd) ProcessEvents(raceTime);
  if (view_) view_->UpdateBodyParts();
  const float modifiers = GetSpeedModifiers();
  if (raceView()) raceView()->SetIsNotMoving(modifiers == 0.0f || speed / modifiers == 0.0f);
  UpdateScream();
}

void SlugControllerRace::ProcessEvents(float raceTime) {
  const auto& events = simulationData.processedSlugEvents;
  // Stops at the first event not yet due, so the list must be in order of triggerTime. The strict
  // test matches the segment loop: a path ending at 12.0 is left at, say, 12.01, when an arrival
  // stamped 12.0 is due.
  while (simDataEventIndex < static_cast<int>(events.size()) &&
         events[static_cast<std::size_t>(simDataEventIndex)].triggerTime < raceTime) {
    // Taken before the call: an event may stop or revive the slug, never rewind the cursor.
    const ProcessedSlugEvents event = events[static_cast<std::size_t>(simDataEventIndex)];
    ++simDataEventIndex;
    OnRaceEvent(event);
    OnSpeedUpdate.Invoke(speed, GetSpeedModifiers());
  }
  if (simDataEventIndex >= static_cast<int>(events.size())) eventsEnd = true;
}

void SlugControllerRace::OnRaceEvent(const ProcessedSlugEvents& event) {
  switch (event.raceEvent) {
    case RaceEvent::OffRoadTerrain: SetTerrainType(TerrainType::OffRoad); break;
    case RaceEvent::InTrackTerrain: SetTerrainType(TerrainType::Track); break;
    case RaceEvent::PuddleTerrain: SetTerrainType(TerrainType::Water); break;
    case RaceEvent::OutOfTrail: trailSpeedCurrentMultiplier = 1.0f; break;
    case RaceEvent::InTrail: trailSpeedCurrentMultiplier = trailSpeedMultiplier; break;
    case RaceEvent::DeathByObstacle: EnemyStopSlug(false); break;
    case RaceEvent::TrackEnd:
      // Only a replay announces the arrival; in the first run the event passes silently.
      if (replay) OnSlugReplayArrival.Invoke(player);
      break;
    case RaceEvent::CoinColleted: {
      const LocalProfile& profile = CurrentLocalProfile();
      if (!profile.participant)
        engine::Log::Info("User can not collect coin, login not done");
      else if (player && profile.participant->id_client == player->id_client)
        engine::Log::Info("CoinCollected");
      OnSlugCollectedCoin.Invoke(PlayerClientID(), event.refID.value_or(-1));
      break;
    }
    case RaceEvent::OutOfStamina:
      // Sets the tick estimate right: whatever OnRaceUpdateTick had reached, stamina at the
      // recorded moment of exhaustion is zero, just as StaminaFullRestored puts it at the maximum.
      isRecoveringStamina = true;
      outOfStamina = true;
      stamina = 0.0f;
      break;
    case RaceEvent::StaminaRecoverStart: isRecoveringStamina = true; break;
    case RaceEvent::StaminaRecoverEnd: isRecoveringStamina = false; break;
    case RaceEvent::StaminaFullRestored:
      outOfStamina = false;
      stamina = static_cast<float>(maxStamina);
      break;
    case RaceEvent::StoppedByEnemy: cannotMove = true; break;
    case RaceEvent::ReleasedByEnemy: cannotMove = false; break;
    default: break;
  }
}

void SlugControllerRace::UpdateScream() {
  const bool wanted = speed >= screamingSpeedThreshold || isHitByPredator();
  if (wanted == screamOn_) return;
  screamOn_ = wanted;
  if (view_) view_->SetScreaming(wanted);
  if (wanted) {
    if (raceView()) raceView()->PlayScream();
  } else {
    StopScream();
  }
}

void SlugControllerRace::SetTerrainType(TerrainType terrain) {
  if (raceView()) {
    switch (terrain) {
      case TerrainType::OffRoad:
        // currentTerrainType still names the ground being left, which tells what look to switch
        // off; the base call therefore comes last.
        if (currentTerrainType == TerrainType::Water) raceView()->SetPuddleLook(false);
        raceView()->SetOffroadLook(true);
        break;
      case TerrainType::Water:
        if (currentTerrainType == TerrainType::OffRoad) raceView()->SetOffroadLook(false);
        raceView()->SetPuddleLook(true);
        break;
      case TerrainType::Track:
        if (currentTerrainType == TerrainType::OffRoad) raceView()->SetOffroadLook(false);
        if (currentTerrainType == TerrainType::Water) raceView()->SetPuddleLook(false);
        break;
    }
  }
  SlugControllerBase::SetTerrainType(terrain);
}

void SlugControllerRace::OnRaceUpdateTick(int /*currentTick*/) {
  StaminaConsumptionLevel level;
  const float maxValue = static_cast<float>(maxStamina);
  if (isHitByPredator()) {
    // Each holder drains separately: three of them at 0.5 take 1.5 a tick. Reaching zero has no
    // further effect here, since exhaustion and death come from the record.
    for (std::size_t i = 0; i < enemyHittingSlug.size(); ++i)
      stamina = std::max(0.0f, stamina - staminaHighConsumePerTick);
    level = StaminaConsumptionLevel::High;
  } else if (currentTerrainType == TerrainType::Water || isRecoveringStamina) {
    stamina = std::min(maxValue, stamina + staminaRecoverPerTick);
    level = StaminaConsumptionLevel::Recharging;
  } else if (currentTerrainType == TerrainType::OffRoad) {
    stamina = std::max(0.0f, stamina - staminaMediumConsumePerTick);
    level = StaminaConsumptionLevel::Medium;
  } else {
    stamina = std::max(0.0f, stamina - staminaLowConsumePerTick);
    level = StaminaConsumptionLevel::Low;
  }
  OnStaminaUpdate.Invoke(stamina, level);
  OnStaminaNormalizedValueUpdate.Invoke(maxValue > 0.0f ? stamina / maxValue : 0.0f);
}

void SlugControllerRace::Replay_SaveSlugState(float raceTime) {
  ReplaySnapshot s;
  s.position = headPosition;
  s.angle = headAngle_;
  s.raceTime = raceTime;
  s.screaming = raceView() ? raceView()->IsScreaming() : screamOn_;
  s.offroad = isOffroad();
  replaySnapshot_ = s;
  if (raceView()) raceView()->SaveReplayData();
  trail.SaveSnapshot();
}

void SlugControllerRace::Replay_ResetToRaceTimePosition() {
  if (!replaySnapshot_) return;
  const ReplaySnapshot s = *replaySnapshot_;
  // Must come before the catch-up, since StageManager_OnRaceUpdate returns at once for a dead
  // slug.
  isDead = false;
  SetHeadPosition(s.position);
  headAngle_ = s.angle;
  if (raceView()) {
    raceView()->SetHeadPose(s.position, s.angle);
    raceView()->RestoreReplayData();
    raceView()->SetOffroadLook(s.offroad);
  }
  screamOn_ = s.screaming;
  if (view_) view_->SetScreaming(s.screaming);
  simDataEventIndex = 0;
  eventsEnd = false;
  if (simulationData.processedSlugPathPoints.size() >= 2) {
    pathEnd = false;
    cannotMove = false;
    BeginSegment(0, simulationData.startPosition);
    // The events before the saved time are applied again, in their recorded order.
    StageManager_OnRaceUpdate(s.raceTime);
  }
  trail.RestartFromSnapshot();
  // Set last: on the first reset an arrival passed during the catch-up is not announced, while
  // from here on updates continue past pathEnd.
  replay = true;
}

void SlugControllerRace::Race_ResuscitateDeadSlugForReaply() {
  if (raceView()) raceView()->ShowBody(true);
}

void SlugControllerRace::Race_HideDeadSlug() {
  EnemyStopSlug(true);
  if (raceView()) raceView()->ShowBody(false);
  // Told last, so listeners find the slug already stopped and hidden.
  OnSlugRaceDeath.Invoke(this);
}

void SlugControllerRace::SetOnTopOfOthersSlugs() {
  if (!raceView()) return;
  raceView()->SetBodySortingOrder((own_ ? 1 : 0) * 100000 + PlayerClientID() * 100);
  raceView()->MultiplyFxSortingOrder(100);
}

void SlugControllerRace::StopTrail() { trail.StopUpdatingTrail(); }

// Reaches the view only; slugColor is untouched and StartRace shows it again.
void SlugControllerRace::PreviewSlug_ChangeColor(engine::Color color) {
  if (raceView()) raceView()->SetColor(color);
}

}  // namespace slugrace
