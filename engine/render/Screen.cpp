/*
 * Keeps one output size in file-level variables shared by every caller.
 */
#include "engine/render/Screen.h"

namespace engine {
namespace {
int gWidth = 720;
int gHeight = 1280;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::SetSize(int width, int height) {
  // One non-positive side rejects both, keeping the old pair.
  if (width <= 0 || height <= 0) return;
  gWidth = width;
  gHeight = height;
}

}  // namespace engine
