#pragma once
// What the world map hub rests in, and so what a press does there.
#include <cstdint>

namespace slugrace {

enum class WorldMapState : std::int32_t {
  Home = 0,
  EventInfo = 1,
  JoinMatch = 2,
  CreateOnlineMatch = 3,
  OnlineMatchSettings = 4,
  CreateLocalMatch = 5,
  LocalMatchSettings = 6,
  Transitioning = 7,
};

}  // namespace slugrace
