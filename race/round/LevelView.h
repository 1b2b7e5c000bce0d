#pragma once
// What the race scene draws of the level: the track picture and the level's pictures (areas,
// obstacles, decorations) in their four frames to the beat, the obstacles' striped shapes while
// the players draw, the targets lit as the stroke touches them, the finger's stroke as a ribbon
// in the slug's colour, and the coins from the start of the playback until each is taken.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace engine {
class SpriteAtlas;
class Renderer;
class SpriteRenderer;
class MeshRenderer;
}  // namespace engine

namespace engine {
struct Sprite;
class Transform;
}  // namespace engine

namespace slugrace {

class RaceManager;
struct LevelObject;
namespace drawing {
class MClickable;
}

class LevelView : public engine::Component {
 public:
  const engine::SpriteAtlas* atlas = nullptr;
  // Loads the pictures the atlas does not list (the track pictures).
  engine::Renderer* renderer = nullptr;
  RaceManager* race = nullptr;

 protected:
  void LateUpdate() override;

 private:
  void Build();
  void AddTargetRing(drawing::MClickable& target, const engine::Transform& placed, const engine::Sprite& picture,
                     const LevelObject& o);

  bool built_ = false;
  engine::MeshRenderer* stroke_ = nullptr;
  struct TargetView {
    const void* clickable;
    engine::SpriteRenderer* renderer;
    engine::Vector3 baseScale;
    float baseTurn;
  };
  std::vector<TargetView> targets_;
  struct CoinView {
    int object;
    engine::SpriteRenderer* renderer;
    float popTime = -1.0f;  // seconds into the take effect; below 0 before it
  };
  std::vector<CoinView> coins_;
  std::vector<engine::MeshRenderer*> obstaclePatterns_;
  engine::AudioSource coinAudio_;

 public:
  // The coins' pictures, in the level's coin order (for the stage's checks).
  std::vector<const engine::SpriteRenderer*> CoinRenderers() const;
  const std::vector<engine::MeshRenderer*>& ObstaclePatterns() const { return obstaclePatterns_; }
};

}  // namespace slugrace
