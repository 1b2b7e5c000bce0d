#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Filters.h"

namespace engine {

class AudioMixer;

// A voice in the mixer: one clip with a play position, plus any number of one-shots that share
// its volume, pitch and filters. Pitch resamples (linear interpolation), so it changes speed
// and tone together; pitch 0 (or below) holds the position and outputs silence, which is how the
// music follows a time scale of 0.
//
// Play() starts from the current position: Stop() and the end of a non-looping clip put it back
// at 0, Pause() keeps it; Play() on a source that is already playing starts again from 0.
class AudioSource {
 public:
  explicit AudioSource(AudioMixer& mixer);
  AudioSource();  // on AudioMixer::Default()
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void SetClip(AudioClipPtr clip);  // stops and rewinds
  AudioClipPtr clip() const;

  void Play();
  void Stop();   // also ends the one-shots
  void Pause();
  void UnPause();
  // Fire and forget: plays clip once over whatever else this source does, at volume × scale.
  void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

  bool isPlaying() const;  // the main clip is playing (not paused, not stopped)
  bool isPaused() const;

  float volume() const;
  void SetVolume(float volume);  // clamped to 0..1
  float pitch() const;
  void SetPitch(float pitch);
  bool loop() const;
  void SetLoop(bool loop);
  bool mute() const;
  void SetMute(bool mute);

  // Position in seconds or in samples of the clip; clamped into the clip.
  float time() const;
  void SetTime(float seconds);
  long long timeSamples() const;
  void SetTimeSamples(long long samples);

  // The music's filter chain: high-pass, then distortion. Changes take the audio lock.
  void SetHighPass(bool enabled, float cutoffFrequency, float resonance);
  HighPassFilter highPass() const;
  void SetDistortion(bool enabled, float level);
  DistortionFilter distortion() const;

 private:
  friend class AudioMixer;
  struct Voice {
    AudioClipPtr clip;
    double position = 0.0;  // in clip frames
    float gain = 1.0f;
  };
  enum class State { Stopped, Playing, Paused };

  void Detach() { mixer_ = nullptr; }
  // Adds this source's output into `out` (interleaved stereo). Called under the audio lock.
  void MixInto(float* out, int frames, int outputRate, std::vector<float>& scratch);
  // Renders one voice into scratch; returns false when a non-looping voice ran out.
  static bool RenderVoice(Voice& v, float step, bool loop, float gain, float* dst, int frames);

  AudioMixer* mixer_;
  AudioClipPtr clip_;
  Voice main_;
  State state_ = State::Stopped;
  std::vector<Voice> oneShots_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  HighPassFilter highPass_;
  DistortionFilter distortion_;
};

}  // namespace engine
