/*
 * Loads one picture file into the given image at Awake and, on the button event, asks the game
 * manager for the race scene.
 */
#include "screens/dev/SlugTestLoadMap.h"

#include "engine/log/Log.h"
#include "engine/platform/Content.h"
#include "engine/render/Renderer.h"
#include "shell/GameManager.h"

namespace slugrace {

engine::Sprite SlugTestLoadMap::LoadMapSprite(engine::Renderer& renderer, const std::filesystem::path& file,
                                              std::string* error) {
  engine::TexturePtr texture = renderer.LoadTexture(file, error);
  if (!texture) return {};
  return engine::Sprite::FromTexture(texture, 100.0f);
}

void SlugTestLoadMap::Awake() {
  if (!renderer_) {
    error_ = "no renderer";
    return;
  }
  const engine::Sprite sprite = LoadMapSprite(*renderer_, engine::AssetsDir() / kMapFile, &error_);
  // On failure the image keeps the sprite it had, and error_ holds the reason that LoadMapSprite
  // passed on from the renderer.
  if (!sprite.valid()) {
    engine::Log::Warning("TEST MAP NOT LOADED: " + error_);
    return;
  }
  if (image_) image_->sprite = sprite;
}

void SlugTestLoadMap::UiEvent_StartRace() {
  if (GameManager* gm = GameManager::Instance()) gm->ChangeSceneNoTransition("Race");
}

}  // namespace slugrace
