#pragma once
// The connection warning icon of the game-flow object: a pulsing, red-tinted globe in the
// top-right corner while the service is out of reach; a press retries what failed.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

class GameManager;

class ConnectionWarning : public engine::Component {
 public:
  ConnectionWarning();
  ~ConnectionWarning() override;

  void Build(GameManager* game, const engine::SpriteAtlas* atlas);
  bool shown() const { return icon_ && icon_->activeSelf(); }
  engine::Button* icon() const { return icon_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  std::unique_ptr<engine::Canvas> canvas_;
  engine::Button* icon_ = nullptr;
  GameManager* game_ = nullptr;
  float clock_ = 0.0f;
  bool inSystem_ = false;
};

}  // namespace slugrace
