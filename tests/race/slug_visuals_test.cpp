/*
 * Checks what a race slug shows: sweat, gauges, the name marker, trailing body parts, frame
 * animations and the head's collider outlines. The tests set inputs by hand and read back the
 * renderer, widget, transform or collider, and sprites carry a number in their rectangle so that a
 * frame can be recognised without an image. Animators are mostly stepped directly; frames are run
 * only where following or the beat clock is under test. The beat tests share a fixture whose
 * RhythmManager supplies the step that the four-frame animations show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "race/FourFrameAnimations.h"
#include "race/RhythmManager.h"
#include "race/SlugRaceView.h"
#include "race/SlugVisuals.h"

namespace slugrace {
namespace {

using engine::Vector3;

// Sprites told apart by their rectangle's x.
engine::Sprite Tagged(int x) {
  engine::Sprite s;
  s.rect = {x, 0, 1, 1};
  return s;
}
int TagOf(const engine::Sprite& s) { return s.rect.x; }

// Builds an animator whose frames are tagged 0 to frames - 1, so a sprite's tag equals its index
// in the list. The tests read its spriteRenderer without setting it, so the object gets a renderer
// first.
FramesAnimator* Animator(const std::string& name, int frames) {
  engine::GameObject* o = engine::GameObject::Create(name);
  o->AddComponent<engine::SpriteRenderer>();
  FramesAnimator* a = o->AddComponent<FramesAnimator>();
  for (int i = 0; i < frames; ++i) a->frames.push_back(Tagged(i));
  return a;
}

TEST(SweatingHandler, StateFollowsTheNormalisedStaminaAtItsThresholds) {
  // Medium sweat includes both of its limits, 0.3 and 0.15, while 0.45 itself already counts as
  // little sweat. Values below zero stay in the heaviest state.
  const std::vector<std::pair<float, SweatState>> cases = {
      {0.451f, SweatState::NoSweat},  {0.45f, SweatState::LittleSweat}, {0.3f, SweatState::MediumSweat},
      {0.15f, SweatState::MediumSweat}, {0.149f, SweatState::LotOfSweat}, {-1.0f, SweatState::LotOfSweat}};
  for (const auto& [v, state] : cases) EXPECT_EQ(SweatingHandler::StateFromNormStamina(v, 0.45f, 0.3f, 0.15f), state) << v;
}

TEST(SweatingHandler, ShowsOnlyTheCurrentLevelAndSharesItsFrame) {
  engine::Runtime runtime;
  SweatingHandler* sweat = engine::GameObject::Create("Sweat")->AddComponent<SweatingHandler>();
  sweat->swaetLvl1Animator = Animator("1", 6);
  sweat->swaetLvl2Animator = Animator("2", 6);
  sweat->swaetLvl3Animator = Animator("3", 6);
  // Starts with every level hidden, so a level seen later was shown by the state change.
  for (FramesAnimator* a : {sweat->swaetLvl1Animator, sweat->swaetLvl2Animator, sweat->swaetLvl3Animator}) a->HideSprite();
  sweat->OnStaminaNormalizedValueUpdate(0.1f);
  EXPECT_TRUE(sweat->swaetLvl3Animator->Visible());
  EXPECT_FALSE(sweat->swaetLvl1Animator->Visible());
  sweat->OnStaminaNormalizedValueUpdate(0.9f);  // straight to none
  EXPECT_EQ(sweat->currentState, SweatState::NoSweat);
  EXPECT_FALSE(sweat->swaetLvl3Animator->Visible());
  EXPECT_FALSE(sweat->swaetLvl2Animator->Visible());
  EXPECT_FALSE(sweat->swaetLvl1Animator->Visible());
  // The index is shared by the levels: 7 steps over 6 frames give 1, and level 2 holds that frame
  // although it is hidden. A level that appears later therefore joins the running cycle.
  for (int i = 0; i < 7; ++i) sweat->SetNextFrame();  // six frames: 7 steps land on 1
  EXPECT_EQ(sweat->currentindex, 1);
  EXPECT_EQ(TagOf(sweat->swaetLvl2Animator->spriteRenderer->sprite), 1);
}

TEST(SlugStatsUI, GaugesFollowStaminaAndSpeed) {
  engine::Runtime runtime;
  SlugStatsUI* ui = engine::GameObject::Create("Stats")->AddComponent<SlugStatsUI>();
  // 80 is the full stamina, so 40 reads as 0.5 below, and values outside 0 to 80 are clamped. The
  // starting fill is slightly narrower than the 240 wide bar.
  ui->InitSlugStatsUI(80, 0.6f);
  EXPECT_EQ(ui->speedMultipler, "0.60");
  EXPECT_EQ(ui->slugSpeed, "0");
  EXPECT_FLOAT_EQ(ui->staminaBarWidth, 240.0f);
  EXPECT_FLOAT_EQ(ui->staminaFillWidth, 240.0f - 240.0f * 0.04166f);
  EXPECT_EQ(ui->staminaFillColor, ui->staminaNeutralColor);

  struct Case {
    int stamina;
    StaminaConsumptionLevel level;
    float value, needle;
    engine::Color color;
  };
  // The needle depends on the consumption level and not on the amount of stamina. High comes last
  // on purpose for the check after the loop, which expects its colour to remain.
  const std::vector<Case> cases = {
      {100, StaminaConsumptionLevel::Recharging, 1.0f, -130.0f, ui->staminaRefillColor},
      {40, StaminaConsumptionLevel::NoConsume, 0.5f, -130.0f, ui->staminaNeutralColor},
      {20, StaminaConsumptionLevel::Low, 0.25f, 85.0f, ui->staminaLowConsumeColor},
      {-5, StaminaConsumptionLevel::Medium, 0.0f, 0.0f, ui->staminaMediumConsumeColor},
      {80, StaminaConsumptionLevel::High, 1.0f, -85.0f, ui->staminaHeavyConsumeColor},
  };
  for (const Case& c : cases) {
    ui->SetStamina(c.stamina, c.level);
    EXPECT_FLOAT_EQ(ui->staminaSliderValue, c.value);
    EXPECT_FLOAT_EQ(ui->staminaNeedleAngle, c.needle);
    EXPECT_EQ(ui->staminaFillColor, c.color);
  }
  // A level outside the enum keeps the previous colour but sends the needle to -130, the same
  // angle as no consumption.
  ui->SetStamina(10, static_cast<StaminaConsumptionLevel>(9));
  EXPECT_EQ(ui->staminaFillColor, ui->staminaHeavyConsumeColor);  // unchanged
  EXPECT_FLOAT_EQ(ui->staminaNeedleAngle, -130.0f);

  const float cap = 7.0f;
  ui->SetSpeed(0.0f, 1.25f, cap);
  EXPECT_FLOAT_EQ(ui->speedNeedleAngle, 100.0f);
  EXPECT_EQ(ui->speedMultipler, "1.25");
  // The needle runs from 100 at rest to -100 at 1.6 times the cap, so 0.8 times the cap is the
  // middle, 0. The printed speed is ten times the value: 7 * 0.8 = 5.6 shows as 56.
  ui->SetSpeed(cap * 1.6f, 1.0f, cap);
  EXPECT_FLOAT_EQ(ui->speedNeedleAngle, -100.0f);
  ui->SetSpeed(cap * 0.8f, 1.0f, cap);
  EXPECT_FLOAT_EQ(ui->speedNeedleAngle, 0.0f);
  EXPECT_EQ(ui->slugSpeed, "56");

  // The widgets show what the gauges hold.
  engine::Slider slider;
  engine::Image fill;
  engine::Widget needle, root;
  engine::Text speed;
  // No widget was attached until now, so the calls above worked on the fields alone. From here
  // each setter must also pass its result on to the widgets.
  ui->root = &root;
  ui->staminaSlider = &slider;
  ui->staminaSliderImage = &fill;
  ui->speedometerRotatorTransform = &needle;
  ui->slugSpeedText = &speed;
  ui->SetStamina(40, StaminaConsumptionLevel::Low);
  ui->SetSpeed(cap * 1.6f, 1.0f, cap);
  EXPECT_FLOAT_EQ(slider.value(), 0.5f);
  EXPECT_EQ(fill.color, ui->staminaLowConsumeColor);
  EXPECT_FLOAT_EQ(needle.rect.rotation, -100.0f);
  EXPECT_EQ(speed.text, "112");
  ui->HideUI();
  EXPECT_FALSE(root.activeSelf());
}

TEST(SlugMarker, NameSizeGrowsWithTheRankingSize) {
  GameSettings s;
  // The size runs from 25 to 50 and the fraction is dropped: 0.3 gives 32.5 and so 32, and 0.1
  // gives 27.5 and so 27, where rounding would give 28.
  const std::vector<std::pair<float, int>> cases = {{0.0f, 25}, {1.0f, 50}, {0.3f, 32}, {0.7f, 42}, {0.1f, 27}};
  for (const auto& [k, size] : cases) EXPECT_EQ(SlugMarker::NameSize(s, k), size) << k;

  engine::Runtime runtime;
  engine::GameObject* followed = engine::GameObject::Create("Followed");
  engine::GameObject* m = engine::GameObject::Create("Marker");
  auto* text = m->AddComponent<engine::TextRenderer>();
  auto* marker = m->AddComponent<SlugMarker>();
  marker->text = text;
  marker->Set(followed->transform(), "ANNA", {1, 0, 0, 1}, 0.7f, s);
  EXPECT_EQ(text->text, "ANNA");
  EXPECT_EQ(marker->FontSize(), 42);
  followed->transform()->SetPosition({3, 4, 0});
  // The marker catches up with the followed transform during a frame, so the move has to come
  // before this one.
  runtime.Frame(0.02f);
  EXPECT_EQ(m->transform()->position(), Vector3(3, 4, 0) + marker->offset);
}

TEST(SlugPart, TrailsTheSegmentAheadAndFreezesAtTimeScaleZero) {
  engine::Runtime runtime;
  engine::GameObject* head = engine::GameObject::Create("Head");
  SlugPart* part = engine::GameObject::Create("Torso")->AddComponent<SlugPart>();
  part->toFollow = head->transform();
  part->distance = 0.5f;
  // The argument is the direction the slug faces: with the head at the origin, the part lands half
  // a unit behind it at (-0.5, 0, 0). The angle of -90 turns a sprite that points up at rest
  // towards +x.
  part->ForcePosition({1, 0, 0});
  EXPECT_EQ(part->transform()->position(), Vector3(-0.5f, 0, 0));
  EXPECT_NEAR(part->transform()->eulerAngles().z, -90.0f, 1e-4f);

  head->transform()->SetPosition({0, 2, 0});
  engine::Time::SetTimeScale(0.0f);
  part->OnUpdate();
  EXPECT_EQ(part->transform()->position(), Vector3(-0.5f, 0, 0));
  // Time scale is global, so it is restored both for the next update and for the tests that
  // follow.
  engine::Time::SetTimeScale(1.0f);
  part->OnUpdate();
  const Vector3 p = part->transform()->position();
  EXPECT_NEAR((Vector3(0, 2, 0) - p).magnitude(), 0.5f, 1e-5f);
  // The saved pose must survive an update that drags the part towards a far away head, and Restore
  // must bring it back.
  part->SaveReplayData();
  head->transform()->SetPosition({5, 5, 0});
  part->OnUpdate();
  part->RestoreReplayData();
  EXPECT_NEAR(part->transform()->position().x, p.x, 1e-6f);
  EXPECT_NEAR(part->transform()->position().y, p.y, 1e-6f);
  part->sortOrder = 3;
  part->thisSprite = part->gameObject()->AddComponent<engine::SpriteRenderer>();
  // The result is 1003 * 10 + 3. A part's own order from 0 to 9 therefore stays inside the band of
  // its base order, while 10 or more would run into the next band.
  part->SetSortOrder(1003);
  EXPECT_EQ(part->thisSprite->sortingOrder, 10033);
}

TEST(FourFrame, StepsWrapIntoFourFrames) {
  // Only steps above 4 wrap, so 9 comes round twice to 1, while zero and negative steps pass
  // through unchanged. FourFrameOf then turns those into frame 1.
  const std::vector<std::pair<int, int>> wraps = {{5, 1}, {8, 4}, {9, 1}, {4, 4}, {0, 0}, {-2, -2}};
  for (const auto& [step, wrapped] : wraps) EXPECT_EQ(FourFrameWrap(step), wrapped) << step;
  const std::vector<std::pair<int, int>> frames = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 1}, {-1, 1}};
  for (const auto& [step, frame] : frames) EXPECT_EQ(FourFrameOf(step), frame) << step;
}

// The members are built before the constructor body runs, so the runtime and settings exist when
// the RhythmManager is created. The silent one second clip gives PlayRaceMusic something to play.
struct BeatAnimFixture {
  engine::Runtime runtime;
  GameSettings settings;
  RhythmManager* rhythm = nullptr;
  BeatAnimFixture() {
    rhythm = engine::GameObject::Create("GameManager")->AddComponent<RhythmManager>(settings);
    rhythm->playClip = engine::AudioClip::Create("silence", 44100, 1, 44100);
  }
};

TEST(FourFrame, BeatLockedFramesCompleteOncePerCycle) {
  BeatAnimFixture f;
  engine::GameObject* o = engine::GameObject::Create("Coin");
  o->AddComponent<engine::SpriteRenderer>();
  auto* anim = o->AddComponent<FourFramesAnimations>();
  for (int i = 0; i < 4; ++i) anim->frames[static_cast<std::size_t>(i)] = Tagged(i + 1);
  int completes = 0;
  anim->OnAnimationComplete.Add([&](FourFramesAnimations*) { ++completes; });

  // Offset 3 with the step at 2 wraps to 1: frame 1 and a completed cycle.
  anim->animationRhythmOffset = 3;
  f.rhythm->rhythmCurrentThirtytwoth = 1;  // step 2
  // A remembered step of -1 matches no real one, so the next Step has to refresh the sprite. The
  // second Step below finds the step unchanged and must not report the cycle again.
  anim->currentSpriteQuart = -1;
  anim->Step();
  EXPECT_EQ(TagOf(anim->renderer2D->sprite), 1);
  EXPECT_EQ(completes, 1);
  anim->Step();
  EXPECT_EQ(completes, 1);
  // An offset that makes the step 0 shows frame 1 without the event.
  anim->animationRhythmOffset = -2;
  // The step is 2 - 2 = 0. Frame 1 is on show as before, so only the count tells this apart from a
  // completed cycle.
  anim->Step();
  EXPECT_EQ(TagOf(anim->renderer2D->sprite), 1);
  EXPECT_EQ(completes, 1);

  // Running with the beat clock: one completion per four thirty-second steps.
  anim->animationRhythmOffset = 0;
  f.rhythm->PlayRaceMusic(true);
  // Drops the completion counted above, so that only those made by the beat clock remain.
  completes = 0;
  f.runtime.RunFrames(60 * 4, 1.0f / 60.0f);  // 4 s: 17 steps, back to frame 1 at 4, 8, 12, 16
  EXPECT_EQ(completes, 4);
}

TEST(FourFrame, ColoursWithOwnColoursTakeTheOffsetTwice) {
  BeatAnimFixture f;
  engine::GameObject* o = engine::GameObject::Create("Deco");
  o->AddComponent<engine::SpriteRenderer>();
  auto* colors = o->AddComponent<FourFrameColors>();
  colors->useBaseColors = false;
  colors->frameColors = {engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1}, engine::Color{0, 0, 1, 1},
                         engine::Color{1, 1, 0, 1}};
  f.rhythm->rhythmCurrentQuart = 1;  // quarter step 2
  // The step is 2 here. Offset 1 gives 2 + 1 + 1 = 4, which is index 3; offset 2 gives 2 + 2 + 2 =
  // 6, which wraps to 2 and is index 1. Applying the offset once would pick indexes 2 and 3
  // instead.
  const std::vector<std::pair<int, std::size_t>> cases = {{1, 3}, {2, 1}};
  for (const auto& [offset, color] : cases) {
    colors->colorRhythmOffset = offset;
    colors->currentColorQuart = -1;
    colors->Step();
    EXPECT_EQ(colors->renderer2D->color, colors->frameColors[color]) << offset;
  }
}

TEST(FramesAnimator, AnIndexBeyondTheListShowsTheFirstFrame) {
  engine::Runtime runtime;
  FramesAnimator* a = Animator("fx", 3);
  a->SetFrame(2);
  EXPECT_EQ(TagOf(a->spriteRenderer->sprite), 2);
  // An index past the end goes to 0 and is not wrapped, which would give 7 % 3 = 1.
  a->SetFrame(7);
  EXPECT_EQ(a->currentindex, 0);
  EXPECT_EQ(TagOf(a->spriteRenderer->sprite), 0);
  a->SetFrame(2);
  a->SetNextFrame();
  EXPECT_EQ(a->currentindex, 0);
}

TEST(FourFrameSlugAnimator, SpeedZeroFreezesTheBodyWhileEffectsGoOn) {
  engine::Runtime runtime;
  engine::GameObject* o = engine::GameObject::Create("Slug");
  auto* head = o->AddComponent<engine::SpriteRenderer>();
  FramesAnimator* dirt = Animator("dirt", 6);
  auto* anim = o->AddComponent<FourFrameSlugAnimator>();
  anim->headSpriteRenderer = head;
  anim->dirtAnimator = dirt;
  SlugSkinSprites skin;
  for (int i = 0; i < 4; ++i) {
    // Running frames are tagged 1 to 4 and screaming frames 11 to 14, so one tag tells both the
    // set and the position in it.
    skin.headRunning[static_cast<std::size_t>(i)] = Tagged(i + 1);
    skin.headScreaming[static_cast<std::size_t>(i)] = Tagged(i + 11);
  }
  anim->SetSkin(skin);
  anim->StartAnimations(true);
  anim->SetOffroad(true);
  EXPECT_TRUE(dirt->Visible());
  anim->Advance(0.21f);
  EXPECT_EQ(TagOf(head->sprite), 2);
  anim->SetScreaming(true);
  // The position carries over when the set changes: the third frame is due, and it comes from the
  // screaming set as 13.
  anim->Advance(0.2f);
  EXPECT_EQ(TagOf(head->sprite), 13);

  anim->SetAnimationSpeed(0.0f);
  const int dirtFrame = dirt->currentindex;
  // One second passes with the body held still. The dirt loops over six frames, so a changed
  // duration could bring it back to the same index and fail the check below.
  for (int i = 0; i < 10; ++i) anim->Advance(0.1f);
  EXPECT_EQ(TagOf(head->sprite), 13);
  EXPECT_NE(dirt->currentindex, dirtFrame);

  // Off-road and stopped: no dirt until it moves again.
  anim->SetIsNotMoving(true);
  EXPECT_FALSE(dirt->Visible());
  anim->SetOffroad(true);
  EXPECT_FALSE(dirt->Visible());
  // Off-road is remembered while the slug stands still, so moving again shows the dirt without
  // another SetOffroad.
  anim->SetIsNotMoving(false);
  EXPECT_TRUE(dirt->Visible());
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// The head collider takes the running outlines with the skin and swaps to the screaming ones
// while the slug screams.
TEST(SlugHeadCollider, OutlinesFollowTheScream) {
  engine::Runtime runtime;
  GameSettings settings;
  engine::GameObject* container = engine::GameObject::Create("Slugs");
  SlugRaceView view(settings, nullptr, container->transform(), "ANNA");
  SlugData slug;
  auto head = std::make_shared<SlugHeadData>();
  head->runnigHeadCollider = {{{{0.2f, 0}, {0, 0.2f}, {-0.2f, 0}}}};
  // Two outlines here against one for running, so the path count has to grow and shrink again; a
  // path left over from the scream would be noticed.
  head->screamingHeadCollider = {{{{0.3f, 0}, {0, 0.3f}, {-0.3f, 0}}}, {{{0, -0.1f}, {0.1f, -0.2f}, {-0.1f, -0.2f}}}};
  slug.slugHeadSkin = head;
  view.SetLook(engine::Color::white(), slug);
  // Fetched once and used to the end, so the outlines must change inside this same collider.
  engine::Collider2D* collider = view.animator()->headAdvancedCollider;
  ASSERT_NE(collider, nullptr);
  auto expectOutlines = [&](const std::vector<PolygonColliderPoints>& want, const char* when) {
    // A failed ASSERT leaves only this lambda, which is enough to keep GetPath from being asked
    // for an outline that does not exist.
    ASSERT_EQ(collider->pathCount(), want.size()) << when;
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(collider->GetPath(i), engine::Path(want[i].points.begin(), want[i].points.end())) << when;
  };
  expectOutlines(head->runnigHeadCollider, "with the skin");
  view.SetScreaming(true);
  expectOutlines(head->screamingHeadCollider, "screaming");
  view.SetScreaming(false);
  expectOutlines(head->runnigHeadCollider, "after the scream");
}

}  // namespace
}  // namespace slugrace
