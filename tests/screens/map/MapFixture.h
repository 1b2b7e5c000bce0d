#pragma once
// The scene "Map" loaded headless from the shipped map content, without pictures, and a finger
// that touches world points through the map's camera.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Screen.h"
#include "engine/ui/FrameInput.h"
#include "screens/map/MapBuilding.h"
#include "screens/map/MapManager.h"
#include "screens/map/MapScene.h"
#include "shell/GameManager.h"

namespace slugrace::testing {

constexpr float kDt = 1.0f / 60.0f;

struct MapSceneFixture : ::testing::Test {
  engine::Runtime runtime;
  engine::FrameInputHook inputHook;
  GameManager* gm = nullptr;

  void SetUp() override {
    engine::Input::Main().Reset();
    engine::Random::InitState(4242);
    engine::Screen::SetSize(720, 1280);
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    RegisterScenes();
    engine::SceneManager::LoadScene("Map");
    runtime.RunFrames(3, kDt);
    ASSERT_NE(Map(), nullptr);
  }
  void TearDown() override { engine::SceneManager::ClearRegistry(); }
  virtual void RegisterScenes() { RegisterMapScene({}); }

  MapManager* Map() const { return engine::FindObjectOfType<MapManager>(); }
  MapInputManager* Input() const { return Map()->mapInputManager; }
  MapRaceDojo* Dojo() const { return engine::FindObjectOfType<MapRaceDojo>(); }
  SlugControllerMap& Slug(int i) const { return Map()->slugs[static_cast<std::size_t>(i)]->controller(); }
  engine::Camera& Camera() const {
    Input()->mainCamera->SyncFromTransform();
    return Input()->mainCamera->camera;
  }
  engine::Vector2 CameraAt() const { return Input()->mainCamera->transform()->position().xy(); }
  engine::Vector2 ScreenOf(engine::Vector2 world) const { return Camera().WorldToScreen(world); }
  // Puts the camera over a world point (clamped to the map as a pan would be).
  void LookAt(engine::Vector2 world) {
    Input()->mainCamera->transform()->SetPosition({world.x, world.y, -10.0f});
    Input()->ClampCamera();
  }

  void Press(engine::Vector2 world, std::int64_t finger = 0) {
    engine::Input::Main().PointerDown(finger, ScreenOf(world));
    lastScreen_[finger] = ScreenOf(world);
    runtime.Frame(kDt);
  }
  // The finger moves in `steps` frames to a world point given where the camera is now.
  void MoveTo(engine::Vector2 world, int steps = 10, std::int64_t finger = 0) {
    const engine::Vector2 from = lastScreen_.count(finger) ? lastScreen_[finger] : ScreenOf(world);
    const engine::Vector2 to = ScreenOf(world);
    for (int i = 1; i <= steps; ++i) {
      const engine::Vector2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
      engine::Input::Main().PointerMove(finger, p);
      runtime.Frame(kDt);
    }
    lastScreen_[finger] = to;
  }
  void Hold(float seconds) { runtime.RunFrames(static_cast<int>(seconds / kDt + 0.5f), kDt); }
  void Release(engine::Vector2 world, std::int64_t finger = 0) {
    engine::Input::Main().PointerUp(finger, ScreenOf(world));
    runtime.Frame(kDt);
    runtime.Frame(kDt);
    lastScreen_.erase(finger);
  }
  // Holds a slug past the selection time and draws to `to`.
  void DrawFromSlug(int slug, engine::Vector2 to, float hold = 0.9f) {
    const engine::Vector2 at = Slug(slug).SlugTargetPosition();
    Press(at);
    Hold(hold);
    MoveTo(to, 30);
    Release(to);
  }

 private:
  std::map<std::int64_t, engine::Vector2> lastScreen_;
};

}  // namespace slugrace::testing
