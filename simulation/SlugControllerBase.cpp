/*
 * Walks a slug along a drawn path and turns physics contacts into terrain, stop and release
 * states. InitSlug works out the stat multipliers, which are 0 before it runs, so it has to come
 * before any path. StartFollowingPath then places the slug and starts a trail, and each physics
 * step OnMove spends a slice of time going from point to point at GetSpeed. SlugCollider stands
 * between the physics world and the controller and reports when the first contact of a kind begins
 * or the last one ends. Predators and obstacles keep separate stop counters but share the flag
 * stoppedByEnemy, which holds the slug in place.
 */
#include "simulation/SlugControllerBase.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "simulation/MapTarget.h"
#include "simulation/SimLayers.h"

namespace slugrace {

using engine::Vector2;
using engine::Vector3;

namespace {

// ((max - min) / (levels - 1)) * (level - 1) + min, in single precision in this order.
float StatMultiplier(float minValue, float maxValue, int maxStatLevel, int level) {
  // Level 1 gives minValue and the top level maxValue. With 0.5 to 1.5 over 5 levels, level 3
  // gives (1.0 / 4) * 2 + 0.5 = 1.0. maxStatLevel has to be above 1, or the division is by zero.
  return ((maxValue - minValue) / static_cast<float>(maxStatLevel - 1)) * static_cast<float>(level - 1) + minValue;
}

std::string FloatText(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

// ---- SlugCollider ----

void SlugCollider::OnTriggerEnter(int layer, const MapClickableInterface* clickable) {
  const SimLayers& l = SimLayers::Get();
  if (layer == l.SlugTrail) {
    // Trails can overlap, so they are counted: a second one raises the count to 2 and sends no new
    // call, and SetOnTrail(false) waits until the count is back at 0.
    if (++onTrailsNumber == 1) slugController.SetOnTrail(true);
  } else if (layer == l.RaceObstacle) {
    if (++collidingObstaclesNumber == 1) slugController.ObstacleStopSlug();
  } else if (layer == l.MapTarget) {
    if (mapSlug && clickable)
      if (MapTargetBase* target = clickable->GetMapTarget()) slugController.Singleplayer_MapLocationReached(target);
  } else if (layer == l.Track) {
    onTrack = true;
    UpdateTerrainType();
  } else if (layer == l.Water) {
    if (++insidePuddlesNumber == 1) UpdateTerrainType();
  } else if (layer == l.StunningObstacle) {
    if (simSlug) slugController.Sim_StunFromContact();
  }
}

void SlugCollider::OnTriggerExit(int layer) {
  const SimLayers& l = SimLayers::Get();
  if (layer == l.Track) {
    onTrack = false;
    UpdateTerrainType();
  } else if (layer == l.Water) {
    if (--insidePuddlesNumber == 0) UpdateTerrainType();
  } else if (layer == l.SlugTrail) {
    if (--onTrailsNumber == 0) slugController.SetOnTrail(false);
  } else if (layer == l.RaceObstacle) {
    // An exit without a counted enter is ignored. At -1 the next enter would bring the count to 0
    // instead of 1, and the slug would not be stopped.
    if (collidingObstaclesNumber != 0) {
      if (--collidingObstaclesNumber == 0) slugController.ObstacleReleasedSlug();
    }
  }
}

void SlugCollider::OnSolidBegin(int layer) {
  // A map slug is stopped by solid obstacles whatever the settings say; for other slugs the race
  // setting decides.
  if (layer == SimLayers::Get().Obstacle && (mapSlug || slugController.CheckObstaclesDuringRace()))
    slugController.ObstacleHit();
}

void SlugCollider::UpdateTerrainType() {
  // Water outranks track and track outranks off-road. A puddle lying on the track therefore gives
  // Water, and leaving the puddle gives Track again because onTrack was kept meanwhile.
  const TerrainType now = insidePuddlesNumber > 0 ? TerrainType::Water
                          : onTrack                ? TerrainType::Track
                                                   : TerrainType::OffRoad;
  // The handler starts out as Track, so a first contact with the track reports nothing. InitSlug
  // has to put the road multiplier in force itself for that reason.
  if (now == terrainType) return;
  terrainType = now;
  slugController.SetTerrainType(now);
}

// ---- SlugControllerBase ----

SlugControllerBase::SlugControllerBase(const GameSettings& settings, const SlugTemplate& slugTemplate,
                                       engine::PhysicsWorld2D& world, TrailBatches& trailBatches,
                                       std::function<float()> clock, ISlugView* view)
    : settings_(settings),
      template_(slugTemplate),
      world_(world),
      view_(view),
      trail(trailBatches, [this] { return Vector3(trailNode_); }, std::move(clock)) {
  trail.changeTime = slugTemplate.trailChangeTime;
  trail.widthStart = slugTemplate.trailWidthStart;
  trail.widthEnd = slugTemplate.trailWidthEnd;
  trail.vertexDistanceMin = slugTemplate.trailVertexDistanceMin;
}

// Members die after this body has run, so the trail objects that the colliders point to are still
// alive while the colliders are taken out of the world. An id of 0 means no body collider was
// added.
SlugControllerBase::~SlugControllerBase() {
  if (bodyCollider_) world_.Remove(bodyCollider_);
  for (engine::ColliderId id : trailColliders_) world_.Remove(id);
}

bool SlugControllerBase::CheckObstaclesDuringRace() const { return settings_.check_obstaclesDuringRace; }

void SlugControllerBase::InitSlug(const SlugDataRef& slugData, const std::string& slugName, bool /*activeFromStart*/) {
  slugData_ = slugData;
  slugColor = slugData ? slugData->slugColor : engine::Color::white();
  SetHeadPosition({0.0f, 0.0f});
  if (view_) {
    view_->SetName(slugName);
    view_->SetBodyContainerOffset({0.0f, 0.0f});
    if (slugData) view_->SetLook(slugColor, *slugData);
  }

  const int levels = settings_.maxStatLevel;
  // Without slug data the stats come from a default SlugData and the colour is white, so the
  // multipliers below are still set.
  const SlugData fallback;
  const SlugData& d = slugData ? *slugData : fallback;
  offroadSpeedMultiplier =
      StatMultiplier(settings_.offroadMinSpeedMultiplier, settings_.offroadMaxSpeedMultiplier, levels, d.vigorLevel);
  trailSpeedMultiplier =
      StatMultiplier(settings_.trailMinSpeedMultiplier, settings_.trailMaxSpeedMultiplier, levels, d.willLevel);
  roadSpeedMultiplier =
      StatMultiplier(settings_.roadMinSpeedMultiplier, settings_.roadMaxSpeedMultiplier, levels, d.speedLevel);
  // Both sides are cast to float before dividing, so no fraction is lost early. From 100 to 110
  // over 5 levels, endurance level 3 gives 10 / 4 * 2 = 5 and a maximum of 105, where whole-number
  // division would give 104.
  maxStamina = settings_.minStamina +
               static_cast<int>(engine::Mathf::RoundHalfEven(
                   static_cast<float>(settings_.maxStamina - settings_.minStamina) / static_cast<float>(levels - 1) *
                   static_cast<float>(d.enduranceLevel - 1)));

  engine::Log::Info("SLUG " + d.slugName + " MULT: OFFROAD=" + FloatText(offroadSpeedMultiplier) +
                    " TRAIL=" + FloatText(trailSpeedMultiplier) + " PATH=" + FloatText(roadSpeedMultiplier) +
                    " MaxStamina=" + std::to_string(maxStamina));

  stoppedByPredatorSourcesCount = 0;
  // Taken straight from the settings: no stat changes how a slug fares in a puddle.
  puddleSpeedMultiplier = settings_.puddleSpeedMultiplier;
  // A slug starts on the track: the road multiplier is in force from the start, so the
  // speed stat counts on a race that never leaves the track.
  currentTerrainType = TerrainType::Track;
  terrainCurrentSpeedMultiplier = roadSpeedMultiplier;
  stamina = static_cast<float>(maxStamina);
  DeleteTrails();
}

// Colliders go before the trail objects, since each one holds a plain pointer to its object as its
// user. The three lists share one index per trail and have to be emptied together.
void SlugControllerBase::DeleteTrails() {
  for (std::size_t i = trailColliders_.size(); i-- > 0;) world_.Remove(trailColliders_[i]);
  trailColliders_.clear();
  trailRevisions_.clear();
  trailObjects.clear();
}

void SlugControllerBase::SetHeadPosition(Vector2 p) {
  headPosition = p;
  FollowTrailNode();
}

// The trail node is dragged behind the head as if on a string. Within reach it stays put; beyond
// that it is pulled along the line to exactly that distance. With a reach of 1, a node at (0, 0)
// and the head at (3, 0), it lands on (2, 0). A delta of zero returns early, so the division never
// meets a zero length.
void SlugControllerBase::FollowTrailNode() {
  const Vector2 delta = headPosition - trailNode_;
  const float reach = template_.trailNodeDistance;
  if (delta.sqrMagnitude() <= reach * reach) return;
  trailNode_ = headPosition - delta * (reach / delta.magnitude());
}

void SlugControllerBase::MoveToStartingLine(Vector2 startPosition, Vector2 headingDirection, bool createTrail,
                                            bool trailCollisionEnabled, int trailSortingOrder) {
  // Set directly and not through SetHeadPosition, which would drag the node from its old place.
  // Here the node has to lie behind the head along the heading.
  headPosition = startPosition;
  trailNode_ = startPosition - headingDirection.normalized() * template_.trailNodeDistance;
  if (view_) view_->PlaceBodyParts(startPosition, headingDirection);
  stoppedByEnemy = false;
  outOfStamina = false;
  if (!createTrail) return;

  auto object = trail.CreateTrail(true, slugColor, settings_.GetTrailLifeTimeInTracksSimulation(), trailSortingLayer,
                                  trailSortingOrder);
  trailObjects.push_back(object);
  engine::ColliderDesc desc;
  desc.shape = engine::ColliderShape::Ribbon(object->colliderPath);
  desc.layer = SimLayers::Get().SlugTrail;
  desc.isTrigger = true;
  desc.enabled = false;  // switched on below once it is asked for and has an outline
  // A plain pointer: the shared pointer in trailObjects keeps the object alive for as long as the
  // collider exists.
  desc.user = object.get();
  trailColliders_.push_back(world_.Add(std::move(desc)));
  // Added in step with trailObjects and trailColliders_, because SyncTrailColliders reads all
  // three with the same index.
  trailRevisions_.push_back(object->revision);
  if (view_) view_->ShowTrailStart(startPosition, slugColor);
  trail.ChangeColliderEnabled(trailCollisionEnabled);
}

void SlugControllerBase::SyncTrailColliders() {
  for (std::size_t i = 0; i < trailObjects.size(); ++i) {
    const TrailObject& object = *trailObjects[i];
    // An unchanged revision skips the whole trail, its enabled state included, so a change reaches
    // the collider only together with a new revision.
    if (object.revision == trailRevisions_[i]) continue;
    trailRevisions_[i] = object.revision;
    // A single point is no area: the collider waits for the first pair of edge points.
    const bool hasArea =
        object.laid ? object.outlineHead - object.outlineTail >= 2 : object.colliderPath.size() >= 3;
    // A laid trail hands over a range of edge pairs that are looked up by sequence number; other
    // trails hand over their whole outline. Without an area the old shape is left alone and the
    // collider is switched off below.
    if (hasArea && object.laid)
      world_.SetRibbon(trailColliders_[i], object.outlineTail, object.outlineHead, object.outlineAt, object.widths,
                       [&object](std::uint64_t seq) -> const engine::RibbonPair& { return object.LaidPair(seq); });
    else if (hasArea)
      world_.SetOutline(trailColliders_[i], object.colliderPath);
    world_.SetEnabled(trailColliders_[i], object.colliderEnabled && hasArea);
  }
}

// The trace is kept as a plain pointer, so the caller has to keep it alive while the slug walks.
// nextPathPoint is cleared because it would still point into the former trace.
void SlugControllerBase::StartFollowingPath(PlayerTraceInput* trace) {
  inputPath = trace;
  MoveToStartingLine(trace->GetStartingPosition(), trace->GetStartingDirection(), true, true, -100);
  pathFollow_nextPointIsEndPoint = false;
  pathFollow_endPointReached = false;
  nearFinishLine = false;
  nextPathPoint = nullptr;
  running = true;
}

void SlugControllerBase::OnPhysicsStep() {
  if (!running) return;
  OnMove();
  if (view_) view_->UpdateBodyParts();
}

void SlugControllerBase::OnMove() {
  // A stop leaves nextPathPoint as it is, so a released slug goes on towards the same point.
  if (stoppedByEnemy || outOfStamina || pathFollow_endPointReached || !inputPath) return;
  // The budget is time, not distance, and one step may pass several points. With 0.02 left, speed
  // 5 and a point 0.04 away, the walk there takes 0.008 and the remaining 0.012 carries the slug
  // up to 0.06 further.
  float budget = StepLength();
  // Limits the passes of one step, so points that use up no time cannot keep the loop running
  // forever.
  pathFollow_timeout = 50;
  if (budget <= 0.0f) return;
  do {
    if (!nextPathPoint || nextPathPoint->targetReached) {
      // The flag was set when the last point was handed out. The end is thus reported one pass
      // after that point is reached: in this step if time is left, otherwise in the next.
      if (pathFollow_nextPointIsEndPoint) {
        OnPathEndReached();
        sleeping = false;
        return;
      }
      bool finalTarget = false;
      nextPathPoint = inputPath->Sim_GetNextTarget(finalTarget);
      pathFollow_nextPointIsEndPoint = finalTarget;
      if (!nextPathPoint) {
        // Past the last point: nothing left to walk to.
        OnPathEndReached();
        sleeping = false;
        return;
      }
      if (!nearFinishLine && inputPath->IsNearFinishLine()) {
        nearFinishLine = true;
        OnNearFinishLine();
      }
    }
    if (nextPathPoint->processedWaitTime > 0.0f) {
      sleeping = true;
      float excess = 0.0f;
      // The wait uses up the budget, and only the time handed back in excess is left for walking
      // in this step.
      inputPath->Sleep(budget, excess);
      budget = excess;
    } else {
      // Has to be cleared before GetSpeed, which gives 0 for a sleeping slug.
      sleeping = false;
      const float s = GetSpeed();
      const Vector2 target = nextPathPoint->targetPosition;
      const Vector2 delta = target - headPosition;
      const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
      const float t = distance / s;  // infinite at speed 0: the partial step below moves nothing
      if (t < budget) {
        SetHeadPosition(target);
        nextPathPoint->targetReached = true;
        budget -= t;
      } else {
        const float maxDelta = budget * s;
        // With distance and speed both 0, t is not a number and the comparison above fails, so
        // that case ends up here. The head is set on the target without dividing by the zero
        // distance.
        if (distance <= maxDelta || distance == 0.0f) {
          SetHeadPosition(target);
        } else {
          SetHeadPosition(headPosition + delta / distance * maxDelta);
        }
        const Vector2 rest = target - headPosition;
        // The limit is a squared length, about 0.00001 units. A rounding remainder that small
        // counts as arrival.
        if (rest.x * rest.x + rest.y * rest.y < 9.9999994e-11f) nextPathPoint->targetReached = true;
        --pathFollow_timeout;
        break;
      }
    }
    --pathFollow_timeout;
  } while (pathFollow_timeout > 0 && budget > 0.0f);
  if (pathFollow_timeout <= 0) engine::Log::Warning("SLUG UPDATE FORCED BREAK! INFINITE LOOP");
}

void SlugControllerBase::OnPathEndReached() {
  running = false;
  pathFollow_endPointReached = true;
}

// Gives 0 whenever the slug is held, waiting, finished or without a path, so callers need not
// check those states themselves.
float SlugControllerBase::GetCappedTraceSpeed() const {
  if (sleeping || stoppedByEnemy || outOfStamina || pathFollow_endPointReached || !inputPath) return 0.0f;
  return inputPath->GetCappedTraceSpeed();
}

float SlugControllerBase::GetCappedProcessedSpeed() const {
  if (sleeping || stoppedByEnemy || outOfStamina || pathFollow_endPointReached || !inputPath) return 0.0f;
  return inputPath->GetCappedSimSpeed();
}

void SlugControllerBase::StopScream() {
  if (view_) view_->StopScream();
}

void SlugControllerBase::ChangeScreamPitch(float newPitch) {
  if (view_) view_->SetScreamPitch(newPitch);
}

void SlugControllerBase::SetTerrainType(TerrainType terrain) {
  // The base GetSpeedModifiers returns 1, so the multiplier chosen here affects the speed only
  // where a subclass works it in.
  currentTerrainType = terrain;
  switch (terrain) {
    case TerrainType::OffRoad: terrainCurrentSpeedMultiplier = offroadSpeedMultiplier; break;
    case TerrainType::Water: terrainCurrentSpeedMultiplier = puddleSpeedMultiplier; break;
    case TerrainType::Track: terrainCurrentSpeedMultiplier = roadSpeedMultiplier; break;
  }
}

void SlugControllerBase::EnemyStopSlug(bool /*disableColllider*/) {
  // The count before the increment decides, so only the first source stops the slug. With two
  // predators on it, one release leaves the count at 1 and the slug stays held.
  if (stoppedByPredatorSourcesCount++ == 0) SlugStop();
}

void SlugControllerBase::EnemyReleasedSlug() {
  // The last predator frees the slug only if no race obstacle holds it as well;
  // ObstacleReleasedSlug makes the same check the other way round.
  if (stoppedByPredatorSourcesCount-- == 1 && stoppedByRaceObstacleSourcesCount == 0) SlugCanMove();
}

void SlugControllerBase::ObstacleStopSlug() {
  if (stoppedByRaceObstacleSourcesCount++ == 0) SlugStop();
}

void SlugControllerBase::ObstacleReleasedSlug() {
  if (stoppedByRaceObstacleSourcesCount-- == 1 && stoppedByPredatorSourcesCount == 0) SlugCanMove();
}

void SlugControllerBase::SlugStop() {
  stoppedByEnemy = true;
  SetAnimationSpeed(0.0f);
  stoppedPosition = headPosition;
}

void SlugControllerBase::SlugCanMove() {
  stoppedByEnemy = false;
  stoppedPosition.reset();
}

void SlugControllerBase::HitByPredatorEnemy(PredatorEnemy* enemy) {
  hitPosition = headPosition;
  enemyHittingSlug.push_back(enemy);
  EnemyStopSlug(false);
}

void SlugControllerBase::ReleasedByPredatorEnemy(PredatorEnemy* enemy) {
  auto it = std::find(enemyHittingSlug.begin(), enemyHittingSlug.end(), enemy);
  if (it != enemyHittingSlug.end()) enemyHittingSlug.erase(it);
  EnemyReleasedSlug();
  // Kept until the last predator lets go, because ForceFreezeSpritePosition measures its offset
  // from this point.
  if (enemyHittingSlug.empty()) hitPosition.reset();
}

void SlugControllerBase::ForceFreezeSpritePosition(Vector2 p) {
  if (!hitPosition) return;
  SetHeadPosition(p);
  // The body pictures shift by the distance from the hit point: hit at (2, 0) and held at (2.5,
  // 0), they move by (0.5, 0).
  if (view_) view_->SetBodyContainerOffset(p - *hitPosition);
}

void SlugControllerBase::OnDeath(int /*enemyID*/, bool /*deathHandledByKiller*/) {
  if (bodyCollider_) world_.SetEnabled(bodyCollider_, false);
  isDead = true;
  // Adds a stop source that has no matching release, so predators letting go of a dead slug do not
  // bring the count to 0.
  EnemyStopSlug(true);
}

void SlugControllerBase::OutOfStamina() {
  // Kept apart from the stop counters, so a release by a predator does not set an exhausted slug
  // moving.
  outOfStamina = true;
  SetAnimationSpeed(0.0f);
}

}  // namespace slugrace
