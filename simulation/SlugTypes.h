#pragma once
#include <cstdint>

namespace slugrace {

// The ground under a slug.
enum class TerrainType : std::int32_t { Track = 0, OffRoad = 1, Water = 2 };

// What a slug's stamina did in one tick; the stats display colours follow it.
enum class StaminaConsumptionLevel : std::int32_t { Recharging = 0, NoConsume = 1, Low = 2, Medium = 3, High = 4 };

}  // namespace slugrace
