/*
 * Plays one main clip and a list of one-shots by resampling them into stereo blocks. Setters
 * change clip, state, position and filter settings; MixInto reads them later, renders the active
 * voices through RenderVoice into a scratch buffer, filters that and adds it to the output. Both
 * sides share the same fields, so the setters and getters take the audio lock, while MixInto
 * expects it to be held already.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioLock.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

AudioSource::AudioSource(AudioMixer& mixer) : mixer_(&mixer) { mixer.Register(this); }
AudioSource::AudioSource() : AudioSource(AudioMixer::Default()) {}

AudioSource::~AudioSource() {
  std::lock_guard lock(AudioLock());
  if (mixer_) mixer_->Unregister(this);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  std::lock_guard lock(AudioLock());
  clip_ = std::move(clip);
  // A fresh voice drops the old position, which might lie past the end of the new clip. One-shots
  // hold their own clips and play on.
  main_ = Voice{clip_, 0.0, 1.0f};
  state_ = State::Stopped;
}

AudioClipPtr AudioSource::clip() const {
  std::lock_guard lock(AudioLock());
  return clip_;
}

void AudioSource::Play() {
  std::lock_guard lock(AudioLock());
  if (!clip_) return;
  if (state_ == State::Playing) main_.position = 0.0;
  main_.clip = clip_;
  state_ = State::Playing;
}

void AudioSource::Stop() {
  std::lock_guard lock(AudioLock());
  state_ = State::Stopped;
  main_.position = 0.0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  std::lock_guard lock(AudioLock());
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
  std::lock_guard lock(AudioLock());
  if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
  // MixInto dereferences each one-shot's clip without a check, so a null one must not get into the
  // list.
  if (!clip || clip->samples() == 0) return;
  std::lock_guard lock(AudioLock());
  oneShots_.push_back(Voice{std::move(clip), 0.0, std::max(volumeScale, 0.0f)});
}

bool AudioSource::isPlaying() const {
  std::lock_guard lock(AudioLock());
  return state_ == State::Playing;
}

bool AudioSource::isPaused() const {
  std::lock_guard lock(AudioLock());
  return state_ == State::Paused;
}

float AudioSource::volume() const { std::lock_guard lock(AudioLock()); return volume_; }
void AudioSource::SetVolume(float volume) { std::lock_guard lock(AudioLock()); volume_ = std::clamp(volume, 0.0f, 1.0f); }
float AudioSource::pitch() const { std::lock_guard lock(AudioLock()); return pitch_; }
void AudioSource::SetPitch(float pitch) {
  std::lock_guard lock(AudioLock());
  // Infinity and NaN become 0, which MixInto treats as a hold, so they cannot reach the play
  // position.
  pitch_ = std::isfinite(pitch) ? pitch : 0.0f;
}
bool AudioSource::loop() const { std::lock_guard lock(AudioLock()); return loop_; }
void AudioSource::SetLoop(bool loop) { std::lock_guard lock(AudioLock()); loop_ = loop; }
bool AudioSource::mute() const { std::lock_guard lock(AudioLock()); return mute_; }
void AudioSource::SetMute(bool mute) { std::lock_guard lock(AudioLock()); mute_ = mute; }

float AudioSource::time() const {
  std::lock_guard lock(AudioLock());
  if (!clip_ || clip_->frequency() <= 0) return 0.0f;
  return static_cast<float>(main_.position / clip_->frequency());
}

void AudioSource::SetTime(float seconds) {
  std::lock_guard lock(AudioLock());
  if (!clip_) return;
  // SetTimeSamples locks again while this lock is held, so AudioLock() has to be recursive. At
  // 44100 Hz, 0.5 s becomes frame 22050.
  SetTimeSamples(static_cast<long long>(std::floor(static_cast<double>(seconds) * clip_->frequency())));
}

long long AudioSource::timeSamples() const {
  std::lock_guard lock(AudioLock());
  return static_cast<long long>(main_.position);
}

void AudioSource::SetTimeSamples(long long samples) {
  std::lock_guard lock(AudioLock());
  if (!clip_ || clip_->samples() == 0) return;
  // The highest position is the last frame, not the end: with 100 samples, 500 becomes 99 and -5
  // becomes 0.
  const auto last = static_cast<long long>(clip_->samples()) - 1;
  main_.position = static_cast<double>(std::clamp(samples, 0LL, last));
}

void AudioSource::SetHighPass(bool enabled, float cutoffFrequency, float resonance) {
  std::lock_guard lock(AudioLock());
  // Clear the filter memory only on the step from off to on. Clearing it on each change would
  // break the signal while the cut-off is being swept.
  if (enabled && !highPass_.enabled) highPass_.ResetState();
  highPass_.enabled = enabled;
  highPass_.cutoffFrequency = cutoffFrequency;
  highPass_.resonance = resonance;
}

HighPassFilter AudioSource::highPass() const { std::lock_guard lock(AudioLock()); return highPass_; }

void AudioSource::SetDistortion(bool enabled, float level) {
  std::lock_guard lock(AudioLock());
  distortion_.enabled = enabled;
  distortion_.level = level;
}

DistortionFilter AudioSource::distortion() const { std::lock_guard lock(AudioLock()); return distortion_; }

bool AudioSource::RenderVoice(Voice& v, float step, bool loop, float gain, float* dst, int frames) {
  const auto& data = v.clip->data();
  const int ch = v.clip->channels();
  const auto total = static_cast<double>(v.clip->samples());
  if (total <= 0.0) return false;
  const auto last = static_cast<std::size_t>(total) - 1;
  for (int i = 0; i < frames; ++i) {
    if (v.position >= total) {
      if (!loop) return false;
      // fmod keeps the fraction and copes with a step longer than the clip: 250.5 in a clip of 100
      // becomes 50.5.
      v.position = std::fmod(v.position, total);
    }
    const auto i0 = static_cast<std::size_t>(v.position);
    const float frac = static_cast<float>(v.position - static_cast<double>(i0));
    // The neighbour of the last frame is the first one on a loop, so the wrap has no seam.
    const std::size_t i1 = i0 < last ? i0 + 1 : (loop ? 0 : last);
    const std::size_t c0 = i0 * static_cast<std::size_t>(ch), c1 = i1 * static_cast<std::size_t>(ch);
    const float l = data[c0] + (data[c1] - data[c0]) * frac;
    const float r = ch > 1 ? data[c0 + 1] + (data[c1 + 1] - data[c0 + 1]) * frac : l;
    dst[i * 2] += l * gain;
    dst[i * 2 + 1] += r * gain;
    v.position += step;
  }
  // Report the end in the block that reaches it, so the source does not count as playing until the
  // next one.
  if (!loop && v.position >= total) return false;
  return true;
}

void AudioSource::MixInto(float* out, int frames, int outputRate, std::vector<float>& scratch) {
  // State gates the main clip alone, so one-shots still sound on a paused source.
  const bool mainActive = state_ == State::Playing && clip_ && clip_->samples() > 0;
  if (!mainActive && oneShots_.empty()) return;
  if (pitch_ <= 0.0f) return;  // held: nothing advances, nothing sounds
  // Scratch starts silent and holds this source alone, so the filters below leave what is already
  // in out untouched.
  scratch.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  // Mute renders at zero gain instead of returning, so positions keep moving.
  const float gain = mute_ ? 0.0f : volume_;
  if (mainActive) {
    // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output and pitch 1 gives 0.5, and
    // pitch 2 gives 1.
    const float step = pitch_ * static_cast<float>(clip_->frequency()) / static_cast<float>(outputRate);
    if (!RenderVoice(main_, step, loop_, gain, scratch.data(), frames)) {
      state_ = State::Stopped;
      main_.position = 0.0;
    }
  }
  for (auto it = oneShots_.begin(); it != oneShots_.end();) {
    const float step = pitch_ * static_cast<float>(it->clip->frequency()) / static_cast<float>(outputRate);
    if (RenderVoice(*it, step, false, gain * it->gain, scratch.data(), frames)) {
      ++it;
    } else {
      it = oneShots_.erase(it);
    }
  }
  highPass_.Process(scratch.data(), frames, outputRate);
  distortion_.Process(scratch.data(), frames);
  for (int i = 0; i < frames * 2; ++i) out[i] += scratch[static_cast<std::size_t>(i)];
}

}  // namespace engine
