/*
 * Puts a building's picture, trigger circle and slot row on the map and moves slugs in and out of
 * its slots. Taps and drags arrive through the collider object, which turns them into press
 * feedback and the details call. AddSlug fills the first empty slot and starts the quarter beat
 * that steps the picture and its colour. RemoveSlugFromSlot starts a walk out with two endings:
 * the finish callback frees the slot, or a focus event calls the slug back. exingslug marks that
 * walk, so one slug leaves at a time.
 */
#include "screens/map/MapBuilding.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Layout.h"
#include "race/RhythmManager.h"
#include "race/SlugRaceView.h"
#include "screens/map/MapInputManager.h"
#include "simulation/SimLayers.h"

namespace slugrace {

using engine::Vector2;

namespace {
const engine::Color kPressedGrey{0.5f, 0.5f, 0.5f, 1.0f};
}

// ---- MapTargetCollider ----

void MapTargetCollider::OnClickRelased() {
  // A plain tap ends without OnDragEnd, so the press tint has to come off here.
  mapTarget.FeedbackRestore();
  mapTarget.OnShowBuildingDetails();
}
void MapTargetCollider::OnClickOver() { mapTarget.FeedbackPressed(); }
void MapTargetCollider::OnDragStart() { mapTarget.FeedbackRestore(); }
void MapTargetCollider::OnDragEnd() { mapTarget.FeedbackRestore(); }
MapTargetBase* MapTargetCollider::GetMapTarget() const { return &mapTarget; }
Vector2 MapTargetCollider::ColliderPosition() const { return mapTarget.Position(); }

// ---- MapBuilding ----

MapBuilding::MapBuilding(MapWorldRef world, const MapBuildingContent& content, engine::Canvas* slotsCanvas,
                         engine::CameraComponent* camera)
    : buildingSize(content.buildingSize),
      world_(std::move(world)),
      name_(content.name),
      picture_(content.picture),
      pictureScale_(content.pictureScale),
      colliderRadius_(content.colliderRadius),
      position_(content.position),
      targetOffset_(content.targetOffset),
      slotsCanvas_(slotsCanvas),
      camera_(camera),
      targetCollider_(*this),
      slotsWanted_(std::max(0, content.slots)) {}

// The collider's user pointer leads into this object, so it must leave the physics world first; id
// 0 means none was added.
MapBuilding::~MapBuilding() {
  if (targetColliderId_) world_->physics.Remove(targetColliderId_);
  // The slots' widgets go with the scene's canvas.
  slugSlotsUI.clear();
}

void MapBuilding::Awake() {
  transform()->SetPosition({position_.x, position_.y, 0.0f});
  transform()->SetLocalScale({pictureScale_, pictureScale_, 1.0f});
  auto* renderer = gameObject()->AddComponent<engine::SpriteRenderer>();
  renderer->SetSortingLayerName("Default");
  renderer->sortingOrder = 10;
  // A four-frame sheet steps on the beat; a plain picture stays.
  const std::string base = picture_.substr(0, picture_.find('#'));
  // Frames missing from the atlas are skipped. "art/map/race_building.png#frame1" has the base
  // "art/map/race_building.png"; without a '#' the whole string is the base.
  for (int i = 1; i <= 4; ++i) {
    engine::Sprite s = ResolveSprite(world_->atlas, base + "#frame" + std::to_string(i));
    if (s.valid()) frames_.push_back(s);
  }
  renderer->sprite = frames_.empty() ? ResolveSprite(world_->atlas, picture_) : frames_.front();
  spriteRenderer_ = renderer;

  engine::ColliderDesc desc;
  desc.shape = engine::ColliderShape::Circle(colliderRadius_);
  desc.layer = SimLayers::Get().MapTarget;
  desc.isTrigger = true;
  desc.transform = engine::Affine2::Translation(position_);
  // MapInputManager casts the stored pointer back to MapClickableInterface, so exactly that base
  // pointer has to go in.
  desc.user = static_cast<MapClickableInterface*>(&targetCollider_);
  targetColliderId_ = world_->physics.Add(std::move(desc));

  if (slotsCanvas_) {
    slotsRow_ = slotsCanvas_->Add<engine::HorizontalLayoutGroup>("Slots " + name_);
    auto* row = static_cast<engine::HorizontalLayoutGroup*>(slotsRow_);
    row->spacing = 8.0f;
    row->rect.sizeDelta = {slotsWanted_ * (MapSlugSlotUI::kSize + 8.0f), MapSlugSlotUI::kSize};
  }
  // The button captures its number by value, counted from 1 as Slot() expects. Without a slots
  // canvas SlotCount() stays 0 and AddSlug refuses.
  for (int i = 1; i <= slotsWanted_; ++i) {
    if (!slotsRow_) break;
    auto slot = std::make_unique<MapSlugSlotUI>(*slotsRow_, world_->atlas, i);
    slot->button->onClick.Add([this, i] { RemoveSlugFromSlot(i); });
    slugSlotsUI.push_back(std::move(slot));
  }
}

void MapBuilding::OnDisable() {
  // rythmInit has to fall with the subscription, or the next slug to enter an empty building would
  // start no beat.
  beat_.Reset();
  rythmInit = false;
  StopListeningFocus();
}

// Running after the updates lets the row follow a pan made in this same frame.
void MapBuilding::LateUpdate() {
  // The slots ride just under the building on screen.
  if (!slotsRow_ || !camera_ || !slotsCanvas_) return;
  // Where the camera is this frame, not where it was last drawn.
  camera_->SyncFromTransform();
  const Vector2 screen = camera_->camera.WorldToScreen(position_ - Vector2{0.0f, colliderRadius_ + 0.1f});
  slotsRow_->rect.anchorMin = slotsRow_->rect.anchorMax = {0, 0};
  slotsRow_->rect.pivot = {0.5f, 1.0f};
  slotsRow_->rect.anchoredPosition = slotsCanvas_->ScreenToCanvas(screen);
}

// The beat stays subscribed after the building empties, and rythmInit keeps the next first slug
// from subscribing twice.
bool MapBuilding::AddSlug(SlugControllerMap& slug) {
  if (slugsInsideBuilding.empty() && !rythmInit) {
    rythmInit = true;
    beat_ = RhythmManager::OnRhythmQuartChanged.Subscribe([this](int) { OnQuarterBeat(); });
  }
  if (static_cast<int>(slugsInsideBuilding.size()) >= SlotCount()) return false;
  for (auto& slot : slugSlotsUI) {
    if (!slot->isEmpty) continue;
    // The slot and the list record the same slug, so they change together here and in the exit
    // callback. The list follows the order of entry, not the slot numbers.
    slot->InsertSlug(slug);
    slugsInsideBuilding.push_back(&slug);
    return true;
  }
  return false;
}

void MapBuilding::OnQuarterBeat() {
  if (!frames_.empty()) {
    frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->sprite = frames_[static_cast<std::size_t>(frame_)];
  }
  if (slugsInsideBuilding.size() >= 2)
    currentSlugColorIndex = (currentSlugColorIndex + 1) % static_cast<int>(slugsInsideBuilding.size());
  if (!slugsInsideBuilding.empty())
    if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->color = CurrentColor();
}

engine::Color MapBuilding::CurrentColor() const {
  if (slugsInsideBuilding.empty()) return engine::Color::white();
  // The index is held to the last slug: index 2 with two slugs left reads slug 1.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(currentSlugColorIndex),
                                               slugsInsideBuilding.size() - 1);
  return slugsInsideBuilding[i]->SlugColor();
}

void MapBuilding::FeedbackPressed() {
  if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->color = kPressedGrey;
}

// The colour is worked out afresh instead of saved on the press, so a beat or an exit in between
// does no harm.
void MapBuilding::FeedbackRestore() {
  if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->color = CurrentColor();
}

void MapBuilding::Show(bool shown) {
  if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->SetEnabled(shown);
}

bool MapBuilding::PictureShown() const {
  const engine::SpriteRenderer* r = spriteRenderer_.get();
  return r && r->enabled();
}

engine::Color MapBuilding::PictureColor() const {
  const engine::SpriteRenderer* r = spriteRenderer_.get();
  return r ? r->color : engine::Color::white();
}

// The slug stays in its slot and in the list until its walk finishes, so a cancelled exit has
// nothing to put back.
void MapBuilding::RemoveSlugFromSlot(int slotNumber) {
  if (exingslug) return;
  // Pressing a slot button also raises the focus event that cancels a walk, and this guard stops
  // the same press from starting a new one. After a cancel at 12.0 s, a press at 12.6 s is dropped
  // and one at 13.0 s works.
  if (loseFocusTime > 0.0f && engine::Time::time() - loseFocusTime < kCancelGuardSeconds) return;
  if (slotNumber < 1 || slotNumber > SlotCount()) return;
  MapSlugSlotUI& slot = Slot(slotNumber);
  if (slot.isEmpty || !slot.slugInSlot) return;
  SlugControllerMap* slug = slot.slugInSlot;
  exitingSlotNum = slotNumber;
  // Set before the walk starts, because OnFocusLost ignores events while this is null.
  exingslug = slug;
  slot.ShowCancel(true);
  Show(false);
  focus_ = MapInputManager::OnSlugFocusLost().Subscribe([this](SlugControllerMap* s) { OnFocusLost(s); });
  slug->SlugExitMapTargetRoutine(GetMapTargetPosition(), static_cast<float>(buildingSize), [this, slug, slotNumber] {
    Show(true);
    Slot(slotNumber).RemoveSlug();
    slugsInsideBuilding.erase(std::remove(slugsInsideBuilding.begin(), slugsInsideBuilding.end(), slug),
                              slugsInsideBuilding.end());
    // With three slugs and index 2, one leaving makes the size 2, so the index returns to 0.
    if (currentSlugColorIndex >= static_cast<int>(slugsInsideBuilding.size())) currentSlugColorIndex = 0;
    if (slugsInsideBuilding.empty())
      if (engine::SpriteRenderer* r = spriteRenderer_.get()) r->color = engine::Color::white();
    StopListeningFocus();
    // A finished exit is no cancel, so the guard time is cleared.
    loseFocusTime = 0.0f;
    exingslug = nullptr;
  });
}

void MapBuilding::OnFocusLost(SlugControllerMap* slug) {
  // An event naming the leaving slug itself lets it walk on; another slug or null calls it back.
  if (!exingslug || slug == exingslug) return;
  loseFocusTime = engine::Time::time();
  SlugControllerMap* leaving = exingslug;
  exingslug = nullptr;
  Slot(exitingSlotNum).ShowCancel(false);
  Show(true);
  leaving->CancelBuildExit();
  StopListeningFocus();
}

void MapBuilding::StopListeningFocus() { focus_.Reset(); }

// ---- MapRaceDojo ----

MapRaceDojo::MapRaceDojo(MapWorldRef world, const MapBuildingContent& content, engine::Canvas* slotsCanvas,
                         engine::CameraComponent* camera, ShowPreview showPreview)
    : MapBuilding(std::move(world), content, slotsCanvas, camera),
      raceData(content.race.value_or(SinglePlayerRaceData{})),
      raceName(content.raceName),
      showPreview_(std::move(showPreview)) {}

void MapRaceDojo::OnShowBuildingDetails() {
  if (showPreview_) showPreview_(raceData, raceName, slugsInsideBuilding);
}

}  // namespace slugrace
