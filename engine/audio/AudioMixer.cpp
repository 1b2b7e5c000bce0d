/*
 * Keeps a list of sources and sums them on demand into a stereo buffer. Sources are held as plain
 * pointers, not owned, so one must unregister before it is destroyed. The list, rate and volume
 * are touched under the audio lock, since Mix may run on the device thread.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioLock.h"
#include "engine/audio/AudioSource.h"

namespace engine {

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}

AudioMixer::~AudioMixer() {
  std::lock_guard lock(AudioLock());
  for (auto* s : sources_) s->Detach();
}

AudioMixer& AudioMixer::Default() {
  static AudioMixer mixer;
  return mixer;
}

int AudioMixer::sampleRate() const {
  std::lock_guard lock(AudioLock());
  return sampleRate_;
}

void AudioMixer::SetSampleRate(int sampleRate) {
  std::lock_guard lock(AudioLock());
  // A non-positive rate is ignored, which keeps sampleRate_ above zero.
  if (sampleRate > 0) sampleRate_ = sampleRate;
}

float AudioMixer::masterVolume() const {
  std::lock_guard lock(AudioLock());
  return masterVolume_;
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(AudioLock());
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::Register(AudioSource* s) {
  std::lock_guard lock(AudioLock());
  sources_.push_back(s);
}

void AudioMixer::Unregister(AudioSource* s) {
  std::lock_guard lock(AudioLock());
  std::erase(sources_, s);
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  // Sources add to the buffer, so it has to start at zero.
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  std::lock_guard lock(AudioLock());
  for (auto* s : sources_) s->MixInto(out, frames, sampleRate_, scratch_);
  // Clipping comes after the sum and the volume: 0.8 + 0.6 at volume 0.5 gives 0.7, untouched.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i] * masterVolume_, -1.0f, 1.0f);
}

std::vector<float> AudioMixer::Pull(int frames) {
  std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * 2);
  Mix(out.data(), frames);
  return out;
}

}  // namespace engine
