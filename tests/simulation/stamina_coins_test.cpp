/*
 * Runs whole races to check stamina and coin pick-ups, and calls the coin and round table
 * functions directly where exact inputs matter. Stamina tests read the recorded events after Run,
 * or sample live slugs through OnTickComputed while it runs. Coins follow a path from ray tests
 * between two recorded positions, through claims that settle who got there first, to pick-up
 * records inserted into the race record. The round table tests turn arrival orders and match
 * totals into places, points and rewards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "SimFixture.h"
#include "simulation/Coin.h"
#include "simulation/CoinHelper.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::AddBox;
using testing::Line;
using testing::ManualTrace;
using testing::Race;

// Up to the finish: a slug that stops at its trace's end afterwards rests as well.
std::vector<RaceEvent> StaminaEvents(const Race& race, int id) {
  // Keeps the record's order and stops at the first finish. A slug that never finishes gets its
  // whole event list filtered.
  std::vector<RaceEvent> out;
  for (const auto& r : race.EventsOf(id)) {
    if (r.RaceEvent() == RaceEvent::TrackEnd) break;
    const RaceEvent e = r.RaceEvent();
    if (e == RaceEvent::OutOfStamina || e == RaceEvent::StaminaRecoverStart || e == RaceEvent::StaminaRecoverEnd ||
        e == RaceEvent::StaminaFullRestored)
      out.push_back(e);
  }
  return out;
}

TEST(Stamina, ExhaustionRecoversToFullWithoutARecoverStartThenRunsAgain) {
  Race race;
  // 80 stamina at 0.05 a tick (c × 100) runs out after 1600 ticks on the track.
  race.settings.staminaLowConsumeUnscaled = 100.0f;
  race.StraightTrack();
  // At speed 0.5 and road multiplier 0.6 the slug covers 0.003 units a tick, so it tires near x =
  // 4.8, well before the finish box at x = 19.
  race.AddPlayer(1, ManualTrace(Line({0, 0}, {20, 0}, 41), 0.5f, testing::LevelOneSlug(), 35));
  ASSERT_TRUE(race.Run());
  const auto events = StaminaEvents(race, 1);
  // At least three, not exactly three: the slug can tire again on the rest of the track and repeat
  // the cycle. The assert also guards the indexing below.
  ASSERT_GE(events.size(), 3u);
  // Out of stamina already counts as recovering: no start record; full, then the first
  // tick below the maximum while running ends the recovery.
  EXPECT_EQ(events[0], RaceEvent::OutOfStamina);
  EXPECT_EQ(events[1], RaceEvent::StaminaFullRestored);
  EXPECT_EQ(events[2], RaceEvent::StaminaRecoverEnd);
  const int out = *race.TickOf(1, RaceEvent::OutOfStamina);
  const int full = *race.TickOf(1, RaceEvent::StaminaFullRestored);
  // Recovery at ((c × 200) × 80) / 100 = 0.08 a tick: 1000 ticks to refill 80.
  EXPECT_EQ(full - out, 1000);
  EXPECT_EQ(*race.TickOf(1, RaceEvent::StaminaRecoverEnd), full + 2);
  EXPECT_TRUE(race.TickOf(1, RaceEvent::TrackEnd).has_value());
}

TEST(Stamina, ARestRecordsOneRecoverStartAndTheEndComesATickAfterMovingOnAtFull) {
  Race race;
  race.StraightTrack();
  auto trace = ManualTrace(Line({0, 0}, {20, 0}, 41), 1.0f, testing::LevelOneSlug(), 35);
  trace.inputPoints[4].processedWaitTime = 3.0f;  // a 300-tick rest at x = 1.5
  race.AddPlayer(1, std::move(trace));
  ASSERT_TRUE(race.Run());
  const auto events = StaminaEvents(race, 1);
  // An exact count: a second start record during the one long rest, or an exhaustion on the way,
  // would fail here.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], RaceEvent::StaminaRecoverStart);
  EXPECT_EQ(events[1], RaceEvent::StaminaFullRestored);
  EXPECT_EQ(events[2], RaceEvent::StaminaRecoverEnd);
}

TEST(Stamina, WaterRecoversWhileMoving) {
  Race race;
  // The slug reaches the water at x = 8 after about 1333 ticks, having spent some 27 of its 80
  // stamina. That leaves room to recover, and it is not exhausted when it enters.
  race.settings.staminaLowConsumeUnscaled = 40.0f;  // 0.02 a tick
  race.StraightTrack();
  AddBox(race.world, SimLayers::Get().Water, {8, -2}, {14, 2});
  race.AddPlayer(1, ManualTrace(Line({0, 0}, {20, 0}, 41), 1.0f, testing::LevelOneSlug(), 35));
  std::vector<float> staminaInWater;
  // The handler runs during Run and captures the vector by reference, so the vector has to outlive
  // the race.
  race.manager.OnTickComputed.Add([&](int) {
    for (const auto& s : race.manager.Slugs())
      if (s->isInsidePuddle()) staminaInWater.push_back(s->stamina);
  });
  ASSERT_TRUE(race.Run());
  // Must come before the next line, as front and back are undefined on an empty vector.
  ASSERT_GT(staminaInWater.size(), 10u);
  EXPECT_GT(staminaInWater.back(), staminaInWater.front());
  EXPECT_TRUE(race.TickOf(1, RaceEvent::PuddleTerrain).has_value());
}

TEST(Stamina, AStunStopsTheSlugAndItsStaminaForTwoSeconds) {
  Race race;
  // Running costs 0.05 stamina a tick at this setting, so a stun that failed to pause consumption
  // would show up in the samples.
  race.settings.staminaLowConsumeUnscaled = 100.0f;
  race.StraightTrack();
  AddBox(race.world, SimLayers::Get().StunningObstacle, {3, -2}, {3.2f, 2});
  race.AddPlayer(1, ManualTrace(Line({0, 0}, {20, 0}, 41), 1.0f, testing::LevelOneSlug(), 35));
  std::vector<std::pair<Vector2, float>> whileStunned;
  race.manager.OnTickComputed.Add([&](int) {
    for (const auto& s : race.manager.Slugs())
      if (s->isStunned) whileStunned.emplace_back(s->SlugTargetPosition(), s->stamina);
  });
  ASSERT_TRUE(race.Run());
  // 200 ticks stunned, during which nothing changes.
  ASSERT_GE(whileStunned.size(), 199u);
  // Compared exactly, without a tolerance: even a tiny drift in position or stamina means a tick
  // was still being applied during the stun.
  for (const auto& [pos, stamina] : whileStunned) {
    EXPECT_EQ(pos, whileStunned.front().first);
    EXPECT_EQ(stamina, whileStunned.front().second);
  }
}

// ---- coins ----

struct CoinRace : Race {
  // Held by pointer so that the raw Coin pointers given out stay valid when the vector grows. As a
  // member of the derived class it is destroyed before the Race base and the world in it, which
  // the coins were built on.
  std::vector<std::unique_ptr<Coin>> coins;
  // The returned pointer is borrowed; the fixture keeps ownership.
  Coin* AddCoin(Vector2 at, std::uint32_t id) {
    coins.push_back(std::make_unique<Coin>(world, at, 0.15f));
    coins.back()->SetId(id);
    return coins.back().get();
  }
  std::vector<Coin*> CoinList() {
    std::vector<Coin*> out;
    for (auto& c : coins) out.push_back(c.get());
    return out;
  }
};

TEST(Coins, RayTestsFindTheCoinAheadOnTheCentreOrASideRay) {
  CoinRace race;
  // No race runs here to switch coin colliders on, so the test activates them itself before
  // casting rays.
  race.AddCoin({2.0f, 0.0f}, 1)->ActivateCollider(true);
  // With radius 0.15 this coin spans y 0.05 to 0.35, so a centre ray along y = 0 misses it.
  race.AddCoin({6.0f, 0.2f}, 2)->ActivateCollider(true);  // on the left side ray only
  race.world.SyncTransforms();
  struct Case {
    Vector2 from, to;
    int expectedCoin;  // 0: none
    float expectedTime;
  };
  // Times are interpolated between ticks 10 and 20. In the first case the coin's near edge is at
  // 1.85; less 0.3 that is 1.55 of 4 units, so the hit comes at 10 + 3.875 = 13.875. A negative
  // expected time means the time is not checked.
  const Case cases[] = {
      {{0, 0}, {4, 0}, 1, 10.0f + (1.85f - 0.3f) / 4.0f * 10.0f},  // centre ray hits at 2 - r - 0.3
      {{4, 0}, {8, 0}, 2, -1.0f},
      {{2.5f, 0}, {2.5f, 0}, 0, 0.0f},  // zero length: nothing
      {{0, 1}, {4, 1}, 0, 0.0f},        // passes by
  };
  for (const Case& c : cases) {
    float reached = -1.0f;
    Coin* coin = CoinHelper::CheckCoinHit(race.world, {c.from, 10}, {c.to, 20}, reached);
    EXPECT_EQ(coin ? static_cast<int>(coin->GetId()) : 0, c.expectedCoin) << c.from.x << "," << c.from.y;
    if (c.expectedTime >= 0.0f && coin) {
      EXPECT_NEAR(reached, c.expectedTime, 1e-3f);
    }
  }
}

TEST(Coins, AnExactTieGoesToTheEarlierRecord) {
  CoinRace race;
  race.AddCoin({2.0f, 0.0f}, 7)->ActivateCollider(true);
  race.world.SyncTransforms();
  // Player 1 comes first at tick 0 and player 2 first at tick 10. The claim has to follow the
  // order of the later records, where the movement ends, and not the starting order or the lower
  // id.
  const std::vector<SimulationRecord> records{
      {1, 0, Vector2(0, 0), RaceEvent::None, std::nullopt}, {2, 0, Vector2(0, 0), RaceEvent::None, std::nullopt},
      {2, 10, Vector2(4, 0), RaceEvent::None, std::nullopt}, {1, 10, Vector2(4, 0), RaceEvent::None, std::nullopt}};
  const auto claims = CoinHelper::CalculateCollectedCoins(race.world, records);
  // The losing slug gets no claim of its own: a coin is handed out once.
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0].playerId_client, 2);
  EXPECT_EQ(claims[0].coinID, 7);
}

TEST(Coins, WinnersGainCoinsAndTheirPickUpsAreWovenIntoTheRecord) {
  CoinRace race;
  race.match.matchType = MatchType::Online;
  race.StraightTrack();
  race.AddCoin({5.0f, 0.0f}, 0);
  race.AddCoin({10.0f, 0.0f}, 1);
  // Its lower edge is at y = 0.85, well away from both slugs, which run along y = 0.
  race.AddCoin({5.0f, 1.0f}, 2);  // on nobody's path
  // Both slugs run the same line and the faster one is ahead at each coin, so it should take both
  // and leave the slower one nothing.
  auto fast = race.AddPlayer(1, ManualTrace(Line({0, 0}, {20, 0}, 41), 2.0f, testing::LevelOneSlug(), 35));
  auto slow = race.AddPlayer(2, ManualTrace(Line({0, 0}, {20, 0}, 41), 1.0f, testing::LevelOneSlug(), 35));
  ASSERT_TRUE(race.Run({}, race.CoinList()));
  EXPECT_EQ(fast->RoundCoins(), 2);
  EXPECT_EQ(slow->RoundCoins(), 0);

  const auto& records = race.manager.GetSimulationData().recordedPoints;
  std::vector<std::size_t> pickUps;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].RaceEvent() == RaceEvent::CoinColleted) pickUps.push_back(i);
  ASSERT_EQ(pickUps.size(), 2u);
  for (std::size_t i : pickUps) {
    EXPECT_EQ(records[i].playerID_client, 1);
    EXPECT_FALSE(records[i].point.has_value());
    // Woven in before the first record of a later tick, at that record's tick.
    ASSERT_LT(i + 1, records.size());
    EXPECT_EQ(records[i].simTick, records[i + 1].simTick);
  }
  // The reference id is the coin's id, and id 0 is a valid coin. The order follows the track: x =
  // 5 before x = 10.
  EXPECT_EQ(records[pickUps[0]].refID, 0);
  EXPECT_EQ(records[pickUps[1]].refID, 1);
  // The colliders are off again after the attribution.
  EXPECT_FALSE(race.world.IsEnabled(race.coins[0]->ColliderId()));
}

// Claims at tick 120 go before the record at 130 and take its tick, filling positions 2 to 4 and
// moving that record to 5. The claim at tick 140 has no later record, so it is appended at
// position 7 and keeps tick 140.
TEST(Coins, PickUpsGoBeforeTheNextLaterRecordInClaimOrderAndTheLastTickOnesAtTheEnd) {
  std::vector<SimulationRecord> records{{1, 110, Vector2(0, 0), RaceEvent::None, std::nullopt},
                                        {2, 120, Vector2(1, 0), RaceEvent::None, std::nullopt},
                                        {1, 130, Vector2(2, 0), RaceEvent::None, std::nullopt},
                                        {1, 140, Vector2(3, 0), RaceEvent::None, std::nullopt}};
  // Coin ids 5, 3, 8 and the alternating clients are out of order on purpose of the check: sorting
  // by either would change the result.
  const std::vector<CoinHelper::CoinCompetitor> winners{
      {2, 115.0f, 120, 5}, {1, 118.0f, 120, 3}, {2, 119.0f, 120, 8}, {1, 139.0f, 140, 9}};
  SimulationManager::InsertCoinRecords(records, winners);
  std::vector<std::tuple<int, int, int>> got;  // (client, tick, coin) of each pick-up, by position
  std::vector<int> positions;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].RaceEvent() != RaceEvent::CoinColleted) continue;
    got.emplace_back(records[i].playerID_client, records[i].simTick, *records[i].refID);
    positions.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{{2, 130, 5}, {1, 130, 3}, {2, 130, 8}, {1, 140, 9}}));
  EXPECT_EQ(positions, (std::vector<int>{2, 3, 4, 7}));
}

// ---- round table ----

TEST(RoundTable, SharedRanksAndRewardsOnTheLastOnlineRound) {
  GameSettings settings = testing::TestSettings();
  RaceMatch match;
  match.matchType = MatchType::Online;
  match.roundsCount = 5;
  const int totals[] = {8, 10, 5, 8};
  for (int i = 0; i < 4; ++i) {
    auto p = std::make_shared<PlayerData>(i + 1, i + 1, "P", i + 1, 0, false);
    // The two ids differ so that a mix-up shows: table rows are looked up by racePlayerID (101 to
    // 104), while the order of the match list is read by id_client (1 to 4).
    p->racePlayerID = 100 + i + 1;
    p->InitMatch();
    p->MatchRankingHandler()->SetTotalMatchScore(totals[i]);
    match.players.push_back(p);
  }
  // This is player 4, with a total of 8. Being disconnected removes the table row but not the
  // place in the standing, so player 4 still shares rank 2.
  match.players[3]->SetDisconnected();
  // Nobody arrives in this round: scores 0, time 999999, rewards by match standing.
  const auto table = SimulationManager::ProcessMetadata(match, settings, {}, true);
  // ProcessMetadata reorders match.players in place, so the order is read after the call and
  // indexes from before it no longer apply.
  std::vector<int> order;
  for (const auto& p : match.players) order.push_back(p->id_client);
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));  // 10, 8, 8, 5: ties keep reverse list order
  std::vector<int> ranks;
  for (const auto& p : match.players) ranks.push_back(*p->MatchRankingHandler()->currentMatchRanking);
  // Equal totals share a rank and the next rank is skipped: two players at 2, then 4.
  EXPECT_EQ(ranks, (std::vector<int>{1, 2, 2, 4}));

  // Base (4 / 100) × (5 / 5) = 0.04, halved online: 0.02 × coins curve (100, 75, 50, 25).
  ASSERT_EQ(table.size(), 3u);  // the disconnected player has no entry
  for (const auto& row : table) {
    EXPECT_EQ(row.score, 0);
    EXPECT_FLOAT_EQ(row.time, 999999.0f);
  }
  // Dereferences the search result unchecked, so it may be called just for ids that have a row;
  // 104 has none.
  auto rowOf = [&](int id) { return *std::find_if(table.begin(), table.end(), [&](auto& r) { return r.player_id == id; }); };
  EXPECT_EQ(rowOf(102).total_coins, 2);   // rhe(0.02 × 100)
  EXPECT_EQ(rowOf(101).total_coins, 2);   // rhe(0.02 × 75) = rhe(1.5) = 2
  // Halves go to the even neighbour, so 0.5 becomes 0 where rounding half up would pay 1 coin.
  EXPECT_EQ(rowOf(103).total_coins, 0);   // rhe(0.02 × 25) = rhe(0.5) = 0
  EXPECT_EQ(rowOf(102).total_xp, 4);      // rhe(0.02 × 200)
  EXPECT_EQ(rowOf(101).total_xp, 3);      // rhe(0.02 × 150)
}

TEST(RoundTable, PlacesGivePointsAndAWholeRoundWithoutRewards) {
  GameSettings settings = testing::TestSettings();
  RaceMatch match;
  match.matchType = MatchType::Local;
  match.roundsCount = 3;
  for (int i = 1; i <= 6; ++i) {
    auto p = std::make_shared<PlayerData>(i, i, "P", i, 0, false);
    p->racePlayerID = i;
    p->InitMatch();
    match.players.push_back(p);
  }
  std::vector<SimulationManager::ArriveOrder> arrivals;
  // The size is read before the element is added, so the arrival times come out as 1, 2, 3, 4 and
  // 5 in list order.
  for (int id : {4, 2, 6, 1, 5}) arrivals.emplace_back(id, static_cast<float>(arrivals.size()) + 1.0f);
  const auto table = SimulationManager::ProcessMetadata(match, settings, arrivals, false);
  // Curve 10 → 2 over places 1..5: 10, 8, 6, 4, 2; player 3 never arrived.
  std::vector<std::pair<int, int>> rows;
  for (const auto& r : table) rows.emplace_back(r.player_id, r.score);
  EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{4, 10}, {2, 8}, {6, 6}, {1, 4}, {5, 2}}));
  // With the last argument false the match list keeps its order, so index 3 is still player 4, the
  // first to arrive, whose 10 points also went into the match total.
  EXPECT_EQ(match.players[3]->MatchRankingHandler()->totalMatchScore, 10);
  EXPECT_FLOAT_EQ(table[0].time, 1.0f);
}

}  // namespace
}  // namespace slugrace
