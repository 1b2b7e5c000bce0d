/*
 * Turns recorded slug positions into coin claims. Each slug's consecutive points form a segment,
 * three parallel rays test it for a coin, and the earliest interpolated arrival keeps the claim.
 * Coins need unique ids and enabled colliders beforehand, since claims are keyed by id and found
 * by raycast.
 */
#include "simulation/CoinHelper.h"

#include <cmath>
#include <unordered_map>

#include "simulation/Coin.h"
#include "simulation/SimLayers.h"

namespace slugrace {

using engine::Vector2;

Coin* CoinHelper::CheckCoinHit(const engine::PhysicsWorld2D& world, const TickPosition& prev, const TickPosition& next,
                               float& reachedTime) {
  reachedTime = 0.0f;
  const Vector2 delta = next.position - prev.position;
  const float len = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  // A step of 1e-5 or less gets a zero direction instead of being divided by its tiny length.
  const Vector2 d = len > 1e-5f ? delta / len : Vector2{};
  const Vector2 s{-d.y, d.x};
  const std::uint32_t mask = std::uint32_t{1} << SimLayers::Get().Collectables;
  // The rays start 0.3 ahead of the recorded position, one central and one 0.2 to either side.
  const Vector2 o1 = prev.position + d * 0.3f;
  const Vector2 o2 = o1 + s * 0.2f;
  const Vector2 o3 = o1 - s * 0.2f;
  // Most steps pass no coin: one look at the box of the three rays saves casting them.
  engine::Bounds2 swept;
  for (const Vector2 o : {o1, o2, o3}) {
    swept.Encapsulate(o);
    swept.Encapsulate(o + d * len);
  }
  // The margin grows with the coordinates to absorb float rounding: bounds near 100 and a length
  // of 1 give about 0.005.
  const float pad = 1e-3f + 1e-5f * (std::fabs(swept.min.x) + std::fabs(swept.min.y) + std::fabs(swept.max.x) +
                                     std::fabs(swept.max.y) + len);
  swept.min = swept.min - Vector2{pad, pad};
  swept.max = swept.max + Vector2{pad, pad};
  if (!world.AnyBoundsMeet(swept, mask)) return nullptr;
  const auto h1 = world.Raycast(o1, d, len, mask);
  const auto h2 = world.Raycast(o2, d, len, mask);
  const auto h3 = world.Raycast(o3, d, len, mask);
  if (!h1 && !h2 && !h3) return nullptr;

  const float d1 = h1 ? h1->distance : 9999.0f;
  const float d2 = h2 ? h2->distance : 9999.0f;
  const float d3 = h3 ? h3->distance : 9999.0f;
  // A tie between the first two rays goes to the second; the third wins only when strictly nearer
  // than both.
  const engine::RaycastHit* chosen = d1 < d2 ? (h1 ? &*h1 : nullptr) : (h2 ? &*h2 : nullptr);
  float chosenDistance = d1 < d2 ? d1 : d2;
  if (d3 < d1 && d3 < d2) {
    chosen = &*h3;
    chosenDistance = d3;
  }
  if (!chosen) return nullptr;
  Coin* coin = static_cast<Coin*>(world.User(chosen->collider));
  if (!coin) return nullptr;
  // With length 2, a hit at 0.5 and ticks 10 to 14, the result is 0.5 / 2 * 4 + 10 = 11.
  reachedTime = (chosenDistance / len) * (static_cast<float>(next.tick) - static_cast<float>(prev.tick)) +
                static_cast<float>(prev.tick);
  return coin;
}

std::vector<CoinHelper::CoinCompetitor> CoinHelper::CalculateCollectedCoins(
    const engine::PhysicsWorld2D& world, const std::vector<SimulationRecord>& records) {
  std::vector<CoinCompetitor> claims;
  std::unordered_map<int, std::size_t> claimOfCoin;
  std::unordered_map<int, TickPosition> previous;
  for (const SimulationRecord& record : records) {
    // Records without a point are skipped, so the next segment spans the gap.
    if (!record.point) continue;
    auto it = previous.find(record.playerID_client);
    const TickPosition here{*record.point, record.simTick};
    if (it == previous.end()) {
      previous.emplace(record.playerID_client, here);
      continue;
    }
    float reachedTime = 0.0f;
    if (Coin* coin = CheckCoinHit(world, it->second, here, reachedTime)) {
      const int coinID = static_cast<int>(coin->GetId());
      const CoinCompetitor claim{record.playerID_client, reachedTime, record.simTick, coinID};
      auto existing = claimOfCoin.find(coinID);
      if (existing == claimOfCoin.end()) {
        claimOfCoin.emplace(coinID, claims.size());
        claims.push_back(claim);
      } else if (claims[existing->second].playerTime > reachedTime) {
        // Overwriting in place keeps the order of first claim; an equal time leaves the earlier
        // claim standing.
        claims[existing->second] = claim;
      }
    }
    it->second = here;
  }
  return claims;
}

}  // namespace slugrace
