#include "race/round/LevelView.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Content.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/SpriteAtlas.h"
#include "race/round/RaceManager.h"
#include "race/widgets/SecondaryIntection.h"

namespace slugrace {

namespace {
// Content names pictures by their path under the assets ("art/track/start.png", with
// "#frame" for a frame of a sheet); the atlas knows them by their path under "art/".
engine::Sprite Picture(const engine::SpriteAtlas& atlas, const std::string& ref) {
  std::string file = ref, frame;
  if (auto hash = file.find('#'); hash != std::string::npos) {
    frame = file.substr(hash + 1);
    file.resize(hash);
  }
  if (file.rfind("art/", 0) == 0) file = file.substr(4);
  return atlas.Get(file, frame);
}

void Place(engine::Transform* t, const engine::Affine2& m, float z) {
  const float sx = std::sqrt(m.a * m.a + m.c * m.c);
  const float sy = std::sqrt(m.b * m.b + m.d * m.d);
  const float degrees = std::atan2(m.c, m.a) * 57.29578f;
  t->SetLocalPosition({m.tx, m.ty, z});
  t->SetLocalEulerAngles({0, 0, degrees});
  t->SetLocalScale({sx, sy, 1});
}
}  // namespace

void LevelView::AddTargetRing(drawing::MClickable& target, const engine::Transform& placed,
                              const engine::Sprite& picture, const LevelObject& o) {
  const engine::Sprite ring = atlas ? atlas->Get("track/target_ring.png") : engine::Sprite{};
  if (!ring.valid()) return;
  // The ring turns around the target's picture, a little larger than it.
  const engine::Vector3 s = placed.localScale();
  const engine::Vector2 size = picture.size();
  const float reach = std::max(size.x * std::fabs(s.x), size.y * std::fabs(s.y)) * 1.25f;
  auto* holder = engine::GameObject::Create(o.name + "Ring", transform());
  holder->transform()->SetLocalPosition({o.world.tx, o.world.ty, 0});
  holder->transform()->SetLocalScale({reach / ring.size().x, reach / ring.size().x, 1});
  auto* spriteObject = engine::GameObject::Create("Sprite", holder->transform());
  auto* sr = spriteObject->AddComponent<engine::SpriteRenderer>();
  sr->sprite = ring;
  sr->SetSortingLayerName(o.sortingLayer);
  sr->sortingOrder = o.sortingOrder + 1;
  auto* secondary = holder->AddComponent<SecondaryIntection>();
  secondary->spriteClickable = sr;
  secondary->rotationSpeed = 30.0f;
  // Our ring fills its target: a pulse to one and a half times reads as a flash, not a blot.
  secondary->pulseRedScale = 1.5f;
  target.secondaryInteraction = engine::Ref<SecondaryIntection>(secondary);
}

void LevelView::Build() {
  if (built_ || !race || !race->Level() || !race->CurrentLevel()) return;
  built_ = true;
  const MLevel& level = *race->CurrentLevel();
  engine::Transform* root = transform();

  if (!level.trackFrame1.empty()) {
    engine::Sprite picture;
    if (atlas) picture = Picture(*atlas, level.trackFrame1);
    if (!picture.valid() && renderer)
      if (engine::TexturePtr t = renderer->LoadTexture(engine::AssetsDir() / level.trackFrame1))
        picture = engine::Sprite::FromTexture(t);
    if (picture.valid()) {
      auto* go = engine::GameObject::Create("TrackPicture", root);
      auto* sr = go->AddComponent<engine::SpriteRenderer>();
      sr->sprite = picture;
      sr->sortingOrder = -100;
      const engine::Vector2 size = picture.size();
      go->transform()->SetLocalPosition({level.trackPictureCenter.x, level.trackPictureCenter.y, 0});
      go->transform()->SetLocalScale({level.trackPictureSize.x / size.x, level.trackPictureSize.y / size.y, 1});
    }
  }

  const LevelManager& lm = *race->Level();
  auto targetOf = [&](int object) -> drawing::MClickable* {
    const drawing::TrackData& t = race->Track();
    for (const auto* list : {&t.startAreas, &t.endAreas, &t.checkPoints})
      for (drawing::MClickable* c : *list)
        if (c->levelObject == object) return c;
    return nullptr;
  };
  for (std::size_t i = 0; i < lm.objects.size(); ++i) {
    const LevelObject& o = lm.objects[i];
    if (o.destroyed || !o.activeSelf || o.sprite.empty() || !atlas) continue;
    if (o.kind == LevelObject::Kind::Coin || o.kind == LevelObject::Kind::Enemy) continue;
    engine::Sprite sprite = Picture(*atlas, o.sprite);
    if (!sprite.valid()) continue;
    auto* go = engine::GameObject::Create(o.name, root);
    Place(go->transform(), o.world, 0.0f);
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    sr->sprite = sprite;
    sr->SetSortingLayerName(o.sortingLayer);
    sr->sortingOrder = o.sortingOrder;
    if (drawing::MClickable* c = targetOf(static_cast<int>(i))) {
      targets_.push_back({c, sr, go->transform()->localScale(), go->transform()->localEulerAngles().z});
      AddTargetRing(*c, *go->transform(), sprite, o);
    }
  }

  auto* strokeObject = engine::GameObject::Create("Stroke", root);
  stroke_ = strokeObject->AddComponent<engine::MeshRenderer>();
  stroke_->SetSortingLayerName("OverSlugs");
  stroke_->sortingOrder = 50;
}

void LevelView::LateUpdate() {
  Build();
  if (!race) return;
  for (const TargetView& v : targets_) {
    const auto* c = static_cast<const drawing::MClickable*>(v.clickable);
    // White at rest (the picture as drawn), the slug's colour when reached, red when missed.
    v.renderer->color = c->spriteColor;
    v.renderer->transform()->SetLocalScale({v.baseScale.x * c->spriteScale.x, v.baseScale.y * c->spriteScale.y, 1});
    // Checkpoints keep turning while the players draw.
    if (const auto* cp = dynamic_cast<const drawing::MCheckPoint*>(c))
      v.renderer->transform()->SetLocalEulerAngles({0, 0, v.baseTurn + cp->rotation});
  }
  if (!stroke_) return;
  drawing::InputManager* input = race->input;
  stroke_->mesh = {};
  if (input && input->inputState == drawing::InputState::DrawingPath && !input->playerInputPath.empty()) {
    std::vector<engine::Vector2> points = input->playerInputPath;
    points.push_back(input->trailPosition);
    engine::RibbonStyle style;
    style.startWidth = style.endWidth = 0.12f;
    style.startColor = style.endColor = input->slugColor;
    engine::BuildRibbon(points, style, stroke_->mesh);
  }
}

}  // namespace slugrace
