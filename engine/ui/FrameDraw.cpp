/*
 * The order of calls is the layering: each pass draws over the ones before it.
 */
#include "engine/ui/FrameDraw.h"

#include "engine/render/SceneRendering.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DebugOverlay.h"

namespace engine {

void DrawFrame(Renderer& renderer) {
  SceneRendering::RenderCameras(renderer);
  UIEventSystem::Main().Render(renderer);
  DebugOverlay::Render(renderer);
}

}  // namespace engine
