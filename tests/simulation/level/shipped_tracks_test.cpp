// Every shipped track: its file loads and validates, every template it names exists, its
// outline keeps the orientation convention, it builds the same from the same seeds, and an
// 8-slug race along its road (routes in data/routes.json) runs to a winner with its enemies.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/geometry/Polygon.h"
#include "model/MData.h"
#include "simulation/SimFixture.h"
#include "simulation/level/LevelManager.h"

namespace slugrace {
namespace {

using engine::Vector2;

const std::string kAssets = std::string(SLUGRACE_SOURCE_DIR) + "/assets";

std::shared_ptr<MData> Content() {
  static std::shared_ptr<MData> content = [] {
    std::string error;
    auto c = MData::LoadFile(kAssets + "/GameData.json", kAssets, &error);
    EXPECT_TRUE(c) << error;
    return c;
  }();
  return content;
}

nlohmann::json Routes() {
  std::ifstream in(std::string(SLUGRACE_SOURCE_DIR) + "/tests/simulation/level/data/routes.json");
  return nlohmann::json::parse(in);
}

struct Track {
  std::string name;
  MLevel level;
};

std::vector<Track> ShippedTracks() {
  std::vector<Track> out;
  for (const char* world : {"garden", "desert", "night"})
    for (int n = 1; n <= 3; ++n) {
      const std::string name = std::string(world) + "_" + std::to_string(n);
      std::string error;
      auto level = MLevel::LoadFile(kAssets + "/levels/" + name + ".json", &error);
      EXPECT_TRUE(level) << error;
      if (level) out.push_back({name, *level});
    }
  return out;
}

TEST(ShippedTracks, EveryMapOfTheContentHasAValidLevel) {
  auto content = Content();
  ASSERT_TRUE(content);
  int shipped = 0;
  for (const auto& world : content->contentWorlds)
    for (const auto& map : world.maps) {
      const auto* entry = [&]() -> const LevelAssetsCatalog* {
        for (const auto& e : content->levelsCatalog.levels)
          if (e.backendID == map.id) return &e;
        return nullptr;
      }();
      ASSERT_NE(entry, nullptr) << map.name;
      EXPECT_TRUE(entry->level) << map.name << " (" << entry->levelFile << ")";
      ++shipped;
    }
  EXPECT_GE(shipped, 6);
}

TEST(ShippedTracks, FilesNameKnownTemplatesAndKeepTheOrientation) {
  const auto known = LevelTemplates::Names();
  for (const Track& t : ShippedTracks()) {
    engine::Paths paths;
    for (const auto& p : t.level.trackOutline) paths.emplace_back(p.begin(), p.end());
    EXPECT_FALSE(engine::CheckOrientation(paths).has_value()) << t.name;
    std::function<void(const RandomizedAlternatives&)> check = [&](const RandomizedAlternatives& g) {
      for (const auto& e : g.spawnableElements)
        for (const auto& ref : {e.spawnSuccessGroup, e.alternativeGroup}) {
          if (!ref.empty()) {
            EXPECT_NE(std::find(known.begin(), known.end(), ref), known.end()) << t.name << ": " << ref;
          }
        }
    };
    for (const auto& g : t.level.spawners) check(g);
    for (const auto& o : t.level.obstacles)
      EXPECT_NE(LevelTemplates::FindObstacleKind(o.ID), nullptr) << t.name << " obstacle " << o.ID;
    // The finish can be reached from the start on the road.
    EXPECT_TRUE(engine::ContainsPoint(paths, t.level.startElements[0].position.xy())) << t.name;
    EXPECT_TRUE(engine::ContainsPoint(paths, t.level.endElements[0].position.xy())) << t.name;
  }
}

struct TrackRace {
  testing::Race race;
  LevelManager level;
  std::vector<PlayerDataRef> players;

  TrackRace(const MLevel& l, const nlohmann::json& route, MapInfo info, int slugs)
      : level(race.world, race.settings, *Content()) {
    race.match.matchType = MatchType::Online;
    level.BuildLevel(l, info, true);
    level.StartSimulation();
    std::vector<Vector2> points;
    for (const auto& p : route) points.push_back({p["x"].get<float>(), p["y"].get<float>()});
    for (int i = 1; i <= slugs; ++i) {
      // Each slug a little off the middle of the road and at its own pace.
      std::vector<Vector2> shifted;
      const float lateral = 0.12f * static_cast<float>((i % 5) - 2);
      for (std::size_t k = 0; k < points.size(); ++k) {
        const Vector2 a = points[k > 0 ? k - 1 : k], b = points[k + 1 < points.size() ? k + 1 : k];
        Vector2 d = (b - a).normalized();
        shifted.push_back(points[k] + Vector2{-d.y, d.x} * lateral);
      }
      race.AddPlayer(i, testing::ManualTrace(shifted, 2.0f + 0.1f * static_cast<float>(i), testing::LevelOneSlug(),
                                             static_cast<int>(shifted.size()) - 4));
    }
  }
  bool Run() {
    return race.manager.SimulateRace(race.match, race.match.players, 5, level.GetEnemies(), level.Coins(), true,
                                     false);
  }
};

TEST(ShippedTracks, EveryTrackBuildsTheSameAndRacesToAWinner) {
  const auto routes = Routes();
  for (const Track& t : ShippedTracks()) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(routes.contains(t.name));
    {
      TrackRace a(t.level, routes[t.name], {1, 21, 22}, 1), b(t.level, routes[t.name], {1, 21, 22}, 1);
      EXPECT_EQ(a.level.CanonicalDump(), b.level.CanonicalDump());
      EXPECT_EQ(a.level.Coins().size(), 10u);
    }
    TrackRace r(t.level, routes[t.name], {1, 77, 78}, 8);
    ASSERT_TRUE(r.Run());
    EXPECT_TRUE(r.race.manager.RaceWinner().has_value());
    EXPECT_GE(r.race.manager.PlayersArriveOrder().size(), 2u);
    // Nothing on the road holds a slug for good: every stop ends with a release within the
    // longest hold (a chameleon's, restarted by a second catch) or is still that short when
    // the race ends.
    const int endTick = r.race.manager.CurrentTick();
    for (int i = 1; i <= 8; ++i) {
      // The tick the slug was stopped at, or -1 while it moves: a plain tick, because GCC cannot
      // follow an optional's engaged flag through this loop and warns on every read of it.
      int stoppedAt = -1;
      for (const auto& rec : r.race.EventsOf(i)) {
        ASSERT_GE(rec.simTick, 0);
        if (rec.RaceEvent() == RaceEvent::StoppedByEnemy && stoppedAt < 0) stoppedAt = rec.simTick;
        if (rec.RaceEvent() == RaceEvent::ReleasedByEnemy && stoppedAt >= 0) {
          EXPECT_LE(rec.simTick - stoppedAt, 1200) << "slug " << i;
          stoppedAt = -1;
        }
        if (rec.RaceEvent() == RaceEvent::DeathByObstacle) stoppedAt = -1;
      }
      if (stoppedAt >= 0) {
        EXPECT_LE(endTick - stoppedAt, 1200) << "slug " << i;
      }
    }
  }
}

TEST(ShippedTracks, TheTracksCarryTheirHazards) {
  int withMoles = 0, withChameleon = 0, withPuddles = 0, withStun = 0, withOffroad = 0;
  for (const Track& t : ShippedTracks()) {
    testing::Race race;
    LevelManager level(race.world, race.settings, *Content());
    level.BuildLevel(t.level, {1, 3, 4}, false);
    for (const BaseEnemy* e : level.enemies) {
      withMoles += dynamic_cast<const Mole_Enemy*>(e) != nullptr;
      withChameleon += dynamic_cast<const Chameleon_Enemy*>(e) != nullptr;
    }
    withPuddles += level.waterCollider != 0;
    withOffroad += level.TrackPaths().size() > t.level.trackOutline.size();
    for (const auto& o : level.obstacles) withStun += o.layer == SimLayers::Get().StunningObstacle;
  }
  EXPECT_GT(withMoles, 0);
  EXPECT_GT(withChameleon, 0);
  EXPECT_GT(withPuddles, 0);
  EXPECT_GT(withStun, 0);
  EXPECT_GT(withOffroad, 0);
}

}  // namespace
}  // namespace slugrace
