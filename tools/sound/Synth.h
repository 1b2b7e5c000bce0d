#pragma once
// A small synthesiser for the game's music and effects: oscillators, envelopes, filters, drums
// from noise, a circular stereo bus (so loops wrap their own tails) and a few effects.
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace sound {

inline constexpr int kRate = 44100;
inline constexpr double kTau = 2.0 * std::numbers::pi;

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Deterministic noise and choices: the same program always writes the same files.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
  double Signed() { return Uniform() * 2.0 - 1.0; }                // [-1, 1)
  int Int(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<std::uint32_t>(n)) : 0; }

 private:
  std::uint32_t s_;
};

// Stereo float buffer. With wrap, writes past the end come back in at the start: a loop's
// decaying tails then ring into its own beginning, as they would when it plays round.
class Bus {
 public:
  Bus(std::size_t frames, bool wrap) : l_(frames, 0.0f), r_(frames, 0.0f), wrap_(wrap) {}
  std::size_t frames() const { return l_.size(); }
  bool wrap() const { return wrap_; }
  void Add(std::size_t frame, float left, float right) {
    if (frame >= l_.size()) {
      if (!wrap_ || l_.empty()) return;
      frame %= l_.size();
    }
    l_[frame] += left;
    r_[frame] += right;
  }
  void AddPanned(std::size_t frame, float v, float pan) {  // pan -1 left .. 1 right
    const double a = (pan + 1.0) * 0.25 * std::numbers::pi;
    Add(frame, static_cast<float>(v * std::cos(a) * std::numbers::sqrt2),
        static_cast<float>(v * std::sin(a) * std::numbers::sqrt2));
  }
  void Mix(const Bus& other, float gain);
  std::vector<float>& left() { return l_; }
  std::vector<float>& right() { return r_; }
  const std::vector<float>& left() const { return l_; }
  const std::vector<float>& right() const { return r_; }
  // Interleaved, scaled so the loudest sample sits at `peak`, then softly limited.
  std::vector<float> Master(float peak, float drive = 1.0f) const;
  std::vector<float> MonoMaster(float peak) const;

 private:
  std::vector<float> l_, r_;
  bool wrap_;
};

// Effects run over the whole bus. On a wrapping bus they go round twice so the echo or reverb
// tail of the end is already present at the start.
void Echo(Bus& bus, double delaySeconds, float feedback, float mix, float pingPong = 0.6f);
void Reverb(Bus& bus, float size, float damping, float mix);
void LowPass(Bus& bus, double cutoffHz);

// One-pole smoothing low-pass used inside voices.
struct OnePole {
  double a = 0.0, z = 0.0;
  void Set(double cutoffHz) { a = 1.0 - std::exp(-kTau * cutoffHz / kRate); }
  double operator()(double x) { return z += a * (x - z); }
};

// Chamberlin state-variable filter: low-pass, band-pass and high-pass at once. It runs twice
// per sample (2x oversampled), which keeps it stable up to a quarter of the sample rate.
struct Svf {
  double low = 0, band = 0;
  double f = 0.1, q = 1.0;
  void Set(double cutoffHz, double resonance) {
    f = 2.0 * std::sin(std::numbers::pi * std::min(cutoffHz, kRate / 4.0) / (2.0 * kRate));
    q = 1.0 / std::max(resonance, 0.5);
  }
  struct Out { double low, band, high; };
  Out operator()(double x) {
    double high = 0.0;
    for (int i = 0; i < 2; ++i) {
      low += f * band;
      high = x - low - q * band;
      band += f * high;
    }
    return {low, band, high};
  }
};

enum class Wave { Sine, Triangle, Saw, Square, Pulse25 };

// PolyBLEP oscillator: bright waves without the worst of the aliasing.
struct Osc {
  double phase = 0.0;
  double Next(Wave w, double hz);
};

struct Envelope {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
  // Level at time t of a note held for `held` seconds.
  double At(double t, double held) const;
  double Length(double held) const { return held + release; }
};

// A pitched instrument. `voice` makes one note's sample generator (its own oscillators and
// filter state), called with the time since the note began; the envelope shapes it.
struct Patch {
  using Generator = std::function<double(double t)>;
  Envelope env;
  float gain = 0.3f;
  float pan = 0.0f;
  std::function<Generator(double hz, std::uint32_t seed)> voice;
};

void PlayNote(Bus& bus, const Patch& patch, double startSec, double heldSec, double midi, float velocity,
              std::uint32_t seed = 1);

// Ready-made instruments.
Patch Marimba();
Patch Bell();
Patch Lead(float brightness = 1.0f);
Patch Bass();
Patch Pad();
Patch Pluck();  // plucked string (Karplus-Strong)
Patch Whistle();
Patch Organ();

// Drums, rendered from noise and swept sines.
enum class Drum { Kick, Snare, ClosedHat, OpenHat, Clap, Shaker, Tom, Woodblock, Crash };
void PlayDrum(Bus& bus, Drum drum, double startSec, float velocity, float pan = 0.0f, double pitch = 1.0,
              std::uint32_t seed = 7);

}  // namespace sound
