#pragma once
#include <array>

namespace engine {

// Second-order high-pass (the audio cookbook's biquad), run on stereo frames. resonance is the
// filter's Q: 0.707 is flat, higher values add a peak at the cut-off.
class HighPassFilter {
 public:
  bool enabled = false;
  float cutoffFrequency = 5000.0f;  // Hz
  float resonance = 1.0f;           // Q

  // Processes interleaved stereo in place at the given output rate.
  void Process(float* stereo, int frames, int sampleRate);
  void ResetState() { z_ = {}; }

 private:
  void Design(int sampleRate);
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float designedCutoff_ = -1, designedQ_ = -1;
  int designedRate_ = -1;
  // Direct form II transposed: two state values per channel.
  std::array<float, 4> z_{};
};

// Soft clipping: level 0 passes the sound through, towards 1 it squares it off.
class DistortionFilter {
 public:
  bool enabled = false;
  float level = 0.5f;  // 0..1

  void Process(float* stereo, int frames) const;
};

}  // namespace engine
