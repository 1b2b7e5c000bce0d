/*
 * Spins an object steadily and plays highlight and pulse effects on it and its sprite. The effects
 * are tweens filed under two keys, colorTween() for colour and transformTween() for scale, so a
 * method can stop running ones by key without holding a handle. Awake must record startingScale
 * before ResetHighlight can restore it.
 */
#include "race/widgets/SecondaryIntection.h"

#include "engine/core/Time.h"
#include "engine/render/SceneRendering.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"

namespace slugrace {

namespace {
using engine::tweens::To;

void TweenSpriteColor(engine::SpriteRenderer* sprite, engine::Color to, float duration, const void* target,
                      bool unscaled, std::function<void()> done = {}) {
  engine::Ref<engine::SpriteRenderer> ref(sprite);
  auto t = To<engine::Color>([ref] { return ref ? ref->color : engine::Color::white(); },
                             [ref](engine::Color c) {
                               // The reference is tested on each step, so a sprite destroyed
                               // midway is skipped and not written to.
                               if (ref) ref.get()->color = c;
                             },
                             to, duration);
  t->SetTarget(target).SetUpdate(unscaled);
  if (done) t->OnComplete(std::move(done));
}

// The lambdas keep a raw Transform pointer, so the transform has to outlive the tween or the tween
// be killed by its target key first, as OnDestroy does.
void TweenScale(engine::Transform* transform, engine::Vector3 to, float duration, const void* target, bool unscaled,
                engine::Ease ease = engine::Ease::OutQuad, std::function<void()> done = {}) {
  auto t = To<engine::Vector3>([transform] { return transform->localScale(); },
                               [transform](engine::Vector3 s) { transform->SetLocalScale(s); }, to, duration);
  t->SetTarget(target).SetUpdate(unscaled).SetEase(ease);
  if (done) t->OnComplete(std::move(done));
}
}  // namespace

void SecondaryIntection::Awake() {
  engine::TweenRunner::Ensure();
  startingScale = transform()->localScale();
}

void SecondaryIntection::OnDestroy() {
  engine::tweens::Kill(colorTween());
  engine::tweens::Kill(transformTween());
}

void SecondaryIntection::Update() {
  engine::Vector3 e = transform()->localEulerAngles();
  // Scaling by the frame time makes the speed degrees per second: 90 over a frame of 0.02 s adds
  // 1.8.
  e.z += rotationSpeed * engine::Time::deltaTime();
  transform()->SetLocalEulerAngles(e);
}

void SecondaryIntection::HighlightSprite(engine::Color) {
  engine::tweens::Kill(colorTween());
  engine::tweens::Kill(transformTween());
  lit_ = true;
  // The goal is twice the current scale, not twice startingScale: 1 grows to 2, and a further call
  // at 2 would aim for 4 unless ResetHighlight came between.
  TweenScale(transform(), transform()->localScale() * 2.0f, tweenTime, transformTween(), false);
  if (spriteClickable) TweenSpriteColor(spriteClickable, engine::Color{1, 1, 1, 0}, tweenTime, colorTween(), false);
}

void SecondaryIntection::ResetHighlight() {
  // Running tweens go first, since a live one would overwrite the values restored below on its
  // next step.
  engine::tweens::Kill(colorTween());
  engine::tweens::Kill(transformTween());
  lit_ = false;
  if (spriteClickable) {
    spriteClickable->transform()->SetLocalScale({1, 1, 1});
    spriteClickable->color = engine::Color::white();
  }
  transform()->SetLocalScale(startingScale);
}

void SecondaryIntection::PulseRed() {
  engine::tweens::Kill(colorTween());
  ++pulses_;
  if (!spriteClickable) return;
  engine::SpriteRenderer* sprite = spriteClickable;
  const void* colourKey = colorTween();
  // Red takes 0.2 s on unscaled time, then the completion callback starts the 0.2 s return to
  // white on scaled time. Both legs share one key, so a single Kill stops whichever is running.
  TweenSpriteColor(sprite, engine::Color{1, 0, 0, 1}, 0.2f, colourKey, true,
                   [sprite, colourKey] { TweenSpriteColor(sprite, engine::Color::white(), 0.2f, colourKey, false); });
  engine::Transform* spriteTransform = sprite->transform();
  const void* scaleKey = transformTween();
  // Swells the sprite to pulseRedScale, then shrinks it to 0 in x and y, so it ends invisible
  // until its scale is set again, as ResetHighlight does.
  TweenScale(spriteTransform, {pulseRedScale, pulseRedScale, 1}, 0.2f, scaleKey, true, engine::Ease::OutBack,
             [spriteTransform, scaleKey] { TweenScale(spriteTransform, {0, 0, 1}, 0.2f, scaleKey, false); });
}

}  // namespace slugrace
