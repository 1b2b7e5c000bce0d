// Touch scripts on the map: pan, pinch, hold-then-draw, snapping to buildings, short paths.
#include <gtest/gtest.h>

#include "MapFixture.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::MapSceneFixture;

// Sends scripted touches through the scene's camera and checks how the map's input sorts them into
// pans, pinches and drawn paths. What is under the finger and how long it rests there decide the
// outcome: a slug moved too early gives a pan, one held for 0.9 s gives a path, and empty ground
// pans at once. The touch helpers run frames themselves, so the state can be read right after a
// call. The tests place the camera first, because world points are converted through it.
struct MapInput : MapSceneFixture {};

TEST_F(MapInput, TheSceneStartsWithFourRandomSlugsAtTheSpawnPointsAndTheInputReady) {
  ASSERT_EQ(Map()->slugs.size(), 4u);
  EXPECT_EQ(Input()->inputState, MapInputState::Ready);
  for (MapSlug* s : Map()->slugs) {
    // Starts far above any real distance, so the first spawn point replaces it.
    float nearest = 1e9f;
    for (Vector2 p : Map()->spawnPoints) nearest = std::min(nearest, (s->Position() - p).magnitude());
    // An offset of up to 2 on both axes puts the farthest corner 2 * sqrt(2), about 2.83 units,
    // away. The small extra absorbs rounding.
    EXPECT_LE(nearest, 2.0f * std::sqrt(2.0f) + 1e-4f) << "within the ±2 offsets of a spawn point";
    EXPECT_FALSE(s->controller().IsWalking());
  }
  EXPECT_FALSE(Map()->buildingDetailCanvas->IsShown());
}

TEST_F(MapInput, ADragFromASlugBeforeTheHoldTimePansInsteadOfDrawing) {
  SlugControllerMap& slug = Slug(0);
  LookAt(slug.SlugTargetPosition());
  // Read after LookAt, since clamping to the map may have put the camera somewhere other than the
  // slug.
  const Vector2 cameraBefore = CameraAt();
  const Vector2 at = slug.SlugTargetPosition();
  Press(at);
  EXPECT_EQ(Input()->inputState, MapInputState::Clicked);
  EXPECT_EQ(Input()->selectedSlug, &slug);
  MoveTo(at + Vector2{1.5f, 0.0f}, 6);  // 0.1 s after the press
  EXPECT_EQ(Input()->inputState, MapInputState::Dragging);
  // Once the touch has turned into a pan the slug is let go, so lifting the finger cannot send it
  // anywhere.
  EXPECT_EQ(Input()->selectedSlug, nullptr);
  EXPECT_TRUE(Input()->isPanningCamera);
  // The map follows the finger from where the drag began (past the drag threshold).
  EXPECT_LT(CameraAt().x, cameraBefore.x - 0.8f);
  // The finger goes 1.5 units right, so the camera goes left by at most that much. The stretch
  // used up by the drag threshold is not caught up, hence a range of 0.8 to 1.5 instead of one
  // value.
  EXPECT_GE(CameraAt().x, cameraBefore.x - 1.5f - 1e-3f);
  Release(at + Vector2{1.5f, 0.0f});
  EXPECT_EQ(Input()->inputState, MapInputState::Ready);
  EXPECT_FALSE(slug.IsWalking());
  EXPECT_TRUE(Map()->movingSlugs.empty());
}

TEST_F(MapInput, AHeldSlugDrawsAPathThatEndsSnappedOnABuildingAndTargetsIt) {
  SlugControllerMap& slug = Slug(0);
  MapRaceDojo* dojo = Dojo();
  ASSERT_NE(dojo, nullptr);
  LookAt((slug.SlugTargetPosition() + dojo->Position()) * 0.5f);
  // The finger lifts inside the building's circle, off its centre.
  const Vector2 end = dojo->Position() + Vector2{0.3f, 0.2f};
  // The finger lifts about 0.36 units from the centre, far more than the 0.001 tolerance below, so
  // only snapping can make the last point match.
  DrawFromSlug(0, end);
  EXPECT_EQ(Input()->inputState, MapInputState::Ready);
  // Stops the test here if no path was accepted, before the path's last point is read.
  ASSERT_TRUE(slug.IsWalking());
  EXPECT_EQ(slug.targetBuilding, static_cast<MapTargetBase*>(dojo));
  ASSERT_NE(slug.Path(), nullptr);
  const Vector2 last = slug.Path()->inputPoints.back().targetPosition;
  EXPECT_NEAR(last.x, dojo->Position().x, 1e-3f) << "the building's collider position";
  EXPECT_NEAR(last.y, dojo->Position().y, 1e-3f);
  EXPECT_EQ(Map()->movingSlugs.size(), 1u);

  // It walks in and takes the first slot.
  ASSERT_TRUE(runtime.RunUntil([&] { return slug.slugIsInsideBuilding; }, testing::kDt, 60 * 120));
  EXPECT_EQ(dojo->slugsInsideBuilding.size(), 1u);
  EXPECT_FALSE(dojo->Slot(1).isEmpty);
  EXPECT_EQ(dojo->Slot(1).slugInSlot, &slug);
  // The body is hidden while the slug is inside, and the slot stands for it.
  EXPECT_FALSE(Map()->slugs[0]->BodyShown());
}

TEST_F(MapInput, APathEndingOnNothingGoesToTheFingerAndClearsTheTarget) {
  SlugControllerMap& slug = Slug(1);
  // A target is planted beforehand, so the null found later shows that the new path cleared it.
  slug.targetBuilding = Dojo();
  LookAt(slug.SlugTargetPosition());
  // About 2.24 units away, long enough for the path to be kept.
  const Vector2 end = slug.SlugTargetPosition() + Vector2{-2.0f, 1.0f};
  DrawFromSlug(1, end);
  ASSERT_TRUE(slug.IsWalking());
  EXPECT_EQ(slug.targetBuilding, nullptr);
  const Vector2 last = slug.Path()->inputPoints.back().targetPosition;
  // Without snapping, the end is the finger's own position after conversion to the screen and
  // back, so the tolerance is wider than for a building.
  EXPECT_NEAR((last - end).magnitude(), 0.0f, 0.05f);
}

TEST_F(MapInput, APathThatNeverGetsOneUnitFromItsStartIsDropped) {
  SlugControllerMap& slug = Slug(0);
  LookAt(slug.SlugTargetPosition());
  // The end is about 0.72 units from the start and is the farthest point of the stroke, so the
  // one-unit minimum is missed.
  DrawFromSlug(0, slug.SlugTargetPosition() + Vector2{0.6f, 0.4f});
  EXPECT_FALSE(slug.IsWalking());
  EXPECT_EQ(slug.Path(), nullptr);
  EXPECT_TRUE(Map()->movingSlugs.empty());
  EXPECT_EQ(Input()->inputState, MapInputState::Ready);
}

TEST_F(MapInput, ATouchOnNothingPansAndTwoFingersPinchWithinTheZoomLimits) {
  // A spot with no slug or building under it.
  const Vector2 empty{-6.0f, 3.0f};
  LookAt(empty);
  const Vector2 before = CameraAt();
  Press(empty);
  EXPECT_EQ(Input()->inputState, MapInputState::Ready) << "panning leaves the state alone";
  EXPECT_TRUE(Input()->isPanningCamera);
  MoveTo(empty + Vector2{0.0f, 2.0f});
  // Dragging up by 2 moves the camera down by about 2, which keeps the ground under the finger.
  EXPECT_NEAR(CameraAt().y, before.y - 2.0f, 0.2f) << "the map follows the finger";
  Release(empty + Vector2{0.0f, 2.0f});
  EXPECT_FALSE(Input()->isPanningCamera);

  // Spreading fingers zoom in, down to the closest view and no further.
  const float size = Camera().orthographicSize;
  auto& in = engine::Input::Main();
  // The pinch uses screen pixels directly, because zooming changes which world point lies under a
  // finger. The fingers start 120 pixels apart.
  in.PointerDown(0, {300, 640});
  runtime.Frame(testing::kDt);
  in.PointerDown(1, {420, 640});
  runtime.Frame(testing::kDt);
  EXPECT_TRUE(Input()->isZooming);
  // Both fingers move 10 pixels a frame, so the gap grows from 120 to 520 pixels in 20 frames.
  for (int i = 1; i <= 20; ++i) {
    in.PointerMove(0, {300.0f - 10.0f * i, 640});
    in.PointerMove(1, {420.0f + 10.0f * i, 640});
    runtime.Frame(testing::kDt);
  }
  EXPECT_LT(Camera().orthographicSize, size);
  // Carries on to a gap of 1320 pixels, with both fingers beyond the 720-pixel-wide screen, to
  // push the zoom against its limit.
  for (int i = 21; i <= 60; ++i) {
    in.PointerMove(0, {300.0f - 10.0f * i, 640});
    in.PointerMove(1, {420.0f + 10.0f * i, 640});
    runtime.Frame(testing::kDt);
  }
  // A smaller orthographic size is a closer view, so maxZoom is the lowest size the camera may
  // take.
  EXPECT_FLOAT_EQ(Camera().orthographicSize, Input()->maxZoom);
  in.PointerUp(1, {1020, 640});
  in.PointerUp(0, {-300, 640});
  runtime.RunFrames(2, testing::kDt);
  // The camera never shows past the map picture.
  const float h = Camera().orthographicSize, w = h * Camera().aspect();
  // The orthographic size is half the view's height, and multiplied by the aspect it is half the
  // width. The camera's position plus or minus these gives the edges to compare with the map's.
  EXPECT_GE(CameraAt().x - w, Input()->mapMinX - 1e-3f);
  EXPECT_LE(CameraAt().x + w, Input()->mapMaxX + 1e-3f);
  EXPECT_GE(CameraAt().y - h, Input()->MapMinY - 1e-3f);
  EXPECT_LE(CameraAt().y + h, Input()->MapMaxY + 1e-3f);
}

TEST_F(MapInput, ACancelledTouchResetsTheDrawingAndLogsHit) {
  SlugControllerMap& slug = Slug(0);
  LookAt(slug.SlugTargetPosition());
  const Vector2 at = slug.SlugTargetPosition();
  Press(at);
  // Holding past the selection time makes the following move draw; without it the move would pan.
  Hold(0.9f);
  MoveTo(at + Vector2{1.5f, 0.0f}, 10);
  ASSERT_EQ(Input()->inputState, MapInputState::DrawingPath);
  // Capturing starts only now, so the logged text must come from the cancellation.
  engine::LogCapture log;
  engine::Input::Main().CancelPointer(0);
  runtime.RunFrames(2, testing::kDt);
  EXPECT_EQ(Input()->inputState, MapInputState::Ready);
  EXPECT_TRUE(Input()->playerInputPath.empty());
  EXPECT_TRUE(log.Contains("HIT"));
  // The stroke had already gone 1.5 units, enough for a valid path, so it is the cancellation that
  // keeps the slug standing.
  EXPECT_FALSE(slug.IsWalking());
}

}  // namespace
}  // namespace slugrace
