#pragma once
// Something on the map that only shows once a slug comes near: until then slugs walk through
// it; found, it pops up and blocks them like any map obstacle.
#include "engine/core/Component.h"
#include "engine/render/SceneRendering.h"
#include "screens/map/MapContent.h"
#include "screens/map/MapWorld.h"

namespace slugrace {

class MapHiddenElement : public engine::Component {
 public:
  MapHiddenElement(MapWorldRef world, const MapHiddenElementContent& content);
  ~MapHiddenElement() override;

  bool isVisible = false;
  engine::ColliderId obstacleCollider() const { return obstacleCollider_; }
  engine::ColliderId discoverCollider() const { return discoverCollider_; }
  engine::SpriteRenderer* spriteRenderer() const { return spriteRenderer_.get(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Discover();

  MapWorldRef world_;
  MapHiddenElementContent content_;
  engine::Ref<engine::SpriteRenderer> spriteRenderer_;
  engine::ColliderId obstacleCollider_ = 0;
  engine::ColliderId discoverCollider_ = 0;
};

}  // namespace slugrace
