/*
 * Works on interleaved stereo blocks in place. The high-pass recomputes its coefficients only when
 * a setting or the rate differs from the last design, and carries two state values per channel
 * from block to block; the distortion keeps no state.
 */
#include "engine/audio/Filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

void HighPassFilter::Design(int sampleRate) {
  const float nyquist = 0.5f * static_cast<float>(sampleRate);
  // Keeps w0 short of pi, where alpha would be 0: at 48000 Hz the upper limit is 23520 Hz.
  const float f0 = std::clamp(cutoffFrequency, 10.0f, nyquist * 0.98f);
  const float q = std::max(resonance, 0.05f);
  const float w0 = 2.0f * std::numbers::pi_v<float> * f0 / static_cast<float>(sampleRate);
  const float cosw = std::cos(w0);
  const float alpha = std::sin(w0) / (2.0f * q);
  const float a0 = 1.0f + alpha;
  b0_ = (1.0f + cosw) * 0.5f / a0;
  b1_ = -(1.0f + cosw) / a0;
  b2_ = (1.0f + cosw) * 0.5f / a0;
  a1_ = -2.0f * cosw / a0;
  a2_ = (1.0f - alpha) / a0;
  // Keep the settings as asked, not as clamped, or Process would redesign on each block for an
  // out-of-range value.
  designedCutoff_ = cutoffFrequency;
  designedQ_ = resonance;
  designedRate_ = sampleRate;
}

void HighPassFilter::Process(float* stereo, int frames, int sampleRate) {
  if (!enabled || frames <= 0) return;
  if (designedCutoff_ != cutoffFrequency || designedQ_ != resonance || designedRate_ != sampleRate) Design(sampleRate);
  for (int c = 0; c < 2; ++c) {
    float z1 = z_[static_cast<std::size_t>(c) * 2], z2 = z_[static_cast<std::size_t>(c) * 2 + 1];
    for (int i = 0; i < frames; ++i) {
      float& s = stereo[i * 2 + c];
      const float x = s;
      const float y = b0_ * x + z1;
      z1 = b1_ * x - a1_ * y + z2;
      z2 = b2_ * x - a2_ * y;
      s = y;
    }
    // Keep denormals out of the state once the input falls silent.
    if (std::fabs(z1) < 1e-20f) z1 = 0.0f;
    if (std::fabs(z2) < 1e-20f) z2 = 0.0f;
    z_[static_cast<std::size_t>(c) * 2] = z1;
    z_[static_cast<std::size_t>(c) * 2 + 1] = z2;
  }
}

void DistortionFilter::Process(float* stereo, int frames) const {
  if (!enabled || frames <= 0) return;
  const float l = std::clamp(level, 0.0f, 0.99f);
  // At level 0.5 k is 2: an input of 0.5 gives 0.75 and 1 stays 1. The cap at 0.99 keeps the
  // divisor above 0.
  const float k = 2.0f * l / (1.0f - l);
  for (int i = 0; i < frames * 2; ++i) {
    const float x = stereo[i];
    stereo[i] = (1.0f + k) * x / (1.0f + k * std::fabs(x));
  }
}

}  // namespace engine
