/*
 * Drives the end card, the track result banner and the time bar by hand and reads back the widgets
 * they change. Each test puts plain stack-built widgets into the component's public fields, calls
 * it, then checks text, colour, fill and visibility. The banner and the bar need a live runtime,
 * because one shows its result in a coroutine and the other hides itself on a frame; the end card
 * works without one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "model/SlugSkins.h"
#include "race/RaceScreen.h"
#include "tests/simulation/SimFixture.h"

namespace slugrace {
namespace {

// Builds a player named ANNA holding the given slug. A null slug is allowed and stands for a
// winner whose slug is not known.
PlayerDataRef Winner(SlugDataRef slug) {
  auto p = std::make_shared<PlayerData>(1, 1, "ANNA", 1, 0, false);
  p->InitMatch();
  p->AssignSlugData(std::move(slug));
  return p;
}

TEST(EndUI, ShowsTheWinnersSlugOrLeavesTheCardWithoutAWinner) {
  engine::Image image;
  engine::Text text;
  image.color = {0.1f, 0.2f, 0.3f, 1};
  image.rect.rotation = 30.0f;
  text.text = "before";
  EndUI card;
  card.sprite = &image;
  card.text = &text;

  engine::LogCapture capture;
  // With no winner the card only logs, so the text and colour set above must come through
  // untouched.
  card.Set(nullptr);
  EXPECT_TRUE(capture.Contains("RESULT SCREEN ERROR: WINNER NOT SET"));
  EXPECT_EQ(text.text, "before");
  EXPECT_EQ(image.color, (engine::Color{0.1f, 0.2f, 0.3f, 1}));

  auto slug = testing::LevelOneSlug();
  auto head = std::make_shared<SlugHeadData>();
  head->headName = "Tolmek";
  slug->slugHeadSkin = head;
  card.Set(Winner(slug));
  EXPECT_EQ(text.text, "ANNA");
  EXPECT_EQ(image.color, slug->slugColor);
  EXPECT_EQ(image.rect.rotation, 0.0f);

  // A winner whose slug is unknown here: white, no head, the name still shown.
  image.rect.rotation = 30.0f;
  card.Set(Winner(nullptr));
  EXPECT_EQ(image.color, engine::Color::white());
  EXPECT_FALSE(image.sprite.valid());
  // Rotation was put back to 30 because the first winner's head had reset it to 0; without a head
  // it is left alone.
  EXPECT_EQ(image.rect.rotation, 30.0f);
}

TEST(UIManager, TheBannerPlaysItsKindAndNamesOnlyTheForfeitWinner) {
  struct Case {
    TrackResultType type;
    std::string state;
    bool nameShown;
  };
  for (const Case& c : {Case{TrackResultType::WinByForfait, "WinByForfait", true},
                        Case{TrackResultType::RaceCancelled, "RaceCancelled", false},
                        Case{TrackResultType::TryFaster, "TryFaster", false}}) {
    engine::Runtime runtime;
    engine::Widget banner;
    engine::Image image;
    engine::Text name;
    // Starts hidden, so finding it active right after StartCoroutine proves the first step ran
    // without waiting for a frame.
    banner.SetActive(false);
    UIManager* ui = engine::GameObject::Create("UI")->AddComponent<UIManager>();
    std::string played;
    ui->trackResultObj = &banner;
    ui->trackResultAnimImage = &image;
    ui->trackResultPlayerNumAnimatedText = &name;
    ui->playBannerState = [&](const std::string& s) { played = s; };
    const engine::Color color{0.9f, 0.3f, 0.2f, 1};
    engine::RoutineHandle h = ui->StartCoroutine(ui->ShowResult(c.type, color, "P2"));
    EXPECT_TRUE(banner.activeSelf());
    EXPECT_EQ(played, c.state);
    EXPECT_EQ(name.activeSelf(), c.nameShown);
    EXPECT_EQ(image.color, c.nameShown ? color : engine::Color::white());
    if (c.nameShown) {
      EXPECT_EQ(name.text, "P2");
    }
    // 119 frames last about 1.98 s and two more reach about 2.02 s, which brackets a two second
    // display without resting on rounding at frame 120.
    runtime.RunFrames(119, 1.0f / 60.0f);
    EXPECT_TRUE(h.IsRunning());
    runtime.RunFrames(2, 1.0f / 60.0f);
    EXPECT_FALSE(h.IsRunning());
  }
}

TEST(TimeBar, FillsBothSidesAndHidesAtItsFirstFrame) {
  engine::Runtime runtime;
  engine::Widget wrapper;
  engine::Image left, right;
  TimeBar* bar = engine::GameObject::Create("Bar")->AddComponent<TimeBar>();
  bar->leftBar = &left;
  bar->rightBar = &right;
  bar->wrapper = &wrapper;
  runtime.Frame(0.02f);
  EXPECT_FALSE(wrapper.activeSelf());
  bar->ShowTimeBar({0, 0, 1, 1});
  EXPECT_TRUE(wrapper.activeSelf());
  EXPECT_EQ(left.color, (engine::Color{0, 0, 1, 1}));
  // 1.5 of 6 gives a fill of 0.25 on both sides; hiding the bar later refills it to 1.
  bar->Refresh(1.5f, 6.0f);
  EXPECT_FLOAT_EQ(left.fillAmount, 0.25f);
  EXPECT_FLOAT_EQ(right.fillAmount, 0.25f);
  bar->HideTimerBar();
  EXPECT_FALSE(wrapper.activeSelf());
  EXPECT_FLOAT_EQ(right.fillAmount, 1.0f);
}

}  // namespace
}  // namespace slugrace
