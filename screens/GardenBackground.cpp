/*
 * Builds the scene behind the menus out of separate game objects: a grid of grass tiles, seven
 * decorations and a main camera. AddSprite creates each picture object with its renderer, and
 * AnimateFourFrames then adds a component holding the four frames of the same sheet. The camera is
 * built on its own, and neither build function needs the other to have run.
 */
#include "screens/GardenBackground.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SceneRendering.h"
#include "race/FourFrameAnimations.h"
#include "screens/ScreenArt.h"

namespace slugrace {

using engine::Vector3;

namespace {

engine::SpriteRenderer* AddSprite(const char* name, Vector3 at, const engine::Sprite& sprite, int order,
                                  const char* layer = "Default") {
  engine::GameObject* g = engine::GameObject::Create(name);
  g->transform()->SetLocalPosition(at);
  auto* r = g->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->SetSortingLayerName(layer);
  r->sortingOrder = order;
  return r;
}

}  // namespace

// Four frames of a sheet, stepping with the beat.
void AnimateFourFrames(engine::SpriteRenderer* r, const std::string& file) {
  auto* anim = r->gameObject()->AddComponent<FourFramesAnimations>();
  anim->renderer2D = r;
  anim->useBaseColors = false;  // the art keeps its own colours
  // Sheet frames are named from 1 while the array counts from 0, so frames[0] takes frame1 and
  // frames[3] takes frame4.
  for (int f = 0; f < 4; ++f) anim->frames[static_cast<std::size_t>(f)] = ScreenArt::Get(file, "frame" + std::to_string(f + 1));
}

// The menu's garden: grass, a few trees and flowers.
void BuildGardenBackground() {
  const engine::Sprite grass = ScreenArt::Get("track/grass.png", "frame1");
  // Tiles are spaced by the sprite's own width, for rows as well as columns, so the tile is taken
  // to be square. Without valid art the spacing is 2.56, which puts the tiles within 12.8 units of
  // the middle across and 7.68 up and down.
  const float step = grass.valid() ? grass.size().x : 2.56f;
  // Wide enough for a window twice as wide as high.
  for (float x = -5 * step; x <= 5 * step; x += step)
    for (float y = -3 * step; y <= 3 * step; y += step) {
      auto* r = AddSprite("Grass", {x, y, 0}, grass, -100);
      AnimateFourFrames(r, "track/grass.png");
    }
  const struct {
    const char* file;
    Vector3 at;
  } decor[] = {{"deco/tree_1.png", {-2.9f, 5.4f, 0}}, {"deco/tree_2.png", {3.0f, 4.6f, 0}},
               {"deco/bush_1.png", {-3.1f, -5.7f, 0}}, {"deco/tree_3.png", {2.8f, -5.4f, 0}},
               {"deco/flower_1.png", {-1.2f, -4.9f, 0}}, {"deco/flower_2.png", {1.4f, -5.9f, 0}},
               {"deco/flower_3.png", {0.2f, 5.9f, 0}}};
  for (const auto& d : decor) {
    auto* r = AddSprite("Decor", d.at, ScreenArt::Get(d.file, "frame1"), 5, "OverSlugs");
    AnimateFourFrames(r, d.file);
  }
}


engine::CameraComponent* BuildMenuCamera() {
  engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->transform()->SetPosition({0, 0, -10});
  auto* cam = camObject->AddComponent<engine::CameraComponent>();
  cam->camera.orthographicSize = 6.4f;
  cam->camera.backgroundColor = {0.36f, 0.62f, 0.3f, 1};
  return cam;
}

}  // namespace slugrace
