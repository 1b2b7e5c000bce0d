#pragma once
// A finger drawing in tests: the recorded strokes along the shipped tracks, and a steady drag
// along a route that lifts at its end, one frame per step, as a player's finger would.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/math/Vector.h"

namespace slugrace::testing {

// The stroke of `track` ("garden_1", "garden_2") in world units.
inline std::vector<engine::Vector2> StrokeRoute(const std::string& track) {
  std::ifstream in(std::string(SLUGRACE_SOURCE_DIR) + "/tests/race/round/data/strokes.json");
  const auto j = nlohmann::json::parse(in);
  std::vector<engine::Vector2> out;
  for (const auto& p : j.at(track)) out.push_back({p["x"].get<float>(), p["y"].get<float>()});
  return out;
}

// The finger runs along `route` at a steady pace for `seconds`, then lifts; `toScreen` maps a
// route point to the screen (none: the points are screen points already).
inline void DragAlong(engine::Runtime& runtime, const std::vector<engine::Vector2>& route, float seconds,
                      const std::function<engine::Vector2(engine::Vector2)>& toScreen = {},
                      float dt = 1.0f / 60.0f) {
  auto screen = [&](engine::Vector2 p) { return toScreen ? toScreen(p) : p; };
  float length = 0;
  for (std::size_t i = 1; i < route.size(); ++i) length += (route[i] - route[i - 1]).magnitude();
  auto& in = engine::Input::Main();
  in.PointerDown(0, screen(route[0]));
  runtime.Frame(dt);
  const float step = length / (seconds / dt);
  float along = 0;
  std::size_t seg = 1;
  while (seg < route.size()) {
    along += step;
    while (seg < route.size() && along > (route[seg] - route[seg - 1]).magnitude()) {
      along -= (route[seg] - route[seg - 1]).magnitude();
      ++seg;
    }
    if (seg >= route.size()) break;
    const engine::Vector2 d = route[seg] - route[seg - 1];
    in.PointerMove(0, screen(route[seg - 1] + d * (along / d.magnitude())));
    runtime.Frame(dt);
  }
  in.PointerMove(0, screen(route.back()));
  runtime.Frame(dt);
  in.PointerUp(0, screen(route.back()));
  runtime.Frame(dt);
}

}  // namespace slugrace::testing
