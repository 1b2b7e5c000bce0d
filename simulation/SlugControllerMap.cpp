/*
 * Runs a slug on the map through walking, entering a building and leaving it again. SetSlugPath
 * starts a walk and OnPhysicsStep carries it out. A contact with the chosen building is only noted
 * during physics, and OnEndOfFrame settles it by asking the building for a place.
 * SlugExitMapTargetRoutine shows the slug again, and OnFrame watches its distance until it counts
 * as outside. InitMapSlug has to run before any walk, since it adds the colliders and the contact
 * handler.
 */
#include "simulation/SlugControllerMap.h"

#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "simulation/SimLayers.h"

namespace slugrace {

using engine::Vector2;

namespace {
constexpr float kRadToDeg = 57.29578f;
// Colliders of one map slug share a group, so the slug never touches itself.
std::uint32_t NextGroup() {
  static std::uint32_t next = 0x10000u;
  return ++next;
}
}  // namespace

int SlugControllerMap::sortOrder = 0;

SlugControllerMap::SlugControllerMap(const GameSettings& settings, const SlugTemplate& slugTemplate,
                                     engine::PhysicsWorld2D& world, TrailBatches& trailBatches,
                                     std::function<float()> clock, IMapSlugView* view)
    : SlugControllerBase(settings, slugTemplate, world, trailBatches, std::move(clock), view), mapView_(view) {}

SlugControllerMap::~SlugControllerMap() {
  // Only the discovery circle is removed here; the base destructor takes out the body and trail
  // colliders.
  if (discoverCollider_) world_.Remove(discoverCollider_);
}

void SlugControllerMap::InitMapSlug(const SlugDataRef& slugData, engine::Color /*color*/, const std::string& slugName,
                                    Vector2 startPos) {
  name_ = slugName;
  InitSlug(slugData, slugName, true);
  SetHeadPosition(startPos);
  // Matches the new place, so the jump there is not taken for a movement that turns the head.
  lastHead_ = startPos;
  headAngle_ = 0.0f;
  bodySortingOrder_ = sortOrder;
  if (mapView_) {
    mapView_->SetBodySortingOrder(sortOrder);
    mapView_->PlaceBodyParts(startPos, {0.0f, 1.0f});
  }
  // A static counter: the first slug draws at 0, the next at 5. Setting up the same slug again
  // also takes a new value.
  sortOrder += 5;

  const std::uint32_t group = NextGroup();
  // Colliders from an earlier setup are kept and only switched on again below.
  if (!bodyCollider_) {
    engine::ColliderDesc body;
    body.shape = engine::ColliderShape::Circle(template_.bodyRadius);
    body.layer = SimLayers::Get().Slug;
    body.isTrigger = false;  // solid, so that a solid map obstacle gives its begin notice
    body.group = group;
    // The place is read from the slug itself, so the collider follows the head without being
    // moved. It also means the collider must be gone before the slug is.
    body.transformSource = [this] { return engine::Affine2::Translation(headPosition); };
    body.handler.onTriggerEnter = [this](const engine::Contact& c) {
      // Other layers carry other kinds of user, such as the trail object behind a slime trail, so
      // the cast is made for this layer alone.
      const bool target = c.otherLayer == SimLayers::Get().MapTarget;
      slugCollider->OnTriggerEnter(c.otherLayer,
                                   target ? static_cast<const MapClickableInterface*>(c.otherUser) : nullptr);
    };
    body.handler.onTriggerExit = [this](const engine::Contact& c) { slugCollider->OnTriggerExit(c.otherLayer); };
    body.handler.onSolidBegin = [this](const engine::Contact& c) { slugCollider->OnSolidBegin(c.otherLayer); };
    body.user = this;
    bodyCollider_ = world_.Add(std::move(body));
  }
  if (!discoverCollider_) {
    engine::ColliderDesc discover;
    discover.shape = engine::ColliderShape::Circle(kDiscoverRadius);
    discover.layer = engine::LayerMask::NameToLayer("MapDiscover");
    discover.isTrigger = true;
    discover.group = group;
    discover.transformSource = [this] { return engine::Affine2::Translation(headPosition); };
    discover.user = this;
    discoverCollider_ = world_.Add(std::move(discover));
  }
  // A fresh handler starts with its counts at zero. The callbacks look it up through the slug on
  // each contact, so they find the new one.
  slugCollider = std::make_unique<SlugCollider>(*this, false, true);
  world_.SetEnabled(bodyCollider_, true);
  world_.SetEnabled(discoverCollider_, true);
  assignedSkin = slugData;
}

void SlugControllerMap::SetSlugPath(PlayerTraceInput trace) {
  // The old path's points stay alive until the new one has taken over.
  auto next = std::make_unique<PlayerTraceInput>(std::move(trace));
  // An entry still waiting from the old walk would otherwise end the new one at the end of the
  // frame.
  pendingEntry_ = nullptr;
  StartFollowingPath(next.get());
  // Moving the pointer does not move the trace, so the address given to StartFollowingPath stays
  // valid.
  path_ = std::move(next);
  lastHead_ = headPosition;
  SetAnimationSpeed(1.0f);
}

void SlugControllerMap::SetMapTarget(const MapClickableInterface* targetCollider) {
  targetBuilding = targetCollider ? targetCollider->GetMapTarget() : nullptr;
}

void SlugControllerMap::Singleplayer_MapLocationReached(MapTargetBase* target) {
  // Only the building the path was drawn to, and only once per walk.
  if (!target || target != targetBuilding || slugIsInsideBuilding || !running) return;
  // Only noted here, because entering switches off the very colliders whose contact is being
  // handled.
  pendingEntry_ = target;
}

void SlugControllerMap::OnEndOfFrame() {
  MapTargetBase* target = pendingEntry_;
  if (!target) return;
  // Cleared before the building is asked, so a refusal is not tried again each frame.
  pendingEntry_ = nullptr;
  if (target->AddSlug(*this)) {
    slugIsInsideBuilding = true;
    // Walking out later draws a new path; the building it left is no target of that.
    targetBuilding = nullptr;
    MoveToStartingLine(target->GetMapTargetPosition(), {0.0f, -1.0f}, false, false, -100);
    lastHead_ = headPosition;
    // Fits the downward heading given above: angle 0 faces up, so 180 faces down.
    headAngle_ = 180.0f;
    if (mapView_) mapView_->SetHeadPose(headPosition, headAngle_);
    Show(false);
  }
  // Runs for a refused slug too: it stays visible outside, but its walk is over.
  OnPathEndReached();
  SetAnimationSpeed(0.0f);
}

void SlugControllerMap::SlugExitMapTargetRoutine(Vector2 buildingPosition, float buildingSize,
                                                 std::function<void()> onSuccess) {
  Show(true);
  // slugIsInsideBuilding stays true until OnFrame finds the slug far enough away. Until then a
  // contact with a building cannot make it enter again.
  exit_ = Exit{buildingPosition, buildingSize, std::move(onSuccess)};
}

void SlugControllerMap::OnFrame() {
  if (!exit_) return;
  // Reaching the exact distance is enough: with a size of 2, a slug 1.9 away still waits and one
  // 2.0 away is out.
  if ((headPosition - exit_->position).magnitude() < exit_->size) return;
  std::function<void()> done = std::move(exit_->onSuccess);
  // Emptied before the callback runs, so an exit started from inside the callback is not wiped
  // afterwards.
  exit_.reset();
  if (done) done();
  slugIsInsideBuilding = false;
}

void SlugControllerMap::CancelBuildExit() {
  // The stored callback is dropped without being run.
  exit_.reset();
  Show(false);
  slugIsInsideBuilding = true;
}

void SlugControllerMap::Show(bool shown) {
  // A hidden slug touches nothing: it must not re-enter or discover from inside a building.
  if (bodyCollider_) world_.SetEnabled(bodyCollider_, shown);
  if (discoverCollider_) world_.SetEnabled(discoverCollider_, shown);
  if (mapView_) {
    mapView_->ShowBody(shown);
    mapView_->ShowClickable(shown);
  }
}

void SlugControllerMap::DummySlugSetSkin(const SlugData& slugData) {
  if (mapView_) mapView_->SetSkin(slugData);
}

void SlugControllerMap::PreviewSlug_ChangeColor(engine::Color color) {
  if (mapView_) mapView_->SetColor(color);
}

float SlugControllerMap::StepLength() const { return engine::Time::fixedDeltaTime(); }

void SlugControllerMap::OnPhysicsStep() {
  if (!running) return;
  OnMove();
  const Vector2 moved = headPosition - lastHead_;
  // Moves up to about 0.0001 units keep the old angle, so a standing slug does not turn.
  // Subtracting 90 makes up the zero direction: a step to the right gives 0 - 90 = -90.
  if (moved.sqrMagnitude() > 1e-8f) headAngle_ = std::atan2(moved.y, moved.x) * kRadToDeg - 90.0f;
  lastHead_ = headPosition;
  if (mapView_) {
    mapView_->SetHeadPose(headPosition, headAngle_);
    mapView_->UpdateBodyParts();
  }
  // OnMove may have reached the end of the path in this very step, and OnPathEndReached does not
  // touch the animation.
  if (!running) SetAnimationSpeed(0.0f);
}

}  // namespace slugrace
