#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// A picture cut into equal cells. Cell rectangles are in picture pixels with the origin at the
// bottom-left; cells are numbered left to right from the top row down, so a 4 × 2 head sheet
// has running frames 0..3 in its upper half and screaming frames 4..7 in its lower half.
struct SpriteSheet {
  std::string texture;  // content path of the picture
  int width = 0, height = 0;
  int columns = 1, rows = 1;
  float pixelsPerUnit = 100.0f;

  struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
  };
  int cellCount() const { return columns * rows; }
  int cellWidth() const { return columns > 0 ? width / columns : 0; }
  int cellHeight() const { return rows > 0 ? height / rows : 0; }
  // The cell's rectangle; an index outside the sheet gives cell 0.
  Rect CellRect(int index) const;
};

// Frames of a sheet played at a frame rate.
struct SpriteFrameClip {
  std::string name;
  std::vector<int> frames;  // cell indices, in play order
  float frameRate = 12.0f;  // frames per second
  bool loop = true;

  float length() const { return frameRate > 0.0f ? static_cast<float>(frames.size()) / frameRate : 0.0f; }
  // Position in `frames` at `seconds` from the start: wraps when looping, else holds the last.
  std::size_t FrameIndexAt(float seconds) const;
  // The cell shown at `seconds`; -1 for a clip without frames.
  int CellAt(float seconds) const;
};

void to_json(nlohmann::json& j, const SpriteSheet& s);
void from_json(const nlohmann::json& j, SpriteSheet& s);
void to_json(nlohmann::json& j, const SpriteFrameClip& c);
void from_json(const nlohmann::json& j, SpriteFrameClip& c);

}  // namespace engine
