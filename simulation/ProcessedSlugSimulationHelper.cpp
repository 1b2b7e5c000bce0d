/*
 * Sorts the records by tick and walks them once; the first usable record of an id decides whether
 * that id is a slug or an enemy. Later points of a slug extend its path from where its last
 * segment ended, while an enemy's records are simply collected. A second pass then adds the
 * run-out. Both maps are filled in the constructor and only read afterwards.
 */
#include "simulation/ProcessedSlugSimulationHelper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "simulation/BaseEnemy.h"

namespace slugrace {

using engine::Vector2;

namespace {
struct TickPosition {
  Vector2 position;
  int tick = 0;
};
}  // namespace

std::optional<float> ProcessedSlugSimulationHelper::TickToTimeConverter(const SimulationData& data,
                                                                        float raceSpeedMultiplier) {
  const float converter = data.unscaledtimeToTicksConverter / raceSpeedMultiplier;
  // The tests are negated so that NaN fails them too. The record's own value is tested apart,
  // since a negative one over a negative multiplier would look positive.
  if (!(data.unscaledtimeToTicksConverter > 0.0f) || !std::isfinite(converter) || !(converter > 0.0f))
    return std::nullopt;
  return converter;
}

ProcessedSlugSimulationHelper::ProcessedSlugSimulationHelper(std::vector<SimulationRecord>& records,
                                                             float tickToTimeConverter, float raceSpeedDivisor) {
  if (!(tickToTimeConverter > 0.0f) || !std::isfinite(tickToTimeConverter))
    throw std::invalid_argument("a race record needs a positive tick time to be played");
  // Stable, so events of one tick keep the order they were recorded in.
  std::stable_sort(records.begin(), records.end(),
                   [](const SimulationRecord& a, const SimulationRecord& b) { return a.simTick < b.simTick; });

  std::map<int, TickPosition> last;
  for (const SimulationRecord& record : records) {
    const int key = record.playerID_client;
    auto slug = processedSlugsRaceData.find(key);
    auto enemy = processedEnemyRaceData.find(key);
    if (slug != processedSlugsRaceData.end() || enemy != processedEnemyRaceData.end()) {
      if (slug != processedSlugsRaceData.end() && record.point) {
        TickPosition& previous = last[key];
        // A second point at the same tick would divide by a zero duration below; its event is
        // still kept.
        if (record.simTick != previous.tick) {
          ProcessedSlugPathPoints segment;
          segment.pathStartTime = static_cast<float>(previous.tick) * tickToTimeConverter;
          segment.pathEndTime = static_cast<float>(record.simTick) * tickToTimeConverter;
          const float distance = Vector2::Distance(previous.position, *record.point);
          // Two units between ticks 10 and 20 at 0.01 s per tick make 2 / 0.1 = 20, then 100 with
          // a divisor of 5.
          segment.simSpeed =
              (distance == 0.0f ? 0.0f : distance) / (segment.pathEndTime - segment.pathStartTime) * raceSpeedDivisor;
          segment.targetPoint = *record.point;
          slug->second.processedSlugPathPoints.push_back(segment);
          previous = {*record.point, record.simTick};
        }
      }
    } else if (record.raceEvent == BaseEnemy::kStartEventId) {
      enemy = processedEnemyRaceData.emplace(key, ProcessedEnemyRaceData{record.refID, {}}).first;
    } else if (record.point) {
      // The first point only places the slug; its path starts with the next point at a later tick.
      last[key] = {*record.point, record.simTick};
      ProcessedSlugRaceData data;
      data.startPosition = *record.point;
      slug = processedSlugsRaceData.emplace(key, std::move(data)).first;
    } else {
      // An event of a slug never seen with a position cannot be placed.
      continue;
    }

    if (enemy != processedEnemyRaceData.end()) {
      enemy->second.processedEnemyEvents.push_back({record.simTick, record.raceEvent, record.refID});
    } else if (record.raceEvent != static_cast<int>(RaceEvent::None)) {
      slug->second.processedSlugEvents.push_back(
          {static_cast<float>(record.simTick) * tickToTimeConverter, record.RaceEvent(), record.refID});
    }
  }

  // Run-out: each slug creeps one unit on in its last direction for three race seconds.
  for (auto& [key, data] : processedSlugsRaceData) {
    auto& segments = data.processedSlugPathPoints;
    if (segments.size() < 2) continue;
    const ProcessedSlugPathPoints lastSegment = segments.back();
    std::size_t earlier = 0;
    if (segments.size() > 2) {
      earlier = 1;
      // Looks back past repeated end points for a direction: targets (0,0), (1,0), (3,0), (3,0)
      // settle on (1,0), so the run-out ends at (4,0). If none differs, the slug stays put.
      for (std::size_t i = segments.size() - 2; i >= 1; --i) {
        if (segments[i].targetPoint != lastSegment.targetPoint) {
          earlier = i;
          break;
        }
      }
    }
    const Vector2 delta = lastSegment.targetPoint - segments[earlier].targetPoint;
    const Vector2 d = delta.magnitude() > 1e-5f ? delta.normalized() : Vector2{};
    segments.push_back({lastSegment.pathEndTime, lastSegment.pathEndTime + 3.0f, lastSegment.simSpeed,
                        lastSegment.targetPoint + d});
  }
}

}  // namespace slugrace
