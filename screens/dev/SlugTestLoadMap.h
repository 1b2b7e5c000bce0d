#pragma once
// The test map screen: shows the raw map picture "Map/Map.png" read as a plain file from the
// content folder (so artists can drop in a new one without a rebuild) and starts a race.
#include <filesystem>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"

namespace engine {
class Renderer;
}

namespace slugrace {

class SlugTestLoadMap : public engine::Component {
 public:
  static constexpr const char* kMapFile = "Map/Map.png";

  SlugTestLoadMap(engine::Renderer* renderer, engine::Image* image) : renderer_(renderer), image_(image) {}

  // The picture as a sprite of the whole picture, pivot at the centre, 100 pixels a unit;
  // none with the reason when there is no renderer or no readable picture.
  static engine::Sprite LoadMapSprite(engine::Renderer& renderer, const std::filesystem::path& file,
                                      std::string* error = nullptr);
  void UiEvent_StartRace();
  const std::string& error() const { return error_; }

 protected:
  void Awake() override;

 private:
  engine::Renderer* renderer_;
  engine::Image* image_;
  std::string error_;
};

}  // namespace slugrace
