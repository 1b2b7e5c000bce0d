#pragma once
// The developer's start straight into a local match from the command line:
//   slugrace --local --players 2 --world 1 --track 2 [--attempts 3] [--rounds 1] [--tutorial]
// It builds the long-lived flow objects and the scenes a local match passes through, then
// starts the match on the chosen track.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SpriteAtlas;
class Renderer;
}

namespace slugrace {

class RaceMatch;

struct LocalMatchOptions {
  int players = 2;  // 2 to 4: a race needs two, and the palette has four colours
  int world = 1;
  int track = 1;
  int attempts = 3;  // 0: unlimited
  int rounds = 1;
  bool tutorial = false;  // the drawing tutorial before the first drawing
};

// Reads the options after "--local"; an error names the bad option. `args` are the program's
// arguments without its name; the ones not about the local match are left in `rest`.
std::optional<LocalMatchOptions> ParseLocalMatchArgs(const std::vector<std::string>& args,
                                                     std::vector<std::string>& rest, std::string* error);

// The match the options describe, its players built as the hub builds them: "PLAYER1", ...,
// client ids from 0, each with a slug in palette colour (i mod 4) + 1, so no two share one.
std::shared_ptr<RaceMatch> BuildLocalMatch(const LocalMatchOptions& options, int mapId);

// The map id of a world's track (1-based), from the game data; none when there is no such track.
std::optional<int> MapIdOf(int world, int track);

// Makes the game-flow object, registers the scenes and loads the race. False with a reason
// when the content is not there or the track does not exist.
bool StartLocalMatch(const LocalMatchOptions& options, const engine::SpriteAtlas* atlas, engine::Renderer* renderer,
                     std::string* error);

}  // namespace slugrace
