#pragma once
// The four-frame animators: beat-locked ones that take their frame from the beat clock, timer
// ones, a frame-list animator, and the slug body animator with its effects.
#include <array>
#include <vector>

#include "engine/collide/Collider2D.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"
#include "model/SlugSkins.h"
#include "race/RhythmManager.h"

namespace slugrace {

class SweatingHandler;

// A step above 4 comes back into 1..4 by subtracting 4 as often as needed.
int FourFrameWrap(int step);
// The frame a wrapped step shows: 2, 3, 4 as they are, anything else frame 1.
int FourFrameOf(int step);

// Frames on the thirty-second step and colours on the quarter step, on its sprite renderer or,
// without one, on its interface image.
class FourFramesAnimations : public engine::Component {
 public:
  engine::SpriteRenderer* renderer2D = nullptr;
  engine::Image* image = nullptr;
  RhythmType animationRhythmType = RhythmType::Eights;
  int animationRhythmOffset = 0;
  int colorRhythmOffset = 0;
  std::array<engine::Sprite, 4> frames;
  bool useBaseColors = true;
  std::array<engine::Color, 4> frameColors{engine::Color::white(), engine::Color::white(), engine::Color::white(),
                                           engine::Color::white()};
  // Raised each time the shown step changes to 1: one cycle is complete.
  engine::Event<FourFramesAnimations*> OnAnimationComplete;
  int currentSpriteQuart = -1;
  int currentColorQuart = -1;

  void Step();
  void ChangeColor(engine::Color color);
  void ResetColor() { ChangeColor(engine::Color::white()); }
  void ResetFrame();
  void DisableColorChange(engine::Color color) { ChangeColor(color); }
  void ChangeBackgroundAnimationRhythm(RhythmType type);

 protected:
  void ShowFrame(const engine::Sprite& sprite);
  void Awake() override;
  void OnEnable() override;
  void Update() override { Step(); }
};

// Colours only, on the quarter step; own colours take the offset a second time.
class FourFrameColors : public engine::Component {
 public:
  engine::SpriteRenderer* renderer2D = nullptr;
  engine::Image* image = nullptr;
  int colorRhythmOffset = 0;
  bool useBaseColors = true;
  std::array<engine::Color, 4> frameColors{engine::Color::white(), engine::Color::white(), engine::Color::white(),
                                           engine::Color::white()};
  int currentColorQuart = -1;

  void Step();
  void ChangeColor(engine::Color color);
  void ResetColor() { ChangeColor(engine::Color::white()); }
  void DisableColorChange(engine::Color color) { ChangeColor(color); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override { Step(); }
};

// Four frames on its own scaled timer.
class FourFrameSpriteNoColor : public engine::Component {
 public:
  engine::SpriteRenderer* spriteRenderer = nullptr;
  std::array<engine::Sprite, 4> frames;
  float frameTime = 0.2f;
  float frameTimer = 0.0f;
  int quartNum = 1;

  void Advance(float deltaTime);

 protected:
  void Awake() override;
  void Update() override;
};

// Any number of frames, chosen by its owner.
class FramesAnimator : public engine::Component {
 public:
  std::vector<engine::Sprite> frames;
  int currentindex = 0;
  engine::SpriteRenderer* spriteRenderer = nullptr;

  void SetFrame(int i);
  void SetNextFrame();
  void SetVisibleSprite(bool visible);
  void ShowSprite() { SetVisibleSprite(true); }
  void HideSprite() { SetVisibleSprite(false); }
  bool Visible() const;
  void SetColor(engine::Color color);

 protected:
  void Awake() override;

 private:
  void Show();
};

// The sprites of one slug skin: running and screaming heads, torso, hip and tail, four each.
struct SlugSkinSprites {
  std::array<engine::Sprite, 4> headRunning, headScreaming, torso, hip, tail;
  // Drawn untinted over the tinted head, frame for frame (none: the head has no eyes layer).
  std::array<engine::Sprite, 4> eyesRunning, eyesScreaming;
};

// Cuts a skin from its sheets (origin at the picture's bottom-left, 100 pixels per unit): head
// 256 x 128 in 64-pixel cells, running 1..4 on the upper row and screaming 1..4 on the lower;
// body 272 x 204 in 68-pixel cells, torso, hip and tail rows from the top.
void LoadHeadFromTexture(const engine::TexturePtr& picture, SlugSkinSprites& skin);
void LoadBodyFromTexture(const engine::TexturePtr& picture, SlugSkinSprites& skin);

// The slug's body animator: its own timers scaled by the slug's speed for the body, a fixed
// one for the effects (dirt, puddle, sweat).
class FourFrameSlugAnimator : public engine::Component {
 public:
  engine::SpriteRenderer* headSpriteRenderer = nullptr;
  engine::SpriteRenderer* eyesSpriteRenderer = nullptr;
  engine::SpriteRenderer* torsoSpriteRenderer = nullptr;
  engine::SpriteRenderer* hipSpriteRenderer = nullptr;
  engine::SpriteRenderer* tailSpriteRenderer = nullptr;
  engine::SpriteRenderer* trailStartSpriteRenderer = nullptr;
  FramesAnimator* dirtAnimator = nullptr;
  FramesAnimator* puddleAnimator = nullptr;
  SweatingHandler* sweatingHandler = nullptr;
  SlugSkinSprites skin;
  // The head's polygon collider and its outlines per frame set (none: the head has no collider).
  engine::Collider2D* headAdvancedCollider = nullptr;
  std::vector<PolygonColliderPoints> runningCollider, screamingCollider;
  float frameTime = 0.2f;
  float vfxEffectsTime = 0.1f;
  float frameTimeConsideringSpeed = 0.2f;
  float frameTimerConsideringSpeed = 0.0f;
  float frameTimerVfx = 0.0f;
  int quartNumConsideringSpeed = 1;
  bool isNotMoving = false, isScreaming = false, isOffroad = false, isInsidePuddle = false, isAnimating = false,
       showVfx = false, animateAtStart = false;

  void SetSkin(const SlugSkinSprites& sprites);
  // Remembers the head's outlines and loads the running ones into the head collider.
  void SetHeadColliders(std::vector<PolygonColliderPoints> running, std::vector<PolygonColliderPoints> screaming);
  void Sim_StartScream();
  void Sim_StopScream();
  void SetScreaming(bool screaming) { isScreaming = screaming; }
  bool IsScreaming() const { return isScreaming; }
  void SetColor(engine::Color color);
  void StartAnimations(bool vfx) {
    isAnimating = true;
    showVfx = vfx;
  }
  void StopAnimations() { isAnimating = showVfx = false; }
  void SetOffroad(bool offroad);
  void SetInsidePuddle(bool inside);
  void SetIsNotMoving(bool notMoving);
  // 0 freezes the body frames; the effects keep going.
  void SetAnimationSpeed(float speed) { frameTimeConsideringSpeed = frameTime / speed; }
  // One frame of both timers with the scaled frame time.
  void Advance(float deltaTime);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ShowFrame(int q);
  void UpdateEffects();
  void LoadHeadCollider(const std::vector<PolygonColliderPoints>& outlines);
};

}  // namespace slugrace
