/*
 * Drives several scene and menu widgets through whole frames and checks where things end up:
 * walkers spawned under a menu object, a scroll view centring an item, a tutorial hand fading, an
 * object placed at a screen point and the last selected input field. Most tests build a runtime
 * first, set the component's fields after adding it, then run frames so that spawns, tweens and
 * placement take effect. Frame counts are chosen to land part way through a motion or clearly past
 * its end.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimatorComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollView.h"
#include "race/widgets/InputFieldCancelOnSelected.h"
#include "race/widgets/MenuCharactherSpawner.h"
#include "race/widgets/ScreenAnchor.h"
#include "race/widgets/ScrollRectCenterOnTargetUtil.h"
#include "race/widgets/TutorialHandRemover.h"

namespace slugrace {
namespace {

engine::ObjectTemplate Walker(const char* name) {
  return {name, [](engine::GameObject& g) { g.AddComponent<engine::SpriteRenderer>(); }};
}

// Takes the children in sibling order, which the spawn tests read as the order of spawning. The
// pointers are not owned and must not be used once a walker is gone, so the tests call this again
// instead.
std::vector<engine::GameObject*> Children(engine::Transform* t) {
  std::vector<engine::GameObject*> out;
  for (int i = 0; i < t->childCount(); ++i) out.push_back(t->GetChild(i)->gameObject());
  return out;
}

TEST(MenuCharactherSpawner, PreWarmStartsOneWalkerPartWayThatArrivesAndGoes) {
  engine::Runtime runtime;
  const engine::ObjectTemplate a = Walker("A"), b = Walker("B");
  auto* spawner = engine::GameObject::Create("Spawner")->AddComponent<MenuCharactherSpawner>();
  spawner->characters = {&a, &b};
  spawner->preWarm = true;
  spawner->firstSpawnTime = 10.0f;  // nothing else spawns during the test
  runtime.Frame(0.0f);
  const auto walkers = Children(spawner->transform());
  ASSERT_EQ(walkers.size(), 1u);
  EXPECT_EQ(walkers[0]->name(), "A");
  EXPECT_EQ(spawner->nextCharIndex, 1);
  // The spawner is scaled to 2, so one local unit of a walker covers two units outside it.
  EXPECT_EQ(spawner->transform()->localScale().x, 2.0f);
  EXPECT_FLOAT_EQ(walkers[0]->transform()->localPosition().x, -3.0f);
  runtime.RunFrames(15, 0.1f);  // half of its 3 s walk: local x -3 → 15, half way 6
  EXPECT_NEAR(walkers[0]->transform()->localPosition().x, 6.0f, 0.05f);
  // 2 s more makes 3.5 s in all, past the 3 s walk, so the walker has been removed on arrival.
  runtime.RunFrames(20, 0.1f);
  EXPECT_TRUE(Children(spawner->transform()).empty());
}

TEST(MenuCharactherSpawner, SpawnsOnItsTimerAndCyclesTheTemplates) {
  engine::Runtime runtime;
  const engine::ObjectTemplate a = Walker("A"), b = Walker("B");
  auto* spawner = engine::GameObject::Create("Spawner")->AddComponent<MenuCharactherSpawner>();
  spawner->characters = {&a, &b};
  // Equal minimum and maximum leave nothing to chance: a walker every 0.5 s, each taking 10 s to
  // cross, so none leaves during the test.
  spawner->minSpawnTime = spawner->maxSpawnTime = 0.5f;
  spawner->minMovementTime = spawner->maxMovementTime = 10.0f;
  runtime.Frame(0.01f);  // without pre-warm the first walker comes at once
  runtime.RunFrames(11, 0.1f);  // 1.11 s: two more
  const auto walkers = Children(spawner->transform());
  ASSERT_EQ(walkers.size(), 3u);
  EXPECT_EQ(walkers[0]->name(), "A");
  EXPECT_EQ(walkers[1]->name(), "B");
  EXPECT_EQ(walkers[2]->name(), "A");
  EXPECT_EQ(walkers[2]->transform()->localPosition().y, spawner->YPosition);
  // 30 units in 10 s: about 3.3 units in its first 1.1 s
  EXPECT_NEAR(walkers[0]->transform()->localPosition().x, -11.7f, 0.35f);
}

// A horizontal scroll view 200 wide over content 1000 wide, with items every 100 units.
struct ScrollFixture {
  // Members are built in this order, so the runtime exists before the object that carries util,
  // and the canvas before the view added to it.
  engine::Runtime runtime;
  engine::Canvas canvas{"C"};
  engine::ScrollView* view = canvas.Add<engine::ScrollView>("Map");
  std::vector<engine::Widget*> items;
  ScrollRectCenterOnTargetUtil* util =
      engine::GameObject::Create("Map")->AddComponent<ScrollRectCenterOnTargetUtil>();
  ScrollFixture() {
    canvas.SetScreenSize(720, 1280);
    view->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {200, 100});
    view->horizontal = true;
    view->vertical = false;
    // Both horizontal anchors and the pivot sit on the left edge, so sizeDelta.x is the full width
    // of 1000 and the content starts flush with the view. Vertically the anchors stretch, so a
    // sizeDelta of 0 means the view's own height.
    view->content->rect.anchorMin = {0, 0};
    view->content->rect.anchorMax = {0, 1};
    view->content->rect.pivot = {0, 0.5f};
    view->content->rect.sizeDelta = {1000, 0};
    for (int i = 0; i < 10; ++i) {
      auto* item = view->content->Add<engine::Widget>("Item");
      item->rect.AnchorAt({0, 0.5f}, {50.0f + 100.0f * static_cast<float>(i), 0}, {80, 80});
      item->rect.pivot = {0.5f, 0.5f};
      items.push_back(item);
    }
    util->Bind(*view);
    canvas.Layout();
  }
};

TEST(ScrollRectCenterOnTargetUtil, CentresTheItemAndLeavesACentredOneAlone) {
  ScrollFixture f;
  EXPECT_EQ(f.util->maskTransform, f.view);  // no clipping child: the view is the mask
  f.view->SetHorizontalNormalizedPosition(0.0f);
  f.canvas.Layout();
  // Item 1 (centre 150) sits at the middle of the view (100) only when the content moved 50:
  // 50 / (1000 − 200).
  const float cases[][2] = {{1, 50.0f / 800.0f}, {5, 450.0f / 800.0f}, {0, 0.0f}, {9, 1.0f}};
  // Each case is an item index and its expected scroll position. Item 5 has its centre at 550, so
  // the content moves 550 - 100 = 450 of the 800 it can. Item 0 would need -50 and item 9 would
  // need 850, so they are held at 0 and 1.
  for (const auto& c : cases) {
    EXPECT_NEAR(f.util->TargetPosition(*f.items[static_cast<std::size_t>(c[0])]).x, c[1], 1e-4f) << c[0];
  }
  f.util->CenterOnItem(*f.items[5]);
  // 12 frames of 0.05 s give the centring 0.6 s, enough to come to rest.
  f.runtime.RunFrames(12, 0.05f);
  f.canvas.Layout();
  EXPECT_NEAR(f.view->horizontalNormalizedPosition(), 450.0f / 800.0f, 1e-4f);
  EXPECT_NEAR(f.util->TargetPosition(*f.items[5]).x, 450.0f / 800.0f, 1e-4f);  // already centred
  // A round trip: the point (7, -3) of the item is taken out through its canvas transform and must
  // come back unchanged, even with the content scrolled.
  const engine::Vector2 local = ScrollRectCenterOnTargetUtil::GetWorldPointInWidget(
      *f.items[5], f.items[5]->canvasTransform().Apply({7, -3}));
  EXPECT_NEAR(local.x, 7.0f, 1e-3f);
  EXPECT_NEAR(local.y, -3.0f, 1e-3f);
}

TEST(ScrollRectCenterOnTargetUtil, UnrestrictedViewsAreNotClamped) {
  ScrollFixture f;
  f.view->movementType = engine::ScrollView::MovementType::Unrestricted;
  f.view->SetHorizontalNormalizedPosition(0.0f);
  f.canvas.Layout();
  // Item 0 needs the content 50 to the right of its start, and without limits that negative
  // position is returned as it is.
  EXPECT_NEAR(f.util->TargetPosition(*f.items[0]).x, -50.0f / 800.0f, 1e-4f);
}

TEST(TutorialHandRemover, ShowsPlaysAndFadesOutThenStops) {
  engine::Runtime runtime;
  engine::GameObject* g = engine::GameObject::Create("Hand");
  auto* hand = g->AddComponent<TutorialHandRemover>();
  auto* sprite = g->AddComponent<engine::SpriteRenderer>();
  // The hand starts clear with its animator off, so showing it has to change both.
  sprite->color.a = 0;
  auto* anim = g->AddComponent<engine::AnimatorComponent>();
  anim->SetEnabled(false);
  hand->handRenderer = sprite;
  hand->tutorialAnimator = anim;
  hand->ResetAndShowHand();
  EXPECT_TRUE(anim->enabled());
  runtime.RunFrames(4, 0.1f);
  EXPECT_FLOAT_EQ(hand->HandAlpha(), 1.0f);
  hand->FadeHand();
  runtime.RunFrames(2, 0.1f);  // part way: still animating
  EXPECT_GT(hand->HandAlpha(), 0.0f);
  EXPECT_TRUE(anim->enabled());
  runtime.RunFrames(3, 0.1f);
  EXPECT_FLOAT_EQ(hand->HandAlpha(), 0.0f);
  EXPECT_FALSE(anim->enabled());
  hand->ResetAndShowHand();  // a new show stops the fade that is running
  hand->FadeHand();
  hand->ResetAndShowHand();
  // 0.5 s is as long as the whole fade took above. A fade left running would by now have cleared
  // the sprite and switched the animator off.
  runtime.RunFrames(5, 0.1f);
  EXPECT_FLOAT_EQ(hand->HandAlpha(), 1.0f);
  EXPECT_TRUE(anim->enabled());
}

TEST(RectTransformToTransformConverterPosition, PutsTheObjectAtItsScreenPoint) {
  engine::Runtime runtime;
  engine::Screen::SetSize(720, 1280);
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 0, -10});
  // The orthographic size is half the visible height: 6.4 units for 640 pixels, or 100 pixels to a
  // unit. So x = 180 gives 1.8 - 3.6 = -1.8, and from the far edge 540 gives 5.4 - 3.6 = 1.8.
  cam->AddComponent<engine::CameraComponent>()->camera.orthographicSize = 6.4f;
  struct Case {
    float x;
    bool fromEnd;
    float worldX;
  };
  // 720 × 1280 pixels show 7.2 × 12.8 units around the origin; y is a third up: 426 px.
  const Case cases[] = {{0, false, -3.6f}, {180, false, -1.8f}, {180, true, 1.8f}};
  for (const Case& c : cases) {
    auto* anchor = engine::GameObject::Create("Anchored")->AddComponent<RectTransformToTransformConverterPosition>();
    anchor->screenPositionXToAnchor = c.x;
    anchor->fromEndOfScreen = c.fromEnd;
    runtime.Frame(0.01f);
    const engine::Vector3 p = anchor->transform()->position();
    EXPECT_NEAR(p.x, c.worldX, 1e-3f) << c.x << " " << c.fromEnd;
    EXPECT_NEAR(p.y, 426.0f / 100.0f - 6.4f, 1e-3f);
    // The object lands on the plane z = 0, not at the camera's depth of -10.
    EXPECT_EQ(p.z, 0.0f);
  }
}

TEST(InputFieldCancelOnSelected, RemembersTheLastSelectedField) {
  engine::Canvas canvas{"C"};
  auto* a = canvas.Add<InputFieldCancelOnSelected>("A");
  auto* b = canvas.Add<InputFieldCancelOnSelected>("B");
  a->OnPointerClick({});
  EXPECT_EQ(InputFieldCancelOnSelected::Selected, a);
  EXPECT_TRUE(a->isFocused());
  b->OnPointerClick({});
  EXPECT_EQ(InputFieldCancelOnSelected::Selected, b);
  // Destroys the field that is selected at this moment. Selected is shared by all fields, so it
  // must be cleared here or it would point to a dead widget.
  canvas.Release(b).reset();
  EXPECT_EQ(InputFieldCancelOnSelected::Selected, nullptr);
}

}  // namespace
}  // namespace slugrace
