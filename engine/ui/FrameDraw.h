#pragma once
// Draws one whole frame the way the game's window does: every camera of the scene, then the
// canvases of the main event system, then the debug overlay. Headless runs and tests call it
// after Runtime::Frame to get the same picture as the window (then Present, ReadPixel, SavePNG).
namespace engine {

class Renderer;

void DrawFrame(Renderer& renderer);

}  // namespace engine
