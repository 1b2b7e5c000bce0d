#include "engine/render/Texture.h"

#include <SDL.h>

#include <utility>

namespace engine {

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name)
    : texture_(texture), width_(width), height_(height), name_(std::move(name)) {}

Texture::~Texture() {
  if (texture_) SDL_DestroyTexture(texture_);
}

}  // namespace engine
