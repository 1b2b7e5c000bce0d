// The slug buttons: one selection for the whole process, what a destroyed button leaves behind,
// the level stars, the screaming head, and the small roster button that follows every pick.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../model/ContentFixture.h"
#include "engine/platform/Content.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "screens/ScreenArt.h"
#include "screens/SlugFigureUI.h"
#include "screens/SlugSelectorButtonUI.h"

namespace slugrace {
namespace {

bool Same(const engine::Sprite& a, const engine::Sprite& b) {
  return a.texture == b.texture && a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.width == b.rect.width &&
         a.rect.height == b.rect.height;
}

SlugDataRef Slug(int serverID, int level = 0) {
  auto s = std::make_shared<SlugData>(1, 1, 1, "", nullptr);
  s->serverID = serverID;
  s->slugLevel = level;
  return s;
}

// Buttons in a canvas (as the roster builds them), the picks heard by a listener.
struct Buttons : ::testing::Test {
  testing::ContentScope content;
  engine::Canvas canvas{"Roster"};
  std::vector<int> picked;  // server ids, in the order the event told them
  engine::EventSubscription listener = SlugSelectorButtonUI::OnSlugSelectedInSlugSelector.Subscribe(
      [this](SlugDataRef s) { picked.push_back(s ? s->serverID : -1); });

  SlugSelectorButtonUI* Make(SlugDataRef slug, bool selected, bool animated = false) {
    auto* b = canvas.Add<SlugSelectorButtonUI>();
    b->Init(std::move(slug), selected, animated);
    return b;
  }
  ~Buttons() override { SlugSelectorButtonUI::Static_DeselectSlug(); }
};

TEST_F(Buttons, OneSelectionForTheWholeProcess) {
  auto* a = Make(Slug(1), true);
  auto* b = Make(Slug(2), false);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(picked, std::vector<int>{1});

  b->onClick.Invoke();
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(SlugSelectorButtonUI::Static_GetSelectedSlugData()->serverID, 2);

  b->onClick.Invoke();  // the selected one again: no second notice
  EXPECT_EQ(picked, (std::vector<int>{1, 2}));

  // Another screen's buttons share the same selection.
  engine::Canvas other{"Picker"};
  auto* c = other.Add<SlugSelectorButtonUI>();
  c->Init(Slug(3), true, false);
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(picked, (std::vector<int>{1, 2, 3}));

  SlugSelectorButtonUI::Static_DeselectSlug();
  EXPECT_EQ(SlugSelectorButtonUI::SelectedButton(), nullptr);
  EXPECT_EQ(SlugSelectorButtonUI::Static_GetSelectedSlugData(), nullptr);
}

TEST_F(Buttons, AButtonWithoutASlugIsNeverSelected) {
  auto* a = Make(Slug(1), true);
  auto* empty = Make(nullptr, true);
  empty->onClick.Invoke();
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(picked, std::vector<int>{1});
}

TEST_F(Buttons, ADestroyedButtonCountsAsNone) {
  struct Case {
    const char* how;
    bool deleteNow;  // gone from memory, or only marked for the canvas's next sweep
  };
  for (const Case& c : {Case{"marked", false}, Case{"deleted", true}}) {
    auto* a = Make(Slug(1), true);
    ASSERT_TRUE(a->IsSelected()) << c.how;
    a->Destroy();
    if (c.deleteNow) canvas.Update(0.0f), canvas.SweepDestroyed();
    EXPECT_EQ(SlugSelectorButtonUI::SelectedButton(), nullptr) << c.how;
    EXPECT_EQ(SlugSelectorButtonUI::Static_GetSelectedSlugData(), nullptr) << c.how;
    // The helpers on a gone selection do nothing.
    SlugSelectorButtonUI::Static_SetScreaming(true);
    SlugSelectorButtonUI::Static_RefreshSelected();
    SlugSelectorButtonUI::Static_DeselectSlug();
    // A rebuilt list selects again (the old button is not "already selected").
    auto* again = Make(Slug(1), true);
    EXPECT_TRUE(again->IsSelected()) << c.how;
    again->Destroy();
    canvas.SweepDestroyed();
  }
}

TEST_F(Buttons, DeselectingStopsTheScreamAndTheColours) {
  auto* a = Make(Slug(1), true, /*animated=*/true);
  EXPECT_TRUE(a->buttonAnimator->changeColor);
  SlugSelectorButtonUI::Static_SetScreaming(true);
  EXPECT_TRUE(a->IsScreaming());
  EXPECT_TRUE(a->slug->screaming());
  Make(Slug(2), false)->SelectSlug();
  EXPECT_FALSE(a->IsScreaming());
  EXPECT_FALSE(a->slug->screaming());
  EXPECT_FALSE(a->buttonAnimator->changeColor);
  EXPECT_EQ(a->buttonAnimator->color, engine::Color::white());
}

TEST_F(Buttons, TheRosterButtonFollowsEveryPick) {
  SlugSelectionRoasterButtonUI roaster;
  EXPECT_EQ(roaster.ShownSlug(), nullptr);
  auto s1 = Slug(1), s2 = Slug(2);
  s2->slugColor = GameData::GetColor(3);
  Make(s1, true);
  EXPECT_EQ(roaster.ShownSlug(), s1);
  Make(s2, false)->SelectSlug();
  EXPECT_EQ(roaster.ShownSlug(), s2);
  EXPECT_EQ(roaster.slug->torsoImage->color, GameData::GetColor(3));
  EXPECT_EQ(roaster.slug->headAnimator->color, GameData::GetColor(3));
  roaster.ForceUpdate(s1);
  EXPECT_EQ(roaster.ShownSlug(), s1);
}

TEST(SlugButtonStars, LitByLevel) {
  struct Case {
    int level, lit;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 3}})
    EXPECT_EQ(SlugSelectorButtonUI::LitStars(c.level), c.lit) << "level " << c.level;
}

// With the game's pictures: the stars show the lit and dark pictures, the head runs its frames
// and screams with the screaming row, and the frame changes with the selection.
TEST(SlugButtonPictures, StarsFramesAndHead) {
  testing::ContentScope content(MData::LoadFile((engine::AssetsDir() / "GameData.json").string(),
                                                engine::AssetsDir().string()));
  auto renderer = engine::Renderer::CreateHeadless(64, 64);
  ASSERT_TRUE(renderer);
  auto atlas = engine::SpriteAtlas::LoadContent(*renderer);
  ASSERT_TRUE(atlas);
  ScreenArt::Use(&*atlas, renderer.get());
  const auto& db = GameData::mData().animationsDatabase;
  const engine::Sprite on = ScreenArt::FromRef(db.starTurnedOn.sprite1), off = ScreenArt::FromRef(db.starTurnedOff.sprite1);
  ASSERT_TRUE(on.valid() && off.valid());
  {
    engine::Canvas canvas{"Roster"};
    for (int level : {0, 2, 3}) {
      auto* b = canvas.Add<SlugSelectorButtonUI>();
      auto slug = std::make_shared<SlugData>(2, 1, 1, "", nullptr);
      slug->slugLevel = level;
      b->Init(slug, false, false);
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Same(b->starAnimators[static_cast<std::size_t>(i)]->sprite,
                         i < SlugSelectorButtonUI::LitStars(level) ? on : off))
            << "level " << level << " star " << i + 1;
      const engine::Sprite unselected = b->buttonAnimator->sprite;
      b->SelectSlug();
      EXPECT_FALSE(Same(b->buttonAnimator->sprite, unselected)) << "the selected frame differs";
      ASSERT_TRUE(b->slug->showsSlug());
      EXPECT_TRUE(b->slug->torsoImage->sprite.valid());
      const engine::Sprite runningFrame = b->slug->headAnimator->sprite;
      b->slug->headAnimator->Advance(b->slug->headAnimator->frameTime * 1.01f);
      EXPECT_EQ(b->slug->headAnimator->currentFrame(), 2);
      EXPECT_FALSE(Same(b->slug->headAnimator->sprite, runningFrame)) << "the head runs";
      b->SetScreaming(true);
      EXPECT_TRUE(Same(b->slug->headAnimator->sprite, ScreenArt::FromRef(slug->slugHeadSkin->slugHeadScreamingSprite1)));
    }
    SlugSelectorButtonUI::Static_DeselectSlug();
  }
  ScreenArt::Use(nullptr);
}

}  // namespace
}  // namespace slugrace
