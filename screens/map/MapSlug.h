#pragma once
// A slug on the map as a scene object: it drives its SlugControllerMap from the physics steps
// and the frame, shows it through the race slug's pictures, draws its slime trails and carries
// the slug's tappable collider (the MClickableSlug the map input selects).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/SceneRendering.h"
#include "race/SlugRaceView.h"
#include "screens/map/MapWorld.h"
#include "simulation/SlugControllerMap.h"

namespace slugrace {

class MapSlug;

// The slug's tappable collider on the "MapTarget" layer; touching it does nothing itself.
class MClickableSlug : public MapClickableInterface {
 public:
  explicit MClickableSlug(MapSlug& slug) : targetSlug(slug) {}
  SlugControllerMap* GetSlug() const override;
  MapSlug& targetSlug;
};

class MapSlug : public engine::Component, private IMapSlugView {
 public:
  static constexpr float kClickRadius = 0.6f;

  // `container` holds the slug's pictures; `preview` makes the panel's slug that only shows a
  // skin (no colliders, no walking).
  MapSlug(MapWorldRef world, engine::Transform* container, bool preview = false);
  ~MapSlug() override;

  SlugControllerMap& controller() { return *controller_; }
  const SlugControllerMap& controller() const { return *controller_; }
  SlugRaceView& view() { return *view_; }
  MClickableSlug& clickable() { return clickable_; }
  engine::ColliderId ClickColliderId() const { return clickCollider_; }
  engine::Vector2 Position() const { return controller_->SlugTargetPosition(); }
  bool BodyShown() const { return view_->bodyShown(); }

 protected:
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

 private:
  // IMapSlugView, forwarded to the race slug's pictures.
  void SetName(const std::string& name) override { view_->SetName(name); }
  void SetLook(engine::Color color, const SlugData& slug) override;
  void SetAnimationSpeed(float speed) override { view_->SetAnimationSpeed(speed); }
  void PlaceBodyParts(engine::Vector2 head, engine::Vector2 heading) override { view_->PlaceBodyParts(head, heading); }
  void UpdateBodyParts() override { view_->UpdateBodyParts(); }
  void ShowTrailStart(engine::Vector2 p, engine::Color c) override { view_->ShowTrailStart(p, c); }
  void SetHeadPose(engine::Vector2 p, float angle) override { view_->SetHeadPose(p, angle); }
  void SetBodySortingOrder(int order) override { view_->SetBodySortingOrder(order); }
  void ShowBody(bool shown) override { view_->ShowBody(shown); }
  void ShowClickable(bool shown) override;
  void SetSkin(const SlugData& slug) override { view_->SetLook(slug.slugColor, slug); }
  void SetColor(engine::Color color) override { view_->SetColor(color); }
  void SyncTrails();

  MapWorldRef world_;
  std::unique_ptr<SlugRaceView> view_;
  std::unique_ptr<SlugControllerMap> controller_;
  MClickableSlug clickable_;
  engine::ColliderId clickCollider_ = 0;
  bool preview_ = false;
  std::vector<engine::Ref<engine::MeshRenderer>> trailRenderers_;
  engine::TexturePtr trailTexture_;
};

}  // namespace slugrace
