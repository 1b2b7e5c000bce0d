/*
 * Plays the music and turns its tempo into beat counters that visuals can follow. Starting menu,
 * credits or race music picks the clip, writes the shared songBPM and derives targetBeatTime, the
 * seconds per step. Update then hands the game clock to BeatTick, which advances the counters by
 * at most one step a frame and raises the static events. A targetBeatTime of -1 means the clock is
 * off, and the draw flag or a silent source also holds it still.
 */
#include "race/RhythmManager.h"

#include <cmath>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundAssets.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "model/GameData.h"

namespace slugrace {

engine::Event<int> RhythmManager::OnRhythmQuartChanged;
engine::Event<int> RhythmManager::OnRhythmThirtytwothChanged;

namespace {
// The first manager constructed takes this slot and later ones leave it alone; the destructor
// clears it only if it holds that same object.
RhythmManager* gInstance = nullptr;

// Quarter steps above 4 come back into 1..4.
int FoldQuart(int v) {
  // 5 gives ceil(0.25) = 1 and folds to 1, 8 gives ceil(1) = 1 and folds to 4, 9 gives ceil(1.25)
  // = 2 and folds to 1. Values of 4 or less, zero and negatives included, pass unchanged.
  if (v > 4) v -= 4 * static_cast<int>(std::ceil(static_cast<float>(v - 4) / 4.0f));
  return v;
}
}  // namespace

RhythmManager::RhythmManager(GameSettings& settings) : settings_(settings) {
  if (!gInstance) gInstance = this;
}

RhythmManager::~RhythmManager() {
  if (gInstance == this) gInstance = nullptr;
}

RhythmManager* RhythmManager::Instance() { return gInstance; }

float RhythmManager::Now() { return engine::Time::time(); }

void RhythmManager::Awake() {
  // Without a positive tempo the time stays at -1, so the clock is off until a Play method sets
  // it.
  if (settings_.songBPM > 0) targetBeatTime = 60.0f / static_cast<float>(settings_.songBPM);
  levelMusic.SetLoop(true);
}

void RhythmManager::OnEnable() {
  // The callback captures this, so the subscription is kept in a member and dropped in OnDisable.
  configurationSubscription_ =
      engine::AudioOutput::OnConfigurationChanged().Subscribe([this](bool changed) { OnAudioConfigurationChanged(changed); });
}

void RhythmManager::OnDisable() { configurationSubscription_ = {}; }

// Fills the clip slot on first use and puts the clip on the source. A failed load is logged and
// leaves the slot empty, so the next call tries again. loaded_ records what was asked for, even if
// the clip is missing.
void RhythmManager::Load(Loaded which) {
  engine::AudioClipPtr* slot = nullptr;
  const char* path = "";
  switch (which) {
    case Loaded::Draw: slot = &drawClip; path = "sounds/music/drawing.ogg"; break;
    case Loaded::Race: slot = &playClip; path = "sounds/music/race.ogg"; break;
    case Loaded::Menu: slot = &menuClip; path = "sounds/music/menu.ogg"; break;
    case Loaded::Credits: slot = &creditsClip; path = "sounds/music/credits.ogg"; break;
    case Loaded::None: break;
  }
  if (slot && !*slot) {
    std::string error;
    *slot = engine::LoadSoundAsset(path, &error);
    if (!*slot) engine::Log::Warning("Music not loaded: " + error);
  }
  loaded_ = which;
  levelMusic.SetClip(slot ? *slot : nullptr);
}

void RhythmManager::PlayMenuMusic(bool state, float time) {
  // Restarting the reference time puts the first step one full targetBeatTime after this call.
  lastThirtytwothBeatTime = Now();
  Load(Loaded::Menu);
  if (state) {
    levelMusic.Play();
    settings_.songBPM = menuBpm * settings_.menuBPM_Multiplier;
    targetBeatTime = 60.0f / static_cast<float>(settings_.songBPM);
    levelMusic.SetTime(time);
  } else {
    // The source is emptied as well as stopped, and loaded_ goes back to None so
    // IsPlayingMenuMusic turns false. BeatTick rests because nothing is playing.
    levelMusic.Stop();
    levelMusic.SetClip(nullptr);
    loaded_ = Loaded::None;
  }
}

void RhythmManager::PlayCreditsMusic(bool state, float time) {
  lastThirtytwothBeatTime = Now();
  Load(Loaded::Credits);
  if (state) {
    levelMusic.Play();
    settings_.songBPM = creditsBpm;
    // At the default 200 this is a step every 0.3 s.
    targetBeatTime = 60.0f / static_cast<float>(settings_.songBPM);
    levelMusic.SetTime(time);
  } else {
    levelMusic.Stop();
    levelMusic.SetClip(nullptr);
    loaded_ = Loaded::None;
  }
}

void RhythmManager::PlayRaceMusic(bool state) {
  levelMusic.SetVolume(settings_.raceMusicVolume);
  lastThirtytwothBeatTime = Now();
  Load(Loaded::Race);
  if (!state) {
    // Unlike the menu and credits, stopping here keeps the race clip on the source and loaded_ at
    // Race.
    levelMusic.Stop();
    return;
  }
  levelMusic.SetTime(0.0f);
  levelMusic.Play();
  settings_.songBPM = raceBpm * settings_.gameBPM_Multiplier;
  targetBeatTime = 60.0f / static_cast<float>(settings_.songBPM);
  // The counters start over with the track. BeatTick reports a quarter only when it changes, so
  // the first one has to be announced here by hand.
  rhythmCurrentThirtytwoth = rhythmCurrentSixteenth = rhythmCurrentEight = rhythmCurrentQuart = 1;
  OnRhythmQuartChanged.Invoke(1);
}

void RhythmManager::PlayDrawMusic(bool state) {
  // While this is set BeatTick does nothing, so the draw must be ended with false before the beat
  // can run. End it before starting other music: the false call puts the draw clip on the source,
  // then stops and empties it.
  drawing = state;
  Load(Loaded::Draw);
  levelMusic.SetTime(0.0f);
  if (state) {
    levelMusic.Play();
  } else {
    levelMusic.Stop();
    levelMusic.SetClip(nullptr);
    loaded_ = Loaded::None;
  }
}

void RhythmManager::Silence() {
  // -1 is the value BeatClockOn and BeatTick test for; the next start of menu, credits or race
  // music replaces it.
  targetBeatTime = -1.0f;
  levelMusic.Stop();
  levelMusic.SetClip(nullptr);
  loaded_ = Loaded::None;
}

void RhythmManager::ChangeTimeScale() { levelMusic.SetPitch(engine::Time::timeScale()); }

void RhythmManager::SetMusicFilters(float cutOffFrequency, float highpassResonance, float volume) {
  levelMusic.SetHighPass(true, cutOffFrequency, highpassResonance);
  levelMusic.SetVolume(volume);
}

void RhythmManager::DisableMusicFilters() {
  // The current cutoff and resonance are read back and passed on, so switching the filter off
  // doesn't alter its settings.
  const engine::HighPassFilter f = levelMusic.highPass();
  levelMusic.SetHighPass(false, f.cutoffFrequency, f.resonance);
  levelMusic.SetVolume(1.0f);
}

engine::Color RhythmManager::GetQuartColor(int quart) const {
  quart = FoldQuart(quart);
  // Quarters 1 to 4 use entries 0 to 3. Anything below 1 takes entry 0, and a colour list that is
  // too short gives white.
  const int entry = quart >= 1 && quart <= 4 ? quart - 1 : 0;
  const auto& colors = GameData::GetColors();
  if (entry >= static_cast<int>(colors.size())) return engine::Color::white();
  return colors[static_cast<std::size_t>(entry)].color;
}

engine::Color RhythmManager::GetCurrentQuarColor(int offset) const {
  if (!BeatClockOn()) return engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
  // With the current quarter at 3, an offset of 2 gives 5, which folds to 1.
  return GetQuartColor(FoldQuart(rhythmCurrentQuart + offset));
}

void RhythmManager::Update() { BeatTick(Now()); }

void RhythmManager::BeatTick(float gameClock) {
  if (targetBeatTime == -1.0f || drawing || !levelMusic.isPlaying()) return;
  if (!(gameClock - lastThirtytwothBeatTime >= targetBeatTime)) return;

  // Taken before the step, so listeners get the sixteenth that was current until now, modulo 4: a
  // value from 0 to 3.
  const int sixteenthBefore = rhythmCurrentSixteenth;
  rhythmCurrentThirtytwoth += 1;
  OnRhythmThirtytwothChanged.Invoke(sixteenthBefore % 4);
  if (rhythmCurrentThirtytwoth > 32) rhythmCurrentThirtytwoth = 1;

  // Each coarser counter is half the finer one and moves only when that one is even; otherwise the
  // stored value is carried on. Count 8 gives sixteenth 4, eighth 2 and quarter 1; count 32 gives
  // 16, 8 and 4. After the wrap to 1 the quarter stays at 4 until count 8 comes round again.
  int w = rhythmCurrentThirtytwoth;
  if (w % 2 == 0) {
    w /= 2;
    rhythmCurrentSixteenth = w;
  } else {
    w = rhythmCurrentSixteenth;
  }
  if (w % 2 == 0) {
    w /= 2;
    rhythmCurrentEight = w;
  } else {
    w = rhythmCurrentEight;
  }
  if (w % 2 == 0) {
    const int q = w / 2;
    // Raised before rhythmCurrentQuart is updated, so a listener that reads the counter during the
    // event still sees the old quarter; the argument is the new one.
    if (q != rhythmCurrentQuart) OnRhythmQuartChanged.Invoke(q);
    rhythmCurrentQuart = q;
  }
  // Adding one step instead of taking the current clock carries the remainder over, so the beat
  // doesn't drift with the frame rate.
  lastThirtytwothBeatTime += targetBeatTime;

  // Far behind (a long frame): the missed steps are dropped, silently.
  const float lag = gameClock - lastThirtytwothBeatTime;
  // A smaller lag is caught up one step per frame. With a step of 0.25 s and a lag of 0.9 s,
  // floor(3.6) = 3 steps are skipped and 0.15 s remains.
  if (lag >= 3.0f * targetBeatTime)
    lastThirtytwothBeatTime += std::floor(lag / targetBeatTime) * targetBeatTime;
}

void RhythmManager::OnAudioConfigurationChanged(bool deviceWasChanged) {
  engine::Log::Info(deviceWasChanged ? "Device was changed" : "Reset was called");
  if (deviceWasChanged) {
    // Starts from the current configuration so that the reset changes nothing but the buffer size.
    engine::AudioConfiguration config = engine::AudioOutput::GetConfiguration();
    config.dspBufferSize = 64;
    engine::AudioOutput::Reset(config);
  }
  if (levelMusic.clip()) levelMusic.Play();
}

}  // namespace slugrace
