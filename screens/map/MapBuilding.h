#pragma once
// A building on the map: slugs walk into it and wait in its slots, it takes the colour of the
// slugs inside in turn on every quarter beat, and a slot's button walks its slug out again
// (any touch elsewhere calls the slug back). A race building (MapRaceDojo) opens its race
// panel when tapped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/render/SceneRendering.h"
#include "engine/ui/Canvas.h"
#include "model/BotArchive.h"
#include "screens/map/MapContent.h"
#include "screens/map/MapSlugSlotUI.h"
#include "screens/map/MapWorld.h"
#include "simulation/MapTarget.h"

namespace slugrace {

class MapBuilding;

// The building's tappable and enterable circle on the "MapTarget" layer.
class MapTargetCollider : public MapClickableInterface {
 public:
  explicit MapTargetCollider(MapBuilding& building) : mapTarget(building) {}
  void OnClickRelased() override;
  void OnClickOver() override;
  void OnDragStart() override;
  void OnDragEnd() override;
  MapTargetBase* GetMapTarget() const override;
  engine::Vector2 ColliderPosition() const override;
  MapBuilding& mapTarget;
};

class MapBuilding : public engine::Component, public MapTargetBase {
 public:
  static constexpr float kCancelGuardSeconds = 1.0f;

  // Slots go on `slotsCanvas`, kept over the building through `camera`.
  MapBuilding(MapWorldRef world, const MapBuildingContent& content, engine::Canvas* slotsCanvas,
              engine::CameraComponent* camera);
  ~MapBuilding() override;

  bool AddSlug(SlugControllerMap& slug) override;
  engine::Vector2 GetMapTargetPosition() const override { return position_ + targetOffset_; }
  // A slot's button (slot numbers from 1).
  void RemoveSlugFromSlot(int slotNumber);
  virtual void OnShowBuildingDetails() {}
  void Show(bool shown);
  // Called by the beat clock's quarter-note event while the building holds slugs.
  void OnQuarterBeat();

  void FeedbackPressed();
  void FeedbackRestore();

  engine::Vector2 Position() const { return position_; }
  const std::string& Name() const { return name_; }
  engine::ColliderId TargetColliderId() const { return targetColliderId_; }
  MapTargetCollider& targetCollider() { return targetCollider_; }
  MapSlugSlotUI& Slot(int slotNumber) { return *slugSlotsUI[static_cast<std::size_t>(slotNumber - 1)]; }
  int SlotCount() const { return static_cast<int>(slugSlotsUI.size()); }
  SlugControllerMap* ExitingSlug() const { return exingslug; }
  bool PictureShown() const;
  engine::Color PictureColor() const;

  std::vector<SlugControllerMap*> slugsInsideBuilding;
  std::vector<std::unique_ptr<MapSlugSlotUI>> slugSlotsUI;
  int buildingSize = 1;
  int currentSlugColorIndex = 0;
  bool rythmInit = false;
  SlugControllerMap* exingslug = nullptr;
  int exitingSlotNum = 0;
  float loseFocusTime = 0.0f;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void OnFocusLost(SlugControllerMap* slug);
  void StopListeningFocus();
  engine::Color CurrentColor() const;

  MapWorldRef world_;
  std::string name_;
  std::string picture_;
  float pictureScale_ = 1.0f;
  float colliderRadius_ = 1.0f;
  engine::Vector2 position_;
  engine::Vector2 targetOffset_;
  engine::Canvas* slotsCanvas_;
  engine::CameraComponent* camera_;
  engine::Widget* slotsRow_ = nullptr;
  engine::Ref<engine::SpriteRenderer> spriteRenderer_;
  std::vector<engine::Sprite> frames_;
  int frame_ = 0;
  MapTargetCollider targetCollider_;
  engine::ColliderId targetColliderId_ = 0;
  engine::EventSubscription beat_;
  engine::EventSubscription focus_;
  int slotsWanted_ = 3;
};

// A race building: its panel shows the race and starts it with one of the slugs inside.
class MapRaceDojo : public MapBuilding {
 public:
  using ShowPreview = std::function<void(const SinglePlayerRaceData&, const std::string& raceName,
                                         const std::vector<SlugControllerMap*>& slugs)>;
  MapRaceDojo(MapWorldRef world, const MapBuildingContent& content, engine::Canvas* slotsCanvas,
              engine::CameraComponent* camera, ShowPreview showPreview);
  void OnShowBuildingDetails() override;

  SinglePlayerRaceData raceData;
  std::string raceName;

 private:
  ShowPreview showPreview_;
};

}  // namespace slugrace
