#pragma once
// After a race each coin goes to the slug whose recorded path reaches it first, judged by
// ray tests along the segments between a slug's consecutive recorded positions.
#include <optional>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/math/Vector.h"
#include "model/SimulationData.h"

namespace slugrace {

class Coin;

struct CoinHelper {
  struct TickPosition {
    engine::Vector2 position;
    int tick = 0;
  };
  struct CoinCompetitor {
    int playerId_client = 0;
    float playerTime = 0.0f;
    int tick = 0;
    int coinID = 0;
  };

  // The coin the segment from prev to next reaches, with the interpolated tick it is reached.
  static Coin* CheckCoinHit(const engine::PhysicsWorld2D& world, const TickPosition& prev, const TickPosition& next,
                            float& reachedTime);
  // Each coin's winning claim, in order of first claim.
  static std::vector<CoinCompetitor> CalculateCollectedCoins(const engine::PhysicsWorld2D& world,
                                                             const std::vector<SimulationRecord>& records);
};

}  // namespace slugrace
