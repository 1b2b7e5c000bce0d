/*
 * Drives an AudioMixer by hand and measures the samples that come out. The mixer tests give a
 * source generated sound, pull blocks of frames and check pitch, tone strength, loudness or exact
 * values. Playback moves on as frames are pulled, so the sizes of the Pull calls are the clock and
 * later checks depend on the pulls before them. Pull takes a count of stereo frames and returns
 * left and right interleaved, two floats a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace engine {
namespace {

constexpr int kRate = 44100;

// Mono test tone that starts at phase zero. The length is cut to whole samples, so 0.1 s at 44100
// gives 4410, and the phase is worked out in double so that it stays precise late in the clip.
AudioClipPtr Sine(float hz, float seconds, float amplitude = 0.5f, int rate = kRate) {
  const auto n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
  return AudioClip::FromSamples("sine", std::move(s), 1, rate);
}

std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> l(stereo.size() / 2);
  for (std::size_t i = 0; i < l.size(); ++i) l[i] = stereo[i * 2];
  return l;
}

// Frequency from the spacing of upward zero crossings (first to last).
double MeasuredHz(const std::vector<float>& x, int rate = kRate) {
  int first = -1, last = -1, count = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++count;
    }
  }
  if (count < 2) return 0.0;
  // The crossings bound one period fewer than their number. 440 Hz over 8820 samples from phase
  // zero has 87 crossings, from sample 101 to 8720: 86 * 44100 / 8619 is about 440.03.
  return (count - 1) * static_cast<double>(rate) / (last - first);
}

// Goertzel: the signal's amplitude at one frequency.
double Amplitude(const std::vector<float>& x, double hz, int rate = kRate) {
  const double w = 2.0 * std::numbers::pi * hz / rate;
  const double c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  // A sine of amplitude A filling the block gives a magnitude near A * N / 2, hence the factor 2 /
  // N. Rounding can push a power near zero below it, which the root would turn into NaN. x must
  // not be empty.
  return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(x.size());
}

double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// The source is built on the mixer, so the mixer is declared first and destroyed last. gtest makes
// a new pair for each test, so pitch, volume and position do not carry over.
class MixerTest : public ::testing::Test {
 protected:
  AudioMixer mixer{kRate};
  AudioSource source{mixer};
};

TEST_F(MixerTest, PitchResamplesTheTone) {
  source.SetClip(Sine(440.0f, 2.0f));
  source.SetLoop(true);
  for (float pitch : {1.0f, 2.0f, 0.5f, 0.3f}) {
    SCOPED_TRACE(pitch);
    source.SetPitch(pitch);
    // Play on a source that is still playing rewinds it, so each pitch is measured from the start
    // of the clip.
    source.Play();
    const auto out = Left(mixer.Pull(8820));
    EXPECT_NEAR(MeasuredHz(out), 440.0 * pitch, 440.0 * pitch * 0.01);
    EXPECT_GT(Amplitude(out, 440.0 * pitch), 0.45);
  }
  source.SetPitch(2.0f);
  source.Play();
  const auto doubled = Left(mixer.Pull(8820));
  EXPECT_LT(Amplitude(doubled, 440.0), 0.02);  // nothing left at the original pitch
}

TEST_F(MixerTest, ClipRateDifferentFromOutputIsResampled) {
  source.SetClip(Sine(1000.0f, 1.0f, 0.5f, 22050));
  // At 22050 Hz the clip advances half a sample per output frame: 4410 frames are 0.1 s of output
  // and 2205 clip samples, also 0.1 s.
  source.Play();
  EXPECT_NEAR(MeasuredHz(Left(mixer.Pull(4410))), 1000.0, 10.0);
  EXPECT_NEAR(source.time(), 0.1f, 1e-3f);
}

TEST_F(MixerTest, PitchZeroIsSilentAndHoldsThePosition) {
  source.SetClip(Sine(440.0f, 1.0f));
  source.Play();
  mixer.Pull(1000);
  const auto held = source.timeSamples();
  source.SetPitch(0.0f);
  const auto out = mixer.Pull(4000);
  // Exact zeros: repeating the held sample would leave a constant offset instead of silence.
  for (float v : out) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(source.timeSamples(), held);
  EXPECT_TRUE(source.isPlaying());
  source.SetPitch(1.0f);
  mixer.Pull(100);
  EXPECT_EQ(source.timeSamples(), held + 100);
}

TEST_F(MixerTest, VolumeScalesLinearly) {
  source.SetClip(Sine(440.0f, 1.0f, 0.8f));
  source.Play();
  const double full = Rms(mixer.Pull(4410));
  source.SetVolume(0.25f);
  const double quarter = Rms(mixer.Pull(4410));
  EXPECT_NEAR(quarter / full, 0.25, 0.01);
  source.SetMute(true);
  EXPECT_EQ(Rms(mixer.Pull(441)), 0.0);
  source.SetMute(false);
  source.SetVolume(3.0f);  // clamped
  EXPECT_FLOAT_EQ(source.volume(), 1.0f);
}

TEST_F(MixerTest, LoopedClipWrapsWithoutASeam) {
  // 441 Hz fits exactly 441 periods in one second: a perfect loop.
  source.SetClip(Sine(441.0f, 1.0f));
  source.SetLoop(true);
  source.Play();
  // Stops 50 frames short of the end, so the next 100 take 50 from the tail and 50 from the head,
  // which leaves the position at 50.
  mixer.Pull(kRate - 50);
  const auto across = Left(mixer.Pull(100));
  // Every step is as small as a step of the pure tone; a seam would jump.
  const float maxStep = static_cast<float>(0.5 * 2.0 * std::numbers::pi * 441.0 / kRate) * 1.01f;
  // The bound is the steepest step of the sine, 0.5 * 2 * pi * 441 / 44100 or about 0.0314, plus
  // one percent.
  for (std::size_t i = 1; i < across.size(); ++i) ASSERT_LE(std::fabs(across[i] - across[i - 1]), maxStep) << i;
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.timeSamples(), 50);
}

TEST_F(MixerTest, ClipEndStopsAndRewindsWithoutLoop) {
  source.SetClip(Sine(440.0f, 0.1f));
  source.Play();
  const auto out = Left(mixer.Pull(8820));
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.timeSamples(), 0);
  EXPECT_GT(Rms({out.begin(), out.begin() + 4000}), 0.3);
  EXPECT_EQ(Rms({out.begin() + 4500, out.end()}), 0.0);
}

TEST_F(MixerTest, SeekPauseAndPlaySemantics) {
  source.SetClip(Sine(440.0f, 2.0f));
  source.SetTime(1.5f);
  EXPECT_EQ(source.timeSamples(), 66150);
  source.Play();  // plays from the position it was given
  mixer.Pull(441);
  EXPECT_NEAR(source.time(), 1.51f, 1e-4f);
  source.Pause();
  mixer.Pull(441);
  EXPECT_NEAR(source.time(), 1.51f, 1e-4f);
  source.UnPause();
  mixer.Pull(441);
  EXPECT_NEAR(source.time(), 1.52f, 1e-4f);
  source.Play();  // already playing: from the start
  EXPECT_EQ(source.timeSamples(), 0);
  source.SetTimeSamples(10'000'000);  // clamped into the clip
  EXPECT_EQ(source.timeSamples(), 88199);
  source.Stop();
  EXPECT_EQ(source.timeSamples(), 0);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(MixerTest, OneShotsMixOverTheClipAndEndByThemselves) {
  AudioSource quiet(mixer);
  quiet.PlayOneShot(Sine(1000.0f, 0.05f, 0.5f), 0.5f);
  quiet.PlayOneShot(Sine(1000.0f, 0.05f, 0.5f), 0.5f);
  const auto out = Left(mixer.Pull(4410));
  // Two quarter-amplitude copies in phase: one half-amplitude tone for 50 ms, then silence.
  EXPECT_NEAR(Amplitude({out.begin(), out.begin() + 2205}, 1000.0), 0.5, 0.02);
  EXPECT_EQ(Rms({out.begin() + 2300, out.end()}), 0.0);
  EXPECT_FALSE(quiet.isPlaying());
}

TEST_F(MixerTest, HighPassCutsLowTonesAndKeepsHighOnes) {
  auto measure = [&](float hz, bool filtered) {
    AudioMixer m(kRate);
    AudioSource s(m);
    s.SetClip(Sine(hz, 1.0f));
    s.SetHighPass(filtered, 5000.0f, 1.0f);
    s.Play();
    m.Pull(4410);  // let the filter settle
    return Amplitude(Left(m.Pull(8820)), hz);
  };
  EXPECT_NEAR(measure(200.0f, false), 0.5, 0.01);
  EXPECT_LT(measure(200.0f, true), 0.5 * 0.01);   // -40 dB or more
  EXPECT_LT(measure(1000.0f, true), 0.5 * 0.1);
  EXPECT_NEAR(measure(15000.0f, true), 0.5, 0.05);
  // Resonance lifts the cut-off itself above the input.
  AudioMixer m(kRate);
  AudioSource s(m);
  // The input is 0.1 because the resonance of 5 lifts it to 0.5; a 0.5 tone would reach 2.5 and be
  // clipped at full scale.
  s.SetClip(Sine(5000.0f, 1.0f, 0.1f));
  s.SetHighPass(true, 5000.0f, 5.0f);
  s.Play();
  m.Pull(4410);
  EXPECT_NEAR(Amplitude(Left(m.Pull(8820)), 5000.0), 0.1 * 5.0, 0.05);
}

TEST_F(MixerTest, DistortionSquaresOffAndStaysBounded) {
  source.SetClip(Sine(440.0f, 1.0f, 0.5f));
  source.SetDistortion(true, 0.9f);
  source.Play();
  const auto out = Left(mixer.Pull(4410));
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.85f);                   // pushed up towards full scale
  EXPECT_GT(Amplitude(out, 3 * 440.0), 0.05);  // odd harmonics appear
}

TEST_F(MixerTest, SourcesSumAndTheOutputIsClipped) {
  AudioSource a(mixer), b(mixer);
  // A constant clip makes the checks exact wherever each source stands: b starts ten frames after
  // a, and 0.75 + 0.75 is cut to 1.
  auto dc = AudioClip::FromSamples("dc", std::vector<float>(1000, 0.75f), 1, kRate);
  a.SetClip(dc);
  b.SetClip(dc);
  a.Play();
  const auto one = mixer.Pull(10);
  EXPECT_FLOAT_EQ(one[0], 0.75f);
  b.Play();
  const auto both = mixer.Pull(10);
  EXPECT_FLOAT_EQ(both[0], 1.0f);
  EXPECT_FLOAT_EQ(both[1], 1.0f);
}

TEST_F(MixerTest, StereoClipKeepsItsChannels) {
  std::vector<float> s;
  for (int i = 0; i < 100; ++i) {
    s.push_back(0.25f);
    s.push_back(-0.5f);
  }
  source.SetClip(AudioClip::FromSamples("lr", s, 2, kRate));
  source.Play();
  const auto out = mixer.Pull(10);
  // Frame 2, left then right. A mix-down to mono would give -0.125 on both.
  EXPECT_FLOAT_EQ(out[4], 0.25f);
  EXPECT_FLOAT_EQ(out[5], -0.5f);
}

TEST(AudioClipTest, DataCopiesAreBounded) {
  auto clip = AudioClip::Create("c", 4, 2, 8000);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 4u);
  EXPECT_FLOAT_EQ(clip->length(), 0.0005f);
  const float in[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(clip->SetData(in, 2), 4u);  // only two frames fit from frame 2
  std::vector<float> out(10, -1.0f);
  // Starting at frame 1 leaves three frames, six floats: the untouched zeros of frame 1, then the
  // four written above. The rest of out keeps its -1.
  EXPECT_EQ(clip->GetData(out, 1), 6u);
  EXPECT_EQ(out, (std::vector<float>{0, 0, 1, 2, 3, 4, -1, -1, -1, -1}));
  EXPECT_EQ(clip->SetData(in, 9), 0u);
  EXPECT_FALSE(AudioClip::Create("bad", 4, 0, 8000));
}

}  // namespace
}  // namespace engine
