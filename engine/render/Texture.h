#pragma once
#include <memory>
#include <string>

struct SDL_Texture;
struct SDL_Surface;

namespace engine {

// A picture uploaded to one renderer. Owned through shared_ptr so sprites can share it. It may
// outlive its renderer (a scene torn down after the window): it is then empty, and drawing it
// does nothing.
class Texture {
 public:
  Texture(SDL_Texture* texture, int width, int height, std::string name,
          std::shared_ptr<const bool> rendererAlive = nullptr);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // None once the renderer is gone (it frees its textures itself).
  SDL_Texture* sdl() const { return alive() ? texture_ : nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  // Every pixel fully opaque (a picture without an alpha channel): copies at full alpha need
  // no blending.
  bool opaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  // The picture's own pixels (ARGB8888), kept by the headless renderer for pictures it makes
  // itself (texts), so its copies into the frame can read them; none elsewhere. Owned.
  SDL_Surface* pixels() const { return pixels_; }
  void KeepPixels(SDL_Surface* pixels);

 private:
  bool alive() const { return !rendererAlive_ || *rendererAlive_; }
  SDL_Texture* texture_;
  std::shared_ptr<const bool> rendererAlive_;
  int width_;
  int height_;
  std::string name_;
  bool opaque_ = false;
  SDL_Surface* pixels_ = nullptr;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
