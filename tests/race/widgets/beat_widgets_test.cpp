/*
 * Exercises the small widgets that animate text, colour, rotation and visibility, either in step
 * with the music or on elapsed frame time. Beats reach them in two ways: as static RhythmManager
 * events or direct OnRhythmBeat calls for the bouncing text, and as a quarter number read from a
 * RhythmManager for the tint. Timed behaviour is driven by stepping a Runtime with fixed frame
 * lengths, so each expected size, font or angle follows from the number of frames run.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "model/GameData.h"
#include "model/GameSettings.h"
#include "race/RhythmManager.h"
#include "race/widgets/BeatWidgets.h"

namespace slugrace {
namespace {

// Holds one bouncing title with its shadow. The runtime is the first member, so it exists before
// the object is created and is destroyed after both texts.
struct BounceFixture {
  engine::Runtime runtime;
  engine::Text text, shadow;
  engine::GameObject* object = engine::GameObject::Create("Title");
  FontAnimationBounceLocalized* anim = nullptr;
  explicit BounceFixture(bool useBPM, RhythmType type = RhythmType::Thirtytwoth) {
    // The object stays inactive while the component is wired, because enabling it already applies
    // a size and, in beat mode, subscribes it to its event. Activating first would do both with
    // unset texts and default options.
    object->SetActive(false);
    anim = object->AddComponent<FontAnimationBounceLocalized>();
    anim->animatedText = &text;
    anim->shadowText = &shadow;
    anim->useBPM = useBPM;
    anim->rhythmType = type;
    object->SetActive(true);
  }
};

TEST(FontAnimationBounceLocalized, SetSizeSpreadsTwoPercentRoundedHalfToEven) {
  struct Case {
    float size;
    std::array<float, 4> sizes;
  };
  // The step is two percent of the size, rounded before use, and the frames are size, plus one
  // step, minus one step, plus two steps. For 75 the step 1.5 rounds to 2, giving 75, 77, 73, 79.
  // For 125 the step 2.5 also rounds to 2, and for 25 the step 0.5 rounds to 0, so that text does
  // not bounce at all.
  const Case cases[] = {
      {25.0f, {25, 25, 25, 25}}, {75.0f, {75, 77, 73, 79}}, {120.0f, {120, 122, 118, 124}}, {125.0f, {125, 127, 123, 129}}};
  BounceFixture f(true);
  for (const Case& c : cases) {
    f.anim->SetSize(c.size, engine::Vector2{-1.0f, -2.0f});
    EXPECT_EQ(f.anim->frameFontSizes, c.sizes) << c.size;
    EXPECT_EQ(f.text.style.fontSize, c.size);
    EXPECT_EQ(f.shadow.style.fontSize, c.size);
    EXPECT_EQ(f.shadow.rect.anchoredPosition.y, -2.0f);
  }
}

TEST(FontAnimationBounceLocalized, FollowsTheBeatItListensTo) {
  struct Case {
    RhythmType type;
    int beat;
    int frame;
  };
  // The rhythm type decides how a beat number maps to a frame: beat 6 gives frame 2 for Eights but
  // frame 1 for Thirtytwoth. Beats with no frame of their own, such as 0, fall back to frame 1.
  const Case cases[] = {
      {RhythmType::Thirtytwoth, 2, 2}, {RhythmType::Thirtytwoth, 3, 3}, {RhythmType::Thirtytwoth, 4, 4},
      {RhythmType::Thirtytwoth, 0, 1}, {RhythmType::Thirtytwoth, 6, 1}, {RhythmType::Eights, 6, 2},
      {RhythmType::Sixteenths, 8, 4},  {RhythmType::Sixteenths, 9, 1},  {RhythmType::Quarts, 7, 1},
  };
  for (const Case& c : cases) {
    BounceFixture f(true, c.type);
    f.anim->SetSize(75.0f);
    f.anim->OnRhythmBeat(c.beat);
    EXPECT_EQ(f.anim->frame(), c.frame) << static_cast<int>(c.type) << " beat " << c.beat;
    EXPECT_EQ(f.text.style.fontSize, f.anim->frameFontSizes[static_cast<std::size_t>(c.frame - 1)]);
    EXPECT_EQ(f.shadow.style.fontSize, f.text.style.fontSize);
  }
  // Wired to the thirty-second event only while enabled.
  BounceFixture f(true);
  // At size 75 the frames are 75, 77, 73, 79, so beat 3 must show as 73. The quarter event sent
  // first must leave frame 1, and beat 4 after deactivation would show as 79 if the widget were
  // still subscribed.
  f.anim->SetSize(75.0f);
  RhythmManager::OnRhythmQuartChanged.Invoke(3);
  EXPECT_EQ(f.anim->frame(), 1);
  RhythmManager::OnRhythmThirtytwothChanged.Invoke(3);
  EXPECT_EQ(f.text.style.fontSize, 73.0f);
  f.object->SetActive(false);
  RhythmManager::OnRhythmThirtytwothChanged.Invoke(4);
  EXPECT_EQ(f.text.style.fontSize, 73.0f);
}

TEST(FontAnimationBounceLocalized, TimedModeCyclesTheFourSizes) {
  BounceFixture f(false);
  // No SetSize call is made here, so the cycle runs on the default size of 120, whose step is 2.
  // The first entry is the size applied on enabling; each 0.1 s frame then moves one size on, and
  // the fifth wraps round to 122.
  std::vector<float> seen{f.text.style.fontSize};
  for (int i = 0; i < 5; ++i) {
    f.runtime.Frame(0.1f);
    seen.push_back(f.text.style.fontSize);
  }
  EXPECT_EQ(seen, (std::vector<float>{120, 122, 118, 124, 120, 122}));
  f.object->SetActive(false);
  // Three more steps from 122 would end on 120, so an unchanged 122 shows that the cycle really
  // stopped.
  f.runtime.RunFrames(3, 0.1f);
  EXPECT_EQ(f.text.style.fontSize, 122.0f);
}

TEST(FontAnimation, TimedModeCyclesFontsAndSetTextPlacesTheShadow) {
  engine::Runtime runtime;
  engine::Text text, shadow;
  auto* o = engine::GameObject::Create("Label");
  o->SetActive(false);
  auto* anim = o->AddComponent<FontAnimation>();
  anim->animatedText = &text;
  anim->shadowText = &shadow;
  anim->useBPM = false;
  anim->fonts = {"a.ttf", "b.ttf", "c.ttf", "d.ttf"};
  o->SetActive(true);
  EXPECT_EQ(text.style.font, "a.ttf");
  runtime.Frame(0.1f);
  EXPECT_EQ(text.style.font, "b.ttf");
  EXPECT_EQ(shadow.style.font, "b.ttf");
  // Switching the animation off keeps the current font instead of going back to the first. Three
  // further steps from b.ttf would have landed on a.ttf.
  anim->SetAnimationEnabled(false);
  runtime.RunFrames(3, 0.1f);
  EXPECT_EQ(text.style.font, "b.ttf");

  anim->SetSize(50.0f);
  anim->SetText("GO", engine::Color{1, 0, 0, 1});
  EXPECT_EQ(shadow.text, "GO");
  EXPECT_FLOAT_EQ(shadow.rect.anchoredPosition.x, -2.0f);
  EXPECT_FLOAT_EQ(shadow.rect.anchoredPosition.y, -2.0f);
  EXPECT_EQ(anim->GetColor(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(anim->GetSize(), 50.0f);
}

TEST(UIColorRhythmAnimation, WithoutAnElementItRemovesItsObject) {
  engine::Runtime runtime;
  // The capture has to exist before Bind, which logs the message and destroys the object in the
  // same call.
  engine::LogCapture log;
  auto* o = engine::GameObject::Create("Nothing");
  o->AddComponent<UIColorRhythmAnimation>()->Bind();
  EXPECT_TRUE(engine::IsDestroyed(o));
  EXPECT_TRUE(log.Contains("UIColorRhythmAnimation : Element to animate not found"));
}

TEST(UIColorRhythmAnimation, TintsWithTheQuarterBeat) {
  engine::Runtime runtime;
  GameSettings settings;
  auto* rhythm = engine::GameObject::Create("GameManager")->AddComponent<RhythmManager>(settings);
  engine::Text text;
  auto* anim = engine::GameObject::Create("Tinted")->AddComponent<UIColorRhythmAnimation>();
  anim->text = &text;
  // Bind finds the text assigned above, turns on animateText by itself and applies the first base
  // colour before any frame has run.
  anim->Bind();
  EXPECT_TRUE(anim->animateText);
  EXPECT_EQ(text.style.color, GameData::GetColor(1));

  anim->useBaseColors = false;
  // The four colours differ only in red, so a wrong frame shows up as a wrong colour. The quarter
  // is zero-based here: 2 selects frame3Color.
  anim->frame1Color = {0.1f, 0, 0, 1};
  anim->frame2Color = {0.2f, 0, 0, 1};
  anim->frame3Color = {0.3f, 0, 0, 1};
  anim->frame4Color = {0.4f, 0, 0, 1};
  const std::array<engine::Color, 4> want{anim->frame1Color, anim->frame2Color, anim->frame3Color, anim->frame4Color};
  for (int quart : {2, 3, 0, 1}) {  // current quarter = index + 1
    rhythm->rhythmCurrentQuart = quart;
    runtime.Frame(0.01f);
    EXPECT_EQ(text.style.color, want[static_cast<std::size_t>(quart)]) << quart;
  }
  anim->ResetColor();
  EXPECT_EQ(text.style.color, engine::Color::white());
}

TEST(RotatingUI, TurnsAtItsSpeed) {
  engine::Runtime runtime;
  engine::Widget spinner;
  auto* r = engine::GameObject::Create("Spinner")->AddComponent<RotatingUI>();
  r->target = &spinner;
  // Four frames of 0.5 s make 2 s, so 20 degrees means a default speed of 10 degrees per second.
  runtime.RunFrames(4, 0.5f);
  EXPECT_FLOAT_EQ(spinner.rect.rotation, 20.0f);
}

TEST(AnimatedUI, TintsTheInnerImagesAndHidesAfterItsTime) {
  engine::Runtime runtime;
  engine::Widget root;
  // Adopt takes ownership and the raw pointers only observe, so root must outlive their use. Bind
  // picks the outer image as the wrapper and hides it.
  auto* wrapper = static_cast<engine::Image*>(root.Adopt(std::make_unique<engine::Image>("Banner")));
  auto* inner = static_cast<engine::Image*>(wrapper->Adopt(std::make_unique<engine::Image>("Icon")));
  auto* ui = engine::GameObject::Create("Banner")->AddComponent<AnimatedUI>();
  ui->Bind(root);
  EXPECT_EQ(ui->wrapper, wrapper);
  EXPECT_FALSE(wrapper->activeSelf());
  const engine::Color red{1, 0, 0, 1};
  ui->ShowFor(1.0f, red);
  EXPECT_TRUE(wrapper->activeSelf());
  EXPECT_EQ(inner->color, red);
  EXPECT_EQ(wrapper->color, engine::Color::white());
  // Nine frames reach 0.9 s and two more reach 1.1 s, which avoids checking at exactly 1.0 s,
  // where summed float steps could fall on either side.
  runtime.RunFrames(9, 0.1f);
  EXPECT_TRUE(wrapper->activeSelf());
  runtime.RunFrames(2, 0.1f);
  EXPECT_FALSE(wrapper->activeSelf());
  ui->Show(true);
  ui->HidePlayerUI();
  EXPECT_FALSE(wrapper->activeSelf());
  EXPECT_EQ(wrapper->color, engine::Color::black());
}

TEST(MenuCharacters, PreWarmPlacesTheCharactersAlreadyUnderWay) {
  // Spawns sit at the multiples t of the first argument that lie below the second, with x = 15 -
  // 30 * t / 5. Here only t = 3 fits, giving x = -3 and a moveTime of 3. An interval of 1 gives t
  // = 1 to 4, as 5 is excluded.
  const auto defaults = PreWarmSpawns(3.0f, 5.0f, -15.0f, 15.0f);
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_FLOAT_EQ(defaults[0].x, -3.0f);
  EXPECT_FLOAT_EQ(defaults[0].moveTime, 3.0f);
  const auto four = PreWarmSpawns(1.0f, 5.0f, -15.0f, 15.0f);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_FLOAT_EQ(four[3].x, -9.0f);  // t = 4: a fifth of the way left to go
  // Multiples of 0.5 below 100 would give 199 spawns, so the result is capped at eight. An
  // interval of zero yields none.
  EXPECT_EQ(PreWarmSpawns(0.5f, 100.0f, -15.0f, 15.0f).size(), 8u);
  EXPECT_TRUE(PreWarmSpawns(0.0f, 5.0f, -15.0f, 15.0f).empty());
}

}  // namespace
}  // namespace slugrace
