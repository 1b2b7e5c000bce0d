/*
 * Animates sprites by a step number that is folded into 1..4 and used, minus one, as an index into
 * four frames or colours. The beat-locked classes ask RhythmManager for the step in every Update
 * and keep the last one to tell a change; the timer classes add up delta time and move on once it
 * exceeds a frame time. The slug animator runs two such timers, one for the body and one for the
 * effects, which it passes on to the frame-list and sweat objects it points to.
 */
#include "race/FourFrameAnimations.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "race/SlugVisuals.h"

namespace slugrace {

// Only lowers a step: 9 goes to 5, then 1, while 0 and negative steps, as a negative offset can
// give, come back unchanged.
int FourFrameWrap(int step) {
  while (step > 4) step -= 4;
  return step;
}

// The result lies in 1..4 for any input, so callers subtract 1 and index a four-element array
// without a range check, even for a step of 0 or below.
int FourFrameOf(int step) { return step == 2 || step == 3 || step == 4 ? step : 1; }

namespace {
const engine::Color& OwnColor(const std::array<engine::Color, 4>& colors, int step) {
  return colors[static_cast<std::size_t>(FourFrameOf(step) - 1)];
}
}  // namespace

// ---- FourFramesAnimations ----

void FourFramesAnimations::Awake() {
  if (!renderer2D) renderer2D = GetComponent<engine::SpriteRenderer>();
}

void FourFramesAnimations::OnEnable() {
  // -1 lies outside 1..4, so the next Step sees a change of both sprite and colour and redraws
  // them.
  currentSpriteQuart = -1;
  currentColorQuart = -1;
  if (frames[0].valid()) Step();
}

void FourFramesAnimations::Step() {
  const RhythmManager* rhythm = RhythmManager::Instance();
  if (!rhythm) return;
  const int s = FourFrameWrap(rhythm->GetCurrentThirtytwothQuart() + animationRhythmOffset);
  if (s != currentSpriteQuart) {
    // Tests the wrapped step, not the frame: 0 also shows frame 1 but raises nothing. Listeners
    // run before the new frame is shown and before currentSpriteQuart changes. After OnEnable the
    // stored step is -1, so a first step of 1 raises the event too.
    if (s == 1) OnAnimationComplete.Invoke(this);
    ShowFrame(frames[static_cast<std::size_t>(FourFrameOf(s) - 1)]);
    currentSpriteQuart = s;
  }
  const int c = FourFrameWrap(rhythm->GetCurrentQuart() + colorRhythmOffset);
  if (c != currentColorQuart) {
    ChangeColor(useBaseColors ? rhythm->GetCurrentQuarColor(colorRhythmOffset) : OwnColor(frameColors, c));
    currentColorQuart = c;
  }
}

void FourFramesAnimations::ShowFrame(const engine::Sprite& sprite) {
  if (renderer2D)
    renderer2D->sprite = sprite;
  else if (image)
    image->sprite = sprite;
}

void FourFramesAnimations::ChangeColor(engine::Color color) {
  if (renderer2D)
    renderer2D->color = color;
  else if (image)
    image->color = color;
}

// currentSpriteQuart stays as it was, so frame 1 holds until the step next changes.
void FourFramesAnimations::ResetFrame() { ShowFrame(frames[0]); }

void FourFramesAnimations::ChangeBackgroundAnimationRhythm(RhythmType type) {
  animationRhythmType = type;
  OnEnable();
}

// ---- FourFrameColors ----

void FourFrameColors::Awake() {
  if (!renderer2D) renderer2D = GetComponent<engine::SpriteRenderer>();
}

void FourFrameColors::OnEnable() {
  currentColorQuart = -1;
  Step();
}

void FourFrameColors::Step() {
  const RhythmManager* rhythm = RhythmManager::Instance();
  if (!rhythm) return;
  const int c = FourFrameWrap(rhythm->GetCurrentQuart() + colorRhythmOffset);
  if (c == currentColorQuart) return;
  if (useBaseColors) {
    ChangeColor(rhythm->GetCurrentQuarColor(colorRhythmOffset));
    currentColorQuart = c;
  } else {
    const int c2 = FourFrameWrap(c + colorRhythmOffset);
    ChangeColor(OwnColor(frameColors, c2));
    currentColorQuart = c2;
  }
}

void FourFrameColors::ChangeColor(engine::Color color) {
  if (renderer2D)
    renderer2D->color = color;
  else if (image)
    image->color = color;
}

// ---- FourFrameSpriteNoColor ----

void FourFrameSpriteNoColor::Awake() {
  if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
}

void FourFrameSpriteNoColor::Update() { Advance(engine::Time::deltaTime()); }

void FourFrameSpriteNoColor::Advance(float deltaTime) {
  frameTimer += deltaTime;
  // Moves at most one frame per call and keeps the remainder: at 0.2 per frame, a call with 0.5
  // leaves 0.3, and the next call moves on again.
  if (frameTimer > frameTime) {
    frameTimer -= frameTime;
    quartNum += 1;
  }
  quartNum = FourFrameWrap(quartNum);
  if (spriteRenderer) spriteRenderer->sprite = frames[static_cast<std::size_t>(FourFrameOf(quartNum) - 1)];
}

// ---- FramesAnimator ----

void FramesAnimator::Awake() {
  if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
}

void FramesAnimator::Show() {
  if (spriteRenderer && currentindex < static_cast<int>(frames.size()))
    spriteRenderer->sprite = frames[static_cast<std::size_t>(currentindex)];
}

void FramesAnimator::SetFrame(int i) {
  currentindex = i >= 0 && i < static_cast<int>(frames.size()) ? i : 0;
  Show();
}

void FramesAnimator::SetNextFrame() {
  // Tests the bound before storing: with 3 frames, index 2 goes to 0, and with an empty list the
  // index stays 0.
  currentindex = currentindex + 1 >= static_cast<int>(frames.size()) ? 0 : currentindex + 1;
  Show();
}

void FramesAnimator::SetVisibleSprite(bool visible) {
  if (spriteRenderer) spriteRenderer->SetEnabled(visible);
}

bool FramesAnimator::Visible() const { return spriteRenderer && spriteRenderer->enabled(); }

void FramesAnimator::SetColor(engine::Color color) {
  if (spriteRenderer) spriteRenderer->color = color;
}

// ---- skin sheets ----

void LoadHeadFromTexture(const engine::TexturePtr& picture, SlugSkinSprites& skin) {
  for (int i = 0; i < 4; ++i) {
    // Cell y counts up from the bottom, so 64 is the upper row; i = 2 cuts x from 128 to 192. The
    // eyes arrays are not filled here.
    skin.headRunning[static_cast<std::size_t>(i)] = engine::Sprite::FromBottomLeftCell(picture, i * 64, 64, 64, 64);
    skin.headScreaming[static_cast<std::size_t>(i)] = engine::Sprite::FromBottomLeftCell(picture, i * 64, 0, 64, 64);
  }
}

void LoadBodyFromTexture(const engine::TexturePtr& picture, SlugSkinSprites& skin) {
  for (int i = 0; i < 4; ++i) {
    skin.torso[static_cast<std::size_t>(i)] = engine::Sprite::FromBottomLeftCell(picture, i * 68, 136, 68, 68);
    skin.hip[static_cast<std::size_t>(i)] = engine::Sprite::FromBottomLeftCell(picture, i * 68, 68, 68, 68);
    skin.tail[static_cast<std::size_t>(i)] = engine::Sprite::FromBottomLeftCell(picture, i * 68, 0, 68, 68);
  }
}

// ---- FourFrameSlugAnimator ----

void FourFrameSlugAnimator::Awake() {
  // Overwrites the speed-scaled frame time and, below, isAnimating, so SetAnimationSpeed and
  // StartAnimations last only when called after this.
  frameTimeConsideringSpeed = frameTime;
  if (dirtAnimator) dirtAnimator->HideSprite();
  if (puddleAnimator) puddleAnimator->HideSprite();
  if (sweatingHandler) sweatingHandler->SetSweatState(SweatState::NoSweat);
  isAnimating = animateAtStart;
}

void FourFrameSlugAnimator::SetSkin(const SlugSkinSprites& sprites) {
  skin = sprites;
  ShowFrame(1);
}

void FourFrameSlugAnimator::ShowFrame(int q) {
  const std::size_t i = static_cast<std::size_t>(FourFrameOf(q) - 1);
  // The head set is picked at drawing time, so SetScreaming by itself shows at the next body step.
  // Head and eyes share the flag and the index, which keeps the two layers matched.
  if (headSpriteRenderer) headSpriteRenderer->sprite = isScreaming ? skin.headScreaming[i] : skin.headRunning[i];
  if (eyesSpriteRenderer) eyesSpriteRenderer->sprite = isScreaming ? skin.eyesScreaming[i] : skin.eyesRunning[i];
  if (torsoSpriteRenderer) torsoSpriteRenderer->sprite = skin.torso[i];
  if (hipSpriteRenderer) hipSpriteRenderer->sprite = skin.hip[i];
  if (tailSpriteRenderer) tailSpriteRenderer->sprite = skin.tail[i];
}

void FourFrameSlugAnimator::LoadHeadCollider(const std::vector<PolygonColliderPoints>& outlines) {
  // Without outlines the collider keeps its present shape rather than getting an empty one.
  if (!headAdvancedCollider || outlines.empty()) return;
  engine::Paths paths;
  for (const PolygonColliderPoints& o : outlines) paths.emplace_back(o.points.begin(), o.points.end());
  headAdvancedCollider->SetPaths(std::move(paths));
}

void FourFrameSlugAnimator::SetHeadColliders(std::vector<PolygonColliderPoints> running,
                                             std::vector<PolygonColliderPoints> screaming) {
  runningCollider = std::move(running);
  screamingCollider = std::move(screaming);
  LoadHeadCollider(runningCollider);
}

void FourFrameSlugAnimator::Sim_StartScream() {
  // Changes picture and collider at once but not isScreaming; that flag, set through SetScreaming,
  // decides which head the next body step draws.
  if (headSpriteRenderer) headSpriteRenderer->sprite = skin.headScreaming[0];
  if (eyesSpriteRenderer) eyesSpriteRenderer->sprite = skin.eyesScreaming[0];
  LoadHeadCollider(screamingCollider);
}

void FourFrameSlugAnimator::Sim_StopScream() {
  if (headSpriteRenderer) headSpriteRenderer->sprite = skin.headRunning[0];
  if (eyesSpriteRenderer) eyesSpriteRenderer->sprite = skin.eyesRunning[0];
  LoadHeadCollider(runningCollider);
}

void FourFrameSlugAnimator::SetColor(engine::Color color) {
  for (engine::SpriteRenderer* r :
       {headSpriteRenderer, torsoSpriteRenderer, hipSpriteRenderer, tailSpriteRenderer, trailStartSpriteRenderer})
    if (r) r->color = color;
  if (dirtAnimator) dirtAnimator->SetColor(color);
  if (sweatingHandler) sweatingHandler->SetColor(color);
  if (puddleAnimator) puddleAnimator->SetColor(color);
}

void FourFrameSlugAnimator::UpdateEffects() {
  // Both ground flags are kept while the slug stands still, so its effects come back when it moves
  // again without a new SetOffroad or SetInsidePuddle call.
  if (dirtAnimator) dirtAnimator->SetVisibleSprite(isOffroad && !isNotMoving);
  if (puddleAnimator) puddleAnimator->SetVisibleSprite(isInsidePuddle && !isNotMoving);
}

void FourFrameSlugAnimator::SetOffroad(bool offroad) {
  isOffroad = offroad;
  UpdateEffects();
}

void FourFrameSlugAnimator::SetInsidePuddle(bool inside) {
  isInsidePuddle = inside;
  UpdateEffects();
}

void FourFrameSlugAnimator::SetIsNotMoving(bool notMoving) {
  if (notMoving == isNotMoving) return;
  isNotMoving = notMoving;
  UpdateEffects();
}

void FourFrameSlugAnimator::Update() { Advance(engine::Time::deltaTime()); }

void FourFrameSlugAnimator::Advance(float deltaTime) {
  if (!isAnimating) return;
  frameTimerConsideringSpeed += deltaTime;
  frameTimerVfx += deltaTime;
  // SetAnimationSpeed divides by the speed: 2 turns 0.2 into 0.1, and 0 gives infinity, which the
  // timer never exceeds, so the body freezes while the effect timer runs on.
  if (frameTimerConsideringSpeed > frameTimeConsideringSpeed) {
    frameTimerConsideringSpeed -= frameTimeConsideringSpeed;
    quartNumConsideringSpeed = quartNumConsideringSpeed % 4 + 1;
    ShowFrame(quartNumConsideringSpeed);
  }
  if (frameTimerVfx > vfxEffectsTime) {
    frameTimerVfx -= vfxEffectsTime;
    // Frames move on by the ground flag alone, even while UpdateEffects hides them for a slug at
    // rest; sweat advances whatever the ground.
    if (isOffroad && dirtAnimator) dirtAnimator->SetNextFrame();
    if (isInsidePuddle && puddleAnimator) puddleAnimator->SetNextFrame();
    if (sweatingHandler) sweatingHandler->SetNextFrame();
  }
}

}  // namespace slugrace
