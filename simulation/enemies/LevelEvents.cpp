/*
 * Runs a gate that cycles through four states and a shower that drops pooled meteors, with times
 * stretched to the phase they run in. The gate chains itself: the end of each state's tween starts
 * the next state, until StopEvent kills the tween. The shower drops its first meteor in
 * StartAmbientEvent and then counts down to the next in Update, which also ages the pool. Start
 * has to come before StartAmbientEvent, because it draws the seed that places and spaces the
 * meteors.
 */
#include "simulation/enemies/LevelEvents.h"

#include <cstdio>

#include "engine/log/Log.h"

namespace slugrace {

// ---- ClosingDoor ----

ClosingDoor::ClosingDoor(const GameSettings& settings, std::function<float()> clock)
    : settings_(settings), clock_(std::move(clock)) {}

void ClosingDoor::StartEvent(LevelEventTimeMode mode) {
  gateShown = true;
  // The Playing case reduces to the divisor over the two speed multipliers: with a divisor of 1
  // and speeds of 2 and 1, the times are halved.
  timeMultiplier = mode == LevelEventTimeMode::Simulating ? settings_.simulationSpeedDivisor
                   : mode == LevelEventTimeMode::Playing
                       ? 1.0f / (settings_.raceSpeedMultiplier * settings_.traceSpeedMobileMultiplier *
                                 (1.0f / settings_.simulationSpeedDivisor))
                       : 1.0f;
  GateState state = startingState;
  float spent = startingStateTimer;
  // The optional holds 0 by default, which selects startingState and startingStateTimer; a draw
  // happens only if it was emptied. The drawn value is in seconds of the 2.1 cycle: 0.9 lies past
  // closing and closed (0.6 together), so the gate starts in Opening with 0.3 spent.
  if (!randomNormalizedStartingTime) {
    const float cycle = closingTimeRaw + closedTimeRaw + openingTimeRaw + openedTimeRaw;
    const float r = engine::Random::Range(0.0f, cycle);
    randomNormalizedStartingTime = r;
    if (r < closingTimeRaw) {
      state = GateState::Closing;
      spent = r;
    } else if (r < closingTimeRaw + closedTimeRaw) {
      state = GateState::Closed;
      spent = r - closingTimeRaw;
    } else if (r < closingTimeRaw + closedTimeRaw + openingTimeRaw) {
      state = GateState::Opening;
      spent = r - closingTimeRaw - closedTimeRaw;
    } else {
      state = GateState::Opened;
      spent = r - closingTimeRaw - closedTimeRaw - openingTimeRaw;
    }
  }
  StartNextState(state, spent);
}

void ClosingDoor::StartNextState(GateState next, float spent) {
  gateTween_.Kill();
  currentState = next;
  float raw = 0.0f, target = 0.0f;
  switch (next) {
    case GateState::Closing: raw = closingTimeRaw; target = closedYScale; break;
    case GateState::Closed: raw = closedTimeRaw; target = closedYScale; break;
    case GateState::Opening: raw = openingTimeRaw; target = openedYScale; break;
    case GateState::Opened: raw = openedTimeRaw; target = openedYScale; break;
  }
  // In a resting state the gate is put at its target first, so the tween below runs between equal
  // values and serves purely as a timer.
  if (next == GateState::Closed || next == GateState::Opened) gateTween_.set_value(target);
  stateEndTime_ = (clock_() - spent + raw) * timeMultiplier;
  gateTween_.Start(gateTween_.value(), target, raw * timeMultiplier,
                   [this] { NextState(clock_() - stateEndTime_); });
}

void ClosingDoor::NextState(float exceedTime) {
  switch (currentState) {
    case GateState::Closing: StartNextState(GateState::Closed, exceedTime); break;
    case GateState::Closed: StartNextState(GateState::Opening, exceedTime); break;
    case GateState::Opening: StartNextState(GateState::Opened, exceedTime); break;
    case GateState::Opened: StartNextState(GateState::Closing, exceedTime); break;
    default: StartNextState(GateState::Opening, exceedTime); break;
  }
}

void ClosingDoor::StopEvent() {
  gateTween_.Kill();
  gateShown = false;
}

// ---- Meteor ----

void Meteor::Init(LevelEventTimeMode mode) {
  if (mode == LevelEventTimeMode::Simulating) {
    fallingTime = fallingTimeRaw * settings_.simulationSpeedDivisor;
    despawnTime = despawnTimeRaw * settings_.simulationSpeedDivisor;
  } else if (mode == LevelEventTimeMode::Playing) {
    const float d = settings_.raceSpeedMultiplier * settings_.traceSpeedMobileMultiplier * settings_.simulationSpeed();
    fallingTime = fallingTimeRaw / d;
    despawnTime = despawnTimeRaw / d;
  } else {
    fallingTime = fallingTimeRaw;
    despawnTime = despawnTimeRaw;
  }
  OnEnable();
}

// Meteors are reused, so everything the last fall left behind is reset here, and Init sets the
// times anew for its mode.
void Meteor::OnEnable() {
  color = fallingColor;
  timer = 0.0f;
  impacted = false;
  impactColliderOn = false;
  scale = 0.0f;
}

void Meteor::Update(float dt) {
  if (!inUse) return;
  timer += dt;
  if (!impacted) {
    // Grows from 0 to about 5 over the fall: halfway through, the scale is 2.5. The timer then
    // restarts to measure the despawn time.
    scale = timer / fallingTime * 5.0f;
    if (timer > fallingTime) {
      color = impactColor;
      impacted = true;
      impactColliderOn = true;
      timer = 0.0f;
    }
  } else if (timer > despawnTime) {
    inUse = false;  // back to its pool
  }
}

// ---- MeteorShowerAmbientEvent ----

void MeteorShowerAmbientEvent::Start() {
  startingSeed = engine::Random::Range(1, 999);
  randomGenerator_.emplace(startingSeed);
  spawnIntervalDifference = maxMeteorSpawnInterval - minMeteorSpawnInterval;
  timerTextShown = false;
  OnEnable();
}

void MeteorShowerAmbientEvent::Update(float dt) {
  timer += dt;
  char text[32];
  std::snprintf(text, sizeof text, "%.2ff", static_cast<double>(timer));
  timerText = text;
  if (!spawning) {
    // Meteors already dropped finish their fall and despawn after the shower has stopped.
    for (auto& m : pool_) m->Update(dt);
    return;
  }
  for (auto& m : pool_) m->Update(dt);
  wait_ -= dt;
  if (wait_ <= 0.0f) SpawnNext();
}

int MeteorShowerAmbientEvent::GetRandomInt(int min, int max) {
  if (!randomGenerator_) randomGenerator_.emplace(startingSeed);
  return randomGenerator_->Next(min, max);
}

// A fresh generator per index makes the value depend on the seed and the index alone. As
// StartAmbientEvent resets the index, every shower under one seed repeats the same places and
// unscaled waits. With seed 5, indices 0, 1 and 2 seed the generators with 5, 4 and 7.
float MeteorShowerAmbientEvent::GetRandomNormalizedFloat(int index) const {
  engine::SystemRandom generator(index ^ startingSeed);
  return static_cast<float>(generator.NextDouble());
}

Meteor& MeteorShowerAmbientEvent::Spawn(engine::Vector2 position) {
  for (auto& m : pool_) {
    if (!m->inUse) {
      m->inUse = true;
      m->position = position;
      return *m;
    }
  }
  // The pool grows only when no meteor is free. Holding pointers keeps earlier references valid
  // when the vector reallocates.
  pool_.push_back(std::make_unique<Meteor>(settings_));
  pool_.back()->inUse = true;
  pool_.back()->position = position;
  return *pool_.back();
}

void MeteorShowerAmbientEvent::SpawnNext() {
  const float a = GetRandomNormalizedFloat(currentRandomIndex++);
  const float b = GetRandomNormalizedFloat(currentRandomIndex++);
  // Maps 0 to 1 onto the whole level around its centre: 0.75 gives x = 5 and 0.25 gives y = -2.5
  // with the default half sizes.
  const engine::Vector2 p{(2.0f * a - 1.0f) * levelHalfWorldSpaceWidth, (2.0f * b - 1.0f) * levelHalfWorldSpaceHeight};
  Spawn(p).Init(mode_);
  const float e = GetRandomNormalizedFloat(currentRandomIndex++);
  float wait = e * (maxMeteorSpawnInterval - minMeteorSpawnInterval) + minMeteorSpawnInterval;
  if (mode_ == LevelEventTimeMode::Simulating) wait *= settings_.simulationSpeedDivisor;
  else if (mode_ == LevelEventTimeMode::Playing)
    wait /= settings_.raceSpeedMultiplier * settings_.traceSpeedMobileMultiplier * settings_.simulationSpeed();
  wait_ = wait;
}

void MeteorShowerAmbientEvent::StartAmbientEvent(LevelEventTimeMode mode) {
  spawning = true;
  mode_ = mode;
  currentRandomIndex = 0;
  timerTextShown = true;
  timer = 0.0f;
  SpawnNext();
}

void MeteorShowerAmbientEvent::StopAmbientEvent() {
  spawning = false;
  currentRandomIndex = 0;
  timerTextShown = false;
}

}  // namespace slugrace
