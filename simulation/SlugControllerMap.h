#pragma once
// The slug that walks the single-player map: it follows a path the player dragged from it,
// driven straight by the physics steps, leaves a slime trail, stops at map obstacles and, when
// the path ends on the building it was drawn to, walks in and takes a slot there. A building
// later walks it out again. The building panel's preview slug is one too, showing only a skin.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "simulation/MapTarget.h"
#include "simulation/SlugControllerBase.h"

namespace slugrace {

// What a map slug shows beyond every slug's look.
class IMapSlugView : public ISlugView {
 public:
  // The head's place and its turn about the view axis, degrees.
  virtual void SetHeadPose(engine::Vector2, float) {}
  virtual void SetBodySortingOrder(int) {}
  // Body pictures shown or hidden (inside a building the slug is not seen).
  virtual void ShowBody(bool) {}
  // The slug's tappable collider on or off.
  virtual void ShowClickable(bool) {}
  virtual void SetSkin(const SlugData&) {}
  virtual void SetColor(engine::Color) {}
};

class SlugControllerMap : public SlugControllerBase {
 public:
  // Shared by every map slug of the run: each one takes it for its body and raises it by 5.
  static int sortOrder;
  // How far around the head hidden map elements are discovered.
  static constexpr float kDiscoverRadius = 1.5f;

  SlugControllerMap(const GameSettings& settings, const SlugTemplate& slugTemplate, engine::PhysicsWorld2D& world,
                    TrailBatches& trailBatches, std::function<float()> clock, IMapSlugView* view = nullptr);
  ~SlugControllerMap() override;

  // `color` is not used: the slug wears its slug data's colour.
  void InitMapSlug(const SlugDataRef& slugData, engine::Color color, const std::string& slugName,
                   engine::Vector2 startPos);
  void SetSlugPath(PlayerTraceInput trace);
  // The building behind a target collider, or none without one.
  void SetMapTarget(const MapClickableInterface* targetCollider);
  void Singleplayer_MapLocationReached(MapTargetBase* target) override;
  // Shows the slug at the building; `onSuccess` runs once its head is buildingSize away.
  void SlugExitMapTargetRoutine(engine::Vector2 buildingPosition, float buildingSize, std::function<void()> onSuccess);
  void CancelBuildExit();
  void DummySlugSetSkin(const SlugData& slugData);
  void PreviewSlug_ChangeColor(engine::Color color);

  void ObstacleHit() override { OnPathEndReached(); }
  // The map slug walks on the scene's own physics steps.
  float StepLength() const override;
  void OnPhysicsStep() override;
  // The scene calls these once per frame: the entry asked for during the frame is settled at
  // its end, and a leaving slug is checked every frame.
  void OnEndOfFrame();
  void OnFrame();

  const SlugDataRef& GetSkin() const { return assignedSkin; }
  const std::string& Name() const { return name_; }
  bool IsWalking() const { return running; }
  bool IsLeaving() const { return exit_.has_value(); }
  int BodySortingOrder() const { return bodySortingOrder_; }
  engine::ColliderId DiscoverColliderId() const { return discoverCollider_; }
  const PlayerTraceInput* Path() const { return path_.get(); }

  MapTargetBase* targetBuilding = nullptr;
  bool slugIsInsideBuilding = false;
  SlugDataRef assignedSkin;

 private:
  void Show(bool shown);
  IMapSlugView* mapView() const { return mapView_; }

  struct Exit {
    engine::Vector2 position;
    float size = 1.0f;
    std::function<void()> onSuccess;
  };
  IMapSlugView* mapView_;
  std::unique_ptr<PlayerTraceInput> path_;
  MapTargetBase* pendingEntry_ = nullptr;
  std::optional<Exit> exit_;
  engine::ColliderId discoverCollider_ = 0;
  engine::Vector2 lastHead_;
  float headAngle_ = 0.0f;
  int bodySortingOrder_ = 0;
  std::string name_;
};

}  // namespace slugrace
