#pragma once
// Tweens of a Transform on the default manager. Each takes the transform as its target (so
// TweenManager::Kill(transform) stops it) and dies quietly when the transform's object goes.
#include <memory>

#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine::tweens {

std::shared_ptr<ValueTween<Vector3>> Move(Transform* t, Vector3 to, float duration);
std::shared_ptr<ValueTween<Vector3>> LocalMove(Transform* t, Vector3 to, float duration);
std::shared_ptr<ValueTween<float>> LocalMoveX(Transform* t, float to, float duration);
std::shared_ptr<ValueTween<float>> LocalMoveY(Transform* t, float to, float duration);
std::shared_ptr<ValueTween<Vector3>> Scale(Transform* t, Vector3 to, float duration);
std::shared_ptr<ValueTween<Vector3>> Scale(Transform* t, float to, float duration);
std::shared_ptr<ValueTween<float>> ScaleY(Transform* t, float to, float duration);
// Local Euler angles in degrees, interpolated as numbers (no shortest path).
std::shared_ptr<ValueTween<Vector3>> LocalRotate(Transform* t, Vector3 toEuler, float duration);
std::shared_ptr<ShakeTween> ShakePosition(Transform* t, float duration, ShakeSettings settings = {});
// Shakes the local rotation; settings.strength in degrees (z for a 2D turn).
std::shared_ptr<ShakeTween> ShakeRotation(Transform* t, float duration, ShakeSettings settings);

}  // namespace engine::tweens
