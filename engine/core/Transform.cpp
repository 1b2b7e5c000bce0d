/*
 * Turns local position, Euler angles and scale into world values and back. Nothing is cached: each
 * world query walks up the parent chain and composes localMap results, while z is carried beside
 * the 2D map through worldZFactor. World setters invert the parent's map and write local fields,
 * and keep local values on axes that a zero scale makes unreachable. SetParent joins both halves:
 * it reads the world placement, relinks the objects, solves new local values through
 * SetLocalFromMap and then refreshes lifecycle state.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {

// Exact values at multiples of 90°, so turns and mirrors compose without round-off.
void SinCosDegrees(float degrees, float& s, float& c) {
  // fmod keeps the sign, so -90 comes out as -90 and is lifted to 270 to meet the exact cases.
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r == 0.0f) { s = 0.0f; c = 1.0f; return; }
  if (r == 90.0f) { s = 1.0f; c = 0.0f; return; }
  if (r == 180.0f) { s = 0.0f; c = -1.0f; return; }
  if (r == 270.0f) { s = -1.0f; c = 0.0f; return; }
  float rad = degrees * Mathf::Deg2Rad;
  s = std::sin(rad);
  c = std::cos(rad);
}

float CosDegrees(float degrees) {
  float s, c;
  SinCosDegrees(degrees, s, c);
  return c;
}

// An angle within 1e-4° of a multiple of 90° is taken as that multiple.
float SnapAngle(float degrees) {
  float q = std::round(degrees / 90.0f) * 90.0f;
  return std::fabs(degrees - q) < 1e-4f ? q : degrees;
}

// Angle of a map column in degrees, snapped so that round-off in composed maps does not push
// quarter turns off the exact cases above.
float AngleOf(float x, float y) { return SnapAngle(std::atan2(y, x) * Mathf::Rad2Deg); }

Affine2 Linear(const Affine2& m) { return {m.a, m.b, m.c, m.d, 0.0f, 0.0f}; }

// A zero vector stays zero instead of dividing by its length; callers rely on this for collapsed
// axes.
Vector2 Normalized(Vector2 v) {
  float m = v.magnitude();
  return m > 0.0f ? Vector2{v.x / m, v.y / m} : Vector2{};
}

}  // namespace

// Blends half-angle quaternions, so the angle does not move evenly: from 0 to 90, t = 0.5 gives 45
// but t = 0.25 gives about 21.6.
float LerpRotationZ(float fromDegrees, float toDegrees, float t) {
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  // Rotations about z as quaternions (z, w) = (sin(a/2), cos(a/2)).
  float z1, w1, z2, w2;
  SinCosDegrees(fromDegrees * 0.5f, z1, w1);
  SinCosDegrees(toDegrees * 0.5f, z2, w2);
  // (z, w) and (-z, -w) are the same turn; a negative dot product means the pair lies the long way
  // round. From 0 to 350 the second is negated, so t = 1 ends at -10.
  if (z1 * z2 + w1 * w2 < 0.0f) {
    z2 = -z2;
    w2 = -w2;
  }
  float z = z1 + (z2 - z1) * t;
  float w = w1 + (w2 - w1) * t;
  float len = std::sqrt(z * z + w * w);
  if (len == 0.0f) return fromDegrees;
  float a = SnapAngle(2.0f * std::atan2(z / len, w / len) * Mathf::Rad2Deg);  // (-360, 360]
  // Folds into (-180, 180]: 270 becomes -90, and -180 becomes 180.
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

Affine2 Transform::localMap() const {
  float s, c;
  SinCosDegrees(localEuler_.z, s, c);
  float my = CosDegrees(localEuler_.y);  // a turn about y mirrors x
  float mx = CosDegrees(localEuler_.x);  // a turn about x mirrors y
  // diag(my, mx) * R(z) * diag(sx, sy)
  Affine2 m;
  // Column (a, c) is where the local x axis lands and (b, d) the local y axis; the methods below
  // read turns and scales from these columns. With y = 180 and the rest at default, a is -1 and d
  // is 1, a mirror in x.
  m.a = my * (c * localScale_.x);
  m.b = my * (-s * localScale_.y);
  m.c = mx * (s * localScale_.x);
  m.d = mx * (c * localScale_.y);
  m.tx = localPosition_.x;
  m.ty = localPosition_.y;
  return m;
}

Affine2 Transform::localToWorldMatrix() const {
  Affine2 m = localMap();
  // Each ancestor multiplies from the left, so the object's own map acts on a point first and the
  // root's last.
  for (const Transform* p = parent(); p; p = p->parent()) m = p->localMap() * m;
  return m;
}

bool Transform::TryGetWorldToLocalMatrix(Affine2& out) const { return localToWorldMatrix().TryInverse(out); }

float Transform::worldZFactor() const {
  float f = 1.0f;
  for (const Transform* t = this; t; t = t->parent()) {
    f *= t->localScale_.z * CosDegrees(t->localEuler_.x) * CosDegrees(t->localEuler_.y);
  }
  return f;
}

namespace {
// A point in `t`'s local space, expressed in its parent's space.
Vector3 ToParentSpace(const Transform* t, Vector3 p) {
  Vector2 xy = t->localMap().Apply({p.x, p.y});
  Vector3 e = t->localEulerAngles();
  // z is not in the 2D map: it is scaled by this transform's own factor, then offset by its local
  // z.
  float own = t->localScale().z * CosDegrees(e.x) * CosDegrees(e.y);
  return {xy.x, xy.y, t->localPosition().z + p.z * own};
}
}  // namespace

Vector3 Transform::position() const {
  Vector3 p = localPosition_;
  // Starts at the parent because localPosition_ is already in the parent's space; TransformPoint
  // starts at this transform instead.
  for (const Transform* a = parent(); a; a = a->parent()) p = ToParentSpace(a, p);
  return p;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  if (!p) {
    localPosition_ = world;
    return;
  }
  Affine2 inv;
  if (p->localToWorldMatrix().TryInverse(inv)) {
    Vector2 l = inv.Apply({world.x, world.y});
    localPosition_.x = l.x;
    localPosition_.y = l.y;
  }
  float f = p->worldZFactor();
  // Undoes the parent's depth: with the parent at z 2 and a factor of 2, world z 10 gives local z
  // 4.
  if (f != 0.0f) localPosition_.z = (world.z - p->position().z) / f;
}

Vector3 Transform::eulerAngles() const {
  Affine2 m = localToWorldMatrix();
  // A determinant of zero, from a collapsed axis, counts as not mirrored.
  if (m.Determinant() >= 0.0f) return {0.0f, 0.0f, AngleOf(m.a, m.c)};
  // Mirrored: diag(-1, 1) * R(z) * S
  return {0.0f, 180.0f, AngleOf(-m.a, m.c)};
}

void Transform::SetEulerAngles(Vector3 e) {
  const Transform* p = parent();
  if (!p) {
    localEuler_ = e;
    return;
  }
  // Wanted world rotation D = diag(cos y, cos x) * R(z); the parent's linear part with its
  // scale taken out is P. Local: same out-of-plane turns, flipped when the parent mirrors,
  // and the z turn that makes P * F * R(z) = D.
  Affine2 pm = Linear(p->localToWorldMatrix());
  Vector2 c0 = Normalized({pm.a, pm.c});
  Vector2 c1 = Normalized({pm.b, pm.d});
  Affine2 pu{c0.x, c1.x, c0.y, c1.y, 0.0f, 0.0f};
  Affine2 inv;
  // A parent with a collapsed axis has no rotation to undo, so the wanted angles are stored as
  // local ones.
  if (!pu.TryInverse(inv)) {
    localEuler_ = e;
    return;
  }
  Vector3 local = e;
  // The extra half turn about y cancels the parent's mirror, so that what is left to solve is a
  // plain turn about z.
  if (pu.Determinant() < 0.0f) local.y += 180.0f;
  float s, c;
  SinCosDegrees(e.z, s, c);
  float dy = CosDegrees(e.y), dx = CosDegrees(e.x);
  Affine2 d{dy * c, dy * -s, dx * s, dx * c, 0.0f, 0.0f};
  Affine2 r = inv * d;  // = F * R(z)
  float fy = CosDegrees(local.y), fx = CosDegrees(local.x);
  // A quarter turn out of the plane flattens the map, which leaves no z turn to solve and a zero
  // divisor below.
  if (fy == 0.0f || fx == 0.0f) {
    localEuler_ = local;
    return;
  }
  // The first column of F * R(z) is (fy * cos z, fx * sin z), so dividing gives the turn itself.
  // Under a parent turned by 30, a wanted 90 gives 60.
  local.z = AngleOf(r.a / fy, r.c / fx);
  localEuler_ = local;
}

Vector3 Transform::lossyScale() const {
  Affine2 m = localToWorldMatrix();
  float sx = std::sqrt(m.a * m.a + m.c * m.c);
  // Signed area over base length gives a signed height: for scale (2, -3) the determinant is -6
  // and y comes out as -3. With x collapsed there is no area, so y is a plain length without sign.
  float sy = sx > 0.0f ? m.Determinant() / sx : std::sqrt(m.b * m.b + m.d * m.d);
  return {sx, sy, worldZFactor()};
}

Vector3 Transform::right() const {
  Affine2 m = localToWorldMatrix();
  Vector2 v = Normalized({m.a, m.c});
  return {v.x, v.y, 0.0f};
}

Vector3 Transform::up() const {
  Affine2 m = localToWorldMatrix();
  Vector2 v = Normalized({m.b, m.d});
  return {v.x, v.y, 0.0f};
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = local;
  for (const Transform* a = this; a; a = a->parent()) p = ToParentSpace(a, p);
  return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Affine2 inv;
  Vector2 l{};
  if (localToWorldMatrix().TryInverse(inv)) l = inv.Apply({world.x, world.y});
  float f = worldZFactor();
  float z = f != 0.0f ? (world.z - position().z) / f : 0.0f;
  return {l.x, l.y, z};
}

Vector3 Transform::TransformDirection(Vector3 local) const {
  // Rotation and mirrors only: the world map with each axis' scale taken out.
  Affine2 m = localToWorldMatrix();
  Vector2 c0 = Normalized({m.a, m.c});
  Vector2 c1 = Normalized({m.b, m.d});
  // The unit columns still carry the sign of this object's own scale; multiplying by it again
  // takes that out. Mirrors from ancestors stay in.
  float sx = localScale_.x < 0.0f ? -1.0f : 1.0f;
  float sy = localScale_.y < 0.0f ? -1.0f : 1.0f;
  Vector2 v = c0 * (local.x * sx) + c1 * (local.y * sy);
  return {v.x, v.y, local.z};
}

Vector3 Transform::TransformVector(Vector3 local) const {
  Vector2 v = localToWorldMatrix().ApplyVector({local.x, local.y});
  return {v.x, v.y, local.z * worldZFactor()};
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
  Affine2 m = localToWorldMatrix();
  Vector2 c0 = Normalized({m.a, m.c});
  Vector2 c1 = Normalized({m.b, m.d});
  Affine2 r{c0.x, c1.x, c0.y, c1.y, 0.0f, 0.0f};
  Affine2 inv;
  if (!r.TryInverse(inv)) return {0.0f, 0.0f, world.z};
  Vector2 v = inv.ApplyVector({world.x, world.y});
  // The reverse of TransformDirection, so the signs come off after the inverse, not before.
  float sx = localScale_.x < 0.0f ? -1.0f : 1.0f;
  float sy = localScale_.y < 0.0f ? -1.0f : 1.0f;
  return {v.x * sx, v.y * sy, world.z};
}

// --- Hierarchy -------------------------------------------------------------------------------

Transform* Transform::parent() const {
  // The link lives in the GameObject, not here, so changing parent_ changes every world value
  // below it at once.
  GameObject* g = gameObject();
  return g && g->parent_ ? g->parent_->transform() : nullptr;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent()) t = t->parent();
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == other) return true;
  }
  return false;
}

void Transform::SetLocalFromMap(const Affine2& m) {
  localPosition_.x = m.tx;
  localPosition_.y = m.ty;
  // Keep this object's own out-of-plane turns when they still fit; m = F * R(z) * S.
  float fy = CosDegrees(localEuler_.y), fx = CosDegrees(localEuler_.x);
  // A quarter turn out of the plane would divide by zero. Both turns are dropped, and any mirror
  // then goes into the y scale.
  if (fy == 0.0f || fx == 0.0f) {
    localEuler_.x = 0.0f;
    localEuler_.y = 0.0f;
    fy = fx = 1.0f;
  }
  Affine2 n{m.a / fy, m.b / fy, m.c / fx, m.d / fx, 0.0f, 0.0f};
  float len0 = std::sqrt(n.a * n.a + n.c * n.c);
  float det = n.Determinant();
  // Keep the sign of the x scale; a mirror that no longer fits goes to the y scale.
  float signX = localScale_.x < 0.0f ? -1.0f : 1.0f;
  if (len0 > 0.0f) {
    // Column 0 is the x scale times (cos z, sin z). With an old x scale of -2 and a column (-2, 0)
    // this keeps angle 0 and scale -2, rather than 180 and 2.
    localEuler_.z = AngleOf(signX * n.a, signX * n.c);
    localScale_.x = signX * len0;
    // Position, turn and scale cannot hold a shear; this keeps the signed area, and the slant of
    // the y axis is lost.
    localScale_.y = det / localScale_.x;
  } else {
    // A collapsed x axis: the y axis alone gives the turn, column 1 = sy * (-sin z, cos z).
    float len1 = std::sqrt(n.b * n.b + n.d * n.d);
    localScale_.x = 0.0f;
    if (len1 > 0.0f) {
      float signY = localScale_.y < 0.0f ? -1.0f : 1.0f;
      localEuler_.z = AngleOf(signY * n.d, -signY * n.b);
      localScale_.y = signY * len1;
    } else {
      // With both axes collapsed nothing gives an angle, so the old z turn stays.
      localScale_.y = 0.0f;
    }
  }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* g = gameObject();
  if (!g || g->dying_) return;
  if (newParent == parent()) return;
  // IsChildOf counts the transform itself, so this also refuses making an object its own parent. A
  // cycle would keep every parent walk from ending.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Cannot make " + g->name() + " a child of its own descendant");
    return;
  }
  if (newParent && newParent->gameObject()->dying_) return;

  Affine2 world{};
  Vector3 worldPos{};
  float zFactor = 1.0f;
  // Must be read before the links change, because these calls walk the current parent chain.
  if (worldPositionStays) {
    world = localToWorldMatrix();
    worldPos = position();
    zFactor = worldZFactor();
  }

  if (g->parent_) {
    auto& siblings = g->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), g), siblings.end());
  }
  g->parent_ = newParent ? newParent->gameObject() : nullptr;
  if (g->parent_) {
    g->parent_->children_.push_back(g);
    // The whole subtree joins the new parent's scene; an object detached to a root keeps the scene
    // it had.
    detail::Lifecycle::SetSubtreeScene(g, g->parent_->scene_);
  }

  if (worldPositionStays) {
    if (!newParent) {
      SetLocalFromMap(world);
      localPosition_.z = worldPos.z;
    } else {
      Affine2 inv;
      // inv * world is the local map that gives the old world map under the new parent: a parent
      // scaled by 2 halves the local scale. Without an inverse, local turn, scale and x, y stay as
      // they were.
      if (newParent->localToWorldMatrix().TryInverse(inv)) SetLocalFromMap(inv * world);
      float f = newParent->worldZFactor();
      if (f != 0.0f) localPosition_.z = (worldPos.z - newParent->position().z) / f;
    }
    // Depth keeps its direction too (a half turn out of the plane flips it).
    float parentFactor = newParent ? newParent->worldZFactor() : 1.0f;
    float own = CosDegrees(localEuler_.x) * CosDegrees(localEuler_.y);
    // Solves old factor = parentFactor * scale z * own for scale z. It must follow
    // SetLocalFromMap, which may have changed the angles that own is built from.
    if (parentFactor * own != 0.0f) localScale_.z = zFactor / (parentFactor * own);
  }
  // Done last, so callbacks run by the refresh see the final parent, scene and placement.
  detail::Lifecycle::Refresh(g);
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children_.size()); }

Transform* Transform::GetChild(int index) const {
  const auto& ch = gameObject()->children_;
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return ch[static_cast<std::size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with a matching name wins and there is no backtracking: with two children
    // "a", only the first is searched for "a/b".
    for (GameObject* ch : t->gameObject()->children_) {
      if (ch->name() == part) {
        next = ch->transform();
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // Still at the start means the path was empty, which finds nothing.
  return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  GameObject* g = gameObject();
  if (!g->parent_) {
    // Roots have no sibling list, so the index counts the earlier roots of the same scene in
    // creation order, skipping freed slots.
    int i = 0;
    for (GameObject* o : detail::AllObjects()) {
      if (o == g) return i;
      if (o && !o->parent_ && o->scene_ == g->scene_) ++i;
    }
    return 0;
  }
  const auto& s = g->parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), g) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  GameObject* g = gameObject();
  if (!g->parent_) return;  // roots keep creation order
  auto& s = g->parent_->children_;
  // Taken out before clamping, so the index refers to the list without this object: in a, b, c,
  // moving a to 1 gives b, a, c.
  s.erase(std::remove(s.begin(), s.end(), g), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, g);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

}  // namespace engine
