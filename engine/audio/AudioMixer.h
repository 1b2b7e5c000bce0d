#pragma once
#include <vector>

namespace engine {

class AudioSource;

// Sums every live source into interleaved stereo float frames at the output rate. The output
// device (or a test, through AudioOutput's null device) pulls buffers from it.
class AudioMixer {
 public:
  explicit AudioMixer(int sampleRate = 44100);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  static AudioMixer& Default();

  int sampleRate() const;
  void SetSampleRate(int sampleRate);
  float masterVolume() const;
  void SetMasterVolume(float volume);

  // Writes `frames` stereo frames (2 × frames floats), clipped to [-1, 1].
  void Mix(float* out, int frames);
  std::vector<float> Pull(int frames);

 private:
  friend class AudioSource;
  void Register(AudioSource* s);
  void Unregister(AudioSource* s);

  int sampleRate_;
  float masterVolume_ = 1.0f;
  std::vector<AudioSource*> sources_;
  std::vector<float> scratch_;
};

}  // namespace engine
