#pragma once
// Placement in the object hierarchy. A 2D game: x and y place, z only sorts. Rotation is Euler
// degrees; z turns in the plane, and x or y turn out of it, so 180° about x or y mirrors
// (y or x respectively). Everything composes as 2D affine maps (engine::Affine2), so a zero
// scale is fine and no 3D matrix is ever inverted.
//
// Local map = Translate(position) * diag(cos y, cos x) * Rotate(z) * Scale(x, y): the
// out-of-plane turns act as their projection on the plane, exact for multiples of 180°.
// World z = parent world z + local z * the parent chain's z factor (scale z * cos x * cos y).
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Affine2.h"
#include "engine/math/Vector.h"

namespace engine {

// The turn about z between two turns about z, as the normalised linear interpolation of the
// two rotations (quaternion lerp, shorter way round, t clamped to [0, 1]): not linear in the
// angle. Degrees in (-180, 180].
float LerpRotationZ(float fromDegrees, float toDegrees, float t);

class Transform final : public Component {
 public:
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Vector3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vector3 e) { localEuler_ = e; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }

  Vector3 position() const;
  // Under a parent with a zero scale, the unreachable axes keep their local value.
  void SetPosition(Vector3 p);
  // World rotation: (0, 0, z) when the world map keeps orientation, (0, 180, z) when it
  // mirrors.
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 e);
  // Turns about z, in local degrees.
  void Rotate(float degreesZ) { localEuler_.z += degreesZ; }
  // World scale: x the length of the world x axis, y signed (negative when mirrored).
  Vector3 lossyScale() const;

  // Unit world directions of the local x and y axes (zero when collapsed by a zero scale).
  Vector3 right() const;
  Vector3 up() const;

  Affine2 localMap() const;
  Affine2 localToWorldMatrix() const;
  // False when the world map has a zero scale (no inverse).
  bool TryGetWorldToLocalMatrix(Affine2& out) const;

  Vector3 TransformPoint(Vector3 local) const;
  // A point under a zero scale has no local coordinates: gives the local origin.
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const;  // rotation and mirror only
  Vector3 TransformVector(Vector3 local) const;     // with scale
  Vector3 InverseTransformDirection(Vector3 world) const;

  // Hierarchy.
  Transform* parent() const;
  Transform* root() const;
  // worldPositionStays keeps the world placement (position, rotation, mirror, scale where the
  // new parent allows it); otherwise the local values stay. Refused for its own descendant.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  // Direct child by name, or a path "a/b".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;  // itself counts
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

 private:
  float worldZFactor() const;
  // Sets the local values so that the local map is `m` (as near as TRS allows).
  void SetLocalFromMap(const Affine2& m);

  Vector3 localPosition_{};
  Vector3 localEuler_{};
  Vector3 localScale_{1.0f, 1.0f, 1.0f};
};

}  // namespace engine
