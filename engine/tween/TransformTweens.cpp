/*
 * Builds tweens that animate one property of a Transform. Each public function supplies only a
 * getter and a setter; Make and MakeShake wrap them in a Ref to the transform, create the tween on
 * the default manager and attach the target and the link. The link is what ends the tween once the
 * transform is destroyed, and the checks inside the closures cover reads and writes in the
 * meantime.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/Object.h"

namespace engine::tweens {
namespace {

// The closures hold a Ref by value instead of the raw pointer, because the tween can outlive the
// transform. With the Ref empty, a read gives T{} and a write does nothing.
template <class T, class Get, class Set>
std::shared_ptr<ValueTween<T>> Make(Transform* t, T to, float duration, Get get, Set set) {
  Ref<Transform> ref(t);
  auto tween = TweenManager::Default().To<T>([ref, get]() { return ref ? get(*ref) : T{}; },
                                             [ref, set](T v) {
                                               if (ref) set(*ref, v);
                                             },
                                             to, duration);
  // Tween::Advance and Tween::Complete ask the link before they touch the value. The setters
  // return a plain Tween&, so the shared pointer is returned separately to keep its derived type.
  tween->SetTarget(t).SetLink([ref] { return !ref.IsDestroyed(); });
  return tween;
}

// The counterpart of Make for shakes, which always work on a Vector3 and take settings instead of
// an end value.
template <class Get, class Set>
std::shared_ptr<ShakeTween> MakeShake(Transform* t, float duration, ShakeSettings settings, Get get, Set set) {
  Ref<Transform> ref(t);
  auto tween = TweenManager::Default().Shake([ref, get]() { return ref ? get(*ref) : Vector3{}; },
                                             [ref, set](Vector3 v) {
                                               if (ref) set(*ref, v);
                                             },
                                             duration, settings);
  tween->SetTarget(t).SetLink([ref] { return !ref.IsDestroyed(); });
  return tween;
}

}  // namespace

// Works on position(), while LocalMove below works on localPosition(); running both on one
// transform makes them overwrite each other.
std::shared_ptr<ValueTween<Vector3>> Move(Transform* t, Vector3 to, float duration) {
  return Make<Vector3>(t, to, duration, [](Transform& x) { return x.position(); },
                       [](Transform& x, Vector3 v) { x.SetPosition(v); });
}

std::shared_ptr<ValueTween<Vector3>> LocalMove(Transform* t, Vector3 to, float duration) {
  return Make<Vector3>(t, to, duration, [](Transform& x) { return x.localPosition(); },
                       [](Transform& x, Vector3 v) { x.SetLocalPosition(v); });
}

// Each write reads the current local position again and replaces only x. LocalMoveX and LocalMoveY
// can therefore run together: from (0, 0, 2), moves to x = 5 and y = 3 end at (5, 3, 2).
std::shared_ptr<ValueTween<float>> LocalMoveX(Transform* t, float to, float duration) {
  return Make<float>(t, to, duration, [](Transform& x) { return x.localPosition().x; },
                     [](Transform& x, float v) {
                       auto p = x.localPosition();
                       p.x = v;
                       x.SetLocalPosition(p);
                     });
}

std::shared_ptr<ValueTween<float>> LocalMoveY(Transform* t, float to, float duration) {
  return Make<float>(t, to, duration, [](Transform& x) { return x.localPosition().y; },
                     [](Transform& x, float v) {
                       auto p = x.localPosition();
                       p.y = v;
                       x.SetLocalPosition(p);
                     });
}

// Writes all three axes on each update, so a ScaleY running at the same time competes with it for
// y.
std::shared_ptr<ValueTween<Vector3>> Scale(Transform* t, Vector3 to, float duration) {
  return Make<Vector3>(t, to, duration, [](Transform& x) { return x.localScale(); },
                       [](Transform& x, Vector3 v) { x.SetLocalScale(v); });
}

// Every axis heads for the same value from its own start, so an uneven scale becomes even only at
// the end.
std::shared_ptr<ValueTween<Vector3>> Scale(Transform* t, float to, float duration) {
  return Scale(t, Vector3{to, to, to}, duration);
}

std::shared_ptr<ValueTween<float>> ScaleY(Transform* t, float to, float duration) {
  return Make<float>(t, to, duration, [](Transform& x) { return x.localScale().y; },
                     [](Transform& x, float v) {
                       auto s = x.localScale();
                       s.y = v;
                       x.SetLocalScale(s);
                     });
}

// If the start reads 350, a tween to 10 runs down through 180 instead of turning 20 degrees
// onwards; pass 370 for the short way.
std::shared_ptr<ValueTween<Vector3>> LocalRotate(Transform* t, Vector3 toEuler, float duration) {
  return Make<Vector3>(t, toEuler, duration, [](Transform& x) { return x.localEulerAngles(); },
                       [](Transform& x, Vector3 v) { x.SetLocalEulerAngles(v); });
}

// Offsets are added to the local position read when the shake starts, and the last offset is zero,
// so it ends where it began. Other changes to the local position during the shake are overwritten.
std::shared_ptr<ShakeTween> ShakePosition(Transform* t, float duration, ShakeSettings settings) {
  return MakeShake(t, duration, settings, [](Transform& x) { return x.localPosition(); },
                   [](Transform& x, Vector3 v) { x.SetLocalPosition(v); });
}

// A strength of (0, 0, 10) swings only z, by at most 10 degrees to either side of its starting
// angle.
std::shared_ptr<ShakeTween> ShakeRotation(Transform* t, float duration, ShakeSettings settings) {
  return MakeShake(t, duration, settings, [](Transform& x) { return x.localEulerAngles(); },
                   [](Transform& x, Vector3 v) { x.SetLocalEulerAngles(v); });
}

}  // namespace engine::tweens
