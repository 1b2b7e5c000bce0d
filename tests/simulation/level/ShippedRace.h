#pragma once
// A race on a shipped track as the game runs it: the content's own GameData settings, the
// level built from its file with enemies and coins, and slugs along the road route of
// data/routes.json, each a little off the middle and at its own pace. The benchmarks and the
// pinned-race tests share it, so what is measured is what is pinned.
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/GameData.h"
#include "model/MData.h"
#include "simulation/level/LevelManager.h"
#include "tests/simulation/SimFixture.h"

namespace slugrace::testing {

inline const char* const kShippedTracks[] = {"garden_1", "garden_2", "garden_3", "desert_1", "desert_2",
                                              "desert_3", "night_1",  "night_2",  "night_3"};

struct ShippedContent {
  std::shared_ptr<MData> data;
  GameSettings settings;  // as the game uses them after start-up
  nlohmann::json routes;

  ShippedContent() {
    const std::string assets = GameData::AssetsDir();
    std::string error;
    data = MData::LoadFile(assets + "/GameData.json", assets, &error);
    if (!data) throw std::runtime_error(error);
    settings = data->gameSettings;
    settings.slugTraceSpeedCapRuntime = settings.slugTraceSpeedModifierCurve.Evaluate(1000.0f);
    std::ifstream in(assets + "/../tests/simulation/level/data/routes.json");
    routes = nlohmann::json::parse(in);
  }
  static const ShippedContent& Get() {
    static const ShippedContent content;
    return content;
  }
  MLevel Level(const std::string& track) const {
    std::string error;
    auto level = MLevel::LoadFile(GameData::AssetsDir() + "/levels/" + track + ".json", &error);
    if (!level) throw std::runtime_error(error);
    return *level;
  }
  std::vector<engine::Vector2> Route(const std::string& track) const {
    std::vector<engine::Vector2> out;
    for (const auto& p : routes.at(track)) out.push_back({p["x"].get<float>(), p["y"].get<float>()});
    return out;
  }
};

// The route moved sideways by `lateral`, along each point's local normal.
inline std::vector<engine::Vector2> ShiftedRoute(const std::vector<engine::Vector2>& route, float lateral) {
  std::vector<engine::Vector2> shifted;
  for (std::size_t k = 0; k < route.size(); ++k) {
    const engine::Vector2 a = route[k > 0 ? k - 1 : k], b = route[k + 1 < route.size() ? k + 1 : k];
    const engine::Vector2 d = (b - a).normalized();
    shifted.push_back(route[k] + engine::Vector2{-d.y, d.x} * lateral);
  }
  return shifted;
}

struct ShippedRace {
  std::unique_ptr<Race> race = std::make_unique<Race>();
  std::unique_ptr<LevelManager> level;

  ShippedRace(const MLevel& l, const std::vector<engine::Vector2>& route, int slugs, MapInfo info = {303, 1234, 5678}) {
    const ShippedContent& c = ShippedContent::Get();
    race->settings = c.settings;
    race->match.matchType = MatchType::Online;
    level = std::make_unique<LevelManager>(race->world, race->settings, *c.data);
    level->BuildLevel(l, info, true);
    level->StartSimulation();
    for (int i = 1; i <= slugs; ++i) {
      const auto shifted = ShiftedRoute(route, 0.12f * static_cast<float>((i % 5) - 2));
      race->AddPlayer(i, ManualTrace(shifted, 2.0f + 0.1f * static_cast<float>(i % 8), LevelOneSlug(),
                                     static_cast<int>(shifted.size()) - 4));
    }
  }
  ~ShippedRace() {
    level.reset();  // its colliders live in the race's world
    race.reset();
  }
  bool Run() {
    return race->manager.SimulateRace(race->match, race->match.players, 5, level->GetEnemies(), level->Coins(), true,
                                      false);
  }
};

// FNV-1a of a text: a short stand-in for a whole simulation text in a pinned table.
inline std::uint64_t TextHash(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace slugrace::testing
