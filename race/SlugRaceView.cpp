/*
 * Builds and drives what the player sees of one slug: head, eyes, three trailing body parts,
 * effects, name marker, scream and trails. The constructor creates the objects and wires them to
 * the animator; SetLook or SetLookWithoutSlug then supplies the sprites. The race places the slug
 * with PlaceBodyParts, moves the head with SetHeadPose and lets the parts follow through
 * UpdateBodyParts. Bind must come before SyncTrails has any effect, since the trail meshes are
 * copied from the bound controller. Objects are held through handles that are tested before use,
 * because they can be destroyed from elsewhere.
 */
#include "race/SlugRaceView.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundAssets.h"
#include "engine/log/Log.h"
#include "engine/render/SortingLayers.h"
#include "model/SlugData.h"

namespace slugrace {

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kRadToDeg = 57.29578f;
// Gaps between the segments, world units: the head's neck is longer than the body's joints.
constexpr float kPartDistances[3] = {0.3f, 0.24f, 0.24f};
constexpr const char* kPartNames[3] = {"Torso", "Hip", "Tail"};
// Sorting bases within one slug: tail lowest, head highest, effects around them.
constexpr int kHeadOrder = 5;
// In the order of kPartNames. With the head at 5 and the eyes at 6, each piece is drawn over the
// one behind it.
constexpr int kPartOrders[3] = {4, 3, 2};
constexpr int kSweatOrder = 7;
// Below the tail's 2, so dirt and splashes lie under the whole body, while sweat at 7 lies over
// the eyes.
constexpr int kGroundFxOrder = 1;

std::string Frame(const char* prefix, int i) { return std::string(prefix) + std::to_string(i); }

// A head sheet's eyes are the sheet of the same name with "_eyes" ("head_1.png#running2" ->
// "head_1_eyes.png#running2").
std::string EyesOf(const std::string& ref) {
  // A reference without ".png", such as an empty one, gives an empty string, which ResolveSprite
  // turns into an empty sprite.
  const auto dot = ref.find(".png");
  return dot == std::string::npos ? std::string() : ref.substr(0, dot) + "_eyes" + ref.substr(dot);
}
}  // namespace

void EnsureSlugSortingLayers() {
  engine::SortingLayers& layers = engine::SortingLayers::Global();
  // The check lets every view call this: the layer is inserted once, just under "OverSlugs", where
  // the markers are drawn.
  if (!layers.Find(kSlugsSortingLayer)) layers.InsertBefore(kSlugsSortingLayer, "OverSlugs");
}

// Splits a reference into sheet and frame: "art/slug/body_1.png#torso1" looks up "slug/body_1.png"
// with frame "torso1". Without a "#" the frame name is empty. No atlas or an empty reference gives
// an empty sprite.
engine::Sprite ResolveSprite(const engine::SpriteAtlas* atlas, const std::string& ref) {
  if (!atlas || ref.empty()) return {};
  std::string path = ref;
  std::string frame;
  if (auto hash = path.find('#'); hash != std::string::npos) {
    frame = path.substr(hash + 1);
    path.resize(hash);
  }
  if (path.rfind("art/", 0) == 0) path = path.substr(4);
  return atlas->Get(path, frame);
}

std::string HeadEyesRef(const std::string& headRef) {
  const std::size_t dot = headRef.find(".png");
  if (dot == std::string::npos) return {};
  std::string eyes = headRef;
  eyes.insert(dot, "_eyes");
  return eyes;
}

SlugRaceView::SlugRaceView(const GameSettings& settings, const engine::SpriteAtlas* atlas,
                           engine::Transform* container, const std::string& name)
    : settings_(settings), atlas_(atlas), name_(name) {
  // The layer has to exist before the first renderer is assigned to it by name.
  EnsureSlugSortingLayers();
  engine::GameObject* root = engine::GameObject::Create("RaceSlug " + name, container);
  root_ = root;
  engine::GameObject* head = engine::GameObject::Create("Head", root->transform());
  head_ = head;
  engine::SpriteRenderer* headRenderer = AddSprite(head, kSlugsSortingLayer, kHeadOrder);
  engine::GameObject* eyes = engine::GameObject::Create("Eyes", head->transform());
  engine::SpriteRenderer* eyesRenderer = AddSprite(eyes, kSlugsSortingLayer, kHeadOrder + 1);

  // The transform the next part follows. It moves back along the body, so the torso follows the
  // head, the hip the torso and the tail the hip. parts_ keeps that front-to-back order, which the
  // placing and updating loops rely on.
  engine::Transform* ahead = head->transform();
  std::vector<engine::SpriteRenderer*> bodyRenderers;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* object = engine::GameObject::Create(kPartNames[i], root->transform());
    engine::SpriteRenderer* r = AddSprite(object, kSlugsSortingLayer, kPartOrders[i]);
    SlugPart* part = object->AddComponent<SlugPart>();
    part->thisSprite = r;
    part->toFollow = ahead;
    part->distance = kPartDistances[i];
    part->sortOrder = kPartOrders[i];
    part->lerpRotationSpeed = settings.lerpRotationSpeed;
    parts_.push_back(part);
    bodyRenderers.push_back(r);
    ahead = object->transform();
  }

  // Effects: dirt and splashes at the torso, sweat over the head.
  engine::Transform* torso = parts_[0]->transform();
  // Effects on the torso must be created after the loop above, since parts_[0] is read here.
  dirt_ = AddEffect(torso, "slug/fx_dirt.png", 6, kGroundFxOrder);
  puddle_ = AddEffect(torso, "slug/fx_puddle.png", 6, kGroundFxOrder);
  SweatingHandler* sweat = head->AddComponent<SweatingHandler>();
  sweat->littleSweatNormThreshold = settings.littleSweatNormThreshold;
  sweat->mediumSweatNormThreshold = settings.mediumSweatNormThreshold;
  sweat->heavySweatNormThreshold = settings.heavySweatNormThreshold;
  sweat->swaetLvl1Animator = AddEffect(head->transform(), "slug/sweat_1.png", 6, kSweatOrder);
  sweat->swaetLvl2Animator = AddEffect(head->transform(), "slug/sweat_2.png", 6, kSweatOrder);
  sweat->swaetLvl3Animator = AddEffect(head->transform(), "slug/sweat_3.png", 6, kSweatOrder);
  for (FramesAnimator* a : {sweat->swaetLvl1Animator, sweat->swaetLvl2Animator, sweat->swaetLvl3Animator})
    a->HideSprite();
  sweat_ = sweat;

  // The head's outline follows its frames; nothing on the stage collides with it.
  auto* headCollider = head->AddComponent<engine::Collider2D>(engine::ColliderShape::Region({}), true);
  FourFrameSlugAnimator* animator = root->AddComponent<FourFrameSlugAnimator>();
  animator->headAdvancedCollider = headCollider;
  animator->headSpriteRenderer = headRenderer;
  animator->eyesSpriteRenderer = eyesRenderer;
  // bodyRenderers was filled in the order of kPartNames, so 0, 1 and 2 are torso, hip and tail.
  animator->torsoSpriteRenderer = bodyRenderers[0];
  animator->hipSpriteRenderer = bodyRenderers[1];
  animator->tailSpriteRenderer = bodyRenderers[2];
  animator->dirtAnimator = dirt_.get();
  animator->puddleAnimator = puddle_.get();
  animator->sweatingHandler = sweat;
  animator->frameTime = 0.2f;
  animator->frameTimeConsideringSpeed = 0.2f;
  // AddEffect leaves an effect on its first frame, so it is hidden until the animator needs it.
  dirt_->HideSprite();
  puddle_->HideSprite();
  animator_ = animator;

  // Looked up once here and used when the trail start and the trail renderers are created later.
  trailStartSprite_ = ResolveSprite(atlas_, "art/slug/trail_start.png");
  if (atlas_) trailTexture_ = ResolveSprite(atlas_, "art/slug/trail.png").texture;
}

SlugRaceView::~SlugRaceView() {
  scream_.Stop();
  if (engine::GameObject* r = root_.get()) engine::Destroy(r);
  // The trail start and the trails hang under the root's parent, not under the root, so they have
  // to be destroyed one by one.
  if (engine::GameObject* t = trailStart_.get()) engine::Destroy(t);
  for (auto& renderer : trailRenderers_)
    if (engine::MeshRenderer* m = renderer.get()) engine::Destroy(m->gameObject());
}

// Null once the head object is gone; callers check for that.
engine::Transform* SlugRaceView::head() const { return head_ ? head_->transform() : nullptr; }

engine::SpriteRenderer* SlugRaceView::AddSprite(engine::GameObject* object, const std::string& layer, int order) {
  engine::SpriteRenderer* r = object->AddComponent<engine::SpriteRenderer>();
  r->SetSortingLayerName(layer);
  r->sortingOrder = order;
  return r;
}

FramesAnimator* SlugRaceView::AddEffect(engine::Transform* parent, const std::string& file, int frames, int order) {
  engine::GameObject* object = engine::GameObject::Create(file, parent);
  engine::SpriteRenderer* r = AddSprite(object, kSlugsSortingLayer, order);
  // fx_ and fxBaseOrders_ grow together, and BringToFront pairs them by index. An entry added to
  // one alone would give effects the wrong order.
  fx_.push_back(r);
  fxBaseOrders_.push_back(order);
  FramesAnimator* a = object->AddComponent<FramesAnimator>();
  a->spriteRenderer = r;
  // Frame names count from 1: "slug/fx_dirt.png" with 6 frames asks for
  // "art/slug/fx_dirt.png#frame1" up to "#frame6".
  for (int i = 1; i <= frames; ++i) a->frames.push_back(ResolveSprite(atlas_, "art/" + file + "#" + Frame("frame", i)));
  a->SetFrame(0);
  return a;
}

// The sweat handler reads from the same controller, so both are switched together. The pointer is
// not owned.
void SlugRaceView::Bind(SlugControllerRace* slug) {
  slug_ = slug;
  if (sweat_) sweat_->Bind(slug);
}

// Resolves the slug's sprites, hands them to the animator with the colour, and prepares the
// scream. The skin starts empty, so a slug without a head or body skin gets empty sprites there
// instead of those of an earlier look.
void SlugRaceView::SetLook(engine::Color color, const SlugData& slug) {
  SlugSkinSprites skin;
  if (slug.slugHeadSkin) {
    const SlugHeadData& h = *slug.slugHeadSkin;
    const std::string* running[4] = {&h.slugHeadRunningSprite1, &h.slugHeadRunningSprite2, &h.slugHeadRunningSprite3,
                                     &h.slugHeadRunningSprite4};
    const std::string* screaming[4] = {&h.slugHeadScreamingSprite1, &h.slugHeadScreamingSprite2,
                                       &h.slugHeadScreamingSprite3, &h.slugHeadScreamingSprite4};
    // The data numbers its sprites from 1 and the skin arrays from 0, so sprite 1 goes to index 0.
    // The eye sprites come from the head references by name.
    for (int i = 0; i < 4; ++i) {
      skin.headRunning[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, *running[i]);
      skin.headScreaming[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, *screaming[i]);
      skin.eyesRunning[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, EyesOf(*running[i]));
      skin.eyesScreaming[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, EyesOf(*screaming[i]));
    }
  }
  if (slug.slugBodySkin) {
    const SlugBodyData& b = *slug.slugBodySkin;
    const std::string* torso[4] = {&b.torsoSprite1, &b.torsoSprite2, &b.torsoSprite3, &b.torsoSprite4};
    const std::string* hip[4] = {&b.hipSprite1, &b.hipSprite2, &b.hipSprite3, &b.hipSprite4};
    const std::string* tail[4] = {&b.tailSprite1, &b.tailSprite2, &b.tailSprite3, &b.tailSprite4};
    for (int i = 0; i < 4; ++i) {
      skin.torso[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, *torso[i]);
      skin.hip[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, *hip[i]);
      skin.tail[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, *tail[i]);
    }
  }
  if (animator_) {
    animator_->SetSkin(skin);
    animator_->SetColor(color);
    if (slug.slugHeadSkin)
      animator_->SetHeadColliders(slug.slugHeadSkin->runnigHeadCollider, slug.slugHeadSkin->screamingHeadCollider);
  }

  // Cleared first, so that a slug with no scream, or one that fails to load, doesn't keep the
  // previous slug's sound.
  hasScream_ = false;
  scream_.SetClip(nullptr);
  if (const SoundClipRef clip = slug.AssignedScream()) {
    engine::AudioClipPtr audio;
    // Samples carried in the data win over a path; the file is loaded only when there are none.
    if (!clip->samples.empty()) {
      audio = engine::AudioClip::FromSamples("Scream", clip->samples, clip->channels, clip->frequency);
    } else if (!clip->path.empty()) {
      std::string error;
      audio = engine::LoadSoundAsset(clip->path, &error);
      if (!audio) engine::Log::Warning("Scream not loaded: " + error);
    }
    if (audio) {
      scream_.SetClip(audio);
      hasScream_ = true;
    }
  }
}

void SlugRaceView::SetLookWithoutSlug() {
  // No head and no scream; the first body in white so the player still sees where it runs.
  SlugSkinSprites skin;
  // Frames are numbered from 1, hence i + 1: "torso1" to "torso4", and likewise for hip and tail.
  for (int i = 0; i < 4; ++i) {
    skin.torso[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, "art/slug/body_1.png#" + Frame("torso", i + 1));
    skin.hip[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, "art/slug/body_1.png#" + Frame("hip", i + 1));
    skin.tail[static_cast<std::size_t>(i)] = ResolveSprite(atlas_, "art/slug/body_1.png#" + Frame("tail", i + 1));
  }
  if (animator_) {
    animator_->SetSkin(skin);
    animator_->SetColor(engine::Color::white());
  }
  hasScream_ = false;
  scream_.SetClip(nullptr);
}

void SlugRaceView::SetColor(engine::Color color) {
  if (animator_) animator_->SetColor(color);
}

void SlugRaceView::SetAnimationSpeed(float speed) {
  if (animator_) animator_->SetAnimationSpeed(speed);
}

// Passes the state to the animator and then starts or stops its scream animation. The sound is
// separate: PlayScream and StopScream handle it.
void SlugRaceView::SetScreaming(bool screaming) {
  if (!animator_) return;
  animator_->SetScreaming(screaming);
  if (screaming)
    animator_->Sim_StartScream();
  else
    animator_->Sim_StopScream();
}

bool SlugRaceView::IsScreaming() const { return animator_ && animator_->IsScreaming(); }

void SlugRaceView::PlayScream() {
  if (hasScream_) scream_.Play();
}

void SlugRaceView::StopScream() { scream_.Stop(); }

void SlugRaceView::StartAnimations() {
  if (animator_) animator_->StartAnimations(true);
}

void SlugRaceView::SetOffroadLook(bool on) {
  if (animator_) animator_->SetOffroad(on);
}

void SlugRaceView::SetPuddleLook(bool on) {
  if (animator_) animator_->SetInsidePuddle(on);
}

void SlugRaceView::SetIsNotMoving(bool notMoving) {
  if (animator_) animator_->SetIsNotMoving(notMoving);
}

void SlugRaceView::SetHeadPose(Vector2 position, float angle) {
  if (engine::Transform* h = head()) {
    h->SetPosition({position.x, position.y, 0.0f});
    h->SetEulerAngles({0.0f, 0.0f, angle});
  }
}

void SlugRaceView::PlaceBodyParts(Vector2 headPosition, Vector2 heading) {
  // The angle is measured from straight up, so a heading of (0, 1) gives 90 - 90 = 0 and (1, 0)
  // gives -90. The length of the heading doesn't matter. The head is posed first because the parts
  // line up behind it.
  SetHeadPose(headPosition, std::atan2(heading.y, heading.x) * kRadToDeg - 90.0f);
  for (auto& part : parts_)
    if (SlugPart* p = part.get()) p->ForcePosition({heading.x, heading.y, 0.0f});
}

void SlugRaceView::UpdateBodyParts() {
  // Runs from torso to tail, so each part is updated after the one it follows. The head should
  // already have its pose for this frame.
  for (auto& part : parts_)
    if (SlugPart* p = part.get()) p->OnUpdate();
}

// Head, eyes and the parts still alive, without effects or marker. Entries may be null, so callers
// have to check them.
std::vector<engine::SpriteRenderer*> SlugRaceView::BodyRenderers() const {
  std::vector<engine::SpriteRenderer*> out;
  if (animator_) out.push_back(animator_->headSpriteRenderer);
  if (animator_) out.push_back(animator_->eyesSpriteRenderer);
  for (const auto& part : parts_)
    if (part) out.push_back(part->thisSprite);
  return out;
}

void SlugRaceView::SetBodySortingOrder(int order) {
  // Each order spans ten sorting slots, which keeps the pieces of two slugs from interleaving:
  // order 0 puts the head at 5 and the eyes at 6, order 2 puts them at 25 and 26. Effects are not
  // moved here.
  if (animator_ && animator_->headSpriteRenderer) animator_->headSpriteRenderer->sortingOrder = kHeadOrder + 10 * order;
  if (animator_ && animator_->eyesSpriteRenderer) animator_->eyesSpriteRenderer->sortingOrder = kHeadOrder + 1 + 10 * order;
  for (auto& part : parts_)
    if (SlugPart* p = part.get()) p->SetSortOrder(order);
}

void SlugRaceView::AddFxSortingOrder(int add) {
  // Works on the current value, as MultiplyFxSortingOrder does, so calls add up and their sequence
  // counts: sweat at 7 plus 10, then times 2, is 34, but times 2 first, then plus 10, is 24.
  for (auto& fx : fx_)
    if (engine::SpriteRenderer* r = fx.get()) r->sortingOrder += add;
}

void SlugRaceView::MultiplyFxSortingOrder(int factor) {
  for (auto& fx : fx_)
    if (engine::SpriteRenderer* r = fx.get()) r->sortingOrder *= factor;
}

void SlugRaceView::CreateMarker(const std::string& name, engine::Color color, float rankingSize) {
  // A slug has one marker at most, so an earlier one is removed first.
  DestroyMarker();
  engine::GameObject* object = engine::GameObject::Create("SlugMarker", root_ ? root_->transform() : nullptr);
  markerObject_ = object;
  engine::TextRenderer* text = object->AddComponent<engine::TextRenderer>();
  text->SetSortingLayerName("OverSlugs");
  text->sortingOrder = 1000;
  text->rect = {-2.0f, -0.3f, 4.0f, 0.6f};
  SlugMarker* marker = object->AddComponent<SlugMarker>();
  marker->text = text;
  // The marker is tied to the torso, or to the head if there are no parts.
  marker->Set(parts_.empty() ? head() : parts_[0]->transform(), name, color, rankingSize, settings_);
  // The marker is a child of the root; its angles are set to zero so the text stands level.
  object->transform()->SetEulerAngles({0.0f, 0.0f, 0.0f});
  marker_ = marker;
  // A marker made while the body is hidden must start hidden too; ShowBody switches it on later.
  if (!bodyShown_) object->SetActive(false);
}

void SlugRaceView::DestroyMarker() {
  if (engine::GameObject* m = markerObject_.get()) engine::Destroy(m);
  // Both handles are emptied at once, so later calls see no marker.
  markerObject_.reset();
  marker_.reset();
}

void SlugRaceView::ShowBody(bool shown) {
  // Remembered for markers created afterwards. Only the renderers are switched, not the objects,
  // so the body parts can still be moved while hidden.
  bodyShown_ = shown;
  for (engine::SpriteRenderer* r : BodyRenderers())
    if (r) r->SetEnabled(shown);
  if (engine::GameObject* m = markerObject_.get()) m->SetActive(shown);
}

// Saves the state of the body parts; RestoreReplayData puts it back part by part. The head's pose
// is not included and has to be set by the caller.
void SlugRaceView::SaveReplayData() {
  for (auto& part : parts_)
    if (SlugPart* p = part.get()) p->SaveReplayData();
}

void SlugRaceView::RestoreReplayData() {
  for (auto& part : parts_)
    if (SlugPart* p = part.get()) p->RestoreReplayData();
}

void SlugRaceView::BringToFront() {
  // Above every order the race gives (own slug 1000, predators' prey 100000 and up).
  constexpr int kFront = 300000;
  SetBodySortingOrder(kFront);
  // Orders are rebuilt from the stored base values, which discards earlier additions and factors.
  // Sweat lands on 3000007 and ground effects on 3000001, around the head's 3000005, so the
  // layering within the slug is kept.
  for (std::size_t i = 0; i < fx_.size(); ++i)
    if (engine::SpriteRenderer* r = fx_[i].get()) r->sortingOrder = fxBaseOrders_[i] + 10 * kFront;
  if (engine::GameObject* m = markerObject_.get())
    if (auto* t = m->GetComponent<engine::TextRenderer>()) t->sortingOrder = 2000;
}

void SlugRaceView::ShowTrailStart(Vector2 position, engine::Color color) {
  // Created on the first call; later calls move and recolour the same object.
  if (!trailStart_) {
    // Placed beside the slug under the root's parent, so it stays where it was put while the slug
    // runs on.
    engine::GameObject* object = engine::GameObject::Create("TrailStart", root_ ? root_->transform()->parent() : nullptr);
    engine::SpriteRenderer* r = AddSprite(object, "Trails", -1);
    r->sprite = trailStartSprite_;
    trailStart_ = object;
    // The animator gets the renderer here because it did not exist when the others were wired in
    // the constructor.
    if (animator_) animator_->trailStartSpriteRenderer = r;
  }
  trailStart_->transform()->SetPosition({position.x, position.y, 0.0f});
  if (auto* r = trailStart_->GetComponent<engine::SpriteRenderer>()) r->color = color;
}

// Copies the controller's trail meshes into renderers, matched by index. Call it again after the
// trails change, since the renderers hold copies. Without a bound slug it does nothing.
void SlugRaceView::SyncTrails() {
  if (!slug_) return;
  const auto& objects = slug_->trailObjects;
  engine::Transform* parent = root_ ? root_->transform()->parent() : nullptr;
  // Adds renderers until there is one for each trail object; existing ones are reused on later
  // calls.
  while (trailRenderers_.size() < objects.size()) {
    engine::GameObject* object = engine::GameObject::Create("Trail " + name_, parent);
    engine::MeshRenderer* m = object->AddComponent<engine::MeshRenderer>();
    m->texture = trailTexture_;
    trailRenderers_.push_back(m);
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    engine::MeshRenderer* m = trailRenderers_[i].get();
    // A destroyed renderer is skipped but keeps its slot, so the indices of the others still match
    // their trails.
    if (!m) continue;
    const TrailObject& t = *objects[i];
    m->SetSortingLayerName(t.sortingLayerName);
    m->sortingOrder = t.sortingOrder;
    // Resized to the source before filling, so no vertex from a longer earlier trail remains for
    // the indices to draw.
    m->mesh.vertices.resize(t.mesh.vertices.size());
    for (std::size_t v = 0; v < t.mesh.vertices.size(); ++v) {
      engine::MeshVertex& out = m->mesh.vertices[v];
      out.position = t.mesh.vertices[v].xy();
      out.color = t.color;
      // The uv list may be shorter than the vertex list; the vertices beyond it get (0, 0).
      out.uv = v < t.mesh.uv.size() ? t.mesh.uv[v] : Vector2{};
    }
    m->mesh.indices = t.mesh.triangles;
  }
}

}  // namespace slugrace
