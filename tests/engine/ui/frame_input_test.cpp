/*
 * Checks how one frame ties touches, interface, game components and drawing together. Touches are
 * fed in before Runtime::Frame, and with a FrameInputHook in place the interface handles them
 * before components update. The main input, the main event system and the overlay's callback list
 * are shared between tests, so what a test registers there has to be gone before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/DebugOverlay.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "engine/render/SceneRendering.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// Reads the first touch the way game components do.
class TouchReader : public Component {
 public:
  std::vector<std::string>* log = nullptr;

 protected:
  void Update() override {
    auto t = Input::Main().FirstTouch();
    if (!t) return;
    // Asked per finger, and already answered for the current frame because the interface ran
    // first.
    bool ui = UIEventSystem::Main().IsPointerTaken(t->fingerId);
    log->push_back(std::string(ToString(t->phase)) + (ui ? " ui" : ""));
  }
};

TEST(FrameInput, ComponentsSeeTouchesInTheFrameTheyArriveAndKnowWhatTheInterfaceTook) {
  Runtime runtime;
  FrameInputHook hook;
  Input::Main().Reset();
  Canvas canvas;
  canvas.SetScreenSize(720, 1280);
  Button* b = canvas.Add<Button>("b");
  b->rect.AnchorAt({0, 0}, {0, 0}, {100, 100});
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  UIEventSystem::Main().Add(&canvas);

  std::vector<std::string> log;
  // The log is attached before the first frame, since Update writes through the pointer without
  // checking it.
  GameObject::Create("reader")->AddComponent<TouchReader>()->log = &log;
  const float dt = 1.0f / 60.0f;
  TouchScript script({{0 * dt, TouchPhase::Began, {50, 50}},
                      {1 * dt, TouchPhase::Ended, {50, 50}},
                      {2 * dt, TouchPhase::Began, {500, 500}},
                      {3 * dt, TouchPhase::Ended, {500, 500}}});
  // Four events, one per frame, then two idle frames that must log nothing.
  for (int i = 0; i < 6; ++i) {
    script.Feed(Input::Main(), i * dt);
    runtime.Frame(dt);
  }
  EXPECT_EQ(clicks, 1);
  // The release over the button still counts as taken, so a component can ignore the whole tap and
  // not just its start.
  EXPECT_EQ(log, (std::vector<std::string>{"Began ui", "Ended ui", "Began", "Ended"}));
  UIEventSystem::Main().Remove(&canvas);
  Input::Main().Reset();
}

TEST(FrameInput, CanvasesOnSceneObjectsTakeTouchesOnlyWhileActive) {
  Runtime runtime;
  FrameInputHook hook;
  Input::Main().Reset();
  GameObject* screen = GameObject::Create("screen");
  auto* ui = screen->AddComponent<CanvasComponent>();
  ui->canvas.SetScreenSize(720, 1280);
  Button* b = ui->canvas.Add<Button>("b");
  // Filling the canvas makes the tap at (300, 300) hit the button whenever the canvas is active.
  b->rect.Stretch();
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  auto tap = [&] {
    Input::Main().PointerDown(0, {300, 300});
    runtime.Frame(1 / 60.0f);
    Input::Main().PointerUp(0, {300, 300});
    runtime.Frame(1 / 60.0f);
    runtime.Frame(1 / 60.0f);
  };
  tap();
  EXPECT_EQ(clicks, 1);
  screen->SetActive(false);
  // The same tap on an inactive object must leave the count alone; switching it back on makes the
  // next one count again.
  tap();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(UIEventSystem::Main().IsPointerOverUI({300, 300}));
  screen->SetActive(true);
  tap();
  EXPECT_EQ(clicks, 2);
  engine::Destroy(screen);
  // Destruction is checked only after a further frame has run.
  runtime.Frame(1 / 60.0f);
  EXPECT_FALSE(UIEventSystem::Main().IsPointerOverUI({300, 300}));  // gone with its object
  Input::Main().Reset();
}

TEST(DebugOverlay, LabelsPlacedDuringAPassAreDrawnFromTheTopLeftOnce) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  OverlayStyle red;
  red.fontSize = 20;
  red.textColor = {1, 0, 0, 1};
  red.boxColor = {0, 0, 1, 1};
  // The callback holds red by reference and runs inside Render, so it must be removed before this
  // test returns.
  auto handle = DebugOverlay::onGUI().Add([&] { DebugOverlay::Label({5, 20, 100, 40}, "FPS 60", red); });
  renderer->Clear(Color::black());
  EXPECT_EQ(DebugOverlay::Render(*renderer), 1);
  // The box spans rows 20..60 from the top: 40..80 from the bottom.
  EXPECT_GT(renderer->ReadPixel(100, 45).b, 0.9f);
  EXPECT_LT(renderer->ReadPixel(100, 30).b, 0.1f);
  EXPECT_LT(renderer->ReadPixel(150, 70).b, 0.1f);
  int redInk = 0;
  for (int y = 40; y < 80; ++y)
    for (int x = 5; x < 105; ++x) redInk += renderer->ReadPixel(x, y).r > 0.5f;
  EXPECT_GT(redInk, 10);
  DebugOverlay::onGUI().Remove(handle);
  renderer->Clear(Color::black());
  EXPECT_EQ(DebugOverlay::Render(*renderer), 0);  // nothing carried over
  EXPECT_LT(renderer->ReadPixel(100, 45).b, 0.1f);
}

TEST(FrameDraw, SceneThenInterfaceThenOverlay) {
  Runtime runtime;
  auto renderer = Renderer::CreateHeadless(100, 100);
  ASSERT_NE(renderer, nullptr);
  GameObject* camObject = GameObject::Create("cam");
  auto* cam = camObject->AddComponent<CameraComponent>();
  cam->camera.backgroundColor = {0, 1, 0, 1};
  Canvas canvas;
  canvas.referenceResolution = {100, 100};
  Image* half = canvas.Add<Image>("half");
  half->rect.anchorMin = {0, 0};
  // Anchors from 0 to 0.5 across and 0 to 1 up, with no extra size, cover the left half.
  half->rect.anchorMax = {0.5f, 1};
  half->rect.sizeDelta = {0, 0};
  half->color = {0, 0, 1, 1};
  UIEventSystem::Main().Add(&canvas);
  OverlayStyle red;
  red.boxColor = {1, 0, 0, 1};
  // Overlay rows count from the top, so these 20 are pixel rows 80 to 99 and take in the probe at
  // y = 95.
  auto handle = DebugOverlay::onGUI().Add([&] { DebugOverlay::Label({0, 0, 100, 20}, "", red); });
  runtime.Frame(1 / 60.0f);
  DrawFrame(*renderer);
  // The three probes have one, two and three layers over them, so a wrong drawing order changes at
  // least one colour.
  EXPECT_GT(renderer->ReadPixel(80, 50).g, 0.9f);  // the camera's background
  EXPECT_GT(renderer->ReadPixel(20, 50).b, 0.9f);  // the canvas over it
  EXPECT_GT(renderer->ReadPixel(20, 95).r, 0.9f);  // the overlay over both
  DebugOverlay::onGUI().Remove(handle);
  // The event system was given the address of a local canvas and outlives it, so the canvas is
  // taken out first.
  UIEventSystem::Main().Remove(&canvas);
}

}  // namespace
