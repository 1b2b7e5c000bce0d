/*
 * Renders notes and drum hits sample by sample onto a stereo bus, adds effects in place and scales
 * the result to a chosen peak. A patch's voice builds a generator for each note; PlayNote calls it
 * once per sample and applies envelope, gain and velocity, while PlayDrum computes its hits
 * directly. Effects process what is already mixed, so they belong after the notes and before
 * mastering. On a wrapping bus they first run over the whole loop, so that the tail from its end
 * is heard at its start.
 */
#include "tools/sound/Synth.h"

#include <algorithm>
#include <array>
#include <memory>

namespace sound {

void Bus::Mix(const Bus& other, float gain) {
  for (std::size_t i = 0; i < other.frames(); ++i) Add(i, other.l_[i] * gain, other.r_[i] * gain);
}

namespace {
float Peak(const std::vector<float>& a, const std::vector<float>& b) {
  // Starts just above zero so that a silent bus does not cause a division by zero in Master.
  float p = 1e-9f;
  for (std::size_t i = 0; i < a.size(); ++i) p = std::max({p, std::fabs(a[i]), std::fabs(b[i])});
  return p;
}
// Gentle limiter: linear up to 0.8, then bends towards 1.
float Soft(float x) {
  const float a = std::fabs(x);
  if (a <= 0.8f) return x;
  // The curve meets the straight part with equal slope at 0.8 and flattens towards 1: an input of
  // 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952.
  const float over = (a - 0.8f) / 0.2f;
  return std::copysign(0.8f + 0.2f * std::tanh(over), x);
}
}  // namespace

std::vector<float> Bus::Master(float peak, float drive) const {
  // One gain for both sides keeps the stereo balance. The limiter acts after scaling, so with no
  // extra drive a peak of 0.9 comes out at about 0.892.
  const float g = peak / Peak(l_, r_) * drive;
  std::vector<float> out(l_.size() * 2);
  for (std::size_t i = 0; i < l_.size(); ++i) {
    out[i * 2] = Soft(l_[i] * g);
    out[i * 2 + 1] = Soft(r_[i] * g);
  }
  return out;
}

std::vector<float> Bus::MonoMaster(float peak) const {
  std::vector<float> m(l_.size());
  float p = 1e-9f;
  for (std::size_t i = 0; i < l_.size(); ++i) {
    m[i] = 0.5f * (l_[i] + r_[i]);
    p = std::max(p, std::fabs(m[i]));
  }
  for (auto& v : m) v = Soft(v * peak / p);
  return m;
}

void Echo(Bus& bus, double delaySeconds, float feedback, float mix, float pingPong) {
  const auto n = bus.frames();
  const auto d = static_cast<std::size_t>(delaySeconds * kRate);
  // A delay shorter than one sample gives an empty line, and the modulo below would divide by
  // zero.
  if (n == 0 || d == 0) return;
  std::vector<float> dl(d, 0.0f), dr(d, 0.0f);
  std::vector<float> wetL(n, 0.0f), wetR(n, 0.0f);
  // On a loop the first pass only charges the delay lines and filters, leaving the loop's last
  // echoes in them; the second starts from that state and is the one recorded.
  const int passes = bus.wrap() ? 2 : 1;
  std::size_t at = 0;
  OnePole toneL, toneR;
  toneL.Set(3500.0);
  toneR.Set(3500.0);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      const float inL = bus.left()[i], inR = bus.right()[i];
      const float outL = dl[at], outR = dr[at];
      // Cross-feed between the sides gives the echoes a little bounce across the stereo field.
      dl[at] = static_cast<float>(toneL(inL + (outL * (1 - pingPong) + outR * pingPong) * feedback));
      // The two shares add up to 1, so pingPong moves echoes between the sides without changing
      // the total fed back. The filter sits inside the feedback path, so each repeat is duller
      // than the one before.
      dr[at] = static_cast<float>(toneR(inR + (outR * (1 - pingPong) + outL * pingPong) * feedback));
      at = (at + 1) % d;
      if (pass == passes - 1) {
        wetL[i] = outL;
        wetR[i] = outR;
      }
    }
  }
  if (!bus.wrap()) {
    // A one-shot keeps its tail only as far as the buffer goes; callers leave room for it.
  }
  // Added only now because the second pass must read the same dry input as the first.
  for (std::size_t i = 0; i < n; ++i) {
    bus.left()[i] += wetL[i] * mix;
    bus.right()[i] += wetR[i] * mix;
  }
}

void Reverb(Bus& bus, float size, float damping, float mix) {
  // Four damped combs in parallel and two all-passes in series per side (classic Schroeder).
  const std::array<int, 4> combs = {1557, 1617, 1491, 1422};
  const std::array<int, 2> allpasses = {225, 556};
  const auto n = bus.frames();
  if (n == 0) return;
  const int passes = bus.wrap() ? 2 : 1;
  for (int side = 0; side < 2; ++side) {
    auto& x = side == 0 ? bus.left() : bus.right();
    // The right side's lines are 23 samples longer, 1580 instead of 1557 for the first comb, so
    // the two tails differ and sound wide.
    const int spread = side * 23;
    std::vector<std::vector<float>> cb;
    std::vector<float> cz(combs.size(), 0.0f);
    std::vector<std::size_t> ci(combs.size(), 0);
    for (int c : combs) cb.emplace_back(static_cast<std::size_t>(c + spread), 0.0f);
    std::vector<std::vector<float>> ab;
    std::vector<std::size_t> ai(allpasses.size(), 0);
    for (int a : allpasses) ab.emplace_back(static_cast<std::size_t>(a + spread), 0.0f);
    std::vector<float> wet(n, 0.0f);
    for (int pass = 0; pass < passes; ++pass) {
      for (std::size_t i = 0; i < n; ++i) {
        // Makes up for the build-up in the combs: a steady input grows by 1 / (1 - size) in each,
        // so four combs at size 0.8 give 4 * 5 * 0.05 = 1.
        const float in = x[i] * 0.05f;
        float acc = 0.0f;
        for (std::size_t c = 0; c < cb.size(); ++c) {
          float& cell = cb[c][ci[c]];
          const float out = cell;
          // A low-pass in the feedback path: more damping makes high frequencies die sooner. The
          // next line feeds it back by size, which must stay below 1 for the tail to fade.
          cz[c] = out * (1.0f - damping) + cz[c] * damping;
          cell = in + cz[c] * size;
          ci[c] = (ci[c] + 1) % cb[c].size();
          acc += out;
        }
        for (std::size_t a = 0; a < ab.size(); ++a) {
          float& cell = ab[a][ai[a]];
          const float buffered = cell;
          const float out = -acc + buffered;
          cell = acc + buffered * 0.5f;
          ai[a] = (ai[a] + 1) % ab[a].size();
          acc = out;
        }
        if (pass == passes - 1) wet[i] = acc;
      }
    }
    for (std::size_t i = 0; i < n; ++i) x[i] += wet[i] * mix;
  }
}

void LowPass(Bus& bus, double cutoffHz) {
  for (auto* x : {&bus.left(), &bus.right()}) {
    OnePole f;
    f.Set(cutoffHz);
    if (bus.wrap()) for (float v : *x) f(v);  // warm up on the loop's end
    for (auto& v : *x) v = static_cast<float>(f(v));
  }
}

namespace {
// Rounds off a waveform's jump to reduce aliasing. t is the phase and dt the phase step; the
// result is nonzero only within one step of the wrap, rising from 0 to 1 before it and from -1
// back to 0 after it.
double Blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

double Osc::Next(Wave w, double hz) {
  const double dt = hz / kRate;
  double v = 0.0;
  switch (w) {
    case Wave::Sine: v = std::sin(kTau * phase); break;
    case Wave::Triangle: v = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
    case Wave::Saw: v = 2.0 * phase - 1.0 - Blep(phase, dt); break;
    case Wave::Square:
    case Wave::Pulse25: {
      const double width = w == Wave::Square ? 0.5 : 0.25;
      v = phase < width ? 1.0 : -1.0;
      v += Blep(phase, dt);
      // Moves the falling edge to phase 0 for Blep: at width 0.25, phase 0.25 + 0.75 wraps to 0.
      // This edge goes down, hence the minus, where the rising edge at phase 0 takes a plus.
      v -= Blep(std::fmod(phase + (1.0 - width), 1.0), dt);
      break;
    }
  }
  phase += dt;
  if (phase >= 1.0) phase -= 1.0;
  return v;
}

double Envelope::At(double t, double held) const {
  auto level = [&](double u) {
    if (u < attack) return attack > 0 ? u / attack : 1.0;
    u -= attack;
    if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
    return sustain;
  };
  if (t < held) return level(t);
  const double r = t - held;
  if (r >= release) return 0.0;
  // Falls from the level reached at release, so a note let go during its attack does not jump.
  // Squaring makes it drop fast and then ease out: halfway through, a quarter of the level is
  // left.
  return level(held) * (1.0 - r / release) * (1.0 - r / release);
}

void PlayNote(Bus& bus, const Patch& patch, double startSec, double heldSec, double midi, float velocity,
              std::uint32_t seed) {
  const double hz = MidiHz(midi);
  auto gen = patch.voice(hz, seed);
  const auto start = static_cast<std::size_t>(std::llround(startSec * kRate));
  const auto len = static_cast<std::size_t>(patch.env.Length(heldSec) * kRate);
  for (std::size_t i = 0; i < len; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = gen(t) * patch.env.At(t, heldSec) * patch.gain * velocity;
    bus.AddPanned(start + i, static_cast<float>(v), patch.pan);
  }
}

Patch Marimba() {
  Patch p;
  p.env = {0.002, 0.9, 0.0, 0.25};
  p.gain = 0.45f;
  p.voice = [](double hz, std::uint32_t) {
    return [hz](double t) {
      // The bar's fundamental rings; its upper modes (about 4 and 10 times up) die fast.
      return std::sin(kTau * hz * t) * std::exp(-t * 5.0) + 0.35 * std::sin(kTau * hz * 3.93 * t) * std::exp(-t * 28.0) +
             0.12 * std::sin(kTau * hz * 9.8 * t) * std::exp(-t * 70.0);
    };
  };
  return p;
}

Patch Bell() {
  Patch p;
  p.env = {0.002, 1.6, 0.0, 0.4};
  p.gain = 0.22f;
  p.voice = [](double hz, std::uint32_t) {
    return [hz](double t) {
      return std::sin(kTau * hz * t) * std::exp(-t * 2.5) + 0.45 * std::sin(kTau * hz * 2.76 * t) * std::exp(-t * 5.0) +
             0.25 * std::sin(kTau * hz * 5.4 * t) * std::exp(-t * 9.0) + 0.1 * std::sin(kTau * hz * 8.93 * t) * std::exp(-t * 16.0);
    };
  };
  return p;
}

Patch Lead(float brightness) {
  Patch p;
  p.env = {0.008, 0.12, 0.65, 0.09};
  p.gain = 0.22f;
  p.voice = [brightness](double hz, std::uint32_t) {
    // The returned lambda is not mutable, so the state it advances lives behind shared pointers.
    // Creating that state in here gives each note its own.
    auto osc = std::make_shared<std::array<Osc, 2>>();
    auto f = std::make_shared<Svf>();
    f->Set(1800.0 + 2200.0 * brightness, 1.2);
    return [=](double t) {
      // Vibrato eases in after the attack, like a player leaning into a long note.
      const double vib = 1.0 + 0.006 * std::sin(kTau * 5.5 * t) * std::min(1.0, std::max(0.0, (t - 0.18) * 4.0));
      const double v = 0.7 * (*osc)[0].Next(Wave::Pulse25, hz * vib) + 0.3 * (*osc)[1].Next(Wave::Square, hz * vib * 1.003);
      return (*f)(v).low;
    };
  };
  return p;
}

Patch Bass() {
  Patch p;
  p.env = {0.004, 0.18, 0.55, 0.06};
  p.gain = 0.45f;
  p.voice = [](double hz, std::uint32_t) {
    auto osc = std::make_shared<std::array<Osc, 2>>();
    auto f = std::make_shared<Svf>();
    return [=](double t) {
      // A short filter "pluck" on each note keeps the line bouncy.
      f->Set(300.0 + 1400.0 * std::exp(-t * 14.0), 1.6);
      // Mostly saw: small speakers hear its harmonics where they cannot play the fundamental.
      const double v = 0.75 * (*osc)[0].Next(Wave::Saw, hz) + 0.5 * (*osc)[1].Next(Wave::Sine, hz);
      return (*f)(v).low;
    };
  };
  return p;
}

Patch Pad() {
  Patch p;
  p.env = {0.35, 0.5, 0.8, 0.6};
  p.gain = 0.10f;
  p.voice = [](double hz, std::uint32_t seed) {
    auto osc = std::make_shared<std::array<Osc, 3>>();
    Rng r(seed);
    for (auto& o : *osc) o.phase = r.Uniform();
    auto f = std::make_shared<OnePole>();
    f->Set(1400.0);
    return [=](double) {
      const double v = (*osc)[0].Next(Wave::Saw, hz * 0.996) + (*osc)[1].Next(Wave::Saw, hz * 1.004) +
                       0.6 * (*osc)[2].Next(Wave::Triangle, hz * 0.5);
      return (*f)(v);
    };
  };
  return p;
}

Patch Pluck() {
  Patch p;
  p.env = {0.001, 1.2, 0.0, 0.3};
  p.gain = 0.5f;
  p.voice = [](double hz, std::uint32_t seed) {
    // The line holds about one period of the note, cut to whole samples. The minimum of 2 keeps i
    // and j apart.
    const auto n = std::max<std::size_t>(2, static_cast<std::size_t>(kRate / hz));
    auto line = std::make_shared<std::vector<double>>(n);
    Rng r(seed);
    OnePole shape;
    shape.Set(hz * 6.0);
    for (auto& v : *line) v = shape(r.Signed());
    auto at = std::make_shared<std::size_t>(0);
    return [=](double) {
      auto& l = *line;
      const std::size_t i = *at, j = (i + 1) % n;
      const double out = l[i];
      // Averaging neighbours dulls the line on each trip round, and 2 * 0.497 = 0.994 is the most
      // that survives a trip, so the note fades with its high partials going first.
      l[i] = 0.497 * (l[i] + l[j]);
      *at = j;
      return out;
    };
  };
  return p;
}

Patch Whistle() {
  Patch p;
  p.env = {0.04, 0.1, 0.8, 0.12};
  p.gain = 0.28f;
  p.voice = [](double hz, std::uint32_t seed) {
    auto osc = std::make_shared<Osc>();
    auto breath = std::make_shared<Rng>(seed);
    auto f = std::make_shared<Svf>();
    f->Set(hz * 2.0, 4.0);
    return [=](double t) {
      const double vib = 1.0 + 0.008 * std::sin(kTau * 6.0 * t) * std::min(1.0, t * 3.0);
      return osc->Next(Wave::Sine, hz * vib) + 0.04 * (*f)(breath->Signed()).band;
    };
  };
  return p;
}

Patch Organ() {
  Patch p;
  p.env = {0.01, 0.05, 0.9, 0.08};
  p.gain = 0.12f;
  p.voice = [](double hz, std::uint32_t) {
    // The tremolo factor applies to the fourth harmonic alone, whose level swings between 0.084
    // and 0.156.
    return [hz](double t) {
      return std::sin(kTau * hz * t) + 0.5 * std::sin(kTau * hz * 2 * t) + 0.25 * std::sin(kTau * hz * 3 * t) +
             0.12 * std::sin(kTau * hz * 4 * t) * (1.0 + 0.3 * std::sin(kTau * 6.5 * t));
    };
  };
  return p;
}

void PlayDrum(Bus& bus, Drum drum, double startSec, float velocity, float pan, double pitch, std::uint32_t seed) {
  Rng rng(seed);
  const auto start = static_cast<std::size_t>(std::llround(startSec * kRate));
  // Calls sample once per frame in time order, which the drums below rely on: their lambdas
  // advance a phase, a filter or the noise at each call.
  auto emit = [&](double seconds, auto&& sample) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      bus.AddPanned(start + i, static_cast<float>(sample(t) * velocity), pan);
    }
  };
  switch (drum) {
    case Drum::Kick: {
      double ph = 0.0;
      emit(0.45, [&](double t) {
        const double f = (48.0 + 110.0 * std::exp(-t * 28.0)) * pitch;
        // Phase is summed step by step because the pitch falls from 158 Hz towards 48 (at pitch
        // 1); sin(f * t) with a changing f would give the wrong pitch.
        ph += f / kRate;
        const double click = t < 0.004 ? rng.Signed() * (1.0 - t / 0.004) * 0.3 : 0.0;
        return 0.6 * std::sin(kTau * ph) * std::exp(-t * 8.0) + click;
      });
      break;
    }
    case Drum::Snare: {
      Svf f;
      f.Set(4200.0 * pitch, 0.8);
      double ph = 0.0;
      emit(0.3, [&](double t) {
        ph += 185.0 * pitch / kRate;
        const auto o = f(rng.Signed());
        return 0.45 * std::sin(kTau * ph) * std::exp(-t * 30.0) + 0.55 * (o.band + 0.5 * o.high) * std::exp(-t * 16.0);
      });
      break;
    }
    case Drum::ClosedHat:
    case Drum::OpenHat: {
      Svf f;
      f.Set(9000.0 * pitch, 0.7);
      // Each rate fits the length below it: the hit is cut off at about 1.2 percent of its level
      // when closed and 1.7 percent when open.
      const double decay = drum == Drum::ClosedHat ? 55.0 : 9.0;
      emit(drum == Drum::ClosedHat ? 0.08 : 0.45, [&](double t) { return 0.35 * f(rng.Signed()).high * std::exp(-t * decay); });
      break;
    }
    case Drum::Shaker: {
      Svf f;
      f.Set(6500.0 * pitch, 1.2);
      emit(0.09, [&](double t) {
        const double env = std::min(1.0, t / 0.02) * std::exp(-t * 40.0);
        return 0.3 * f(rng.Signed()).band * env;
      });
      break;
    }
    case Drum::Clap: {
      Svf f;
      f.Set(1500.0 * pitch, 1.5);
      emit(0.3, [&](double t) {
        // Three quick bursts and a tail: hands not quite together.
        double env = std::exp(-t * 22.0);
        // The tail acts as a floor: env falls to about 0.79, jumps back to 1 at 11 ms, falls to
        // about 0.62 and jumps again at 22 ms.
        for (double b : {0.0, 0.011, 0.022})
          if (t >= b && t < b + 0.01) env = std::max(env, std::exp(-(t - b) * 200.0));
        return 0.6 * f(rng.Signed()).band * env;
      });
      break;
    }
    case Drum::Tom: {
      double ph = 0.0;
      emit(0.4, [&](double t) {
        ph += (110.0 + 60.0 * std::exp(-t * 20.0)) * pitch / kRate;
        return 0.7 * std::sin(kTau * ph) * std::exp(-t * 9.0);
      });
      break;
    }
    case Drum::Woodblock: {
      double ph = 0.0;
      emit(0.12, [&](double t) {
        // ph is left to grow past 1, because the second partial uses ph * 2.7 and would jump if ph
        // were wrapped.
        ph += 1050.0 * pitch / kRate;
        return 0.5 * std::sin(kTau * ph) * std::exp(-t * 45.0) + 0.2 * std::sin(kTau * ph * 2.7) * std::exp(-t * 80.0);
      });
      break;
    }
    case Drum::Crash: {
      Svf f;
      f.Set(7000.0 * pitch, 0.6);
      // By 1.8 s the decay has reached about 2 percent, so the cut is hardly heard.
      emit(1.8, [&](double t) {
        const auto o = f(rng.Signed());
        return 0.3 * (o.high + 0.4 * o.band) * std::exp(-t * 2.2);
      });
      break;
    }
  }
}

}  // namespace sound
