/*
 * Checks how the race camera picks its size and place from a set of targets, and how a screen's
 * shape changes the view. The fixture sets the screen size first, then builds a camera object
 * whose targets read points kept in the fixture. Most tests call the camera's methods directly
 * with a chosen time step; the full-screen ease runs on runtime frames. The crop tests compare a
 * plain viewport function with worked values, then add the crop component to a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "race/RaceCamera.h"

namespace slugrace {
namespace {

using engine::Vector3;

struct CameraFixture {
  engine::Runtime runtime;
  engine::CameraComponent* camera = nullptr;
  RaceCamera* race = nullptr;
  std::vector<Vector3> points;

  explicit CameraFixture(int width = 1280, int height = 720) {
    engine::Screen::SetSize(width, height);
    engine::GameObject* object = engine::GameObject::Create("Camera");
    camera = object->AddComponent<engine::CameraComponent>();
    race = object->AddComponent<RaceCamera>();
    object->transform()->SetPosition({0, 0, -10});
  }
  void Targets(std::vector<Vector3> p) {
    points = std::move(p);
    race->ClearTargets();
    // A point's address is its target's key and the getter reads the point by index, so points
    // must not be resized while its targets are in use.
    for (std::size_t i = 0; i < points.size(); ++i) race->AddTarget({&points[i], [this, i] { return points[i]; }});
  }
};

TEST(RaceCamera, NarrowScreensWidenTheDrawingViewUntilPlayback) {
  struct Case {
    int width, height;
    float maxZoom;
    float boardWidth = 19.2f, boardHeight = 10.8f;
  };
  // The margin is 3.5 times a ratio: 1.778 gives 5.4 + 6.222 = 11.622, while the 2.167 of 1950 by
  // 900 adds nothing. The tall board on the 1280 by 720 window counts with its own 0.5625, which
  // gives 7.369.
  for (const Case c : {Case{1920, 1080, 5.4f + (1920.0f / 1080.0f) * 3.5f}, Case{1950, 900, 5.4f},
                       // A tall board on a wide window keeps the margin of a board-shaped view.
                       Case{1280, 720, 5.4f + (10.8f / 19.2f) * 3.5f, 10.8f, 19.2f},
                       Case{720, 1280, 5.4f + (720.0f / 1280.0f) * 3.5f, 10.8f, 19.2f}}) {
    CameraFixture f(c.width, c.height);
    f.race->widthX = c.boardWidth;
    f.race->heightY = c.boardHeight;
    f.race->TraceViewInscreaseZoomOnProblematicRatios();
    EXPECT_NEAR(f.race->maxZoom, c.maxZoom, 1e-4f) << c.width;
    f.race->RaceViewRestoreOriginalMaxZoom();
    EXPECT_FLOAT_EQ(f.race->maxZoom, 5.4f);
    EXPECT_LE(f.race->size(), 5.4f);
  }
}

TEST(RaceCamera, TheWantedSizeFollowsTheTargetsSpread) {
  CameraFixture f;
  // The size runs from 2 to 5.4 with the larger of x spread / 19 and y spread / 5, held at 1. In
  // the last row 2.5 / 5 = 0.5 beats 1 / 19, so the size is 3.7.
  const std::vector<std::pair<std::vector<Vector3>, float>> cases = {
      {{{-19, 0, 0}, {19, 0, 0}}, 5.4f},             // 38 apart: the spread clamps at 1
      {{{3, 1, 0}, {3, 1, 0}}, 2.0f},                // one point: minZoom
      {{{0, 0, 0}, {9.5f, 0, 0}}, 2.0f + 3.4f * 0.5f},  // half the horizontal limiter
      {{{0, 0, 0}, {1, 2.5f, 0}}, 2.0f + 3.4f * 0.5f},  // half the vertical one wins
  };
  for (const auto& [targets, size] : cases) {
    f.Targets(targets);
    EXPECT_NEAR(f.race->WantedSize(), size, 1e-5f);
  }
}

TEST(RaceCamera, FollowEasesTowardsTheTargetsAndStaysOnTheBoard) {
  CameraFixture f;
  f.race->widthX = 40.0f;
  f.race->heightY = 20.0f;
  f.Targets({{4, 2, 0}, {4, 2, 0}});
  f.camera->camera.orthographicSize = 5.4f;
  f.race->startFollow = true;
  f.race->Follow(0.1f);  // half way at 5 per second
  EXPECT_NEAR(f.race->size(), 5.4f + (2.0f - 5.4f) * 0.5f, 1e-5f);
  EXPECT_NEAR(f.race->position().x, 2.0f, 1e-5f);
  EXPECT_NEAR(f.race->position().y, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(f.race->position().z, -10.0f);
  // Limits for the new size: x in [v - 20, 20 - v], y in [s - 10, 10 - s].
  const float v = f.race->size() * (1280.0f / 720.0f);
  EXPECT_NEAR(f.race->minX, v - 20.0f, 1e-4f);
  EXPECT_NEAR(f.race->maxY, 10.0f - f.race->size(), 1e-4f);

  // A view wider than the board: the x range is swapped and the camera kept in it.
  CameraFixture g;
  g.race->widthX = 4.0f;
  g.race->heightY = 20.0f;
  g.Targets({{8, 0, 0}});
  g.race->startFollow = true;
  // Each call closes a quarter of the gap (5 * 0.05), so 200 calls settle at size 2. Half the view
  // is then 3.556 wide against the board's 2, and the plain limits would be 1.556 and -1.556, the
  // lower above the upper, hence the swap.
  for (int i = 0; i < 200; ++i) g.race->Follow(0.05f);
  EXPECT_LT(g.race->minX, g.race->maxX);
  EXPECT_GE(g.race->position().x, g.race->minX);
  EXPECT_LE(g.race->position().x, g.race->maxX);
  EXPECT_NEAR(g.race->maxX, 2.0f * (1280.0f / 720.0f) - 2.0f, 1e-4f);
}

TEST(RaceCamera, ForceOrthoUpdateSnapsAndFullScreenEasesOut) {
  CameraFixture f;
  // On a board this large the limits stay clear of the target, so the snap is seen without
  // clamping.
  f.race->widthX = 100.0f;
  f.race->heightY = 100.0f;
  f.Targets({{6, -3, 0}});
  f.race->startFollow = true;
  f.race->Follow(0.01f);  // the board's ranges for this size
  f.race->ForceOrthoUpdate();
  EXPECT_EQ(f.race->prevOrthCameraSize, 0.0f);  // recomputed at the next frame
  EXPECT_FLOAT_EQ(f.race->size(), 2.0f);
  EXPECT_NEAR(f.race->position().x, 6.0f, 1e-4f);
  EXPECT_NEAR(f.race->position().y, -3.0f, 1e-4f);

  f.race->GoFullScreen();
  EXPECT_FALSE(f.race->startFollow);
  // InSine at half time is 1 - cos(45 degrees) = 0.293 of the way, which leaves x near 4.24. The
  // next 46 frames make 91, one more than the 90 that 1.5 s takes.
  f.runtime.RunFrames(45, 1.0f / 60.0f);  // half the 1.5 s, InSine: under half way
  EXPECT_GT(f.race->position().x, 3.0f);
  f.runtime.RunFrames(46, 1.0f / 60.0f);
  EXPECT_NEAR(f.race->position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(f.race->position().z, -10.0f, 1e-5f);
  EXPECT_NEAR(f.race->size(), 5.4f, 1e-5f);
  f.race->ShowUIOnly(true);
  EXPECT_EQ(f.camera->camera.cullingMask, f.race->uiOnlyMask);
  f.race->ShowUIOnly(false);
  EXPECT_EQ(f.camera->camera.cullingMask, f.race->everythingMask);
}

TEST(RaceCamera, TargetsAreRemovedByKey) {
  CameraFixture f;
  f.Targets({{1, 0, 0}, {5, 0, 0}});
  f.race->RemoveTarget(&f.points[0]);
  ASSERT_EQ(f.race->targets.size(), 1u);
  EXPECT_EQ(f.race->BoundsCenter(), engine::Vector2(5, 0));
}

TEST(CameraCrop, LetterboxesToTheTargetAspect) {
  const float t = 9.0f / 16.0f;
  struct Case {
    float r;
    engine::Rect viewport;
  };
  // Ratio 0.5 against 0.5625 fills 0.889 of the height, starting at 0.056. Ratio 0.6 fills 0.9375
  // of the width, starting at 0.031.
  const std::vector<Case> cases = {
      {t, {0, 0, 1, 1}},
      {0.5f, {0, (1 - 0.5f / t) / 2, 1, 0.5f / t}},  // narrower than the target: bars above and below
      {0.6f, {(1 - t / 0.6f) / 2, 0, t / 0.6f, 1}},  // wider: bars at the sides
  };
  for (const Case& c : cases) {
    const engine::Rect v = CameraCropViewport(c.r, t);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-6f) << c.r;
    EXPECT_NEAR(v.y, c.viewport.y, 1e-6f) << c.r;
    EXPECT_NEAR(v.width, c.viewport.width, 1e-6f) << c.r;
    EXPECT_NEAR(v.height, c.viewport.height, 1e-6f) << c.r;
  }
}

}  // namespace
}  // namespace slugrace

#include "engine/ui/CanvasComponent.h"

namespace slugrace {
namespace {

TEST(CameraCrop, NarrowScreensAreLetterboxedAndWideOnesDropTheFillCameras) {
  {
    CameraFixture f(720, 1600);  // 0.45: narrower than 1.63
    // The canvas has to exist before the crop is added: no frame runs before the checks, so the
    // crop does its work inside AddComponent.
    auto* canvas = engine::GameObject::Create("UI")->AddComponent<engine::CanvasComponent>();
    engine::GameObject* o = engine::GameObject::Create("Crop");
    auto* cam = o->AddComponent<engine::CameraComponent>();
    auto* crop = o->AddComponent<CameraCrop>();
    (void)crop;
    EXPECT_NEAR(cam->camera.viewport.height, 0.45f / (9.0f / 16.0f), 1e-5f);
    EXPECT_FLOAT_EQ(canvas->canvas.matchWidthOrHeight, 0.5f);
  }
  {
    CameraFixture f(1920, 1080);
    // The screen's 1.778 is above 1.63, and the depth of -100 is what marks this camera as one to
    // switch off.
    f.camera->camera.depth = -100;
    engine::GameObject::Create("Crop")->AddComponent<CameraCrop>();
    EXPECT_FALSE(f.camera->camera.enabled);
  }
}

}  // namespace
}  // namespace slugrace
