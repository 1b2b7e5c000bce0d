#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "simulation/TrailRendererWith2DCollider.h"

namespace slugrace {
namespace {

using engine::Vector2;
using engine::Vector3;

// A followed point and a clock the test moves by hand.
struct Rig {
  TrailBatches batches{3};
  Vector3 position;
  float clock = 0.0f;
  std::unique_ptr<TrailRendererWith2DCollider> Make() {
    return std::make_unique<TrailRendererWith2DCollider>(
        batches, [this] { return position; }, [this] { return clock; });
  }
};

TEST(TrailBatches, SevenTrailsFormBatchesOfThreeThreeOneAndEachUpdatesEveryThirdFrame) {
  Rig rig;
  std::vector<std::unique_ptr<TrailRendererWith2DCollider>> trails;
  for (int i = 0; i < 7; ++i) {
    trails.push_back(rig.Make());
    trails.back()->CreateTrail(true, engine::Color::white(), 10.0f, "Trails", 0);
  }
  ASSERT_EQ(rig.batches.batches().size(), 3u);
  EXPECT_EQ(rig.batches.batches()[0].size(), 3u);
  EXPECT_EQ(rig.batches.batches()[1].size(), 3u);
  EXPECT_EQ(rig.batches.batches()[2].size(), 1u);

  // The slug moves on every frame; trail 6 (third batch) only gains a pair every third frame.
  for (int frame = 0; frame < 6; ++frame) {
    rig.position.x += 1.0f;
    rig.clock += 0.1f;
    rig.batches.UpdateTrails();
  }
  EXPECT_EQ(trails[0]->leftVertices().size(), 2u);
  EXPECT_EQ(trails[3]->leftVertices().size(), 2u);
  EXPECT_EQ(trails[6]->leftVertices().size(), 2u);
}

TEST(TrailBatches, AfterStopAllTheNextTrailStartsANewFirstBatchAndDisableStopsEveryTrail) {
  Rig rig;
  auto a = rig.Make();
  auto b = rig.Make();
  a->CreateTrail(true, engine::Color::white(), 10.0f, "Trails", 0);
  rig.batches.StopUpdatingAllTrails();
  EXPECT_TRUE(rig.batches.batches().empty());
  b->CreateTrail(true, engine::Color::white(), 10.0f, "Trails", 0);
  ASSERT_EQ(rig.batches.batches().size(), 1u);
  EXPECT_EQ(rig.batches.batches()[0], std::vector<TrailRendererWith2DCollider*>{b.get()});

  a->CreateTrail(true, engine::Color::white(), 10.0f, "Trails", 0);
  a->OnDisable();
  EXPECT_TRUE(rig.batches.batches().empty());
  rig.position.x = 5.0f;
  rig.batches.UpdateTrails();
  EXPECT_TRUE(b->leftVertices().empty());
}

TEST(Trail, StandingStillAddsNothingAndOldPairsAgeOut) {
  Rig rig;
  auto t = rig.Make();
  auto object = t->CreateTrail(true, engine::Color{1, 0, 0, 1}, 1.0f, "Trails", -100);
  EXPECT_FLOAT_EQ(object->color.a, 0.8f);
  EXPECT_EQ(object->colliderPath, std::vector<Vector2>{Vector2(0, 0)});

  for (int i = 0; i < 3; ++i) {
    rig.position.x += 0.5f;
    rig.clock += 0.25f;
    t->ProcessUpdate();
  }
  EXPECT_EQ(t->leftVertices().size(), 3u);
  EXPECT_EQ(t->centerPositions().size(), 4u);

  // Standing still: no pair is added; the oldest (made at 0.25) goes once older than 1 s.
  rig.clock = 1.3f;
  t->ProcessUpdate();
  EXPECT_EQ(t->leftVertices().size(), 2u);
  EXPECT_EQ(t->centerPositions().size(), 3u);
}

TEST(Trail, OutlineRunsLeftNewestToOldestThenRightOldestToNewest) {
  Rig rig;
  auto t = rig.Make();
  t->widthStart = t->widthEnd = 0.2f;
  auto object = t->CreateTrail(true, engine::Color::white(), 10.0f, "Trails", 0);
  for (int i = 1; i <= 3; ++i) {
    rig.position = {static_cast<float>(i), 0.0f, 0.0f};
    rig.clock = static_cast<float>(i);
    t->ProcessUpdate();
  }
  // Moving along +x: the side vector is s = renderDirection × d; left is p − s·w/2, right p + s·w/2.
  const Vector3 s = Vector3::Cross({0, 0, -1}, {1, 0, 0});
  const std::vector<Vector2> expected{
      {3.0f, -0.1f * s.y}, {2.0f, -0.1f * s.y}, {1.0f, -0.1f * s.y},
      {1.0f, 0.1f * s.y},  {2.0f, 0.1f * s.y},  {3.0f, 0.1f * s.y},
  };
  EXPECT_EQ(object->colliderPath, expected);
  EXPECT_EQ(object->mesh.vertices.size(), 6u);
  EXPECT_EQ(object->mesh.triangles, (std::vector<int>{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}));
  // u runs from the newest pair (0) to the oldest (1).
  EXPECT_FLOAT_EQ(object->mesh.uv[0].x, 0.0f);
  EXPECT_FLOAT_EQ(object->mesh.uv[4].x, 1.0f);
}

TEST(Trail, OnePairGivesAFiniteMeshAndTheLastMeshStaysWhenAllPairsAgeOut) {
  Rig rig;
  auto t = rig.Make();
  auto object = t->CreateTrail(true, engine::Color::white(), 1.0f, "Trails", 0);
  rig.position.x = 1.0f;
  t->ProcessUpdate();
  ASSERT_EQ(object->mesh.uv.size(), 2u);
  for (const Vector2& uv : object->mesh.uv) EXPECT_TRUE(std::isfinite(uv.x));
  const auto outline = object->colliderPath;
  ASSERT_EQ(outline.size(), 2u);

  rig.clock = 5.0f;
  t->ProcessUpdate();
  EXPECT_TRUE(t->leftVertices().empty());
  EXPECT_EQ(object->colliderPath, outline);
}

TEST(Trail, WidthsNarrowAfterTheChangeTimeAndAGuardedSpanGivesNoNaN) {
  struct Case {
    float lifeTime, changeTime, clock, expectedHalfWidth;
  };
  const Case cases[] = {
      {2.0f, 0.5f, 0.4f, 0.5f},    // younger than the change time: untouched
      {2.0f, 0.5f, 1.25f, 0.375f},  // halfway through the change: (1 - 0.5 * 0.5) * 0.5
      {0.5f, 0.5f, 0.4f, 0.5f},    // lifetime equal to change time, still young
  };
  for (const Case& c : cases) {
    Rig rig;
    auto t = rig.Make();
    t->widthStart = 1.0f;
    t->widthEnd = 0.5f;
    t->changeTime = c.changeTime;
    t->CreateTrail(true, engine::Color::white(), c.lifeTime, "Trails", 0);
    rig.position = {1.0f, 0.0f, 0.0f};
    t->ProcessUpdate();  // pair made at clock 0
    rig.clock = c.clock;
    rig.position = {2.0f, 0.0f, 0.0f};
    t->ProcessUpdate();  // adds a pair and applies the widths to the old one
    const auto& oldest = t->leftVertices().back();
    EXPECT_FLOAT_EQ(std::fabs(oldest->Position.y), c.expectedHalfWidth) << c.lifeTime << " " << c.clock;
  }
}

// The simulation's trails leave the narrowing to their collider and write no outline, with no
// mesh; the stage's trails narrow every pair and draw a mesh. The outline the simulation's
// collider works out must be the drawn trail's, bit for bit, as the trail curls, narrows, ages
// out, has its collider switched off and on, and is saved and brought back (after a snapshot
// the trail narrows its pairs itself, as the snapshot shares them).
TEST(Trail, OutlineWithoutAMeshEqualsTheDrawnTrailsOutline) {
  Rig rig;
  auto drawn = rig.Make();
  auto simulated = rig.Make();
  for (auto* t : {drawn.get(), simulated.get()}) {
    t->widthStart = 0.3f;
    t->widthEnd = 0.18f;
    t->changeTime = 0.5f;
    t->vertexDistanceMin = 0.1f;
  }
  simulated->buildMesh = false;
  auto drawnObject = drawn->CreateTrail(false, engine::Color::white(), 3.0f, "Trails", 0);
  auto simulatedObject = simulated->CreateTrail(false, engine::Color::white(), 3.0f, "Trails", 0);
  int narrowed = 0;
  for (int frame = 1; frame <= 400; ++frame) {
    const float t = 0.02f * static_cast<float>(frame);
    rig.clock = t;
    // Loops while it runs on, stands still for a while (only ageing out), then runs again.
    if (frame < 150 || frame > 250) rig.position = {2.0f * t + std::cos(3.0f * t), std::sin(3.0f * t), 0.0f};
    if (frame == 300 || frame == 320) {
      drawn->ChangeColliderEnabled(frame == 320);
      simulated->ChangeColliderEnabled(frame == 320);
    }
    if (frame == 330) {
      drawn->SaveSnapshot();
      simulated->SaveSnapshot();
    }
    if (frame == 370) {
      drawn->RestartFromSnapshot();
      simulated->RestartFromSnapshot();
    }
    drawn->ProcessUpdate();
    simulated->ProcessUpdate();
    SCOPED_TRACE(frame);
    ASSERT_EQ(drawn->leftVertices().size(), simulated->leftVertices().size());
    const std::vector<engine::Vector2> laidOutline =
        simulatedObject->laid ? simulatedObject->LaidOutline() : simulatedObject->colliderPath;
    if (drawnObject->colliderPath.size() >= 2) {
      if (frame < 330) {
        ASSERT_TRUE(simulatedObject->laid);
      }
      ASSERT_EQ(drawnObject->colliderPath.size(), laidOutline.size());
      for (std::size_t i = 0; i < laidOutline.size(); ++i) {
        ASSERT_EQ(drawnObject->colliderPath[i].x, laidOutline[i].x) << i;
        ASSERT_EQ(drawnObject->colliderPath[i].y, laidOutline[i].y) << i;
      }
    }
    EXPECT_EQ(drawnObject->revision, simulatedObject->revision);
    if (!drawn->leftVertices().empty()) {
      const auto& oldest = *drawn->leftVertices().back();
      narrowed += (oldest.Position - oldest.centerPosition).magnitude() < 0.149f;
    }
  }
  EXPECT_GT(narrowed, 100) << "the old pairs must have narrowed";
  EXPECT_TRUE(simulatedObject->mesh.vertices.empty());
  EXPECT_FALSE(drawnObject->mesh.vertices.empty());
}

TEST(Trail, SnapshotRestoresThePairs) {
  Rig rig;
  auto t = rig.Make();
  auto object = t->CreateTrail(true, engine::Color::white(), 100.0f, "Trails", 0);
  for (int i = 1; i <= 2; ++i) {
    rig.position.x = static_cast<float>(i);
    t->ProcessUpdate();
  }
  t->SaveSnapshot();
  const auto saved = object->colliderPath;
  for (int i = 3; i <= 5; ++i) {
    rig.position.x = static_cast<float>(i);
    t->ProcessUpdate();
  }
  EXPECT_EQ(t->leftVertices().size(), 5u);
  t->RestartFromSnapshot();
  EXPECT_EQ(t->leftVertices().size(), 2u);
  EXPECT_EQ(object->colliderPath, saved);
}

}  // namespace
}  // namespace slugrace
