/*
 * Builds the scene objects of a race level once and then mirrors the race's state onto them each
 * frame. LateUpdate calls Build until a level is there; Build creates the board picture, the level
 * objects with their target rings, the obstacle patterns and an empty stroke mesh. It remembers
 * coins by their index in the level's object list and targets by pointer, so that list's order and
 * those targets must stay put afterwards. LateUpdate then shows, pops, tints and turns them, and
 * rebuilds the stroke from the drawing input.
 */
#include "race/round/LevelView.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundAssets.h"
#include "engine/core/Time.h"
#include "engine/platform/Content.h"
#include "model/GameData.h"
#include "race/FourFrameAnimations.h"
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
  // Splits the reference for the atlas: "art/track/coin.png#frame2" becomes file "track/coin.png"
  // and frame "frame2". Without a '#' the frame stays empty.
  std::string file = ref, frame;
  if (auto hash = file.find('#'); hash != std::string::npos) {
    frame = file.substr(hash + 1);
    file.resize(hash);
  }
  // Searching backwards from position 0 can match only at the very start, so an "art/" deeper in
  // the path is kept.
  if (file.rfind("art/", 0) == 0) file = file.substr(4);
  return atlas.Get(file, frame);
}

// Takes scale and turn from the matrix's columns: their lengths are the scales, and the first
// one's direction is the angle. With a = 0, b = -2, c = 2, d = 0 this gives a scale of 2 by 2 and
// 90 degrees. The matrix should hold only turn, scale and shift, since mirroring and skew are not
// carried over.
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
  // Without a ring picture the target simply gets no secondary interaction from here.
  if (!ring.valid()) return;
  // The ring turns around the target's picture, a little larger than it.
  const engine::Vector3 s = placed.localScale();
  const engine::Vector2 size = picture.size();
  // The picture's longer side as placed, plus a quarter. A 2 by 1 picture at scale 1.5 gives 3 *
  // 1.25 = 3.75; fabs keeps a negative scale from spoiling the comparison.
  const float reach = std::max(size.x * std::fabs(s.x), size.y * std::fabs(s.y)) * 1.25f;
  // The holder hangs under this view, not under the target, so the scaling LateUpdate applies to
  // the target doesn't stretch the ring.
  auto* holder = engine::GameObject::Create(o.name + "Ring", transform());
  holder->transform()->SetLocalPosition({o.world.tx, o.world.ty, 0});
  // The ring's width sets both scales, so it keeps its proportions.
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
  // LateUpdate calls this each frame. built_ is set only after these checks, so a level that
  // arrives late is still built, and exactly once.
  if (built_ || !race || !race->Level() || !race->CurrentLevel()) return;
  built_ = true;
  const MLevel& level = *race->CurrentLevel();
  engine::Transform* root = transform();

  // Tries the atlas first and then a loose file under the assets folder. The result may still be
  // invalid, so callers have to check it.
  auto load = [&](const std::string& ref) {
    engine::Sprite picture;
    if (ref.empty()) return picture;
    if (atlas) picture = Picture(*atlas, ref);
    if (!picture.valid() && renderer)
      if (engine::TexturePtr t = renderer->LoadTexture(engine::AssetsDir() / ref)) picture = engine::Sprite::FromTexture(t);
    return picture;
  };
  // Four pictures that change with the beat; without a first frame nothing animates.
  auto animate = [](engine::GameObject* go, const std::array<engine::Sprite, 4>& frames, int offset) {
    // The second frame is required too, since a single picture has nothing to change to.
    if (!frames[0].valid() || !frames[1].valid()) return;
    auto* anim = go->AddComponent<FourFramesAnimations>();
    anim->frames = frames;
    anim->animationRhythmOffset = offset;
    anim->useBaseColors = false;  // the art keeps its own colours
  };

  if (engine::Sprite picture = load(level.trackFrame1); picture.valid()) {
    auto* go = engine::GameObject::Create("TrackPicture", root);
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    sr->sprite = picture;
    sr->sortingOrder = -100;
    const engine::Vector2 size = picture.size();
    go->transform()->SetLocalPosition({level.trackPictureCenter.x, level.trackPictureCenter.y, 0});
    // Divides the wanted board size by the picture's own size: 10 wide from a picture 4 wide is a
    // scale of 2.5.
    go->transform()->SetLocalScale({level.trackPictureSize.x / size.x, level.trackPictureSize.y / size.y, 1});
    std::array<engine::Sprite, 4> frames{picture, load(level.trackFrame2), load(level.trackFrame3),
                                         load(level.trackFrame4)};
    // Missing frames repeat the first one, so the board passes the check in animate even when only
    // one picture exists.
    for (auto& f : frames)
      if (!f.valid()) f = picture;
    animate(go, frames, 0);
    // Wherever the window shows past the board (a wide window, the margins of the drawing),
    // the board's own ground goes on rather than the camera's bare blue.
    if (renderer)
      if (engine::CameraComponent* cam = engine::CameraComponent::main())
        cam->camera.backgroundColor = renderer->CornerColor(picture, cam->camera.backgroundColor);
  }

  const LevelManager& lm = *race->Level();
  // Finds the start, finish or checkpoint that belongs to an object index. Null means the object
  // is mere scenery and gets no ring or tint.
  auto targetOf = [&](int object) -> drawing::MClickable* {
    const drawing::TrackData& t = race->Track();
    for (const auto* list : {&t.startAreas, &t.endAreas, &t.checkPoints})
      for (drawing::MClickable* c : *list)
        if (c->levelObject == object) return c;
    return nullptr;
  };
  for (std::size_t i = 0; i < lm.objects.size(); ++i) {
    const LevelObject& o = lm.objects[i];
    const bool coin = o.kind == LevelObject::Kind::Coin;
    // Coins wait hidden for the playback; everything else inactive stays out.
    if (o.destroyed || (!o.activeSelf && !coin) || o.sprite.empty() || !atlas) continue;
    // Enemies get no object here, even when they have a sprite.
    if (o.kind == LevelObject::Kind::Enemy) continue;
    engine::Sprite sprite = Picture(*atlas, o.sprite);
    if (!sprite.valid()) continue;
    auto* go = engine::GameObject::Create(o.name, root);
    Place(go->transform(), o.world, 0.0f);
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    sr->sprite = sprite;
    sr->SetSortingLayerName(o.sortingLayer);
    sr->sortingOrder = o.sortingOrder;
    std::array<engine::Sprite, 4> frames;
    for (std::size_t k = 0; k < 4; ++k)
      if (!o.frames[k].empty()) frames[k] = Picture(*atlas, o.frames[k]);
    if (coin && !frames[0].valid()) {
      // The coin's spin is the four frames of its sheet.
      std::string file = o.sprite.substr(0, o.sprite.find('#'));
      // Everything from '#' on has been cut off, so the names run from "#frame1" to "#frame4" on
      // the same file.
      for (int k = 0; k < 4; ++k) frames[static_cast<std::size_t>(k)] = Picture(*atlas, file + "#frame" + std::to_string(k + 1));
    }
    animate(go, frames, o.animationOffset);
    if (coin) {
      // Hidden at once; LateUpdate turns the renderer on when the coin's object becomes active.
      sr->SetEnabled(false);
      coins_.push_back({static_cast<int>(i), sr});
    }
    if (drawing::MClickable* c = targetOf(static_cast<int>(i))) {
      // The original scale and turn are kept because LateUpdate applies the target's values to
      // them anew each frame; working from the current transform would add up.
      targets_.push_back({c, sr, go->transform()->localScale(), go->transform()->localEulerAngles().z});
      AddTargetRing(*c, *go->transform(), sprite, o);
    }
  }

  // The obstacles' shapes, striped, over their pictures while the players draw.
  const engine::Sprite stripes = atlas ? Picture(*atlas, "art/track/obstacle_pattern.png") : engine::Sprite{};
  for (const MSerializedObstacleObject& ob : lm.obstacles) {
    // A shape needs at least three points and its triangles, otherwise there is nothing to fill.
    if (!ob.points || ob.points->size() < 3 || ob.meshTriangles.empty()) continue;
    const LevelObject& o = lm.objects[static_cast<std::size_t>(ob.object)];
    auto* go = engine::GameObject::Create("ObstacleDrawing", root);
    Place(go->transform(), o.world, 0.0f);
    auto* mr = go->AddComponent<engine::MeshRenderer>();
    mr->SetSortingLayerName(o.sortingLayer);
    mr->sortingOrder = o.sortingOrder + 1;  // over the picture: where a stroke may not go
    mr->texture = stripes.texture;
    // The bounds start from the first point, which the size check above guarantees.
    engine::Vector2 lo = ob.points->front(), hi = lo;
    for (const engine::Vector2& p : *ob.points) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const engine::Rect bounds = engine::Rect::MinMax(lo, hi);
    for (const engine::Vector2& p : *ob.points) {
      engine::MeshVertex v;
      v.position = p;
      v.color = {1, 1, 1, 0.6f};
      // Stretches the stripes once over the shape's bounds. With x running from 2 to 6, a point at
      // 3 gets u = 0.25. A shape with no width or height gets 0 instead of a division by zero.
      v.uv = {bounds.width > 0 ? (p.x - bounds.x) / bounds.width : 0.0f,
              bounds.height > 0 ? (p.y - bounds.y) / bounds.height : 0.0f};
      mr->mesh.vertices.push_back(v);
    }
    // The triangles index the points, so the loop above must add one vertex per point in the same
    // order.
    mr->mesh.indices.assign(ob.meshTriangles.begin(), ob.meshTriangles.end());
    obstaclePatterns_.push_back(mr);
  }

  // The mesh stays empty until LateUpdate fills it from the player's path.
  auto* strokeObject = engine::GameObject::Create("Stroke", root);
  stroke_ = strokeObject->AddComponent<engine::MeshRenderer>();
  stroke_->SetSortingLayerName("OverSlugs");
  stroke_->sortingOrder = 50;
}

// The pointers refer to the view's own renderers, in the order of the level's objects. The list is
// empty before Build.
std::vector<const engine::SpriteRenderer*> LevelView::CoinRenderers() const {
  std::vector<const engine::SpriteRenderer*> out;
  for (const CoinView& c : coins_) out.push_back(c.renderer);
  return out;
}

void LevelView::LateUpdate() {
  Build();
  if (!race) return;
  if (const LevelManager* lm = race->Level()) {
    for (engine::MeshRenderer* m : obstaclePatterns_) m->SetEnabled(lm->obstaclePatternShown);
    // A coin shows from the playback on; once taken it pops (0.3 s) and is gone.
    constexpr float kPop = 0.3f;
    for (CoinView& c : coins_) {
      const LevelObject& o = lm->objects[static_cast<std::size_t>(c.object)];
      // A negative popTime marks a coin not yet taken. Setting it to 0 makes this branch, and its
      // sound, run once per coin.
      if (o.taken && c.popTime < 0.0f) {
        c.popTime = 0.0f;
        // The first taken coin picks and loads a clip, and later coins reuse it. If loading fails
        // the coin still pops in silence, and the next one tries again.
        if (!coinAudio_.clip()) {
          std::string error;
          if (auto clip = engine::LoadSoundAsset(GameData::GetRandomCoinClip(), &error)) coinAudio_.SetClip(clip);
        }
        if (coinAudio_.clip()) coinAudio_.PlayOneShot(coinAudio_.clip(), 1.0f);
      } else if (c.popTime >= 0.0f) {
        // Counting starts the frame after the coin was taken, so the pop begins at t = 0.
        c.popTime += engine::Time::deltaTime();
      }
      const bool popping = c.popTime >= 0.0f && c.popTime < kPop;
      // A taken coin shows only during its pop; a destroyed or inactive object stays hidden in
      // either case.
      c.renderer->SetEnabled(!o.destroyed && o.activeSelf && (c.popTime < 0.0f || popping));
      if (popping) {
        // Halfway, at 0.15 s, the coin is 1.5 in scale and half transparent.
        const float t = c.popTime / kPop;
        c.renderer->transform()->SetLocalScale({1 + t, 1 + t, 1});
        c.renderer->color = {1, 1, 1, 1 - t};
      }
    }
  }
  for (const TargetView& v : targets_) {
    const auto* c = static_cast<const drawing::MClickable*>(v.clickable);
    // White at rest (the picture as drawn), the slug's colour when reached, red when missed.
    v.renderer->color = c->spriteColor;
    // Multiplies the stored base scale, so a spriteScale of 1 restores the placed size.
    v.renderer->transform()->SetLocalScale({v.baseScale.x * c->spriteScale.x, v.baseScale.y * c->spriteScale.y, 1});
    // Checkpoints keep turning while the players draw.
    if (const auto* cp = dynamic_cast<const drawing::MCheckPoint*>(c))
      v.renderer->transform()->SetLocalEulerAngles({0, 0, v.baseTurn + cp->rotation});
  }
  // Stays null until Build has run.
  if (!stroke_) return;
  drawing::InputManager* input = race->input;
  // Cleared each frame, so the line disappears as soon as the input leaves DrawingPath.
  stroke_->mesh = {};
  if (input && input->inputState == drawing::InputState::DrawingPath && !input->playerInputPath.empty()) {
    // Works on a copy, so adding the trail's current position as the tip doesn't alter the
    // player's recorded path.
    std::vector<engine::Vector2> points = input->playerInputPath;
    points.push_back(input->trailPosition);
    engine::RibbonStyle style;
    style.startWidth = style.endWidth = 0.12f;
    style.startColor = style.endColor = input->slugColor;
    engine::BuildRibbon(points, style, stroke_->mesh);
  }
}

}  // namespace slugrace
