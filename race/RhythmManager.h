#pragma once
// The game's one music player and its beat clock. It plays one of four clips on one music
// source, keeps the music's pitch equal to the time scale and counts the beat in thirty-second
// steps on the scaled game clock, so the beat slows with a slow replay and stops with a photo
// finish exactly as the music does. Beat-locked visuals listen to its two static events or
// pull its counters every frame.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "model/GameSettings.h"

namespace slugrace {

enum class RhythmType : std::int32_t { Quarts = 0, Eights = 1, Sixteenths = 2, Thirtytwoth = 3 };

class RhythmManager : public engine::Component {
 public:
  // `settings` holds the shared tempo (songBPM), which every start of music rewrites.
  explicit RhythmManager(GameSettings& settings);
  ~RhythmManager() override;

  // The one on the game-flow object, if any.
  static RhythmManager* Instance();

  static engine::Event<int> OnRhythmQuartChanged;
  static engine::Event<int> OnRhythmThirtytwothChanged;

  int menuBpm = 108;
  int raceBpm = 260;
  int creditsBpm = 200;
  // The loops we ship (tools/sound) run at menu 110, race 128 and credits 120 beats a minute;
  // the clock takes one step per beat of the menu and two per beat of the race and credits.
  void UseShippedMusicTempos() {
    menuBpm = 110;
    raceBpm = 256;
    creditsBpm = 240;
  }
  // Empty clips are loaded from the content on first use.
  engine::AudioClipPtr drawClip, playClip, menuClip, creditsClip;
  engine::AudioSource levelMusic;

  void PlayMenuMusic(bool state, float time);
  void PlayCreditsMusic(bool state, float time);
  void PlayRaceMusic(bool state);
  void PlayDrawMusic(bool state);
  void Silence();
  void ChangeTimeScale();
  void SetMusicFilters(float cutOffFrequency, float highpassResonance, float volume);
  void DisableMusicFilters();
  bool IsPlayingMenuMusic() const { return loaded_ == Loaded::Menu; }
  bool IsPlayingRaceMusic() const { return loaded_ == Loaded::Race; }
  float GetSfxVolume() const { return 1.0f; }

  int GetCurrentThirtytwothQuart() const { return rhythmCurrentThirtytwoth % 4 + 1; }
  int GetCurrentQuart() const { return rhythmCurrentQuart + 1; }
  engine::Color GetQuartColor(int quart) const;
  engine::Color GetCurrentQuarColor(int offset) const;
  bool BeatClockOn() const { return targetBeatTime != -1.0f; }

  // One frame of the beat clock at the scaled game clock `gameClock`; Update passes Time::time().
  void BeatTick(float gameClock);
  // The platform's audio-configuration notice.
  void OnAudioConfigurationChanged(bool deviceWasChanged);

  float lastThirtytwothBeatTime = 0.0f;
  float targetBeatTime = -1.0f;
  int rhythmCurrentThirtytwoth = 1;
  int rhythmCurrentSixteenth = 1;
  int rhythmCurrentEight = 1;
  int rhythmCurrentQuart = 1;
  bool drawing = false;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class Loaded { None, Draw, Race, Menu, Credits };
  void Load(Loaded which);
  static float Now();

  GameSettings& settings_;
  Loaded loaded_ = Loaded::None;
  engine::EventSubscription configurationSubscription_;
};

}  // namespace slugrace
