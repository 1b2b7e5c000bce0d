// The world-map slug walked by hand: the map's own world, a fake building, physics steps of the
// runtime's fixed step with the contact pass after each.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SimFixture.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "simulation/SlugControllerMap.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::LevelOneSlug;
using testing::ManualTrace;

// A building with `slots` places, its enterable circle at `at`.
struct FakeBuilding : MapTargetBase, MapClickableInterface {
  // The world keeps a pointer to this object in the collider, so the building must stay at one
  // address while the world steps. The cast matters because the struct has two bases: the
  // MapClickableInterface part need not start where the object does, and the collider has to carry
  // exactly that base.
  FakeBuilding(engine::PhysicsWorld2D& world, Vector2 at, int slots_) : position(at), slots(slots_) {
    engine::ColliderDesc d;
    d.shape = engine::ColliderShape::Circle(0.5f);
    d.layer = SimLayers::Get().MapTarget;
    d.transform = engine::Affine2::Translation(at);
    d.user = static_cast<MapClickableInterface*>(this);
    world.Add(std::move(d));
  }
  // A refusal leaves the list untouched, and zero slots refuse the very first slug. Nothing here
  // takes a slug out again, so the list counts accepted entries rather than present occupants.
  bool AddSlug(SlugControllerMap& slug) override {
    if (static_cast<int>(inside.size()) >= slots) return false;
    inside.push_back(&slug);
    return true;
  }
  // The door lies 0.2 below the circle's centre, so a slug placed at the door can be told from one
  // that merely walked to the centre.
  Vector2 GetMapTargetPosition() const override { return position + Vector2{0.0f, -0.2f}; }
  MapTargetBase* GetMapTarget() const override { return const_cast<FakeBuilding*>(this); }
  Vector2 position;
  int slots;
  std::vector<SlugControllerMap*> inside;
};

// What the slug's view was told.
struct ViewLog : IMapSlugView {
  // Both flags start out true, so reading false later proves that the slug really told the view to
  // hide.
  void ShowBody(bool shown) override { bodyShown = shown; }
  void ShowClickable(bool shown) override { clickable = shown; }
  void SetBodySortingOrder(int order) override { sortOrders.push_back(order); }
  void SetSkin(const SlugData& s) override { skinName = s.slugName; }
  void SetColor(engine::Color c) override { color = c; }
  bool bodyShown = true, clickable = true;
  std::vector<int> sortOrders;
  std::string skinName;
  engine::Color color;
};

// Member order matters: the slug is built from references to the settings, template, world and
// batches and from the view's address, so it is declared last, which also destroys it first.
struct MapSlugRig {
  engine::Runtime runtime;
  GameSettings settings = testing::TestSettings();
  SlugTemplate slugTemplate;
  engine::PhysicsWorld2D world;
  TrailBatches batches{3};
  ViewLog view;
  SlugControllerMap slug{settings, slugTemplate, world, batches, [] { return engine::Time::time(); }, &view};

  MapSlugRig() {
    // With a step of 0.02 s, 50 steps make one second, and the step counts in the tests are chosen
    // from that.
    engine::Time::SetFixedDeltaTime(0.02f);
    slug.InitMapSlug(LevelOneSlug(), engine::Color::white(), "MapSlug", {0.0f, 0.0f});
  }
  // Walks to `to` at 1 unit a second (processed speed) along a straight path.
  void Walk(Vector2 to) { slug.SetSlugPath(ManualTrace(testing::Line(slug.SlugTargetPosition(), to, 21), 1.0f, LevelOneSlug())); }
  // One physics step: the slug moves, then the contacts; the frame's end settles an entry.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      slug.OnPhysicsStep();
      world.Step();
      slug.OnEndOfFrame();
      slug.OnFrame();
    }
  }
};

TEST(MapSlug, WalksItsPathOnThePhysicsStepsAndStopsAtTheEnd) {
  MapSlugRig r;
  r.Walk({2.0f, 0.0f});
  r.Steps(50);  // one second of 0.02 s steps at 1 unit a second
  EXPECT_NEAR(r.slug.SlugTargetPosition().x, 1.0f, 0.03f);
  EXPECT_TRUE(r.slug.IsWalking());
  // 130 steps are 2.6 s in all for a path of 2 units, so the slug has time to spare and must rest
  // exactly on the last point.
  r.Steps(80);
  EXPECT_NEAR(r.slug.SlugTargetPosition().x, 2.0f, 1e-4f);
  EXPECT_FALSE(r.slug.IsWalking());
  // A new path replaces the old one at once, from where the slug stands.
  r.Walk({2.0f, 1.0f});
  r.Steps(200);
  EXPECT_NEAR(r.slug.SlugTargetPosition().y, 1.0f, 1e-4f);
  EXPECT_EQ(r.slug.trailObjects.size(), 2u) << "each walk leaves its own trail";
}

TEST(MapSlug, EntersItsTargetBuildingWhenASlotIsFree) {
  MapSlugRig r;
  FakeBuilding building(r.world, {3.0f, 0.0f}, 1);
  r.Walk({3.0f, 0.0f});
  r.slug.SetMapTarget(&building);
  EXPECT_EQ(r.slug.targetBuilding, &building);
  // Five seconds for a three-unit path: the slug meets the circle's edge, 0.5 before the centre,
  // well before the steps run out.
  r.Steps(250);
  ASSERT_EQ(building.inside.size(), 1u);
  EXPECT_TRUE(r.slug.slugIsInsideBuilding);
  EXPECT_FALSE(r.slug.IsWalking());
  // The path runs along y = 0 but the door is at y = -0.2, so this equality holds only if entering
  // moves the slug to the door.
  EXPECT_EQ(r.slug.SlugTargetPosition(), building.GetMapTargetPosition());
  EXPECT_FALSE(r.view.bodyShown);
  EXPECT_FALSE(r.view.clickable);
  EXPECT_FALSE(r.world.IsEnabled(r.slug.BodyColliderId())) << "a slug inside touches nothing";
}

TEST(MapSlug, AFullBuildingOrAnotherBuildingStopsTheSlugOutside) {
  struct Case {
    const char* name;
    int slots;
    bool targeted;
  };
  // The first building is the target but has no slot, so AddSlug refuses; the second has three
  // free slots but is not the target, which shows that free room alone does not let a slug in.
  for (const Case c : {Case{"full target", 0, true}, Case{"not the target", 3, false}}) {
    SCOPED_TRACE(c.name);
    MapSlugRig r;
    FakeBuilding building(r.world, {1.0f, 0.0f}, c.slots);
    r.Walk({1.0f, 0.0f});
    r.slug.SetMapTarget(c.targeted ? &building : nullptr);
    r.Steps(150);
    EXPECT_TRUE(building.inside.empty());
    EXPECT_FALSE(r.slug.slugIsInsideBuilding);
    EXPECT_TRUE(r.view.bodyShown);
    // The full target ends the path where the slug touched it; the other is walked on to its end.
    if (c.targeted) EXPECT_LT(r.slug.SlugTargetPosition().x, 1.0f);
    else EXPECT_NEAR(r.slug.SlugTargetPosition().x, 1.0f, 1e-4f);
    EXPECT_FALSE(r.slug.IsWalking());
  }
}

TEST(MapSlug, AMapObstacleEndsThePath) {
  MapSlugRig r;
  engine::ColliderDesc rock;
  rock.shape = engine::ColliderShape::Circle(0.3f);
  rock.layer = SimLayers::Get().Obstacle;
  rock.isTrigger = false;
  rock.transform = engine::Affine2::Translation({1.5f, 0.0f});
  r.world.Add(std::move(rock));
  // Hidden obstacles let slugs through.
  engine::ColliderDesc hidden = rock;
  hidden.layer = engine::LayerMask::NameToLayer("HiddenObstacle");
  hidden.transform = engine::Affine2::Translation({0.6f, 0.0f});
  r.world.Add(std::move(hidden));
  r.Walk({3.0f, 0.0f});
  // Six seconds would carry an unhindered slug the full three units, so a stop short of that is
  // the rock's doing.
  r.Steps(300);
  EXPECT_FALSE(r.slug.IsWalking());
  EXPECT_GT(r.slug.SlugTargetPosition().x, 0.6f);
  // The rock's near edge is at 1.5 - 0.3 = 1.2. Stopping between 0.6 and 1.2 means the slug passed
  // the hidden obstacle's centre but never brought its own centre into the rock.
  EXPECT_LT(r.slug.SlugTargetPosition().x, 1.5f - 0.3f);
}

TEST(MapSlug, LeavingTellsTheBuildingOnceTheSlugIsFarEnoughAndCancelGoesBackInside) {
  MapSlugRig r;
  FakeBuilding building(r.world, {1.0f, 0.0f}, 2);
  r.Walk({1.0f, 0.0f});
  r.slug.SetMapTarget(&building);
  r.Steps(120);
  ASSERT_TRUE(r.slug.slugIsInsideBuilding);
  const Vector2 door = building.GetMapTargetPosition();

  // Counts the callback's calls, so the test catches one that comes too early, after a cancel, or
  // more than once.
  int outCalls = 0;
  r.slug.SlugExitMapTargetRoutine(door, 1.0f, [&] { ++outCalls; });
  EXPECT_TRUE(r.view.bodyShown);
  EXPECT_TRUE(r.world.IsEnabled(r.slug.BodyColliderId()));
  // Cancelling comes before any step, while the slug still stands at the door. It has to hide the
  // body again and drop the callback, which the five steps below confirm.
  r.slug.CancelBuildExit();
  EXPECT_FALSE(r.view.bodyShown);
  EXPECT_TRUE(r.slug.slugIsInsideBuilding);
  r.Steps(5);
  EXPECT_EQ(outCalls, 0);

  // The cancelled exit left nothing pending, so leaving has to be started anew before the slug
  // walks away.
  r.slug.SlugExitMapTargetRoutine(door, 1.0f, [&] { ++outCalls; });
  r.Walk(door + Vector2{-0.5f, 0.0f});  // not yet buildingSize away
  r.Steps(100);
  EXPECT_EQ(outCalls, 0);
  // The target is 1.5 from the door, beyond the size of 1.0 given to the exit routine, so the
  // callback fires on the way; the remaining steps must not fire it again.
  r.Walk(door + Vector2{-1.5f, 0.0f});
  r.Steps(100);
  EXPECT_EQ(outCalls, 1);
  EXPECT_FALSE(r.slug.slugIsInsideBuilding);
  // The building has two slots, so AddSlug would have accepted the slug a second time and the size
  // would be 2.
  EXPECT_EQ(building.inside.size(), 1u) << "walking out past the building it left does not re-enter it";
}

TEST(MapSlug, EachMapSlugSortsFiveAboveThePreviousOneAndThePreviewOnlyShowsASkin) {
  engine::Runtime runtime;
  GameSettings settings = testing::TestSettings();
  SlugTemplate slugTemplate;
  engine::PhysicsWorld2D world;
  TrailBatches batches{3};
  // The counter is static and shared by all map slugs, including those of tests run earlier in
  // this process, so the test measures from its current value instead of assuming one.
  const int start = SlugControllerMap::sortOrder;
  std::vector<std::unique_ptr<SlugControllerMap>> slugs;
  // Sized in full before the loop because each slug is given a pointer to its element; growing the
  // vector later could move the views and leave those pointers dangling.
  std::vector<ViewLog> views(3);
  for (int i = 0; i < 3; ++i) {
    slugs.push_back(std::make_unique<SlugControllerMap>(settings, slugTemplate, world, batches, [] { return 0.0f; },
                                                        &views[static_cast<std::size_t>(i)]));
    slugs.back()->InitMapSlug(LevelOneSlug(), engine::Color::white(), "MapSlug", {0.0f, 0.0f});
    // The three slugs get start, start + 5 and start + 10, and the counter is left at start + 15
    // for the next one.
    EXPECT_EQ(slugs.back()->BodySortingOrder(), start + 5 * i);
    EXPECT_EQ(views[static_cast<std::size_t>(i)].sortOrders.back(), start + 5 * i);
  }
  EXPECT_EQ(SlugControllerMap::sortOrder, start + 15);

  SlugData skin;
  skin.slugName = "PREVIEW";
  slugs[0]->DummySlugSetSkin(skin);
  slugs[0]->PreviewSlug_ChangeColor({0.1f, 0.2f, 0.3f, 1.0f});
  EXPECT_EQ(views[0].skinName, "PREVIEW");
  EXPECT_FLOAT_EQ(views[0].color.b, 0.3f);
  // LevelOneSlug is named TEST, so the preview skin reached the view without replacing the slug's
  // own data.
  EXPECT_EQ(slugs[0]->GetSkin()->slugName, "TEST") << "the preview keeps the slug it was made from";
}

}  // namespace
}  // namespace slugrace
