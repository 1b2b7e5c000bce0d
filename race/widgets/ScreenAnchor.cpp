/*
 * Works out an anchor point in screen pixels, passes it through the camera and makes the result
 * the object's world position, at z 0; without a camera the object stays where it is.
 */
#include "race/widgets/ScreenAnchor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "race/widgets/InterfaceUtilities.h"

namespace slugrace {

void RectTransformToTransformConverterPosition::Place() {
  engine::CameraComponent* cam = camera ? camera : engine::CameraComponent::main();
  if (!cam) return;
  // Brings the camera up to date with its transform before ScreenToWorld uses it.
  cam->SyncFromTransform();
  const engine::Vector2 screen = AnchoredScreenPoint(engine::Screen::width(), engine::Screen::height(),
                                                     screenPositionXToAnchor, fromEndOfScreen);
  const engine::Vector2 world = cam->camera.ScreenToWorld(screen);
  transform()->SetPosition({world.x, world.y, 0.0f});
}

}  // namespace slugrace
