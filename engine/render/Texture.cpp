/*
 * Releases a picture's SDL texture, unless the shared flag says its renderer is gone, and its kept
 * surface, which does not depend on the renderer and is freed either way.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

#include <utility>

namespace engine {

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name,
                 std::shared_ptr<const bool> rendererAlive)
    : texture_(texture), rendererAlive_(std::move(rendererAlive)), width_(width), height_(height),
      name_(std::move(name)) {}

Texture::~Texture() {
  if (texture_ && alive()) SDL_DestroyTexture(texture_);
  if (pixels_) SDL_FreeSurface(pixels_);
}

void Texture::KeepPixels(SDL_Surface* pixels) {
  if (pixels_) SDL_FreeSurface(pixels_);
  pixels_ = pixels;
}

}  // namespace engine
