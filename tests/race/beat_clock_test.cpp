/*
 * Moves a RhythmManager's clock by hand or by whole runtime frames and checks which beat events it
 * sends. The fixture subscribes to the manager's static events and keeps what arrives, so a test
 * starts some music, advances the clock and compares the lists with the counters. Tests start the
 * music before they call BeatTick, because a silent manager sends no step. The last tests look at
 * tempo, clip, volume and palette colours instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"

namespace slugrace {
namespace {

constexpr float kStep = 60.0f / 260.0f;

// The handlers capture this, so a fixture must stay where it was built. The subscriptions are
// declared last and so are destroyed first, ahead of the lists they feed.
struct BeatFixture {
  engine::Runtime runtime;
  GameSettings settings;
  RhythmManager* rhythm = nullptr;
  std::vector<int> quarts;
  std::vector<int> thirtytwoths;       // the events' arguments
  std::vector<int> thirtytwothAtEvent;  // the counter after each step
  engine::EventSubscription q, t;

  BeatFixture() {
    rhythm = engine::GameObject::Create("GameManager")->AddComponent<RhythmManager>(settings);
    for (auto* clip : {&rhythm->playClip, &rhythm->menuClip, &rhythm->creditsClip, &rhythm->drawClip})
      *clip = engine::AudioClip::Create("silence", 44100, 1, 44100);
    q = RhythmManager::OnRhythmQuartChanged.Subscribe([this](int v) { quarts.push_back(v); });
    t = RhythmManager::OnRhythmThirtytwothChanged.Subscribe([this](int v) {
      thirtytwoths.push_back(v);
      thirtytwothAtEvent.push_back(rhythm->rhythmCurrentThirtytwoth);
    });
  }
  // The clock just past the n-th step after a start at 0.
  void StepTo(int n) { rhythm->BeatTick(static_cast<float>(n) * kStep + 1e-4f); }
};

TEST(BeatClock, ARaceStartCountsThirtySecondsWithTheQuarterCascade) {
  BeatFixture f;
  f.rhythm->PlayRaceMusic(true);
  EXPECT_EQ(f.settings.songBPM, 260);
  EXPECT_FLOAT_EQ(f.rhythm->targetBeatTime, kStep);
  EXPECT_EQ(f.quarts, (std::vector<int>{1}));
  f.StepTo(1);
  // The step that makes the thirty-second 2 carries the sixteenth before it (1) mod 4.
  ASSERT_EQ(f.thirtytwoths.size(), 1u);
  EXPECT_EQ(f.thirtytwoths[0], 1);
  EXPECT_EQ(f.rhythm->rhythmCurrentThirtytwoth, 2);

  std::vector<std::pair<int, int>> quartAt;  // (thirty-second, quarter) of each quarter event
  engine::EventSubscription s = RhythmManager::OnRhythmQuartChanged.Subscribe(
      [&](int v) { quartAt.push_back({f.rhythm->rhythmCurrentThirtytwoth, v}); });
  // The counter starts at 1 and reads n + 1 after step n: 16 at step 15, 24 at 23, 32 at 31, and 8
  // again at step 39, after the wrap.
  for (int n = 2; n <= 40; ++n) f.StepTo(n);
  // The quarter computed at 8 is 1, unchanged: the first event is 2 at 16; then 3, 4, and 1 in the next bar.
  EXPECT_EQ(quartAt, (std::vector<std::pair<int, int>>{{16, 2}, {24, 3}, {32, 4}, {8, 1}}));
  EXPECT_EQ(f.thirtytwothAtEvent.size(), 40u);
  EXPECT_EQ(f.rhythm->rhythmCurrentThirtytwoth, 9);  // 41 steps: past 32 it wraps to 1
}

TEST(BeatClock, ALongFrameTakesOneStepAndDropsTheRestSilently) {
  BeatFixture f;
  f.rhythm->PlayRaceMusic(true);
  // 1.0 s holds 4.33 steps. One event goes out, yet the last beat time moves to 4 steps, 0.923 s,
  // so the next step is due at 1.154 s and the tick at 1.001 s sends nothing.
  f.rhythm->BeatTick(1.0f);
  EXPECT_EQ(f.thirtytwoths.size(), 1u);
  EXPECT_EQ(f.rhythm->rhythmCurrentThirtytwoth, 2);
  EXPECT_NEAR(f.rhythm->lastThirtytwothBeatTime, 4.0f * kStep, 1e-5f);
  f.rhythm->BeatTick(1.0f + 1e-3f);
  EXPECT_EQ(f.thirtytwoths.size(), 1u);
}

TEST(BeatClock, TwoStepsBehindAreTakenOnePerFrame) {
  BeatFixture f;
  f.rhythm->PlayRaceMusic(true);
  // Here nothing is dropped, unlike the four-step gap above: the first call takes one step, the
  // second the other, and the third finds only half a step left.
  f.rhythm->BeatTick(2.5f * kStep);
  f.rhythm->BeatTick(2.5f * kStep);
  f.rhythm->BeatTick(2.5f * kStep);
  EXPECT_EQ(f.thirtytwoths.size(), 2u);
}

TEST(BeatClock, TheBeatFollowsTheScaledClockAndTheMusicPitchTheTimeScale) {
  struct Case {
    float timeScale;
    std::size_t steps;
  };
  // Two real seconds hold 2 / 0.2308 = 8.67 steps, so 8 whole ones. At scale 0.3 the clock moves
  // 0.6 s, which holds 2.6, so 2.
  for (const Case c : {Case{1.0f, 8u}, Case{0.3f, 2u}, Case{0.0f, 0u}}) {
    BeatFixture f;
    f.rhythm->PlayRaceMusic(true);
    engine::Time::SetTimeScale(c.timeScale);
    f.rhythm->ChangeTimeScale();
    EXPECT_FLOAT_EQ(f.rhythm->levelMusic.pitch(), c.timeScale);
    f.runtime.RunFrames(120, 1.0f / 60.0f);  // 2 s of real time
    EXPECT_EQ(f.thirtytwoths.size(), c.steps) << "time scale " << c.timeScale;
  }
}

TEST(BeatClock, NoStepWhileOffDrawingOrSilent) {
  BeatFixture f;
  f.rhythm->PlayRaceMusic(true);
  f.rhythm->PlayDrawMusic(true);
  f.StepTo(1);
  EXPECT_TRUE(f.thirtytwoths.empty());
  f.rhythm->PlayDrawMusic(false);  // the clip is unloaded: nothing plays
  f.StepTo(2);
  EXPECT_TRUE(f.thirtytwoths.empty());
  f.rhythm->PlayRaceMusic(true);
  f.rhythm->Silence();
  EXPECT_FALSE(f.rhythm->BeatClockOn());
  f.StepTo(3);
  EXPECT_TRUE(f.thirtytwoths.empty());
  EXPECT_FALSE(f.rhythm->IsPlayingRaceMusic());
}

TEST(BeatClock, MusicCallsSetTheTempoAndTheLoadedClip) {
  BeatFixture f;
  f.settings.menuBPM_Multiplier = 2;
  f.rhythm->PlayMenuMusic(true, 0.5f);
  EXPECT_EQ(f.settings.songBPM, 216);
  EXPECT_TRUE(f.rhythm->IsPlayingMenuMusic());
  EXPECT_NEAR(f.rhythm->levelMusic.time(), 0.5f, 1e-4f);
  f.rhythm->PlayCreditsMusic(true, 0.0f);
  EXPECT_EQ(f.settings.songBPM, 200);
  EXPECT_FALSE(f.rhythm->IsPlayingMenuMusic());
  // IsPlayingRaceMusic goes by the loaded clip, not by the sound, so it stays true after a stop.
  f.rhythm->PlayRaceMusic(false);  // stopped, still loaded
  EXPECT_TRUE(f.rhythm->IsPlayingRaceMusic());
  EXPECT_FALSE(f.rhythm->levelMusic.isPlaying());
  EXPECT_FLOAT_EQ(f.rhythm->levelMusic.volume(), 0.75f);
  f.rhythm->SetMusicFilters(5000.0f, 5.0f, 0.4f);
  EXPECT_TRUE(f.rhythm->levelMusic.highPass().enabled);
  EXPECT_FLOAT_EQ(f.rhythm->levelMusic.volume(), 0.4f);
  f.rhythm->DisableMusicFilters();
  EXPECT_FALSE(f.rhythm->levelMusic.highPass().enabled);
  EXPECT_FLOAT_EQ(f.rhythm->levelMusic.volume(), 1.0f);
}

TEST(BeatClock, PullsFoldTheirStepsIntoTheFourBeats) {
  BeatFixture f;
  const auto& palette = GameData::GetColors();
  ASSERT_GE(palette.size(), 4u);
  f.rhythm->rhythmCurrentThirtytwoth = 1;
  // The pull gives the counter mod 4, plus 1: 1 becomes 2 and 32 becomes 0 + 1 = 1.
  // GetCurrentQuart adds its 1 without folding, hence the 5 below.
  EXPECT_EQ(f.rhythm->GetCurrentThirtytwothQuart(), 2);
  f.rhythm->rhythmCurrentThirtytwoth = 32;
  EXPECT_EQ(f.rhythm->GetCurrentThirtytwothQuart(), 1);
  f.rhythm->rhythmCurrentQuart = 4;
  EXPECT_EQ(f.rhythm->GetCurrentQuart(), 5);

  // Numbers above 4 wrap round, while 0 and -3 take the first entry and never index below zero.
  const std::vector<std::pair<int, std::size_t>> folds = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0},
                                                          {8, 3}, {9, 0}, {0, 0}, {-3, 0}};
  for (const auto& [quart, entry] : folds) EXPECT_EQ(f.rhythm->GetQuartColor(quart), palette[entry].color) << quart;

  // Off: white whatever the counters hold.
  EXPECT_EQ(f.rhythm->GetCurrentQuarColor(3), (engine::Color{1, 1, 1, 1}));
  f.rhythm->PlayRaceMusic(true);
  f.rhythm->rhythmCurrentQuart = 4;
  EXPECT_EQ(f.rhythm->GetCurrentQuarColor(3), palette[2].color);  // 7 folds to 3
}

}  // namespace
}  // namespace slugrace
