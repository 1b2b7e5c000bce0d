/*
 * Pins down how a camera turns world units into pixels and back, with y growing upwards on both
 * sides, and checks the screen size and sorting-layer table that rendering relies on. The camera
 * tests need no renderer: they set the screen size on the camera itself and then compare its
 * conversions. The screen test creates a headless renderer, because its output size is what Screen
 * reports.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayers.h"

using namespace engine;

namespace {

TEST(Camera, KnownPointsOfTheView) {
  Camera cam;
  cam.SetScreenSize(720, 1280);
  cam.orthographicSize = 5.0f;
  cam.position = {3, -2, -10};
  // The view is 2 × 5 = 10 units high, so 1280 / 10 = 128 pixels per unit.
  EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 128.0f);
  Vector2 centre = cam.ScreenToWorld({360, 640});
  EXPECT_FLOAT_EQ(centre.x, 3.0f);
  EXPECT_FLOAT_EQ(centre.y, -2.0f);
  Vector2 topRight = cam.ScreenToWorld({720, 1280});
  EXPECT_FLOAT_EQ(topRight.y, 3.0f);                 // size is half the view height
  // Half the width is the half height times the aspect ratio: 5 × 0.5625 = 2.8125, giving x =
  // 5.8125.
  EXPECT_FLOAT_EQ(topRight.x, 3.0f + 5.0f * 720 / 1280);
  Vector3 p = cam.ScreenToWorldPoint({360, 640, 10});
  EXPECT_FLOAT_EQ(p.z, 0.0f);
}

TEST(Camera, ScreenToWorldRoundTripsUnderTurnsZoomAndViewport) {
  struct Case {
    float size, rotation;
    Vector3 position;
    Rect viewport;
  };
  const Case cases[] = {
      {5.0f, 0.0f, {0, 0, -10}, {0, 0, 1, 1}},
      {2.6f, 37.0f, {10, -4, -10}, {0, 0, 1, 1}},
      {11.6f, -90.0f, {-3, 7, -10}, {0.1f, 0.2f, 0.8f, 0.6f}},
  };
  for (const Case& c : cases) {
    Camera cam;
    cam.SetScreenSize(1280, 720);
    cam.orthographicSize = c.size;
    cam.rotation = c.rotation;
    cam.position = c.position;
    cam.viewport = c.viewport;
    for (Vector2 w : {Vector2{0, 0}, Vector2{1.5f, -2.25f}, Vector2{-30, 12}}) {
      Vector2 back = cam.ScreenToWorld(cam.WorldToScreen(w));
      EXPECT_NEAR(back.x, w.x, 1e-3f);
      EXPECT_NEAR(back.y, w.y, 1e-3f);
    }
    // The camera's own position is the viewport's centre.
    Vector2 s = cam.WorldToScreen(c.position.xy());
    // In the third case the viewport is 1024×432 pixels starting at (128, 144), so its centre is
    // (640, 360).
    EXPECT_NEAR(s.x, cam.pixelRect().center().x, 1e-3f);
    EXPECT_NEAR(s.y, cam.pixelRect().center().y, 1e-3f);
  }
}

TEST(Camera, TurnedCameraMovesWorldUpToScreenSide) {
  Camera cam;
  cam.SetScreenSize(100, 100);
  cam.orthographicSize = 5.0f;
  cam.position = {0, 0, -10};
  cam.rotation = 90.0f;  // the camera turns left, so world up appears to the right
  Vector2 s = cam.WorldToScreen({0, 2});
  // There are 10 pixels per unit, so 2 units up become 20 pixels right of the centre at 50.
  EXPECT_NEAR(s.x, 70.0f, 1e-3f);
  EXPECT_NEAR(s.y, 50.0f, 1e-3f);
  Rect b = cam.WorldBounds();
  EXPECT_NEAR(b.width, 10.0f, 1e-3f);
}

TEST(Screen, FollowsTheRendererOutput) {
  auto renderer = Renderer::CreateHeadless(300, 200);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(Screen::width(), 300);
  EXPECT_EQ(Screen::height(), 200);
  EXPECT_FLOAT_EQ(Screen::aspect(), 1.5f);
  Screen::SetSize(0, 10);  // ignored
  EXPECT_EQ(Screen::width(), 300);
}

TEST(SortingLayers, GameTableAndAdditions) {
  SortingLayers layers;
  EXPECT_EQ(layers.names(), (std::vector<std::string>{"Default", "Trails", "OverSlugs", "UI"}));
  // An unknown name sorts like "Default" at 0; Find is the call that tells the two apart.
  EXPECT_EQ(layers.OrderOf("Nope"), 0);
  EXPECT_EQ(layers.Find("Nope"), std::nullopt);
  EXPECT_EQ(layers.Add("Top"), 4);
  EXPECT_EQ(layers.Add("Top"), 4);
  // The new layer takes the index of "Trails" and pushes it and every later layer up by one, so
  // "UI" goes from 3 to 4.
  EXPECT_EQ(layers.InsertBefore("Ground", "Trails"), 1);
  EXPECT_EQ(layers.OrderOf("Trails"), 2);
  EXPECT_EQ(layers.OrderOf("UI"), 4);
}

}  // namespace
