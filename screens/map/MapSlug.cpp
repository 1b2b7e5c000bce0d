/*
 * Connects a slug's simulation to the scene: physics steps and frames go into the controller, and
 * the controller calls back through IMapSlugView to move and colour the pictures. At the end of
 * each frame the controller's trail meshes are copied into renderers owned by the scene. A preview
 * slug gets no tappable collider and no physics steps, but its frame updates still run.
 */
#include "screens/map/MapSlug.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "simulation/SimLayers.h"

namespace slugrace {

SlugControllerMap* MClickableSlug::GetSlug() const { return &targetSlug.controller(); }

MapSlug::MapSlug(MapWorldRef world, engine::Transform* container, bool preview)
    : world_(std::move(world)), clickable_(*this), preview_(preview) {
  EnsureSlugSortingLayers();
  // The view is made before the controller, which receives this object as its view and forwards to
  // it.
  view_ = std::make_unique<SlugRaceView>(world_->settings, world_->atlas, container, "MapSlug");
  controller_ = std::make_unique<SlugControllerMap>(world_->settings, world_->slugTemplate, world_->physics,
                                                    world_->trails, [] { return engine::Time::time(); },
                                                    static_cast<IMapSlugView*>(this));
  if (!preview_) {
    engine::ColliderDesc click;
    click.shape = engine::ColliderShape::Circle(kClickRadius);
    click.layer = SimLayers::Get().MapTarget;
    click.isTrigger = true;
    // The position is asked for through the controller, so the collider follows the slug without
    // being moved by hand.
    click.transformSource = [this] { return engine::Affine2::Translation(controller_->SlugTargetPosition()); };
    // Stored as the interface pointer, which is the type it has to be read back as.
    click.user = static_cast<MapClickableInterface*>(&clickable_);
    clickCollider_ = world_->physics.Add(std::move(click));
  }
  if (world_->atlas) trailTexture_ = ResolveSprite(world_->atlas, "art/slug/trail.png").texture;
  view_->StartAnimations();
}

MapSlug::~MapSlug() {
  // Removed first because its transform source reads the controller. An id of 0 means that there
  // is no collider, as for a preview.
  if (clickCollider_) world_->physics.Remove(clickCollider_);
  // The controller's colliders and trails go before the view that shows them.
  controller_.reset();
  view_.reset();
}

void MapSlug::SetLook(engine::Color color, const SlugData& slug) { view_->SetLook(color, slug); }

void MapSlug::ShowClickable(bool shown) {
  if (clickCollider_) world_->physics.SetEnabled(clickCollider_, shown);
}

void MapSlug::FixedUpdate() {
  if (!preview_) controller_->OnPhysicsStep();
}

void MapSlug::Update() { controller_->OnFrame(); }

void MapSlug::LateUpdate() {
  // The controller finishes its frame before the colliders and meshes are taken over, so both show
  // this frame's trails.
  controller_->OnEndOfFrame();
  controller_->SyncTrailColliders();
  SyncTrails();
}

void MapSlug::SyncTrails() {
  const auto& objects = controller_->trailObjects;
  engine::Transform* parent = transform();
  // Renderers are added as needed and kept for reuse, so their number never shrinks.
  while (trailRenderers_.size() < objects.size()) {
    engine::GameObject* object = engine::GameObject::Create("SlugTrail", parent);
    engine::MeshRenderer* m = object->AddComponent<engine::MeshRenderer>();
    m->texture = trailTexture_;
    trailRenderers_.push_back(m);
  }
  for (std::size_t i = 0; i < trailRenderers_.size(); ++i) {
    engine::MeshRenderer* m = trailRenderers_[i].get();
    if (!m) continue;
    // Spare renderers are emptied, not destroyed: with five renderers and three trails, the last
    // two draw nothing.
    if (i >= objects.size()) {
      m->mesh.vertices.clear();
      m->mesh.indices.clear();
      continue;
    }
    const TrailObject& t = *objects[i];
    m->SetSortingLayerName(t.sortingLayerName);
    m->sortingOrder = t.sortingOrder;
    m->mesh.vertices.resize(t.mesh.vertices.size());
    for (std::size_t v = 0; v < t.mesh.vertices.size(); ++v) {
      engine::MeshVertex& out = m->mesh.vertices[v];
      out.position = t.mesh.vertices[v].xy();
      out.color = t.color;
      // Vertices beyond the end of the uv list get a zero coordinate instead of a read past it.
      out.uv = v < t.mesh.uv.size() ? t.mesh.uv[v] : engine::Vector2{};
    }
    m->mesh.indices = t.mesh.triangles;
  }
}

}  // namespace slugrace
