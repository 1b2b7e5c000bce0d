// Races on every track of the shipped worlds with 2, 4 and 8 slugs whose strokes come from a fixed seed; the
// SHA-256 of each simulation text is pinned in data/golden_tracks.txt. Every device of a match
// must compute the same race, so a compiler that contracts a multiply-add or reorders a sum
// shows here. CI runs this target under gcc and clang.
//
// After a deliberate change of what a race computes, rewrite the pins with
//   SLUGRACE_UPDATE_GOLDEN=1 build/release/tests/tests_simulation_golden
// and say why in the commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "engine/math/Mathf.h"
#include "model/MData.h"
#include "model/RaceEvent.h"
#include "model/codec/SimulationText.h"
#include "simulation/BaseEnemy.h"
#include "simulation/SimFixture.h"
#include "simulation/level/LevelManager.h"

namespace slugrace {
namespace {

using engine::Vector2;

const std::string kAssets = std::string(SLUGRACE_SOURCE_DIR) + "/assets";
const std::string kPins = std::string(SLUGRACE_SOURCE_DIR) + "/tests/simulation/data/golden_tracks.txt";
const std::string kRoutes = std::string(SLUGRACE_SOURCE_DIR) + "/tests/simulation/level/data/routes.json";

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr), 1);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// std::mt19937's output is fixed by the standard, unlike the library's distributions, so the
// strokes are the same under every compiler.
float Unit(std::mt19937& rng) { return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f); }
float Between(std::mt19937& rng, float lo, float hi) { return lo + (hi - lo) * Unit(rng); }

// The surveyed road of a track; none for a track nobody has routed yet (which fails: a new
// track needs its pins).
std::vector<Vector2> RouteOf(const std::string& name, const nlohmann::json& routes) {
  std::vector<Vector2> points;
  if (!routes.contains(name)) return points;
  for (const auto& p : routes[name]) points.push_back({p["x"].get<float>(), p["y"].get<float>()});
  return points;
}

struct GoldenRace {
  testing::Race race;
  LevelManager level;

  GoldenRace(const MData& content, const MLevel& l, int mapID, const std::vector<Vector2>& route, int slugs)
      : level(race.world, race.settings, content) {
    race.settings = content.gameSettings;
    race.settings.OnRaceDivisorChange();
    race.match.matchType = MatchType::Online;
    level.BuildLevel(l, {mapID, 1000 + mapID * 7 + slugs, 2000 + mapID * 3 + slugs}, true);
    level.StartSimulation();
    std::mt19937 rng(static_cast<std::uint32_t>(mapID * 100 + slugs));
    for (int i = 1; i <= slugs; ++i) {
      // Each stroke keeps its own side of the road with a wobble, at its own pace.
      const float side = Between(rng, -0.3f, 0.3f);
      std::vector<Vector2> stroke;
      for (std::size_t k = 0; k < route.size(); ++k) {
        const Vector2 a = route[k > 0 ? k - 1 : k], b = route[k + 1 < route.size() ? k + 1 : k];
        const Vector2 d = (b - a).normalized();
        const float lateral = side + Between(rng, -0.06f, 0.06f);
        stroke.push_back(route[k] + Vector2{-d.y, d.x} * lateral);
      }
      auto slug = testing::LevelOneSlug();
      slug->speedLevel = 1 + static_cast<int>(rng() % 8);
      slug->vigorLevel = 1 + static_cast<int>(rng() % 8);
      slug->willLevel = 1 + static_cast<int>(rng() % 8);
      slug->enduranceLevel = 1 + static_cast<int>(rng() % 8);
      const float pace = Between(rng, 1.6f, 2.6f);
      race.AddPlayer(i, testing::ManualTrace(stroke, pace, slug, static_cast<int>(stroke.size()) - 4), slug);
    }
  }

  // The simulation text, or a marker a pin can never equal.
  std::string Run() {
    if (!race.manager.SimulateRace(race.match, race.match.players, 5, level.GetEnemies(), level.Coins(), true, false))
      return "RACE FAILED";
    return race.manager.SerializeSimulation();
  }
};

std::map<std::string, std::string> ReadPins() {
  std::map<std::string, std::string> pins;
  std::ifstream in(kPins);
  std::string key, hash;
  while (in >> key >> hash) pins[key] = hash;
  return pins;
}

TEST(GoldenTracks, EveryShippedTrackRacesToItsPinnedHash) {
  std::string error;
  auto content = MData::LoadFile(kAssets + "/GameData.json", kAssets, &error);
  ASSERT_TRUE(content) << error;
  std::ifstream routesFile(kRoutes);
  const auto routes = nlohmann::json::parse(routesFile);

  const bool update = std::getenv("SLUGRACE_UPDATE_GOLDEN") != nullptr;
  auto pins = ReadPins();
  std::map<std::string, std::string> computed;
  // The tracks of the worlds, the ones players race on.
  std::vector<const LevelAssetsCatalog*> shipped;
  for (const auto& world : content->contentWorlds)
    for (const auto& map : world.maps)
      for (const auto& e : content->levelsCatalog.levels)
        if (e.backendID == map.id) shipped.push_back(&e);
  ASSERT_GE(shipped.size(), 9u);
  for (const LevelAssetsCatalog* e : shipped) {
    const LevelAssetsCatalog& entry = *e;
    ASSERT_TRUE(entry.level) << entry.levelFile;
    std::string name = entry.levelFile.substr(entry.levelFile.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    const auto route = RouteOf(name, routes);
    ASSERT_GE(route.size(), 8u) << name << " has no route to race along";
    for (int slugs : {2, 4, 8}) {
      const std::string key = name + "/" + std::to_string(slugs);
      SCOPED_TRACE(key);
      GoldenRace race(*content, *entry.level, entry.backendID, route, slugs);
      const std::string text = race.Run();
      ASSERT_NE(text, "RACE FAILED");
      ASSERT_FALSE(text.empty());
      // A pin is only worth something for a race that went the distance.
      EXPECT_TRUE(race.race.manager.RaceWinner().has_value());
      EXPECT_GE(race.race.manager.PlayersArriveOrder().size(), 1u);
      if (slugs == 8) {
        // Nothing from one race may leak into the next.
        GoldenRace again(*content, *entry.level, entry.backendID, route, slugs);
        EXPECT_EQ(again.Run(), text);
      }
      computed[key] = Sha256Hex(text);
    }
  }
  if (update) {
    std::ofstream out(kPins);
    for (const auto& [key, hash] : computed) out << key << ' ' << hash << '\n';
    pins = computed;
  }
  for (const auto& [key, hash] : computed) {
    auto it = pins.find(key);
    ASSERT_NE(it, pins.end()) << key << " has no pin in " << kPins;
    EXPECT_EQ(hash, it->second) << key << ": the race computed differently";
  }
  EXPECT_EQ(pins.size(), computed.size()) << "pins for a track that is no longer shipped";
}

// What a simulation text can carry of a fact: points in thousandths (one that rounds to the
// origin reads as none) and a missing reference as 0.
SimulationRecord AsWritten(const SimulationRecord& r) {
  SimulationRecord out = r;
  out.refID = r.refID.value_or(0);
  if (r.point) {
    const Vector2 p{engine::Mathf::RoundHalfEven(r.point->x * 1000.0f) / 1000.0f,
                    engine::Mathf::RoundHalfEven(r.point->y * 1000.0f) / 1000.0f};
    out.point = p.x == 0.0f && p.y == 0.0f ? std::nullopt : std::optional<Vector2>(p);
  }
  return out;
}

// Every device plays the text read back, so reading and writing again must give the same text,
// on races with coins taken and left and with the tracks' creatures, and the facts read must be
// the computed ones as far as the text holds them.
TEST(GoldenTracks, EveryShippedTrackRaceReadsBackToTheSameText) {
  std::string error;
  auto content = MData::LoadFile(kAssets + "/GameData.json", kAssets, &error);
  ASSERT_TRUE(content) << error;
  std::ifstream routesFile(kRoutes);
  const auto routes = nlohmann::json::parse(routesFile);
  int racesWithCoinsTaken = 0, racesWithCoinsLeft = 0, racesWithCreatures = 0, refsOfZero = 0;
  for (const auto& world : content->contentWorlds)
    for (const auto& map : world.maps)
      for (const auto& entry : content->levelsCatalog.levels) {
        if (entry.backendID != map.id || !entry.level) continue;
        std::string name = entry.levelFile.substr(entry.levelFile.rfind('/') + 1);
        name = name.substr(0, name.rfind('.'));
        for (int slugs : {2, 8}) {
          SCOPED_TRACE(name + "/" + std::to_string(slugs));
          GoldenRace race(*content, *entry.level, entry.backendID, RouteOf(name, routes), slugs);
          const std::string text = race.Run();
          ASSERT_NE(text, "RACE FAILED");
          const SimulationData read = SimulatorSerializerHelper::DecodeSimulationText(text);
          EXPECT_EQ(SimulatorSerializerHelper::SerializeSimulation(read), text);

          std::vector<SimulationRecord> computed = race.race.manager.GetSimulationData().recordedPoints;
          std::stable_sort(computed.begin(), computed.end(),
                           [](const SimulationRecord& a, const SimulationRecord& b) { return a.simTick < b.simTick; });
          ASSERT_EQ(read.recordedPoints.size(), computed.size());
          int taken = 0;
          bool creatures = false;
          for (std::size_t i = 0; i < computed.size(); ++i) {
            EXPECT_EQ(read.recordedPoints[i], AsWritten(computed[i])) << "fact " << i;
            taken += computed[i].raceEvent == static_cast<int>(RaceEvent::CoinColleted);
            creatures |= computed[i].raceEvent == BaseEnemy::kStartEventId && !computed[i].point;
            refsOfZero += computed[i].refID == 0;
          }
          racesWithCoinsTaken += taken > 0;
          racesWithCoinsLeft += taken < static_cast<int>(race.level.Coins().size());
          racesWithCreatures += creatures;
        }
      }
  // The tracks must give the cases that matter, or this proves little.
  EXPECT_GT(racesWithCoinsTaken, 0);
  EXPECT_GT(racesWithCoinsLeft, 0);
  EXPECT_GT(racesWithCreatures, 0);
  EXPECT_GT(refsOfZero, 0) << "a reference of 0 (a real coin or slug id) must be among the facts";
}

}  // namespace
}  // namespace slugrace
