#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"

namespace engine {
namespace {

constexpr int kTrack = 8, kWater = 9, kTrail = 10, kSlug = 11, kObstacle = 12,
              kRaceObstacle = 13, kPredatorHit = 14;

Path Square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A world whose colliders log every notice as "<kind> <self> <other> L<other layer>".
class ContactLog : public ::testing::Test {
 protected:
  ContactHandler Logger() {
    ContactHandler h;
    h.onTriggerEnter = [this](const Contact& c) { Log("enter", c); };
    h.onTriggerExit = [this](const Contact& c) { Log("exit", c); };
    h.onSolidBegin = [this](const Contact& c) { Log("solid", c); };
    return h;
  }
  void Log(const char* kind, const Contact& c) {
    log.push_back(std::string(kind) + " " + std::to_string(c.self) + " " +
                  std::to_string(c.other) + " L" + std::to_string(c.otherLayer));
  }
  ColliderId AddRegion(Paths paths, int layer, bool trigger = true) {
    ColliderDesc d;
    d.shape = ColliderShape::Region(std::move(paths));
    d.layer = layer;
    d.isTrigger = trigger;
    d.handler = Logger();
    return world.Add(std::move(d));
  }
  ColliderId AddCircle(Vector2 at, float r, int layer, bool trigger = true) {
    ColliderDesc d;
    d.shape = ColliderShape::Circle(r);
    d.transform = Affine2::Translation(at);
    d.layer = layer;
    d.isTrigger = trigger;
    d.handler = Logger();
    return world.Add(std::move(d));
  }
  void MoveTo(ColliderId id, Vector2 at) { world.SetTransform(id, Affine2::Translation(at)); }
  // Steps and returns the notices of that step.
  std::vector<std::string> Step() {
    log.clear();
    world.Step();
    return log;
  }

  PhysicsWorld2D world;
  std::vector<std::string> log;
};

using Notices = std::vector<std::string>;

TEST_F(ContactLog, OverlappingPuddlesAreCountedApart) {
  world.SetLayersCollide(kWater, kWater, false);
  ColliderId a = AddRegion({Square(0, 0, 4, 4)}, kWater);
  ColliderId b = AddRegion({Square(3, 0, 7, 4)}, kWater);
  ColliderId slug = AddCircle({-2, 2}, 0.25f, kSlug);
  ASSERT_EQ((std::vector<ColliderId>{a, b, slug}), (std::vector<ColliderId>{1, 2, 3}));
  EXPECT_EQ(Step(), Notices{});
  MoveTo(slug, {1, 2});
  EXPECT_EQ(Step(), (Notices{"enter 1 3 L11", "enter 3 1 L9"}));
  MoveTo(slug, {3.5f, 2});
  EXPECT_EQ(Step(), (Notices{"enter 2 3 L11", "enter 3 2 L9"}));
  MoveTo(slug, {5, 2});
  EXPECT_EQ(Step(), (Notices{"exit 1 3 L11", "exit 3 1 L9"}));
  MoveTo(slug, {9, 2});
  EXPECT_EQ(Step(), (Notices{"exit 2 3 L11", "exit 3 2 L9"}));
}

TEST_F(ContactLog, ManyPathRegionIsOneContact) {
  // Two outer paths 0.2 apart and a hole in the first: one collider, one contact.
  AddRegion({Square(0, 0, 4, 4), {{1, 1}, {1, 3}, {3, 3}, {3, 1}}, Square(4.2f, 0, 8, 4)}, kTrack);
  ColliderId slug = AddCircle({0.5f, 2}, 0.25f, kSlug);
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L8"}));
  // Across the gap between the paths, and along the edge of the hole: still touching.
  for (Vector2 at : {Vector2{4.1f, 2}, Vector2{6, 2}, Vector2{4.1f, 0.5f}, Vector2{3.5f, 0.5f}}) {
    MoveTo(slug, at);
    EXPECT_EQ(Step(), Notices{});
  }
  MoveTo(slug, {2, 2});  // the middle of the hole, clear of its edges
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L8"}));
  EXPECT_FALSE(world.IsTouching(1, slug));
}

TEST_F(ContactLog, SameStepTrailSwapGivesExitBeforeEnter) {
  // Trail B is registered first, so its enter would sort before A's exit by id alone.
  ColliderId trailB = AddRegion({Square(10, 0, 11, 1)}, kTrail);
  ColliderId trailA = AddRegion({Square(0, 0, 1, 1)}, kTrail);
  ColliderId slug = AddCircle({0.5f, 0.5f}, 0.2f, kSlug);
  EXPECT_EQ(Step().size(), 2u);
  // Trail A's outline is rebuilt away and trail B's under the slug, in the same step.
  world.SetPaths(trailA, {Square(20, 0, 21, 1)});
  world.SetPaths(trailB, {Square(0, 0, 1, 1)});
  EXPECT_EQ(Step(), (Notices{"exit 2 3 L11", "exit 3 2 L10", "enter 1 3 L11", "enter 3 1 L10"}));
  EXPECT_EQ(world.Touching(slug), (std::vector<ColliderId>{trailB}));
}

TEST_F(ContactLog, EnableStateAndReshapeInsideAnOverlap) {
  ColliderId trail = AddRegion({Square(0, 0, 2, 1)}, kTrail);
  ColliderId slug = AddCircle({0.5f, 0.5f}, 0.2f, kSlug);
  Step();
  world.SetEnabled(trail, false);
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L10"}));
  EXPECT_EQ(Step(), Notices{});
  world.SetEnabled(trail, true);
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L10"}));
  // A rebuild that still covers the slug keeps the contact, even a self-crossing one.
  world.SetPaths(trail, {{{0, 0}, {3, 1}, {3, 0}, {0, 1}}});
  EXPECT_EQ(Step(), Notices{});
  world.SetShape(trail, ColliderShape::Ribbon(Square(-1, -1, 3, 2)));
  EXPECT_EQ(Step(), Notices{});
  // Disabling the slug side works the same way.
  world.SetEnabled(slug, false);
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L10"}));
  EXPECT_TRUE(world.Touching(slug).empty());
}

TEST_F(ContactLog, ADisabledColliderIsFoundWhereItsSourceIsNowWhenEnabledOrLookedAt) {
  // A finish-line head rides disabled with its slug; whenever it is enabled or looked at it
  // must be where the slug is then, not where it was switched off.
  ColliderId line = AddRegion({Square(10, 0, 11, 1)}, kTrack);
  Vector2 slugAt{0.5f, 0.5f};
  ColliderDesc d;
  d.shape = ColliderShape::Circle(0.2f);
  d.layer = kSlug;
  d.enabled = false;
  d.handler = Logger();
  d.transformSource = [&slugAt] { return Affine2::Translation(slugAt); };
  ColliderId head = world.Add(std::move(d));
  EXPECT_EQ(Step(), Notices{});
  for (int i = 0; i < 40; ++i) {
    slugAt.x += 0.25f;
    EXPECT_EQ(Step(), Notices{}) << "disabled at x " << slugAt.x;
  }
  ASSERT_FLOAT_EQ(slugAt.x, 10.5f);
  EXPECT_TRUE(world.ContainsPoint(head, {10.5f, 0.6f})) << "its shape is asked for where the slug is";
  EXPECT_FALSE(world.ContainsPoint(head, {0.5f, 0.5f}));
  slugAt.x = 10.8f;
  world.SetEnabled(head, true);
  EXPECT_EQ(world.OverlapPoint({10.9f, 0.5f}, LayerBit(kSlug)), std::vector<ColliderId>{head})
      << "a query right after enabling sees it where the slug is";
  EXPECT_TRUE(world.OverlapPoint({10.35f, 0.5f}, LayerBit(kSlug)).empty());
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L8"}));
  // Off again, moved away and back on: the contact it had ends at its new place.
  world.SetEnabled(head, false);
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L8"}));
  slugAt = {20.0f, 0.5f};
  Step();
  world.SetEnabled(head, true);
  EXPECT_EQ(Step(), Notices{});
  EXPECT_FALSE(world.IsTouching(line, head));
}

TEST_F(ContactLog, LayerIsReadAtDispatch) {
  ColliderId tongue = AddCircle({0, 0}, 0.5f, kPredatorHit);
  ColliderId slug = AddCircle({0.6f, 0}, 0.2f, kSlug);
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L14"}));
  // Switched mid-contact: no notice, and the exit names the new layer.
  world.SetLayer(tongue, kRaceObstacle);
  EXPECT_EQ(Step(), Notices{});
  MoveTo(slug, {3, 0});
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L13"}));

  // A handler that switches its own layer during the dispatch: the other side of the
  // same pair already sees the new layer.
  ContactHandler switcher = Logger();
  switcher.onTriggerEnter = [this, tongue](const Contact& c) {
    Log("enter", c);
    world.SetLayer(tongue, kPredatorHit);
  };
  world.SetHandler(tongue, switcher);
  MoveTo(slug, {0.6f, 0});
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L14"}));
  EXPECT_FALSE(world.SetLayer(tongue, -1));
  EXPECT_FALSE(world.SetLayer(tongue, 32));
  EXPECT_EQ(world.Layer(tongue), kPredatorHit);
}

TEST_F(ContactLog, LayerSourceIsFollowedAndRemovalClearsTheUser) {
  int objectLayer = kPredatorHit;
  int owner = 0;
  ColliderDesc d;
  d.shape = ColliderShape::Circle(0.5f);
  d.layerSource = [&objectLayer] { return objectLayer; };
  d.handler = Logger();
  d.user = &owner;
  ColliderId tongue = world.Add(std::move(d));
  std::vector<void*> users;
  ContactHandler h = Logger();
  h.onTriggerExit = [&](const Contact& c) {
    Log("exit", c);
    users.push_back(c.otherUser);
  };
  ColliderDesc s;
  s.shape = ColliderShape::Circle(0.2f);
  s.transform = Affine2::Translation({0.6f, 0});
  s.layer = kSlug;
  s.handler = h;
  ColliderId slug = world.Add(std::move(s));
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L14"}));
  objectLayer = kRaceObstacle;
  EXPECT_EQ(world.Layer(tongue), kRaceObstacle);
  objectLayer = -1;  // not a layer: the last good one stays
  EXPECT_EQ(world.Layer(tongue), kRaceObstacle);
  world.SetTransform(slug, Affine2::Translation({3, 0}));
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L13"}));
  world.SetTransform(slug, Affine2::Translation({0.6f, 0}));
  Step();
  objectLayer = kPredatorHit;
  world.Remove(tongue);
  EXPECT_EQ(Step(), (Notices{"exit 2 1 L14"}));
  EXPECT_EQ(users, (std::vector<void*>{&owner, nullptr}));
}

TEST_F(ContactLog, LayerMatrixLeavingAPairEndsTheContact) {
  world.SetLayersCollide(kSlug, kSlug, false);
  world.SetLayersCollide(kPredatorHit, kSlug, false);
  ColliderId zone = AddCircle({0, 0}, 1.0f, kRaceObstacle);
  AddCircle({0.5f, 0}, 0.2f, kSlug);
  AddCircle({0.6f, 0}, 0.2f, kSlug);  // slugs never meet each other
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L13", "enter 1 3 L11", "enter 3 1 L13"}));
  // A layer the slug does not meet: the pair ends, and the exit names that layer.
  world.SetLayer(zone, kPredatorHit);
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L14", "exit 1 3 L11", "exit 3 1 L14"}));
  EXPECT_FALSE(world.LayersCollide(kSlug, kPredatorHit));
  EXPECT_TRUE(world.LayersCollide(kSlug, kTrack));
  EXPECT_EQ(world.CollisionMask(kSlug) & (LayerBit(kSlug) | LayerBit(kPredatorHit)), 0u);
}

TEST_F(ContactLog, NonFinitePlacementTouchesNothingAndSpoilsNoOtherPair) {
  AddRegion({Square(0, 0, 4, 4)}, kTrack);
  ColliderId lost = AddCircle({1, 1}, 0.25f, kSlug);
  ColliderId slug = AddCircle({3, 3}, 0.25f, kSlug);
  world.SetLayersCollide(kSlug, kSlug, false);
  EXPECT_EQ(Step().size(), 4u);
  world.SetTransform(lost, Affine2::Translation({std::nanf(""), 1}));
  world.SetTransform(slug, Affine2::Translation({3.5f, 3}));
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11", "exit 2 1 L8"}));
  EXPECT_TRUE(world.IsTouching(1, slug));
  EXPECT_TRUE(world.OverlapPoint({std::nanf(""), 1}).empty());
}

TEST_F(ContactLog, GroupsKeepASlugOffItsOwnColliders) {
  ColliderId trail = AddRegion({Square(0, 0, 2, 1)}, kTrail);
  ColliderId slug = AddCircle({0.5f, 0.5f}, 0.2f, kSlug);
  world.SetGroup(trail, 7);
  world.SetGroup(slug, 7);
  EXPECT_EQ(Step(), Notices{});
  world.SetGroup(trail, 0);
  EXPECT_EQ(Step().size(), 2u);
}

TEST_F(ContactLog, SolidContactBeginsOnceAndNeverExits) {
  AddRegion({Square(0, 0, 1, 1)}, kObstacle, /*trigger=*/false);
  ColliderId slug = AddCircle({-1, 0.5f}, 0.2f, kSlug, /*trigger=*/false);
  AddCircle({-1, 0.5f}, 0.1f, kRaceObstacle);  // a trigger meets a solid as a trigger
  EXPECT_EQ(Step(), (Notices{"enter 2 3 L13", "enter 3 2 L11"}));
  MoveTo(slug, {0.5f, 0.5f});
  EXPECT_EQ(Step(), (Notices{"exit 2 3 L13", "exit 3 2 L11", "solid 1 2 L11", "solid 2 1 L12"}));
  MoveTo(slug, {0.6f, 0.5f});
  EXPECT_EQ(Step(), Notices{});
  EXPECT_TRUE(world.IsTouching(1, slug));
  MoveTo(slug, {3, 0.5f});
  EXPECT_EQ(Step(), Notices{});  // no end notice for a solid contact
  MoveTo(slug, {0.5f, 0.5f});
  EXPECT_EQ(Step(), (Notices{"solid 1 2 L11", "solid 2 1 L12"}));
  // Turned into a trigger mid-contact: the solid contact ends silently, a trigger one begins.
  world.SetTrigger(slug, true);
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11", "enter 2 1 L12"}));
}

TEST_F(ContactLog, NoticesOfOneStepFollowPairOrder) {
  // Registered out of spatial order; all begin in the same step.
  ColliderId slugA = AddCircle({0, 0}, 0.3f, kSlug);
  ColliderId puddle = AddRegion({Square(-1, -1, 1, 1)}, kWater);
  ColliderId track = AddRegion({Square(-5, -5, 5, 5)}, kTrack);
  ColliderId slugB = AddCircle({4, 4}, 0.3f, kSlug);
  world.SetLayersCollide(kSlug, kSlug, false);
  world.SetLayersCollide(kWater, kTrack, false);
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L9", "enter 2 1 L11", "enter 1 3 L8", "enter 3 1 L11",
                             "enter 3 4 L11", "enter 4 3 L8"}));
  MoveTo(slugA, {9, 9});
  MoveTo(slugB, {0, 0});
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L9", "exit 2 1 L11", "exit 1 3 L8", "exit 3 1 L11",
                             "enter 2 4 L11", "enter 4 2 L9"}));
  (void)puddle;
  (void)track;
}

TEST_F(ContactLog, DispatchOrderPutsSlugsFirst) {
  // Level colliders come first by id; the slugs, given orders by their index, are
  // dispatched slug by slug with their own side first.
  ColliderId zone = AddCircle({0, 0}, 2.0f, kRaceObstacle);
  ColliderId puddle = AddRegion({Square(-1, -1, 1, 1)}, kWater);
  ColliderId slug1 = AddCircle({0, 0}, 0.2f, kSlug);
  ColliderId slug0 = AddCircle({0.5f, 0}, 0.2f, kSlug);
  world.SetLayersCollide(kSlug, kSlug, false);
  world.SetLayersCollide(kWater, kRaceObstacle, false);
  world.SetOrder(slug0, -100);
  world.SetOrder(slug1, -99);
  EXPECT_EQ(Step(), (Notices{"enter 4 1 L13", "enter 1 4 L11", "enter 4 2 L9", "enter 2 4 L11",
                             "enter 3 1 L13", "enter 1 3 L11", "enter 3 2 L9", "enter 2 3 L11"}));
  world.SetTransform(slug0, Affine2::Translation({5, 5}));
  world.SetTransform(slug1, Affine2::Translation({5, 5}));
  EXPECT_EQ(Step(), (Notices{"exit 4 1 L13", "exit 1 4 L11", "exit 4 2 L9", "exit 2 4 L11",
                             "exit 3 1 L13", "exit 1 3 L11", "exit 3 2 L9", "exit 2 3 L11"}));
  (void)zone;
  (void)puddle;
}

TEST_F(ContactLog, RemovalEndsContactsForTheOtherSideOnly) {
  ColliderId puddle = AddRegion({Square(0, 0, 2, 2)}, kWater);
  ColliderId slug = AddCircle({1, 1}, 0.2f, kSlug);
  ColliderId other = AddCircle({1.2f, 1}, 0.2f, kSlug);
  world.SetLayersCollide(kSlug, kSlug, false);
  Step();
  world.SetPaths(puddle, {Square(0, 0, 3, 3)});  // still pending a rebuild when removed
  world.Remove(puddle);
  EXPECT_FALSE(world.Exists(puddle));
  EXPECT_EQ(world.OverlapPoint({1, 1}, LayerBit(kWater)), std::vector<ColliderId>{});
  EXPECT_EQ(Step(), (Notices{"exit 2 1 L9", "exit 3 1 L9"}));
  EXPECT_EQ(Step(), Notices{});
  EXPECT_EQ(world.size(), 2u);

  // A handler that removes the other collider of a pair mid-dispatch: the removed one is
  // not called, and its contacts end at the next step.
  ColliderId zone = AddCircle({1, 1}, 1.0f, kRaceObstacle);
  ContactHandler remover = Logger();
  remover.onTriggerEnter = [this, slug, other](const Contact& c) {
    Log("enter", c);
    if (c.other == slug) world.Remove(other);  // before the pair (other, zone) is dispatched
  };
  world.SetHandler(zone, remover);
  EXPECT_EQ(Step(), (Notices{"enter 2 4 L13", "enter 4 2 L11", "enter 4 3 L11"}));
  EXPECT_EQ(Step(), (Notices{"exit 4 3 L11"}));
}

TEST_F(ContactLog, StepFromAHandlerIsIgnored) {
  ColliderId zone = AddCircle({0, 0}, 1.0f, kRaceObstacle);
  ColliderId slug = AddCircle({0.5f, 0}, 0.2f, kSlug);
  ContactHandler h = Logger();
  h.onTriggerEnter = [this](const Contact& c) {
    Log("enter", c);
    world.Remove(c.other);
    world.Step();  // would purge the removed record under the running pass
  };
  world.SetHandler(zone, h);
  EXPECT_EQ(Step(), (Notices{"enter 1 2 L11"}));
  EXPECT_FALSE(world.Exists(slug));
  EXPECT_EQ(Step(), (Notices{"exit 1 2 L11"}));
}

}  // namespace
}  // namespace engine
