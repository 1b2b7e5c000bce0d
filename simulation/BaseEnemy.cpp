/*
 * Seeds an enemy's start value, marks whether it is simulating, and feeds recorded events to the
 * playback handler in list order. The position in that list only moves forward here, so the events
 * must be sorted by trigger tick.
 */
#include "simulation/BaseEnemy.h"

#include "engine/log/Log.h"
#include "engine/math/Random.h"

namespace slugrace {

void BaseEnemy::InitEnemy(int seed) {
  randomSeed = seed;
  engine::SystemRandom generator(seed);
  normalizedRandomStartingValue = static_cast<float>(generator.Next(1, 1000)) / 1000.0f;
  if (enemyID == 0) engine::Log::Error("ENEMY ID NOT INITIALIZED!!");
}

void BaseEnemy::StartSimulation(float /*converter*/, std::optional<int> initEventRefID) {
  isSimulating = true;
  Simulation_SendEvent(false, kStartEventId, initEventRefID);
}

void BaseEnemy::StartRace(float /*delayTime*/, float /*converter*/) { isSimulating = false; }

void BaseEnemy::OnRaceUpdateTick(int currentTick) {
  if (!processedEnemyRaceData) return;
  const auto& events = processedEnemyRaceData->processedEnemyEvents;
  // One call can deliver several events: with triggers 5, 5 and 9, tick 7 sends the first two.
  while (nextRaceDataIndex < static_cast<int>(events.size()) &&
         events[static_cast<std::size_t>(nextRaceDataIndex)].triggerTick <= currentTick) {
    const ProcessedEnemyEvents& e = events[static_cast<std::size_t>(nextRaceDataIndex)];
    ++nextRaceDataIndex;
    Stage_ReceiveEvent(e.raceEvent, e.refID);
  }
}

}  // namespace slugrace
