/*
 * Steps two creatures on frame time, first through a simulation and then through a playback of it
 * at the race's pace. StartSimulation draws a random phase, StartRace takes that phase over with
 * scaled times, and both end in Activate, which sets the state that Update then moves on. The
 * tongue creature chains its strike and its catch through callbacks of one gate tween, while the
 * burrower records when it came out and went in and replays those records. The simulation
 * therefore has to run before the race starts.
 */
#include "simulation/enemies/FrameTimedEnemies.h"

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "simulation/SimLayers.h"
#include "simulation/SlugControllerBase.h"

namespace slugrace {

using engine::Vector2;

namespace {
// Playback runs these creatures' times at the race's pace.
float PlaybackMultiplier(const GameSettings& s) { return 1.0f / (s.raceSpeedMultiplier * s.traceSpeedMobileMultiplier); }
}  // namespace

// ---- Camaleones ----

Camaleones::Camaleones(const GameSettings& settings, std::function<float()> clock, engine::PhysicsWorld2D* world,
                       engine::Affine2 placement, float parentScaleX)
    : settings_(settings), clock_(std::move(clock)), world_(world), placement_(placement), parentScaleX_(parentScaleX) {
  if (world_) {
    engine::ColliderDesc tongue;
    tongue.shape = engine::ColliderShape::Box({0.3f, gateUnitLength}, {0.0f, gateUnitLength * 0.5f});
    tongue.layer = SimLayers::Get().Trigger;
    tongue.enabled = false;
    tongue.user = this;
    // The collider's shape follows the gate through this callback, so the tween alone makes the
    // tongue grow. It captures this, which is why the destructor has to remove the collider.
    tongue.transformSource = [this] {
      return placement_ * engine::Affine2::Scale({parentScaleX_, gate_.value()});
    };
    tongueCollider_ = world_->Add(std::move(tongue));
  }
  UpdateLook();
}

Camaleones::~Camaleones() {
  if (world_) world_->Remove(tongueCollider_);
}

void Camaleones::SetTongueCollider(bool on) {
  tongueOn_ = on;
  if (world_) world_->SetEnabled(tongueCollider_, on);
}

Vector2 Camaleones::TongueColliderPosition() const {
  return placement_.Apply({0.0f, gateUnitLength * gate_.value()});
}

void Camaleones::UpdateLook() {
  switch (currentState) {
    case CamaleonState::Preparation: head = "preparationHead"; body = "idleBody"; break;
    case CamaleonState::Attacking: head = "attackingHead"; body = "attackingBody"; break;
    case CamaleonState::Chewing: head = "chewingHead"; body = "idleBody"; break;
    default: head = "idleHead"; body = "idleBody"; break;
  }
}

void Camaleones::StartSimulation() {
  timeMultiplier = 1.0f;
  isSimulating = true;
  totalCycleTimeRaw = idleTimeRaw + preparationTimeRaw + attackingTimeRaw;
  randomizedStartingStateTime = engine::Random::Range(0.0f, totalCycleTimeRaw);
  Activate();
}

void Camaleones::StartRace(float delayTime) {
  randomizedStartingStateTime += delayTime;
  isSimulating = false;
  timeMultiplier = PlaybackMultiplier(settings_);
  Activate();
}

// Callers set timeMultiplier, isSimulating and the phase first, since all three are read here. The
// state starts at startingState whatever the phase, and Update catches up by one state per step.
void Camaleones::Activate() {
  gate_.Kill();
  gate_.set_value(0.0f);
  gateShown = false;
  tongueSpriteShown = false;
  currentState = startingState;
  const float m = timeMultiplier;
  stateTimer = randomizedStartingStateTime * m;
  camaleonesIsActive = true;
  // The composites are end times counted from the cycle's start, not durations: with the default
  // times and a multiplier of 1 they are 1.0, 1.5 and 1.6, and 1.46 replaces 1.5 while simulating.
  idleTimeComposite = m * idleTimeRaw;
  preparationTimeComposite = m * idleTimeRaw + m * preparationTimeRaw;
  attackingTimeComposite = preparationTimeComposite + m * attackingTimeRaw;
  // The simulation opens a little earlier than the cycle says.
  if (isSimulating) preparationTimeComposite -= 0.04f;
  UpdateLook();
}

void Camaleones::Update(float dt) {
  // The tongue gate's tweens and the catch run on frame time.
  gate_.Advance(dt);
  if (attack_ == Attack::Holding) {
    attackHold_ -= dt;
    if (attackHold_ <= 0.0f) {
      attack_ = Attack::Closing;
      gate_.Start(gate_.value(), closedYScale, 0.01f, [this] {
        attack_ = Attack::None;
        gateShown = false;
        SetTongueCollider(false);
      });
    }
  }
  if (!camaleonesIsActive) return;
  stateTimer += dt;
  // The timer runs on during a meal, but no new phase may begin. Otherwise a catch that ends
  // before the cycle does, and sets Chewing, could fall straight into Preparation.
  if (isEatingSlug && stateTimer < attackingTimeComposite) return;
  if (stateTimer >= attackingTimeComposite) {
    currentState = isEatingSlug ? CamaleonState::Chewing : CamaleonState::Idle;
    isEatingSlug = false;
    // Subtracting keeps the overshoot: a timer of 1.63 against 1.6 begins the next cycle at 0.03,
    // so long frames don't stretch the cycle.
    stateTimer -= attackingTimeComposite;
    UpdateLook();
  } else if ((currentState == CamaleonState::Idle || currentState == CamaleonState::Chewing) &&
             stateTimer > idleTimeComposite) {
    currentState = CamaleonState::Preparation;
    UpdateLook();
  } else if (currentState == CamaleonState::Preparation && isSimulating && stateTimer > preparationTimeComposite) {
    // Reached only while simulating. In playback Preparation lasts until the cycle wraps, and the
    // tongue comes out through HitSlug instead.
    currentState = CamaleonState::Attacking;
    gateShown = true;
    SetTongueCollider(true);
    attack_ = Attack::Opening;
    gate_.Start(gate_.value(), openedYScale, 0.01f, [this] {
      attack_ = Attack::Holding;
      attackHold_ = attackingTimeRaw;
    });
  }
}

void Camaleones::SlugHitDuringSimulation(SlugControllerBase& slug) {
  if (!tongueOn_) return;
  // Switched off before the kill, so one strike takes at most one slug: later hits stop at the
  // tongueOn_ check.
  SetTongueCollider(false);
  if (!enemyID) {
    engine::Log::Error("ERROR!: Camaleon enemy has not been initalized with a correct ID");
    return;
  }
  slug.OnDeath(*enemyID, false);
}

// Plays the catch as two tweens, 0.3 to open and 0.6 to close, neither scaled by timeMultiplier.
// The callbacks use eaten_, a borrowed pointer, so the slug has to stay alive until the second
// tween has ended.
void Camaleones::HitSlug(SlugControllerBase& slug) {
  isEatingSlug = true;
  eaten_ = &slug;
  currentState = CamaleonState::Attacking;
  UpdateLook();
  gate_.Kill();
  gate_.set_value(closedYScale);
  gateShown = true;
  tongueSpriteShown = true;
  catch_ = Catch::Opening;
  gate_.onUpdate = nullptr;
  gate_.Start(closedYScale, openedYScale, 0.3f, [this] {
    // Both positions are taken with the gate fully open, as the zero point of the pull. The slug's
    // sprite then gets the same shift as the tongue point, 1.5 in all with the default sizes.
    hitPosition = TongueColliderPosition();
    slugHitPosition = eaten_->SlugTargetPosition();
    eaten_->EnemyStopSlug(true);
    catch_ = Catch::Closing;
    gate_.onUpdate = [this](float) {
      eaten_->ForceFreezeSpritePosition(slugHitPosition + (TongueColliderPosition() - hitPosition));
    };
    gate_.Start(gate_.value(), closedYScale, 0.6f, [this] {
      gate_.onUpdate = nullptr;
      if (hideDeadSlug) hideDeadSlug(*eaten_);
      gateShown = false;
      tongueSpriteShown = false;
      currentState = CamaleonState::Chewing;
      UpdateLook();
      catch_ = Catch::None;
      eaten_ = nullptr;
    });
  });
}

// ---- Enemy_Burrower ----

Enemy_Burrower::Enemy_Burrower(const GameSettings& settings, std::function<float()> clock,
                               engine::PhysicsWorld2D* world, engine::Affine2 placement, float radius)
    : settings_(settings), clock_(std::move(clock)), world_(world) {
  if (world_) {
    engine::ColliderDesc blocking;
    blocking.shape = engine::ColliderShape::Circle(radius);
    blocking.layer = SimLayers::Get().RaceObstacle;
    blocking.transform = placement;
    blocking.enabled = false;
    blocking.user = this;
    collider_ = world_->Add(std::move(blocking));
  }
  SetCollider(false);
}

Enemy_Burrower::~Enemy_Burrower() {
  if (world_) world_->Remove(collider_);
}

void Enemy_Burrower::SetCollider(bool on) {
  colliderOn_ = on;
  if (world_) world_->SetEnabled(collider_, on);
}

void Enemy_Burrower::StartSimulation() {
  active = true;
  simulationStartTime = clock_();
  engine::Log::Info(std::to_string(enemyID) + "   SIMULATION START TIME:" + std::to_string(simulationStartTime));
  timeMultiplier = 1.0f;
  isSimulating = true;
  randomStartingTime = engine::Random::Range(0.0f, hiddenTimeRaw + outsideTimeRaw);
  hiddenTime = hiddenTimeRaw;
  outsideTime = outsideTimeRaw;
  totalTime = hiddenTime + outsideTime;
  Activate();
}

void Enemy_Burrower::StartRace(float delayTime) {
  raceStartTime = clock_();
  SetCollider(false);
  if (randomStartingTime) *randomStartingTime += delayTime;
  const float m = PlaybackMultiplier(settings_);
  timeMultiplier = m;
  hiddenTime = m * hiddenTimeRaw;
  outsideTime = m * outsideTimeRaw;
  totalTime = hiddenTime + outsideTime;
  isSimulating = false;
  // The records are scaled in place, so they must still hold simulation times here. With a
  // multiplier of 0.5 an event recorded at 3.2 is replayed 1.6 after the race start.
  for (auto& r : burrowerRecords) r.eventTime *= m;
  burrowerRecordIndex = 0;
  reproducing = true;
  Activate();
}

void Enemy_Burrower::Activate() {
  collidingSlugs.clear();
  waitingSlugs.clear();
  routine_ = Routine::None;
  // No phase exists until StartSimulation has drawn one. The burrower then stays inactive, and
  // Update stops at its active check.
  if (!randomStartingTime) {
    engine::Log::Error("BURROWER " + std::to_string(enemyID) + " ACTIVATION FAILED: NO START TIME");
    active = false;
    return;
  }
  active = true;
  stateTimer = *randomStartingTime * timeMultiplier;
  // The cycle begins with the hidden part, so a phase past hiddenTime means outside: with 3 hidden
  // and 1 outside, a phase of 3.4 starts in the open with 0.6 left.
  if (hiddenTime < stateTimer) {
    isHidden = false;
    wantsToBeHidden = false;
    soilShown = false;
    spritesShown = true;
    spriteFrame = 3;
    SetCollider(true);
  } else {
    isHidden = true;
    wantsToBeHidden = true;
    soilShown = true;
    spritesShown = false;
    SetCollider(false);
  }
}

// Only asks to come out; Update does it once no slug is on the hole. Clearing wantsToBeHidden
// keeps the timer from asking again meanwhile.
void Enemy_Burrower::ComeOut() {
  wantsToBeHidden = false;
  routine_ = Routine::WaitingToComeOut;
}

void Enemy_Burrower::GoIn() {
  wantsToBeHidden = true;
  routine_ = Routine::None;
  isHidden = true;
  if (isSimulating) {
    burrowerRecords.push_back({clock_() - simulationStartTime, true});
    SetCollider(false);
    soilShown = true;
    spritesShown = false;
  } else {
    spriteFrame = 2;
    routine_ = Routine::FramesIn;
    routineStep_ = 0;
    routineWait_ = frameTime;
  }
}

void Enemy_Burrower::Update(float dt) {
  // The routines first: they wait a frame or a frame time between their steps.
  switch (routine_) {
    case Routine::WaitingToComeOut:
      if (collidingSlugs.empty()) {
        // Recorded when it really comes out, not when it asked to, so playback repeats the delay a
        // slug caused. Playback ignores the hole triggers and needs no wait of its own.
        if (isSimulating) burrowerRecords.push_back({clock_() - simulationStartTime, false});
        isHidden = false;
        soilShown = false;
        spritesShown = true;
        if (isSimulating) {
          SetCollider(true);
          spriteFrame = 3;
          routine_ = Routine::None;
        } else {
          spriteFrame = 1;
          routine_ = Routine::FramesOut;
          routineWait_ = frameTime;
        }
      }
      break;
    case Routine::FramesOut:
      routineWait_ -= dt;
      if (routineWait_ <= 0.0f) {
        routineWait_ = frameTime;
        if (++spriteFrame >= 3) routine_ = Routine::None;
      }
      break;
    case Routine::FramesIn:
      routineWait_ -= dt;
      if (routineWait_ <= 0.0f) {
        routineWait_ = frameTime;
        if (spriteFrame == 2) {
          spriteFrame = 1;
        } else {
          soilShown = true;
          spritesShown = false;
          routine_ = Routine::None;
        }
      }
      break;
    case Routine::None: break;
  }
  if (!active) return;
  if (isSimulating) {
    stateTimer += dt;
    if (stateTimer >= totalTime) {
      stateTimer -= totalTime;
      // If a slug still blocks the hole when the cycle wraps, the burrower is hidden already and
      // keeps waiting. It may then come out early in the next cycle and stay out until that one
      // wraps.
      if (!isHidden) GoIn();
    } else if (isHidden && wantsToBeHidden && stateTimer > hiddenTime) {
      ComeOut();
    }
  } else if (reproducing && burrowerRecordIndex < burrowerRecords.size()) {
    const sBurrowerRecord& r = burrowerRecords[burrowerRecordIndex];
    // At most one record is replayed per step, in recorded order, so overdue records are spread
    // over the following steps.
    if (r.eventTime < clock_() - raceStartTime) {
      if (r.hidden) GoIn();
      else ComeOut();
      if (++burrowerRecordIndex >= burrowerRecords.size()) reproducing = false;
    }
  }
}

// Entries are not checked for duplicates: a slug that entered twice needs two exits before the
// hole counts as free.
void Enemy_Burrower::TriggerEvent_OnHoleTriggerEntered(SlugControllerBase* slug) {
  if (isSimulating && slug) collidingSlugs.push_back(slug);
}

void Enemy_Burrower::TriggerEvent_OnHoleTriggerExit(SlugControllerBase* slug) {
  if (!isSimulating || !slug) return;
  auto it = std::find(collidingSlugs.begin(), collidingSlugs.end(), slug);
  if (it != collidingSlugs.end()) collidingSlugs.erase(it);
}

}  // namespace slugrace
