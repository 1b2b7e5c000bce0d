// slugrace_mapcontent SOURCE.json OUT.json: the single-player map's content from its source.
// The layout is copied; every race bot's route (world points along a level's track) is walked
// at an even pace for its set seconds, sampled like a finger, shifted sideways by its offset,
// and encoded with the bot's slug as a trace text, the form the race reads.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "model/GameData.h"
#include "model/PlayerTraceInput.h"
#include "model/SlugData.h"
#include "screens/map/MapContent.h"

using engine::Vector2;
using slugrace::json_io::FromJson;
using slugrace::json_io::Json;

namespace {

constexpr float kSampleTime = 0.05f;  // the drawing input's sampling at accuracy 1

std::vector<Vector2> ReadRoute(const Json& points) {
  std::vector<Vector2> out;
  for (const auto& p : points) out.push_back({p.at("x").get<float>(), p.at("y").get<float>()});
  return out;
}

// Even pace along the route, one sample per kSampleTime, each shifted `offset` to the left.
std::vector<Vector2> Walk(const std::vector<Vector2>& route, float seconds, float offset) {
  float length = 0.0f;
  for (std::size_t i = 1; i < route.size(); ++i) length += (route[i] - route[i - 1]).magnitude();
  const int samples = std::max(3, static_cast<int>(std::lround(seconds / kSampleTime)));
  std::vector<Vector2> out;
  for (int k = 0; k <= samples; ++k) {
    float along = length * static_cast<float>(k) / static_cast<float>(samples);
    std::size_t seg = 1;
    while (seg + 1 < route.size() && along > (route[seg] - route[seg - 1]).magnitude()) {
      along -= (route[seg] - route[seg - 1]).magnitude();
      ++seg;
    }
    const Vector2 d = route[seg] - route[seg - 1];
    const float len = d.magnitude();
    const Vector2 dir = len > 0.0f ? d / len : Vector2{0.0f, 1.0f};
    const Vector2 at = route[seg - 1] + dir * std::min(along, len);
    out.push_back(at + Vector2{-dir.y, dir.x} * offset);
  }
  return out;
}

// The river of the map picture (tools/art draws it with the same curve, in picture pixels with y
// down, 32 to a unit): two solid outlines, one each side of the bridge, a little inside the banks.
std::vector<slugrace::MapObstacleOutlineContent> RiverOutlines(const Json& river) {
  const float halfWidth = river.value("halfWidth", 30.0f);
  const float gap = river.value("bridgeHalfGap", 42.0f);
  const float W = 1024, H = 768, ppu = 32;
  auto centre = [](float x) { return 250 + 100 * std::sin(x * 0.007f) + 34 * std::sin(x * 0.019f + 1); };
  auto pathX = [](float y) { return 512 + 140 * std::sin(y * 0.008f); };
  float crossY = 0, best = 1e9f;
  for (int y = 0; y < static_cast<int>(H) / 2; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    const float d = std::fabs(py - centre(pathX(py)));
    if (d < best) best = d, crossY = py;
  }
  const float bridgeX = pathX(crossY);
  auto world = [&](float x, float y) { return Vector2{x / ppu - W / ppu / 2, H / ppu / 2 - y / ppu}; };
  auto piece = [&](float x0, float x1) {
    slugrace::MapObstacleOutlineContent o;
    const int steps = std::max(2, static_cast<int>((x1 - x0) / 16.0f));
    for (int i = 0; i <= steps; ++i) {
      const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(steps);
      o.points.push_back(world(x, centre(x) + halfWidth));
    }
    for (int i = steps; i >= 0; --i) {
      const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(steps);
      o.points.push_back(world(x, centre(x) - halfWidth));
    }
    return o;
  };
  return {piece(-8.0f, bridgeX - gap), piece(bridgeX + gap, W + 8.0f)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: slugrace_mapcontent SOURCE.json OUT.json\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "slugrace_mapcontent: cannot read %s\n", argv[1]);
    return 1;
  }
  const Json source = Json::parse(in, nullptr, false);
  if (source.is_discarded()) {
    std::fprintf(stderr, "slugrace_mapcontent: %s is not JSON\n", argv[1]);
    return 1;
  }
  if (!slugrace::GameData::IsLoaded()) {
    std::fprintf(stderr, "slugrace_mapcontent: the game data did not load (set SLUGRACE_ASSETS_DIR)\n");
    return 1;
  }
  slugrace::MapSceneContent content = FromJson<slugrace::MapSceneContent>(source);
  if (source.contains("river")) content.obstacleOutlines = RiverOutlines(source.at("river"));
  const Json& routes = source.at("routes");
  const Json& buildings = source.at("buildings");
  for (std::size_t b = 0; b < content.buildings.size(); ++b) {
    const Json& race = buildings[b].value("race", Json());
    if (race.is_null()) continue;
    slugrace::SinglePlayerRaceData data;
    data.levelID = race.at("levelID").get<int>();
    data.ShowPreview();
    for (const Json& botSource : race.at("bots")) {
      auto bot = std::make_shared<slugrace::BotData>(FromJson<slugrace::BotData>(botSource));
      bot->UpdatePreview();
      bot->UpdateColor();
      const std::string routeName = botSource.at("route").get<std::string>();
      if (!routes.contains(routeName)) {
        std::fprintf(stderr, "slugrace_mapcontent: no route %s\n", routeName.c_str());
        return 1;
      }
      const std::vector<Vector2> points = Walk(ReadRoute(routes.at(routeName)), botSource.at("seconds").get<float>(),
                                               botSource.value("offset", 0.0f));
      auto slug = std::make_shared<slugrace::SlugData>(
          slugrace::SlugData::FromPack(bot->headSkinID, bot->bodySkinID, bot->screamID, bot->colorID));
      slug->slugName = bot->botName;
      const slugrace::PlayerTraceInput trace(points, static_cast<int>(points.size()) - 4, 1.0f, kSampleTime, slug,
                                             slugrace::GameData::Settings());
      data.raceBots.emplace_back(bot, trace.SerializePlayerInput(false));
    }
    content.buildings[b].race = data;
  }
  std::ofstream out(argv[2]);
  out << slugrace::json_io::ToJsonText(content, 1) << "\n";
  if (!out) {
    std::fprintf(stderr, "slugrace_mapcontent: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("wrote %s: %zu buildings\n", argv[2], content.buildings.size());
  return 0;
}
