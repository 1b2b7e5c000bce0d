#pragma once
// What the race scene draws of the level while the players draw: the track picture, the
// level's pictures (areas, obstacles, decorations) with the targets lit as the stroke touches
// them, and the finger's stroke as a ribbon in the slug's colour.
#include <vector>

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
};

}  // namespace slugrace
