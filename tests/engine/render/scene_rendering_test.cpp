/*
 * Runs a small game world with a camera, sprites and a trail, then checks the pixels its cameras
 * draw. The fixture builds the main camera and a white picture, and tests add objects that tint
 * it. Each check advances the runtime by a frame before drawing, so changes to objects, and
 * removals, have taken effect by the time pixels are read. The trail test steps the frames itself,
 * because there the amount of time that passes matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRendering.h"

using namespace engine;

namespace {

// Compares colour only and leaves alpha out. The tolerance of 0.02 is about five steps of an 8-bit
// channel.
bool IsColor(Color c, Color want) {
  return std::fabs(c.r - want.r) < 0.02f && std::fabs(c.g - want.g) < 0.02f && std::fabs(c.b - want.b) < 0.02f;
}

class SceneFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::CreateHeadless(100, 100);
    ASSERT_NE(renderer, nullptr);
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    cam = camObject->AddComponent<CameraComponent>();
    cam->camera.orthographicSize = 5.0f;
    cam->camera.backgroundColor = Color::black();
    camObject->transform()->SetPosition({0, 0, -10});
    std::vector<std::uint8_t> px(10 * 10 * 4, 255);
    white = renderer->CreateTexture(10, 10, px.data());
  }
  // The position is in world space even when a parent is given; a test that wants a place relative
  // to the parent sets the local position afterwards.
  SpriteRenderer* MakeSprite(const char* name, Vector3 at, Color color, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetPosition(at);
    auto* s = g->AddComponent<SpriteRenderer>();
    s->sprite = Sprite::FromTexture(white, 10.0f);
    s->color = color;
    return s;
  }
  // Every call moves game time on by 1/60 s and redraws, so it is more than a read. Code that
  // depends on exact timing reads the pixels directly instead.
  Color At(Vector2 world) {
    runtime.Frame(1.0f / 60.0f);
    SceneRendering::RenderCameras(*renderer);
    Vector2 p = cam->camera.WorldToScreen(world);
    return renderer->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // Declared first, so it exists before SetUp creates any object and is destroyed after the
  // renderer and the texture.
  Runtime runtime;
  std::unique_ptr<Renderer> renderer;
  CameraComponent* cam = nullptr;
  TexturePtr white;
};

TEST_F(SceneFrame, ObjectsDrawWhereTheirTransformsPutThemAndOnlyWhileActive) {
  SpriteRenderer* red = MakeSprite("red", {2, 2, 0}, {1, 0, 0, 1});
  EXPECT_EQ(CameraComponent::main(), cam);
  EXPECT_TRUE(IsColor(At({2, 2}), {1, 0, 0, 1}));
  EXPECT_TRUE(IsColor(At({0, 0}), Color::black()));

  red->gameObject()->SetActive(false);
  EXPECT_TRUE(IsColor(At({2, 2}), Color::black()));
  red->gameObject()->SetActive(true);
  red->SetEnabled(false);
  EXPECT_TRUE(IsColor(At({2, 2}), Color::black()));
  red->SetEnabled(true);

  // A child follows its parent's turn; the camera's move shifts everything.
  GameObject* pivot = GameObject::Create("pivot");
  pivot->transform()->SetLocalEulerAngles({0, 0, 90});
  // A quarter turn of the parent takes local (3, 0) to world (0, 3).
  MakeSprite("child", {0, 0, 0}, {0, 0, 1, 1}, pivot->transform())->transform()->SetLocalPosition({3, 0, 0});
  EXPECT_TRUE(IsColor(At({0, 3}), {0, 0, 1, 1}));
  cam->transform()->SetPosition({1, 0, -10});
  runtime.Frame(1.0f / 60.0f);
  SceneRendering::RenderCameras(*renderer);
  // From x = 1 the point is 1 unit left and 3 up: 50 - 10 = 40 and 50 + 30 = 80.
  EXPECT_TRUE(IsColor(renderer->ReadPixel(40, 80), {0, 0, 1, 1}));  // world (0, 3) seen from x 1

  // The object is gone once the next frame has run, so the red pointer must not be used from here
  // on.
  engine::Destroy(red->gameObject());
  runtime.Frame(1.0f / 60.0f);
  EXPECT_TRUE(IsColor(At({2, 2}), Color::black()));
}

TEST_F(SceneFrame, SortingLayerNamesOrderSceneRenderers) {
  SpriteRenderer* trail = MakeSprite("trail", {0, 0, 0}, {0, 1, 0, 1});
  SpriteRenderer* deco = MakeSprite("deco", {0, 0, 0}, {1, 0, 0, 1});
  deco->SetSortingLayerName("OverSlugs");
  trail->SetSortingLayerName("Trails");
  // A high order counts only within its own layer, so the trail stays below "OverSlugs". Once the
  // other sprite is moved to "Default", the lowest layer, the trail covers it.
  trail->sortingOrder = 1000;
  EXPECT_TRUE(IsColor(At({0, 0}), {1, 0, 0, 1}));
  deco->SetSortingLayerName("Default");
  EXPECT_TRUE(IsColor(At({0, 0}), {0, 1, 0, 1}));
}

TEST_F(SceneFrame, TrailFollowsItsObjectAndFadesWithGameTime) {
  GameObject* g = GameObject::Create("finger");
  g->transform()->SetPosition({-4, 0, 0});
  auto* trail = g->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  trail->style = {0.6f, 0.6f, {1, 0, 0, 1}, {1, 0, 0, 1}};
  trail->SetSortingLayerName("Trails");
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i <= 24; ++i) {  // 4 units to the right in 0.4 s
    g->transform()->SetPosition({-4.0f + i / 6.0f, 0, 0});
    runtime.Frame(dt);
  }
  // Each step is 1/6 unit, above the minimum distance of 0.1, so all 25 frames add a point. From
  // first to last only 0.4 s pass, less than the trail's 0.5 s, so none has expired yet.
  EXPECT_EQ(trail->positionCount(), 25u);
  SceneRendering::RenderCameras(*renderer);
  for (float x : {-3.5f, -2.0f, -0.5f}) {
    Vector2 p = cam->camera.WorldToScreen({x, 0});
    EXPECT_TRUE(IsColor(renderer->ReadPixel(int(p.x), int(p.y)), {1, 0, 0, 1})) << x;
  }
  // Standing still adds nothing; after the trail's time the old points are gone.
  for (int i = 0; i < 30; ++i) runtime.Frame(dt);
  // Thirty frames are 0.5 s, the trail's whole lifetime. One point may remain, at the object's
  // present place.
  EXPECT_LE(trail->positionCount(), 1u);
  SceneRendering::RenderCameras(*renderer);
  Vector2 old = cam->camera.WorldToScreen({-3.5f, 0});
  EXPECT_TRUE(IsColor(renderer->ReadPixel(int(old.x), int(old.y)), Color::black()));
  // Clearing works at once, without waiting for a frame.
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0u);
}

}  // namespace
