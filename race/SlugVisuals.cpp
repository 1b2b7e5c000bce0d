/*
 * Draws what surrounds a slug: tag, body segments, gauges and sweat. Tags and segments place
 * themselves from a followed transform, segments by keeping a fixed distance behind it and easing
 * their turn. The gauges turn race values into texts, colours, widths and needle angles, keep them
 * as fields and push them to whatever widgets are present. The sweat handler listens to one slug's
 * normalized stamina and swaps between three overlays, whose frames advance together. Pointers to
 * followed objects, widgets and animators are borrowed, and the code does without those that are
 * null.
 */
#include "race/SlugVisuals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "race/FourFrameAnimations.h"
#include "simulation/SlugControllerRace.h"

namespace slugrace {

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kRadToDeg = 57.29578f;

std::string Fixed(float v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
  return buffer;
}

// A vector of length 0.00001 or less gives zero instead of a division by almost nothing, so a
// segment on top of its leader is placed at the leader's own point.
Vector2 UnitOrZero(Vector2 v) {
  const float m = v.magnitude();
  return m > 0.00001f ? v / m : Vector2{0.0f, 0.0f};
}
}  // namespace

// ---- SlugMarker ----

int SlugMarker::NameSize(const GameSettings& settings, float rankingSize) {
  // With sizes 30 to 50, a ranking of 0.33 gives 30 + trunc(6.6) = 36. The ranking is not clamped,
  // so a value above 1 goes past the maximum.
  return settings.minNameSize +
         static_cast<int>(static_cast<float>(settings.maxNameSize - settings.minNameSize) * rankingSize);
}

// The values are stored even without a text renderer, so the getters work with no picture. The tag
// itself moves at the next LateUpdate.
void SlugMarker::Set(engine::Transform* follow, const std::string& username, engine::Color color, float rankingSize,
                     const GameSettings& settings) {
  fontSize_ = NameSize(settings, rankingSize);
  name_ = username;
  color_ = color;
  if (text) {
    text->text = username;
    text->style.color = color;
    text->style.bold = true;
    text->style.shadow = false;
    // Font sizes count picture pixels at 100 per world unit.
    text->style.fontSize = static_cast<float>(fontSize_) / 100.0f;
  }
  toFollow = follow;
}

namespace {
// A static inside a function is built on first use, so the list exists whenever the first marker
// is enabled. It holds plain pointers, which OnDisable has to take out again.
std::vector<SlugMarker*>& LiveMarkers() {
  static std::vector<SlugMarker*> live;
  return live;
}
}  // namespace

const std::vector<SlugMarker*>& SlugMarker::Live() { return LiveMarkers(); }

void SlugMarker::OnEnable() { LiveMarkers().push_back(this); }

void SlugMarker::OnDisable() { std::erase(LiveMarkers(), this); }

// Reads the followed object directly, so the answer is current even before LateUpdate has moved
// the tag.
Vector3 SlugMarker::TagPosition() const { return toFollow ? toFollow->position() + offset : transform()->position(); }

void SlugMarker::LateUpdate() {
  if (toFollow) transform()->SetPosition(toFollow->position() + offset);
}

// ---- SlugPart ----

void SlugPart::SetSortOrder(int id) {
  // Slugs are ten orders apart: sortOrder 2 with id 3 gives 32. A slug's own orders must stay
  // within 0 to 9 to keep its parts from mixing with the next slug's.
  if (thisSprite) thisSprite->sortingOrder = sortOrder + 10 * id;
}

// Saves the pose relative to the parent and drops z; the restore writes z as 0.
void SlugPart::SaveReplayData() {
  replayAngle = transform()->localEulerAngles().z;
  replayPos = transform()->localPosition().xy();
}

void SlugPart::RestoreReplayData() {
  transform()->SetLocalEulerAngles({0.0f, 0.0f, replayAngle});
  transform()->SetLocalPosition({replayPos.x, replayPos.y, 0.0f});
}

// Snaps the segment behind its leader with no easing, for a fresh start pose. A heading of nearly
// zero is logged, and the segment then lands on the leader.
void SlugPart::ForcePosition(Vector3 heading) {
  if (heading.x * heading.x + heading.y * heading.y + heading.z * heading.z < 1e-10f) engine::Log::Error("ERROR! Slug starting facing direction is invalid");
  if (!toFollow) return;
  const Vector2 h = UnitOrZero(heading.xy());
  const Vector3 followed = toFollow->position();
  transform()->SetPosition({followed.x - h.x * distance, followed.y - h.y * distance, followed.z});
  // Angle 0 faces up: heading (0, 1) is 90 degrees, less 90 gives 0, and heading (1, 0) gives -90.
  transform()->SetEulerAngles({0.0f, 0.0f, std::atan2(heading.y, heading.x) * kRadToDeg - 90.0f});
}

// Pulls the segment along the line to its leader until the gap is exactly `distance`: leader at
// (0, 1), segment at (0, 0) and distance 0.12 give (0, 0.88). It reads the leader's present
// position, so updating front to back carries a move down the body in one frame.
void SlugPart::OnUpdate() {
  if (engine::Time::timeScale() == 0.0f || !toFollow) return;
  const Vector3 followed = toFollow->position();
  const Vector3 own = transform()->position();
  const Vector2 d = followed.xy() - own.xy();
  const Vector2 u = UnitOrZero(d);
  transform()->SetPosition({followed.x - u.x * distance, followed.y - u.y * distance, own.z});
  // Two equal positions give no direction, so the old angle stays.
  if (d.sqrMagnitude() == 0.0f) return;
  const float goal = std::atan2(d.y, d.x) * kRadToDeg - 90.0f;
  const float now = transform()->eulerAngles().z;
  transform()->SetEulerAngles({0.0f, 0.0f, engine::LerpRotationZ(now, goal, lerpRotationSpeed)});
}

// ---- SlugStatsUI ----

void SlugStatsUI::Apply() {
  // Each setter ends here, so a widget attached later gets its values at the next change.
  if (root) root->SetActive(visible);
  if (staminaSlider) staminaSlider->SetValue(staminaSliderValue, false);
  if (staminaSliderImage) staminaSliderImage->color = staminaFillColor;
  if (staminaSliderBackGround) staminaSliderBackGround->rect.sizeDelta.x = staminaBarWidth;
  if (staminaSliderFillRect) staminaSliderFillRect->rect.sizeDelta.x = staminaFillWidth;
  if (tachomerRotatorTransform) tachomerRotatorTransform->rect.rotation = staminaNeedleAngle;
  if (speedometerRotatorTransform) speedometerRotatorTransform->rect.rotation = speedNeedleAngle;
  if (slugSpeedText) slugSpeedText->text = slugSpeed;
  if (speedMultiplerText) speedMultiplerText->text = speedMultipler;
}

// Call it before SetStamina, which divides by the maximum set here. A maximum of 100 gives a bar
// of 3 × 100 = 300 and a fill of 300 - 300 × 0.04166, about 287.5.
void SlugStatsUI::InitSlugStatsUI(int maxStaminaValue, float startingMultiplier) {
  speedMultipler = Fixed(startingMultiplier, 2);
  slugSpeed = "0";
  maxStamina = maxStaminaValue;
  staminaFillColor = staminaNeutralColor;
  staminaBarWidth = staminaSliderBackgroundSizeMultiplier * static_cast<float>(maxStamina);
  staminaFillWidth = staminaBarWidth - staminaBarWidth * staminaSliderBackGroundToFillRectWidth;
  Apply();
}

void SlugStatsUI::SetStamina(int stamina, StaminaConsumptionLevel consLevel) {
  const float ratio = maxStamina != 0 ? static_cast<float>(stamina) / static_cast<float>(maxStamina) : 0.0f;
  staminaSliderValue = std::clamp(ratio, 0.0f, 1.0f);
  // Recharging and no consumption share the rest angle -130 and differ by colour. An unlisted
  // level also rests the needle but keeps the last colour.
  switch (consLevel) {
    case StaminaConsumptionLevel::Recharging: staminaFillColor = staminaRefillColor; staminaNeedleAngle = -130.0f; break;
    case StaminaConsumptionLevel::NoConsume: staminaFillColor = staminaNeutralColor; staminaNeedleAngle = -130.0f; break;
    case StaminaConsumptionLevel::Low: staminaFillColor = staminaLowConsumeColor; staminaNeedleAngle = 85.0f; break;
    case StaminaConsumptionLevel::Medium: staminaFillColor = staminaMediumConsumeColor; staminaNeedleAngle = 0.0f; break;
    case StaminaConsumptionLevel::High: staminaFillColor = staminaHeavyConsumeColor; staminaNeedleAngle = -85.0f; break;
    default: staminaNeedleAngle = -130.0f; break;
  }
  Apply();
}

void SlugStatsUI::SetSpeed(float realSpeed, float modifiers, float speedCap) {
  slugSpeed = Fixed(realSpeed * 10.0f, 0);
  speedMultipler = Fixed(modifiers, 2);
  // Standing still is handled first, because a cap of 0 would otherwise give ratio 1 and a needle
  // at full speed.
  if (realSpeed == 0.0f) {
    speedNeedleAngle = 100.0f;
    Apply();
    return;
  }
  // The scale ends at 1.6 times the cap: cap 2.5 gives limit 4, so speed 2 is ratio 0.5 and the
  // needle stands at 100 - 100 = 0.
  const float limit = speedCap * 1.6f;
  const float ratio = limit > 0.0f ? realSpeed / limit : 1.0f;
  // Clamping does not remove a NaN, so for a ratio that is not finite the needle keeps its last
  // angle.
  if (!std::isfinite(ratio)) {
    engine::Log::Error("Speed needle: speed " + std::to_string(realSpeed) + " cannot be shown");
  } else {
    speedNeedleAngle = 100.0f - 200.0f * std::clamp(ratio, 0.0f, 1.0f);
  }
  Apply();
}

// ---- SweatingHandler ----

void SweatingHandler::Bind(SlugControllerRace* slug) {
  // The old subscription is dropped first, so a new slug replaces the old one. A disabled handler
  // just remembers the slug, and OnEnable subscribes later.
  raceSlug = slug;
  subscription_ = {};
  if (raceSlug && isActiveAndEnabled())
    subscription_ = raceSlug->OnStaminaNormalizedValueUpdate.Subscribe(
        [this](float v) { OnStaminaNormalizedValueUpdate(v); });
}

void SweatingHandler::OnEnable() {
  if (raceSlug)
    subscription_ = raceSlug->OnStaminaNormalizedValueUpdate.Subscribe(
        [this](float v) { OnStaminaNormalizedValueUpdate(v); });
}

void SweatingHandler::OnDisable() { subscription_ = {}; }

SweatState SweatingHandler::StateFromNormStamina(float v, float little, float medium, float heavy) {
  if (v > little) return SweatState::NoSweat;
  if (v > medium) return SweatState::LittleSweat;
  if (v >= heavy) return SweatState::MediumSweat;
  return SweatState::LotOfSweat;
}

void SweatingHandler::OnStaminaNormalizedValueUpdate(float normValue) {
  const SweatState state =
      StateFromNormStamina(normValue, littleSweatNormThreshold, mediumSweatNormThreshold, heavySweatNormThreshold);
  // Stamina changes often, so the sprites are touched just when the level changes.
  if (state != currentState) SetSweatState(state);
}

FramesAnimator* SweatingHandler::AnimatorOf(SweatState state) const {
  switch (state) {
    case SweatState::LittleSweat: return swaetLvl1Animator;
    case SweatState::MediumSweat: return swaetLvl2Animator;
    case SweatState::LotOfSweat: return swaetLvl3Animator;
    default: return nullptr;
  }
}

// Hiding comes before showing, so setting the current state again leaves its sprite visible.
void SweatingHandler::SetSweatState(SweatState state) {
  if (FramesAnimator* old = AnimatorOf(currentState)) old->HideSprite();
  if (FramesAnimator* now = AnimatorOf(state)) now->ShowSprite();
  currentState = state;
}

// Hidden levels advance too, so a change of level carries on at the same frame. With six frames,
// index 5 wraps to 0.
void SweatingHandler::SetNextFrame() {
  currentindex = currentindex + 1 >= sweatFreamesCount ? 0 : currentindex + 1;
  for (FramesAnimator* a : {swaetLvl1Animator, swaetLvl2Animator, swaetLvl3Animator})
    if (a) a->SetFrame(currentindex);
}

void SweatingHandler::SetColor(engine::Color color) {
  for (FramesAnimator* a : {swaetLvl1Animator, swaetLvl2Animator, swaetLvl3Animator})
    if (a) a->SetColor(color);
}

}  // namespace slugrace
