#pragma once
#include <memory>
#include <string>

struct SDL_Texture;

namespace engine {

// A picture uploaded to one renderer. Owned through shared_ptr so sprites can share it;
// it must not outlive the renderer that made it.
class Texture {
 public:
  Texture(SDL_Texture* texture, int width, int height, std::string name);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  SDL_Texture* sdl() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }

 private:
  SDL_Texture* texture_;
  int width_;
  int height_;
  std::string name_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
