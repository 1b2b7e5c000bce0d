#pragma once
// Turns a recorded race into playback data: per slug a start position, timed path segments
// in race seconds and timed events; per enemy its recorded events in ticks.
#include <map>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "model/RaceEvent.h"
#include "model/SimulationData.h"
#include "simulation/BaseEnemy.h"

namespace slugrace {

struct ProcessedSlugPathPoints {
  float pathStartTime = 0.0f;
  float pathEndTime = 0.0f;
  float simSpeed = 0.0f;
  engine::Vector2 targetPoint;
};

struct ProcessedSlugEvents {
  float triggerTime = 0.0f;
  RaceEvent raceEvent = RaceEvent::None;
  std::optional<int> refID;
};

struct ProcessedSlugRaceData {
  engine::Vector2 startPosition;
  std::vector<ProcessedSlugPathPoints> processedSlugPathPoints;
  std::vector<ProcessedSlugEvents> processedSlugEvents;
};

class ProcessedSlugSimulationHelper {
 public:
  // Sorts `records` in place (stable, by tick). tickToTimeConverter is race seconds per tick
  // (the record's converter / raceSpeedMultiplier). Throws std::invalid_argument for a
  // converter that is not a positive finite number: such a record cannot be played.
  ProcessedSlugSimulationHelper(std::vector<SimulationRecord>& records, float tickToTimeConverter,
                                float raceSpeedDivisor);

  const std::map<int, ProcessedSlugRaceData>& GetProcessedSlugData() const { return processedSlugsRaceData; }
  const std::map<int, ProcessedEnemyRaceData>& GetProcessedEnemiesData() const { return processedEnemyRaceData; }

  // Race seconds per tick for a record: its converter over raceSpeedMultiplier; none when the
  // record's converter (or the multiplier) would give no finite positive step.
  static std::optional<float> TickToTimeConverter(const SimulationData& data, float raceSpeedMultiplier);

 private:
  std::map<int, ProcessedSlugRaceData> processedSlugsRaceData;
  std::map<int, ProcessedEnemyRaceData> processedEnemyRaceData;
};

}  // namespace slugrace
