// The picture families the generator draws; each writes its files through the writer.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/art/Paint.h"

namespace slugrace::art {

void DrawSlugs(Writer& out);
void DrawEggs(Writer& out);
void DrawItems(Writer& out);
void DrawEnemies(Writer& out);
void DrawDeco(Writer& out);
void DrawTrackArt(Writer& out);
void DrawWorlds(Writer& out);
void DrawUi(Writer& out);
void DrawScreens(Writer& out);

// Seamless ground textures, shared with the track-picture renderer.
Rgba GrassAt(V2 p, float scale, std::uint32_t seed, int period, int frame);
Rgba TrackAt(V2 p, float scale, std::uint32_t seed, int period);
Rgba OffroadAt(V2 p, float scale, std::uint32_t seed, int period);

// The colours of a world's ground and of its tracks.
struct GroundTheme {
  Rgba ground, patch, tuft, track, trackShade, rim;
};
// garden, desert or night; false for any other name.
bool ThemeNamed(const std::string& name, GroundTheme* theme);
// Flat cartoon ground (soft-edged patches, sparse swaying tufts) and track surface (sparse pebbles);
// unitPx is the pixels of one world unit, which sets the size of the detail.
Rgba FlatGroundAt(V2 p, const GroundTheme& theme, float unitPx, int frame);
Rgba FlatTrackAt(V2 p, const GroundTheme& theme, float unitPx);

struct TrackRenderOptions {
  float pixelsPerUnit = 50;
  float margin = 1.5f;    // world units of grass around the outline's bounds
  float border = 0.18f;   // world units of kerb along every edge
  int frames = 4;         // distinct pictures for the four animation frames; fewer repeat (1 2 1 2)
  std::string theme = "garden";  // ground and track colours: garden, desert or night
};
// Draws a level's track picture from its outline paths (outer counter-clockwise, holes clockwise,
// world units, y up). Writes <base>_1..N.png (the animation frames, N = frames), <base>_mask.png (the track
// shape, white on transparent), <base>_preview.png (a small copy for lists) and <base>.json (where
// the picture sits in the world). Returns false with a message on bad input.
bool RenderTrack(const nlohmann::json& level, const TrackRenderOptions& opt, const std::filesystem::path& base,
                 std::string* error);

}  // namespace slugrace::art
