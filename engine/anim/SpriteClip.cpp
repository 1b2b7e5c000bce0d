/*
 * Maps cell numbers to pixel rectangles and playback times to frames, and reads and writes both
 * types as JSON. A time goes through FrameIndexAt to a position in `frames`, CellAt turns that
 * into a cell number, and CellRect turns a cell number into pixels.
 */
#include "engine/anim/SpriteClip.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

SpriteSheet::Rect SpriteSheet::CellRect(int index) const {
  if (index < 0 || index >= cellCount()) index = 0;
  const int w = cellWidth(), h = cellHeight();
  const int col = columns > 0 ? index % columns : 0;
  const int rowFromTop = columns > 0 ? index / columns : 0;
  // Rows count from the top but y grows upwards, hence the flip. In a 400 × 200 sheet of 4 × 2
  // cells, index 1 gives y = (2 - 1 - 0) * 100 = 100 and index 5 gives y = 0.
  return {col * w, (rows - 1 - rowFromTop) * h, w, h};
}

std::size_t SpriteFrameClip::FrameIndexAt(float seconds) const {
  // The negated comparisons also catch NaN, which gives frame 0.
  if (frames.empty() || !(frameRate > 0.0f) || !(seconds > 0.0f)) return 0;
  const double f = std::floor(static_cast<double>(seconds) * frameRate);
  const auto n = frames.size();
  // With 4 frames at 12 per second, 0.5 s gives f = 6: a loop shows 6 mod 4 = 2, a one-shot holds
  // 3.
  if (f >= static_cast<double>(n)) {
    if (!loop) return n - 1;
    return static_cast<std::size_t>(std::fmod(f, static_cast<double>(n)));
  }
  return static_cast<std::size_t>(f);
}

int SpriteFrameClip::CellAt(float seconds) const {
  if (frames.empty()) return -1;
  return frames[FrameIndexAt(seconds)];
}

void to_json(nlohmann::json& j, const SpriteSheet& s) {
  j = {{"texture", s.texture}, {"width", s.width},     {"height", s.height},
       {"columns", s.columns}, {"rows", s.rows},       {"pixelsPerUnit", s.pixelsPerUnit}};
}

void from_json(const nlohmann::json& j, SpriteSheet& s) {
  s.texture = j.value("texture", std::string());
  s.width = j.value("width", 0);
  s.height = j.value("height", 0);
  // At least one column and row, so cell 0 exists for CellRect to fall back on.
  s.columns = std::max(1, j.value("columns", 1));
  s.rows = std::max(1, j.value("rows", 1));
  s.pixelsPerUnit = j.value("pixelsPerUnit", 100.0f);
}

void to_json(nlohmann::json& j, const SpriteFrameClip& c) {
  j = {{"name", c.name}, {"frames", c.frames}, {"frameRate", c.frameRate}, {"loop", c.loop}};
}

void from_json(const nlohmann::json& j, SpriteFrameClip& c) {
  c.name = j.value("name", std::string());
  c.frames = j.value("frames", std::vector<int>{});
  c.frameRate = j.value("frameRate", 12.0f);
  c.loop = j.value("loop", true);
}

}  // namespace engine
