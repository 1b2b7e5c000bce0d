#pragma once
// What a simulation slug records; stored as an int in SimulationRecord.raceEvent.
#include <cstdint>

namespace slugrace {

enum class RaceEvent : std::int32_t {
  None = 0,
  OffRoadTerrain = 1,
  InTrackTerrain = 2,
  OutOfTrail = 3,
  InTrail = 4,
  DeathByObstacle = 5,
  TrackEnd = 6,
  StartSleep = 7,  // never raised
  EndSleep = 8,    // never raised
  CoinColleted = 9,
  PuddleTerrain = 10,
  ExitFromPuddle = 11,  // never raised
  OutOfStamina = 12,
  StaminaRecoverStart = 13,
  StaminaRecoverEnd = 14,
  StaminaFullRestored = 15,
  StoppedByEnemy = 16,
  ReleasedByEnemy = 17,
};

}  // namespace slugrace
