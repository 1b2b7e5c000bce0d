#pragma once
// The output's size in pixels, for game code that reads the screen's shape (aspect rules,
// letterboxing) before anything is drawn. The renderer keeps it current; headless runs get
// their frame size; tests may set it.
namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static float aspect() { return height() > 0 ? static_cast<float>(width()) / static_cast<float>(height()) : 1.0f; }
  static void SetSize(int width, int height);
};

}  // namespace engine
