// Buildings and their slots, the race panel and hidden elements, in the loaded map scene.
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "engine/core/Layers.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"
#include "screens/map/MapHiddenElement.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::MapSceneFixture;

// Plays out building visits, the race panel, a hidden element and the river in the loaded map
// scene. WalkIntoDojo supplies the usual starting state: it draws a path by finger and runs frames
// until the slug is inside, so later steps find filled slots. The panel test hands its slug list
// straight to the panel, and the river test hands paths straight to the slugs, so neither depends
// on touch. Slots are numbered from 1, while slugs and the colour index count from 0.
struct MapBuildings : MapSceneFixture {
  // Walks slug i into the dojo the way a player does.
  void WalkIntoDojo(int i) {
    SlugControllerMap& slug = Slug(i);
    // The camera goes halfway between slug and building to bring both ends of the stroke near the
    // view. This must come before the drawing, because the touch helpers turn world points into
    // screen points with the camera as it stands.
    LookAt((slug.SlugTargetPosition() + Dojo()->Position()) * 0.5f);
    DrawFromSlug(i, Dojo()->Position());
    // At 1/60 s a frame, 60 * 120 frames give the walk two minutes of game time. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(runtime.RunUntil([&] { return slug.slugIsInsideBuilding; }, testing::kDt, 60 * 120));
  }
};

TEST_F(MapBuildings, SlugsFillTheSlotsInOrderAndTheBuildingTakesTheirColoursOnTheBeat) {
  MapRaceDojo* dojo = Dojo();
  ASSERT_EQ(dojo->SlotCount(), 3);
  WalkIntoDojo(0);
  WalkIntoDojo(1);
  // Arrival order decides the slot, so slug 0, sent first, sits in slot 1 and slug 1 in slot 2.
  EXPECT_EQ(dojo->Slot(1).slugInSlot, &Slug(0));
  EXPECT_EQ(dojo->Slot(2).slugInSlot, &Slug(1));
  EXPECT_TRUE(dojo->Slot(3).isEmpty);
  // Each slot's head slides up into place.
  EXPECT_NEAR(dojo->Slot(1).imageY(), MapSlugSlotUI::imageEntranceTargetYPos, 1e-3f);
  // The empty slot keeps its head at the starting height, which shows that the slide belongs to
  // filling a slot.
  EXPECT_NEAR(dojo->Slot(3).imageY(), MapSlugSlotUI::imageEntranceStartingYPos, 1e-3f);

  // Set by hand so that the expected values hold whatever the index was after the two walks.
  dojo->currentSlugColorIndex = 0;
  // No frame runs between the event and the checks, so the colour has to change inside the call.
  // With two slugs inside, the index goes 0, 1, 0.
  RhythmManager::OnRhythmQuartChanged.Invoke(1);
  EXPECT_EQ(dojo->currentSlugColorIndex, 1);
  EXPECT_EQ(dojo->PictureColor(), Slug(1).SlugColor());
  RhythmManager::OnRhythmQuartChanged.Invoke(2);
  EXPECT_EQ(dojo->currentSlugColorIndex, 0) << "back to the first after the last";
  EXPECT_EQ(dojo->PictureColor(), Slug(0).SlugColor());
}

TEST_F(MapBuildings, ATappedBuildingGreysWhilePressedAndItsReleaseOpensTheRacePanel) {
  MapRaceDojo* dojo = Dojo();
  LookAt(dojo->Position());
  // Press runs one frame and leaves the finger down, so the grey can be read before Release
  // restores the white.
  Press(dojo->Position());
  EXPECT_EQ(dojo->PictureColor(), (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
  Release(dojo->Position());
  EXPECT_EQ(dojo->PictureColor(), engine::Color::white());
  BuildingDetailCanvas& panel = *Map()->buildingDetailCanvas;
  ASSERT_TRUE(panel.IsShown());
  EXPECT_EQ(panel.raceNameText->text, dojo->raceName);
  EXPECT_EQ(panel.raceData.levelID, dojo->raceData.levelID);
  // Nobody inside: no slug to pick and nothing to start.
  EXPECT_FALSE(panel.slugSelector->activeSelf());
  EXPECT_TRUE(panel.slugName->text.empty());
  // The panel opens for an empty building too, so the disabled button is what keeps a race from
  // starting without a slug.
  EXPECT_FALSE(panel.startButton->interactable);
}

TEST_F(MapBuildings, ThePanelsArrowsStopAtTheFirstSlugWrapFromTheLastAndEachOpeningStartsAtTheFirst) {
  BuildingDetailCanvas& panel = *Map()->buildingDetailCanvas;
  // Handing over a ready list spares three walks, since the panel works from the list it is given.
  std::vector<SlugControllerMap*> three{&Slug(0), &Slug(1), &Slug(2)};
  panel.ShowDetails(Dojo()->raceData, "RACE", three);
  EXPECT_TRUE(panel.slugSelectorArrows->activeSelf());
  EXPECT_EQ(panel.slugName->text, Slug(0).Name());
  // At index 0 the previous arrow does nothing. The two ends differ: going back from 0 stays at 0,
  // while going on from 2 leads to 0.
  panel.UI_Event_PreviousSlug();
  EXPECT_EQ(panel.selectedSlugIndex, 0);
  panel.UI_Event_NextSlug();
  panel.UI_Event_NextSlug();
  EXPECT_EQ(panel.selectedSlugIndex, 2);
  EXPECT_EQ(panel.slugName->text, Slug(2).Name());
  panel.UI_Event_NextSlug();
  EXPECT_EQ(panel.selectedSlugIndex, 0);

  // Reopened with fewer slugs after picking the third: no stale index past the list.
  panel.UI_Event_NextSlug();
  panel.UI_Event_NextSlug();
  // The index stands at 2 here, and the new list has a single entry, so keeping it would read
  // beyond the end.
  panel.ShowDetails(Dojo()->raceData, "RACE", {&Slug(3)});
  EXPECT_EQ(panel.selectedSlugIndex, 0);
  EXPECT_FALSE(panel.slugSelectorArrows->activeSelf()) << "one slug: no arrows";
  SlugControllerMap* started = nullptr;
  // The callback only records the slug, so the start button's choice is checked without a scene
  // change.
  panel.onStartRace = [&](const SinglePlayerRaceData&, SlugControllerMap* s) { started = s; };
  panel.UI_Event_StartRace();
  EXPECT_EQ(started, &Slug(3));
}

TEST_F(MapBuildings, ASlotsButtonWalksItsSlugOutAndAnyOtherTouchCallsItBack) {
  MapRaceDojo* dojo = Dojo();
  WalkIntoDojo(0);
  WalkIntoDojo(1);
  SlugControllerMap& first = Slug(0);

  dojo->RemoveSlugFromSlot(1);
  // An exit is pending at this point, not finished: the building's picture gives way to the slug's
  // body, but the slug still counts as inside until it has been drawn away.
  EXPECT_EQ(dojo->ExitingSlug(), &first);
  EXPECT_TRUE(dojo->Slot(1).cancelObject->activeSelf());
  EXPECT_FALSE(dojo->PictureShown());
  EXPECT_TRUE(Map()->slugs[0]->BodyShown());
  // Selecting the leaving slug itself keeps the exit going.
  MapInputManager::OnSlugFocusLost().Invoke(&first);
  EXPECT_EQ(dojo->ExitingSlug(), &first);
  // A touch anywhere else calls it back.
  MapInputManager::OnSlugFocusLost().Invoke(nullptr);
  EXPECT_EQ(dojo->ExitingSlug(), nullptr);
  EXPECT_TRUE(dojo->PictureShown());
  EXPECT_TRUE(first.slugIsInsideBuilding);
  EXPECT_FALSE(Map()->slugs[0]->BodyShown());
  // Within a second of that, slot buttons do nothing; after it they work again.
  dojo->RemoveSlugFromSlot(2);
  EXPECT_EQ(dojo->ExitingSlug(), nullptr);
  // 1.1 s is 66 frames, just over the one-second pause. The bad slot numbers are tried after it,
  // so that their refusal comes from the number and not from the pause.
  Hold(1.1f);
  // 0 and 4 lie directly outside the valid slots 1 to 3.
  for (int bad : {0, 4}) {
    dojo->RemoveSlugFromSlot(bad);
    EXPECT_EQ(dojo->ExitingSlug(), nullptr) << "slot " << bad;
  }
  // A valid slot works straight after the refused ones, so they left nothing blocked.
  dojo->RemoveSlugFromSlot(2);
  ASSERT_EQ(dojo->ExitingSlug(), &Slug(1));

  // Drawn out of the building: once a building size away it is out and the slot empties.
  SlugControllerMap& second = Slug(1);
  // The offset is about 2.9 units long, well over the one unit a drawn path needs to be kept.
  const Vector2 out = second.SlugTargetPosition() + Vector2{-2.5f, -1.5f};
  LookAt(second.SlugTargetPosition());
  // The stroke begins on the leaving slug itself, which keeps the exit going; a touch elsewhere
  // would call it back.
  DrawFromSlug(1, out);
  ASSERT_TRUE(runtime.RunUntil([&] { return !second.slugIsInsideBuilding; }, testing::kDt, 60 * 60));
  EXPECT_TRUE(dojo->Slot(2).isEmpty);
  // Only the slug that left is taken off the list, and the one called back earlier stays.
  EXPECT_EQ(dojo->slugsInsideBuilding, std::vector<SlugControllerMap*>{&first});
  EXPECT_EQ(dojo->ExitingSlug(), nullptr);
  EXPECT_TRUE(dojo->PictureShown());
}

TEST_F(MapBuildings, AHiddenElementShowsOnceWhenASlugComesNearAndThenBlocksSlugs) {
  MapHiddenElement* hidden = engine::FindObjectOfType<MapHiddenElement>();
  ASSERT_NE(hidden, nullptr);
  const engine::PhysicsWorld2D& world = Map()->world()->physics;
  EXPECT_FALSE(hidden->isVisible);
  EXPECT_FALSE(hidden->spriteRenderer()->enabled());
  // Until it is found, the element's obstacle collider sits on a layer of its own. Discovery moves
  // the same collider to the ordinary obstacle layer.
  EXPECT_EQ(world.Layer(hidden->obstacleCollider()), engine::LayerMask::NameToLayer("HiddenObstacle"));

  const Vector2 at = hidden->transform()->position().xy();
  SlugControllerMap& slug = Slug(0);
  LookAt((slug.SlugTargetPosition() + at) * 0.5f);
  DrawFromSlug(0, at + Vector2{0.0f, 0.9f});
  ASSERT_TRUE(runtime.RunUntil([&] { return hidden->isVisible; }, testing::kDt, 60 * 120));
  EXPECT_TRUE(hidden->spriteRenderer()->enabled());
  EXPECT_EQ(world.Layer(hidden->obstacleCollider()), engine::LayerMask::NameToLayer("Obstacle"));
  // With the discover collider off, a later slug cannot set off the discovery again.
  EXPECT_FALSE(world.IsEnabled(hidden->discoverCollider()));
  // Half a second lets the pop-up finish before the scale is measured.
  Hold(0.5f);
  EXPECT_NEAR(hidden->transform()->localScale().y, 0.8f, 1e-3f) << "popped up to its full size";
}

TEST_F(MapBuildings, TheRiverStopsSlugsAndTheBridgeLetsThemOver) {
  // Straight up from the meadow: the slug stops at the river's near bank.
  SlugControllerMap& wader = Slug(0);
  // Feeds a straight line of 41 points directly to the slug, both ends included, so neither touch
  // nor snapping to buildings plays a part. For the first walk the points are 8 / 40 = 0.2 units
  // apart.
  auto walk = [&](SlugControllerMap& slug, Vector2 from, Vector2 to) {
    std::vector<Vector2> points;
    for (int i = 0; i <= 40; ++i) points.push_back(from + (to - from) * (static_cast<float>(i) / 40.0f));
    slug.SetSlugPath(PlayerTraceInput(points, 0, 1.0f, 0.02f, std::make_shared<SlugData>(true), GameData::Settings()));
  };
  // The goal at y 6 lies beyond the river, so a stop near y 0 comes from the river and not from
  // the end of the path.
  walk(wader, {-6.0f, -2.0f}, {-6.0f, 6.0f});
  ASSERT_TRUE(runtime.RunUntil([&] { return !wader.IsWalking(); }, testing::kDt, 60 * 120));
  EXPECT_LT(wader.SlugTargetPosition().y, 0.5f) << "stopped on the near bank (about y 0 there)";
  EXPECT_GT(wader.SlugTargetPosition().y, -2.0f) << "after walking some way";
  // Along the road over the bridge it crosses.
  SlugControllerMap& walker = Slug(1);
  walk(walker, {4.0f, 4.0f}, {3.6f, 9.5f});
  ASSERT_TRUE(runtime.RunUntil([&] { return !walker.IsWalking(); }, testing::kDt, 60 * 120));
  // The wait also ends when a walk is blocked, as it was for the first slug, so only the final
  // position proves the crossing.
  EXPECT_NEAR(walker.SlugTargetPosition().y, 9.5f, 1e-3f);
}

}  // namespace
}  // namespace slugrace
