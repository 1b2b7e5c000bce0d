#pragma once
// What a race slug looks like on the stage: a head and three body segments with the beat-free
// four-frame body animator, the dirt, puddle and sweat effects, the name marker, the scream,
// the trail start blob and the trail meshes on the "Trails" sorting layer.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/SpriteAtlas.h"
#include "model/GameSettings.h"
#include "race/FourFrameAnimations.h"
#include "race/SlugVisuals.h"
#include "simulation/SlugControllerRace.h"
#include "simulation/SlugTemplate.h"

namespace slugrace {

// The sorting layer of the slugs: above the trails, under what draws over the slugs.
inline constexpr const char* kSlugsSortingLayer = "Slugs";
void EnsureSlugSortingLayers();

// A content sprite reference ("art/slug/head_1.png#running2") through the atlas; an invalid
// sprite when there is no atlas or no such picture.
engine::Sprite ResolveSprite(const engine::SpriteAtlas* atlas, const std::string& ref);
// The head picture's eyes overlay: the same frame of the "_eyes" sheet beside the head sheet.
std::string HeadEyesRef(const std::string& headRef);

class SlugRaceView : public IRaceSlugView {
 public:
  // The objects go under `container`; `atlas` may be null (no pictures, headless logic).
  SlugRaceView(const GameSettings& settings, const engine::SpriteAtlas* atlas, engine::Transform* container,
               const std::string& name);
  ~SlugRaceView() override;
  SlugRaceView(const SlugRaceView&) = delete;
  SlugRaceView& operator=(const SlugRaceView&) = delete;

  // The controller whose stamina the sweat follows and whose trails are drawn.
  void Bind(SlugControllerRace* slug);
  // Copies the trails' rebuilt meshes into their renderers; once per frame after the trails update.
  void SyncTrails();

  // ISlugView
  void SetName(const std::string& name) override { name_ = name; }
  void SetLook(engine::Color color, const SlugData& slug) override;
  void SetAnimationSpeed(float speed) override;
  void SetScreaming(bool screaming) override;
  void StopScream() override;
  void SetScreamPitch(float pitch) override { scream_.SetPitch(pitch); }
  void PlaceBodyParts(engine::Vector2 head, engine::Vector2 heading) override;
  void UpdateBodyParts() override;
  void ShowTrailStart(engine::Vector2 position, engine::Color color) override;

  // IRaceSlugView
  void SetLookWithoutSlug() override;
  void SetColor(engine::Color color) override;
  void StartAnimations() override;
  void SetOffroadLook(bool on) override;
  void SetPuddleLook(bool on) override;
  void SetIsNotMoving(bool notMoving) override;
  bool IsScreaming() const override;
  void PlayScream() override;
  void SetScreamVolume(float volume) override { scream_.SetVolume(volume); }
  void SetHeadPose(engine::Vector2 position, float angle) override;
  void SetBodySortingOrder(int order) override;
  void AddFxSortingOrder(int add) override;
  void MultiplyFxSortingOrder(int factor) override;
  void CreateMarker(const std::string& name, engine::Color color, float rankingSize) override;
  void DestroyMarker() override;
  void ShowBody(bool shown) override;
  void SaveReplayData() override;
  void RestoreReplayData() override;
  // Draws this slug, its effects and its name over every other slug (the winner at the replay).
  void BringToFront();

  engine::GameObject* root() const { return root_.get(); }
  engine::Transform* head() const;
  FourFrameSlugAnimator* animator() const { return animator_.get(); }
  SweatingHandler* sweat() const { return sweat_.get(); }
  SlugMarker* marker() const { return marker_.get(); }
  const std::vector<engine::Ref<SlugPart>>& parts() const { return parts_; }
  const engine::AudioSource& scream() const { return scream_; }
  bool bodyShown() const { return bodyShown_; }

 private:
  engine::SpriteRenderer* AddSprite(engine::GameObject* object, const std::string& layer, int order);
  FramesAnimator* AddEffect(engine::Transform* parent, const std::string& file, int frames, int order);
  std::vector<engine::SpriteRenderer*> BodyRenderers() const;

  const GameSettings& settings_;
  const engine::SpriteAtlas* atlas_;
  std::string name_;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::GameObject> head_;
  std::vector<engine::Ref<SlugPart>> parts_;
  engine::Ref<FourFrameSlugAnimator> animator_;
  engine::Ref<SweatingHandler> sweat_;
  engine::Ref<FramesAnimator> dirt_, puddle_;
  std::vector<engine::Ref<engine::SpriteRenderer>> fx_;
  std::vector<int> fxBaseOrders_;
  engine::Ref<SlugMarker> marker_;
  engine::Ref<engine::GameObject> markerObject_;
  engine::Ref<engine::GameObject> trailStart_;
  std::vector<engine::Ref<engine::MeshRenderer>> trailRenderers_;
  std::vector<unsigned> trailRevisions_;
  SlugControllerRace* slug_ = nullptr;
  engine::AudioSource scream_;
  engine::TexturePtr trailTexture_;
  engine::Sprite trailStartSprite_;
  bool bodyShown_ = true;
  bool hasScream_ = false;
};

}  // namespace slugrace
