#pragma once

namespace slugrace {

// The map and the two seeds of one round.
struct MapInfo {
  int mapID = 0;
  int mapSeed = 0;
  int coinSeed = 0;

  MapInfo() = default;
  MapInfo(int mapID_, int mapSeed_, int coinSeed_) : mapID(mapID_), mapSeed(mapSeed_), coinSeed(coinSeed_) {}
  bool operator==(const MapInfo&) const = default;
};

}  // namespace slugrace
