/*
 * Runs game objects with colliders through whole runtime frames and compares the contact notices
 * they hear, text and order, with exact lists. The Listener beside each collider appends to the
 * shared notices vector; Step clears it, runs one frame and returns what that frame added. Changes
 * made between steps, such as moves, new layers or disabled colliders, therefore show up in the
 * list of a later Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collide/Collider2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

// Global so that the components can reach it without knowing the fixture.
std::vector<std::string> notices;

// Records what its object's colliders hear, as "<object> <kind> <other object> <layer name>".
class Listener : public Component, public ContactListener2D {
 public:
  void OnTriggerEnter2D(const Contact2D& c) override { Note("enter", c); }
  void OnTriggerExit2D(const Contact2D& c) override { Note("exit", c); }
  void OnCollisionEnter2D(const Contact2D& c) override { Note("solid", c); }

 private:
  void Note(const char* kind, const Contact2D& c) {
    // The other object may be gone by the time of the exit, but the contact still carries its
    // layer.
    std::string other = c.other ? c.other->name() : "(gone)";
    notices.push_back(name() + " " + kind + " " + other + " " +
                      std::string(LayerMask::LayerToName(c.otherLayer)));
  }
};

// Moves its object to a target in FixedUpdate, as a slug controller does.
class Mover : public Component {
 public:
  Vector3 target;
  // Makes the move happen once: left set, it would put the object back on target at each fixed
  // step and undo positions set by a test.
  bool pending = false;

 protected:
  void FixedUpdate() override {
    if (pending) transform()->SetPosition(target);
    pending = false;
  }
};

GameObject* MakeObject(const char* name, const char* layer, ColliderShape shape, Vector2 at,
                       bool trigger = true) {
  GameObject* g = GameObject::Create(name);
  g->SetLayer(LayerMask::NameToLayer(layer));
  g->transform()->SetPosition({at.x, at.y, 0});
  g->AddComponent<Collider2D>(std::move(shape), trigger);
  g->AddComponent<Listener>();
  return g;
}

class Collider2DTest : public ::testing::Test {
 protected:
  std::vector<std::string> Step() {
    notices.clear();
    runtime.StepVirtualFrame();
    return notices;
  }
  Runtime runtime;
};

using Notices = std::vector<std::string>;

TEST_F(Collider2DTest, ContactsFollowPlacementActivityAndLayer) {
  GameObject* track = MakeObject("track", "Track", ColliderShape::Region({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}), {});
  GameObject* slug = MakeObject("slug", "Slug", ColliderShape::Circle(0.25f), {1, 1});
  Mover* mover = slug->AddComponent<Mover>();
  EXPECT_EQ(Step(), (Notices{"track enter slug Slug", "slug enter track Track"}));

  // Moved in FixedUpdate: the pass of that same step sees the new place.
  mover->target = {6, 1, 0};
  mover->pending = true;
  EXPECT_EQ(Step(), (Notices{"track exit slug Slug", "slug exit track Track"}));
  slug->transform()->SetPosition({2, 2, 0});
  EXPECT_EQ(Step(), (Notices{"track enter slug Slug", "slug enter track Track"}));

  // The object's layer is read at the notice.
  track->SetLayer(LayerMask::NameToLayer("Water"));
  // The overlap itself has not changed, so a new layer alone gives no notice; it shows in the next
  // exit.
  EXPECT_EQ(Step(), Notices{});
  track->SetActive(false);
  EXPECT_EQ(Step(), (Notices{"slug exit track Water"}));  // an inactive object hears nothing
  track->SetActive(true);
  EXPECT_EQ(Step(), (Notices{"track enter slug Slug", "slug enter track Water"}));

  // A disabled collider on an active object: both sides hear the exit.
  slug->GetComponent<Collider2D>()->SetEnabled(false);
  EXPECT_EQ(Step(), (Notices{"track exit slug Slug", "slug exit track Water"}));
}

TEST_F(Collider2DTest, DisabledListenerStillHearsItsNotices) {
  MakeObject("track", "Track", ColliderShape::Box({4, 4}), {});
  GameObject* slug = MakeObject("slug", "Slug", ColliderShape::Circle(0.25f), {0, 0});
  // Disabling the component does not cut it off, unlike deactivating its whole object in the test
  // above.
  slug->GetComponent<Listener>()->SetEnabled(false);
  EXPECT_EQ(Step(), (Notices{"track enter slug Slug", "slug enter track Track"}));
}

TEST_F(Collider2DTest, ChildColliderFollowsItsParent) {
  MakeObject("puddle", "Water", ColliderShape::Circle(0.5f), {5, 0});
  GameObject* body = GameObject::Create("body");
  GameObject* head = MakeObject("head", "Slug", ColliderShape::Circle(0.1f), {});
  head->transform()->SetParent(body->transform(), false);
  head->transform()->SetLocalPosition({1, 0, 0});
  EXPECT_EQ(Step(), Notices{});
  // The head sits 1 to the right of the body, so it lands at x = 5, the puddle's centre. Before,
  // at x = 1, it was clear of the puddle's edge at 4.5.
  body->transform()->SetPosition({4, 0, 0});
  EXPECT_EQ(Step(), (Notices{"puddle enter head Slug", "head enter puddle Water"}));
}

TEST_F(Collider2DTest, DestroyedOtherSideGivesExitWithoutIt) {
  GameObject* zone = MakeObject("zone", "RaceObstacle", ColliderShape::Box({2, 2}), {});
  MakeObject("slug", "Slug", ColliderShape::Circle(0.25f), {0.5f, 0});
  // Uses up the enter notices, so the lists below hold just what the destruction causes.
  Step();
  Destroy(zone);
  // Destroyed at the end of this frame; its exit reaches the slug at the next step.
  EXPECT_EQ(Step(), Notices{});
  EXPECT_EQ(Step(), (Notices{"slug exit (gone) RaceObstacle"}));
}

TEST_F(Collider2DTest, SolidObstacleAndQueries) {
  GameObject* rock = MakeObject("rock", "Obstacle", ColliderShape::Box({1, 1}), {3, 0}, false);
  GameObject* slug = MakeObject("slug", "Slug", ColliderShape::Circle(0.25f), {0, 0}, false);
  GameObject* coin = MakeObject("coin", "Collectables", ColliderShape::Circle(0.3f), {1.5f, 0});
  Step();
  notices.clear();
  slug->transform()->SetPosition({2.7f, 0, 0});
  // The rock spans x 2.5 to 3.5 and the slug now reaches 2.95. It jumped over the coin at 1.2 to
  // 1.8 without a notice, as contacts are tested where a shape stands and not along its path.
  EXPECT_EQ(Step(), (Notices{"rock solid slug Slug", "slug solid rock Obstacle"}));
  const LayerBits coins = static_cast<LayerBits>(LayerMask::GetMask({"Collectables"}));
  RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 5.0f, coins);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, coin->GetComponent<Collider2D>());
  // From the origin to the near rim of the coin: 1.5 - 0.3.
  EXPECT_FLOAT_EQ(hit.distance, 1.2f);
  EXPECT_FALSE(Physics2D::Raycast({0, 1}, {1, 0}, 5.0f, coins));
  EXPECT_EQ(Physics2D::OverlapPoint({3.4f, 0.4f}), rock->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapPoint({3.6f, 0.4f}), nullptr);
  // This point is exactly on the rim, which counts as inside.
  EXPECT_TRUE(coin->GetComponent<Collider2D>()->OverlapPoint({1.5f, 0.3f}));
  Physics2D::IgnoreLayerCollision(LayerMask::NameToLayer("Slug"), LayerMask::NameToLayer("Obstacle"));
  // Asked with the layers swapped: the ignored pair has no order.
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(LayerMask::NameToLayer("Obstacle"), LayerMask::NameToLayer("Slug")));
  // Put back, since these static calls take no fixture and the setting could outlast the test.
  Physics2D::IgnoreLayerCollision(LayerMask::NameToLayer("Slug"), LayerMask::NameToLayer("Obstacle"), false);
}

}  // namespace
}  // namespace engine
