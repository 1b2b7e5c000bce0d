/*
 * Feeds hand-written race records to the playback helper and checks the path segments, events and
 * enemy data it derives from them. A record carries a client ID, a tick, an optional position, an
 * event and an optional reference. Constructing the helper sorts the caller's vector by tick, so a
 * test that reads its records afterwards sees the new order. Ticks become seconds through the
 * converter passed in, and a path that moves is extended by a run-out segment after its last
 * sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "simulation/ProcessedSlugSimulationHelper.h"

namespace slugrace {
namespace {

using engine::Vector2;
using R = SimulationRecord;
constexpr std::nullopt_t none = std::nullopt;

TEST(PlaybackData, SegmentsEventsAndEnemiesFromARecord) {
  std::vector<R> records{
      {1, 0, Vector2(0, 0), RaceEvent::None, none},
      {100, 0, none, 254, 7},
      {1, 10, Vector2(1, 0), RaceEvent::None, none},
      {1, 20, Vector2(1, 0), RaceEvent::OffRoadTerrain, none},  // same place: a segment of speed 0
      {1, 20, Vector2(1.5f, 0), RaceEvent::None, none},         // same tick again: nothing more
      {100, 15, none, 1, none},                                 // recorded later, sorted in by tick
      {1, 30, none, RaceEvent::CoinColleted, 3},
      {1, 30, Vector2(4, 0), RaceEvent::None, none},
  };
  // Half a second per tick: ticks 10, 20 and 30 become 5, 10 and 15 s. The enemy's record of tick
  // 15 moves up to index 3, behind the slug's record of tick 10.
  ProcessedSlugSimulationHelper helper(records, 0.5f, 6.0f);
  EXPECT_EQ(records[2].playerID_client, 1);  // sorted in place, stable
  EXPECT_EQ(records[3].playerID_client, 100);

  const auto& slug = helper.GetProcessedSlugData().at(1);
  EXPECT_EQ(slug.startPosition, Vector2(0, 0));
  ASSERT_EQ(slug.processedSlugPathPoints.size(), 4u);  // three recorded, one run-out
  const auto& s = slug.processedSlugPathPoints;
  EXPECT_FLOAT_EQ(s[0].pathStartTime, 0.0f);
  EXPECT_FLOAT_EQ(s[0].pathEndTime, 5.0f);
  // Distance over duration times the 6.0 given to the helper: 1 unit in 5 s gives 0.2, times 6 is
  // 1.2.
  EXPECT_FLOAT_EQ(s[0].simSpeed, 1.0f / 5.0f * 6.0f);
  EXPECT_FLOAT_EQ(s[1].simSpeed, 0.0f);
  EXPECT_EQ(s[1].targetPoint, Vector2(1, 0));
  EXPECT_EQ(s[2].targetPoint, Vector2(4, 0));
  // Run-out: one unit on in the last direction, for three race seconds.
  EXPECT_FLOAT_EQ(s[3].pathStartTime, 15.0f);
  EXPECT_FLOAT_EQ(s[3].pathEndTime, 18.0f);
  EXPECT_EQ(s[3].targetPoint, Vector2(5, 0));

  // Only records with an event other than None count, and the one at tick 20 is kept although its
  // segment has no length.
  ASSERT_EQ(slug.processedSlugEvents.size(), 2u);
  EXPECT_EQ(slug.processedSlugEvents[0].raceEvent, RaceEvent::OffRoadTerrain);
  EXPECT_FLOAT_EQ(slug.processedSlugEvents[0].triggerTime, 10.0f);
  EXPECT_EQ(slug.processedSlugEvents[1].raceEvent, RaceEvent::CoinColleted);
  EXPECT_FLOAT_EQ(slug.processedSlugEvents[1].triggerTime, 15.0f);
  EXPECT_EQ(slug.processedSlugEvents[1].refID, 3);

  const auto& enemy = helper.GetProcessedEnemiesData().at(100);
  // The reference of the enemy's first record becomes its start data, while that same record still
  // appears as the first event.
  EXPECT_EQ(enemy.startData, 7);
  ASSERT_EQ(enemy.processedEnemyEvents.size(), 2u);
  EXPECT_EQ(enemy.processedEnemyEvents[0].raceEvent, 254);
  EXPECT_EQ(enemy.processedEnemyEvents[1].triggerTick, 15);
}

TEST(PlaybackData, RunOutLooksBackForALastDirectionButNotBeyondTheSecondSegment) {
  struct Case {
    std::vector<Vector2> positions;  // one sample every 10 ticks from tick 0
    Vector2 expectedRunOutTarget;
  };
  // The direction comes from the last target and the nearest earlier one that differs. In the
  // second case (0, 3) is compared back to (0, 2), which gives one unit up and ends at (0, 4).
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {2, 0}}, {3, 0}},                  // two segments: from the first
      {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 3}, {0, 3}}, {0, 4}},  // the last ones end together
      // All but the first end at one point: the search stops at the second, no direction.
      {{{0, 0}, {1, 0}, {5, 0}, {5, 0}, {5, 0}}, {5, 0}},
  };
  for (const Case& c : cases) {
    std::vector<R> records;
    for (std::size_t i = 0; i < c.positions.size(); ++i)
      records.emplace_back(2, static_cast<int>(i) * 10, c.positions[i], RaceEvent::None, none);
    ProcessedSlugSimulationHelper helper(records, 0.1f, 6.0f);
    EXPECT_EQ(helper.GetProcessedSlugData().at(2).processedSlugPathPoints.back().targetPoint,
              c.expectedRunOutTarget);
  }
}

// Both samples of client 4 share tick 0, so no time passes between them and no segment arises, yet
// the event of the second must survive.
TEST(PlaybackData, ASlugThatNeverMovesKeepsItsEventsAndGetsNoRunOut) {
  std::vector<R> records{{4, 0, Vector2(2, 2), RaceEvent::None, none},
                         {4, 0, Vector2(2, 2), RaceEvent::StoppedByEnemy, none},
                         {9, 5, none, RaceEvent::CoinColleted, 1}};  // never placed: skipped
  ProcessedSlugSimulationHelper helper(records, 0.1f, 6.0f);
  const auto& slug = helper.GetProcessedSlugData().at(4);
  EXPECT_TRUE(slug.processedSlugPathPoints.empty());
  ASSERT_EQ(slug.processedSlugEvents.size(), 1u);
  EXPECT_EQ(helper.GetProcessedSlugData().count(9), 0u);
}

TEST(PlaybackData, AConverterThatGivesNoFiniteStepIsRefused) {
  std::vector<R> records{{1, 0, Vector2(0, 0), RaceEvent::None, none}};
  // NaN needs its own case because it compares false with everything, so a plain test for values
  // of zero or less would let it through.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    EXPECT_THROW(ProcessedSlugSimulationHelper(records, bad, 6.0f), std::invalid_argument) << bad;
  SimulationData data;
  data.unscaledtimeToTicksConverter = 0.0f;
  EXPECT_FALSE(ProcessedSlugSimulationHelper::TickToTimeConverter(data, 1.0f / 6.0f).has_value());
  data.unscaledtimeToTicksConverter = 0.0005f;
  // The converter is divided by the second argument: 0.0005 / 0.5 = 0.001. A stored zero gives an
  // empty optional instead of a throw.
  EXPECT_FLOAT_EQ(*ProcessedSlugSimulationHelper::TickToTimeConverter(data, 0.5f), 0.001f);
}

}  // namespace
}  // namespace slugrace
