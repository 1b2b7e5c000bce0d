#pragma once
// The component face of the contact pass. A Collider2D registers its shape with the
// process-wide world (Physics2D::world()), follows its object's world placement, layer and
// active state, and hands each contact notice to the components of its object that listen
// (ContactListener2D), in their order on the object. The world's pass runs as a
// physics-step hook of the runtime, after every FixedUpdate of that step.
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/Component.h"

namespace engine {

class Collider2D;

struct Contact2D {
  Collider2D* collider = nullptr;  // the listener's own collider
  Collider2D* other = nullptr;     // null when the other collider is gone, or is no component
  ColliderId otherId = 0;
  int otherLayer = 0;              // the other's layer at the time of the notice
};

// Mixed into a component to hear the contacts of the colliders on its object. A listener
// hears its notices while it is disabled too, so a contact counter never misses an exit;
// an inactive object hears nothing.
class ContactListener2D {
 public:
  virtual ~ContactListener2D() = default;
  virtual void OnTriggerEnter2D(const Contact2D& /*contact*/) {}
  virtual void OnTriggerExit2D(const Contact2D& /*contact*/) {}
  // Both colliders solid: a begin notice only.
  virtual void OnCollisionEnter2D(const Contact2D& /*contact*/) {}
};

class Collider2D : public Component {
 public:
  explicit Collider2D(ColliderShape shape = ColliderShape::Circle(0.5f), bool isTrigger = true);
  ~Collider2D() override;

  // 0 until the component has woken (its object was active once).
  ColliderId id() const { return id_; }
  static Collider2D* FromId(ColliderId id);

  const ColliderShape& shape() const { return shape_; }
  void SetShape(ColliderShape shape);
  // A region's paths (a polygon collider), replaced whole; a trail rebuild keeps contacts.
  void SetPaths(Paths paths);
  std::size_t pathCount() const { return shape_.paths.size(); }
  const Path& GetPath(std::size_t index) const { return shape_.paths.at(index); }
  void SetPath(std::size_t index, Path path);

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool isTrigger);
  // Colliders sharing a non-zero group never touch (a slug and its own parts).
  void SetGroup(std::uint32_t group);
  // Dispatch key (see PhysicsWorld2D::Step): lower orders hear their notices first.
  void SetDispatchOrder(int order);

  // Whether the collider (as placed now) contains a world point.
  bool OverlapPoint(Vector2 worldPoint) const;
  // Its shape in the world, placed as of now; null before it woke.
  const WorldShape* worldShape() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class Notice { Enter, Exit, SolidBegin };
  void Notify(Notice notice, const Contact& contact);
  void Unregister();

  ColliderShape shape_;
  bool isTrigger_;
  std::uint32_t group_ = 0;
  int order_ = 0;
  ColliderId id_ = 0;
};

struct RaycastHit2D {
  ColliderId id = 0;
  Collider2D* collider = nullptr;  // null for a collider that is no component
  float distance = 0.0f;
  Vector2 point;
  explicit operator bool() const { return id != 0; }
};

// The process-wide world and the queries on it. Queries see placements as of the last
// physics step (or SyncTransforms()); a batch of ray casts after moving colliders by hand
// calls SyncTransforms() once first, rather than every cast paying for it.
class Physics2D {
 public:
  // Made on first use, when its pass is added to the runtime's physics-step hooks.
  static PhysicsWorld2D& world();

  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Pulls every collider's placement and layer now (the pass does it every step).
  static void SyncTransforms();

  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                              float distance = std::numeric_limits<float>::infinity(),
                              LayerBits mask = kAllLayers);
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                              float distance = std::numeric_limits<float>::infinity(),
                                              LayerBits mask = kAllLayers);
  // The component collider of lowest id containing p, or null.
  static Collider2D* OverlapPoint(Vector2 p, LayerBits mask = kAllLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vector2 p, LayerBits mask = kAllLayers);
};

}  // namespace engine
