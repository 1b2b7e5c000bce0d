#pragma once
// The race scene's own overlay: "WAITING FOR THE SIMULATION" while the race is computed, the
// round's banners, the back button while players draw, and the
// end screen that stands in for the results screen until that exists.
#include <memory>

#include "engine/core/GameObject.h"

namespace engine {
class Canvas;
class Text;
class Button;
class Image;
class SpriteAtlas;
}  // namespace engine

namespace slugrace {

class RaceManager;

class RaceScreenUI : public engine::Component {
 public:
  // The buttons wear the atlas's button picture (plain orange without one).
  explicit RaceScreenUI(const engine::SpriteAtlas* atlas = nullptr);
  ~RaceScreenUI() override;
  RaceManager* race = nullptr;

  engine::Canvas* canvas() const { return canvas_.get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  std::unique_ptr<engine::Canvas> canvas_;
  const engine::SpriteAtlas* atlas_;
  engine::Image* resultsPanel_ = nullptr;
  engine::Text* results_ = nullptr;
  engine::Button* continue_ = nullptr;
  engine::Button* back_ = nullptr;
};

}  // namespace slugrace
