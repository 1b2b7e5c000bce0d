#pragma once
// The art's manifest: for every picture its pixels per unit, pivot, nine-slice border, named
// frames (rectangles from the picture's top-left) and outline (world units about the frame
// centre, y up). Pictures are loaded on first use.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

class Renderer;

class SpriteAtlas {
 public:
  // `manifestJson` is the manifest's text; pictures are found under `pictureFolder`.
  // A text that is not a manifest gives an empty atlas and the reason in `error`.
  SpriteAtlas(Renderer& renderer, std::string_view manifestJson, std::filesystem::path pictureFolder,
              std::string* error = nullptr);
  // The manifest "art/manifest.json" of the content assets.
  static std::optional<SpriteAtlas> LoadContent(Renderer& renderer, std::string* error = nullptr);

  bool Has(const std::string& file) const { return pictures_.count(file) != 0; }
  std::size_t size() const { return pictures_.size(); }
  // The whole picture (empty frame name) or one named frame; an invalid sprite (and the reason
  // in `error`) when the picture, its file or the frame is missing.
  Sprite Get(const std::string& file, const std::string& frame = {}, std::string* error = nullptr) const;

 private:
  struct Picture {
    float pixelsPerUnit = 100.0f;
    Vector2 pivot{0.5f, 0.5f};
    SpriteBorder border;
    std::map<std::string, RectInt> frames;
    std::vector<Vector2> outline;  // about the frame centre
  };
  Renderer* renderer_;
  std::filesystem::path folder_;
  std::map<std::string, Picture> pictures_;
};

}  // namespace engine
