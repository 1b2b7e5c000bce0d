/*
 * Synthesizes the game's short sound effects and screams from oscillators, filtered noise, notes
 * and drum hits. Each effect function lays its parts on a fresh Bus at times given in seconds,
 * applies any echo, reverb or low-pass once the parts are in place, and passes the bus through
 * Finish to get mono samples under a name. The screams share Voice, which shapes a buzzing source
 * with vowel filters. Noise comes from generators with fixed seeds, kept local to each function,
 * so no state passes from one effect to another. AllEffects and AllScreams are the way in from
 * outside.
 */
#include "tools/sound/Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "tools/sound/Synth.h"

namespace sound {
namespace {

// Rounds down to whole samples. The time must not be negative, as the result is unsigned.
std::size_t Frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Fades the very end so a one-shot never stops on a click.
std::vector<float> Finish(const Bus& bus, float peak) {
  auto m = bus.MonoMaster(peak);
  // Ten milliseconds, or the whole sound if it is shorter, so the index below cannot run past the
  // front.
  const std::size_t fade = std::min<std::size_t>(m.size(), Frames(0.01));
  // Counts back from the end: the last sample is multiplied by 0 and earlier ones by steadily
  // more. With no samples the loop is skipped, so nothing is divided by zero.
  for (std::size_t i = 0; i < fade; ++i) m[m.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  return m;
}

// A bright two-note chime: the classic pick-up.
Effect Coin() {
  Bus bus(Frames(0.6), false);
  Patch p;
  p.env = {0.001, 0.3, 0.0, 0.05};
  p.gain = 0.5f;
  // Called with a pitch, this returns the function that makes the samples. The oscillator sits
  // behind a shared pointer because the inner lambda holds its captures as constants, while Next
  // has to move the phase on.
  p.voice = [](double hz, std::uint32_t) {
    auto o = std::make_shared<Osc>();
    return [=](double) { return o->Next(Wave::Square, hz); };
  };
  PlayNote(bus, p, 0.0, 0.07, 83, 0.8f);   // B5
  // The first note must be played before this change, as the same patch is reused with a longer
  // second envelope figure for the E6.
  p.env = {0.001, 0.45, 0.0, 0.05};
  PlayNote(bus, p, 0.07, 0.4, 88, 1.0f);   // E6
  PlayNote(bus, Bell(), 0.07, 0.4, 100, 0.4f);
  // Low-pass and echo work on what is already on the bus, so they follow the last note.
  LowPass(bus, 7000.0);
  Echo(bus, 0.09, 0.25f, 0.25f);
  return {"fx/coin", Finish(bus, 0.8f)};
}

Effect Click() {
  Bus bus(Frames(0.08), false);
  PlayDrum(bus, Drum::Woodblock, 0.0, 1.0f, 0.0f, 1.6);
  PlayDrum(bus, Drum::ClosedHat, 0.0, 0.3f, 0.0f, 1.2);
  return {"fx/click", Finish(bus, 0.7f)};
}

Effect Splash() {
  Bus bus(Frames(1.0), false);
  Rng rng(42);
  Svf f;
  for (std::size_t i = 0; i < bus.frames(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The noise band starts at 3600 Hz and sinks towards 400, reaching about 755 Hz after one
    // second, so the splash darkens as it dies.
    f.Set(3200.0 * std::exp(-t * 2.2) + 400.0, 1.4);
    // A 10 ms rise avoids a hard start, and the exponential then takes over.
    const double env = std::min(1.0, t / 0.01) * std::exp(-t * 5.0);
    bus.Add(i, static_cast<float>(f(rng.Signed()).band * env), 0.0f);
  }
  // Bubbles: quick upward chirps scattered through the tail.
  for (int b = 0; b < 9; ++b) {
    // These draws continue the generator used for the noise above, so changing the bus length also
    // moves the bubbles. The latest can start at 0.68 and lasts at most 0.06 s, so it ends inside
    // the one-second bus.
    const double at = 0.08 + rng.Uniform() * 0.6, base = 350.0 + rng.Uniform() * 500.0, len = 0.03 + rng.Uniform() * 0.03;
    double ph = 0.0;
    for (std::size_t i = 0; i < Frames(len); ++i) {
      const double u = static_cast<double>(i) / static_cast<double>(Frames(len));
      // Phase is summed in whole turns because the pitch changes on every sample. A bubble with
      // base 400 Hz climbs to 1120 Hz.
      ph += base * (1.0 + 1.8 * u) / kRate;
      // The half sine over u brings each bubble in and out at zero, and 1 - at makes later ones
      // quieter.
      bus.Add(Frames(at) + i, static_cast<float>(0.35 * std::sin(kTau * ph) * std::sin(std::numbers::pi * u) * (1.0 - at)), 0.0f);
    }
  }
  return {"fx/splash", Finish(bus, 0.8f)};
}

Effect Stun() {
  Bus bus(Frames(1.2), false);
  PlayDrum(bus, Drum::Tom, 0.0, 1.0f, 0.0f, 2.2);
  PlayDrum(bus, Drum::Woodblock, 0.0, 0.6f, 0.0f, 0.7);
  // A wobbling "boing" sliding down, and a few stars twinkling round the head.
  double ph = 0.0;
  for (std::size_t i = 0; i < Frames(0.8); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Falls from 900 Hz to about 250 Hz over the 0.8 s, with a wobble of 8% either way 13 times a
    // second.
    const double hz = (900.0 * std::exp(-t * 1.6)) * (1.0 + 0.08 * std::sin(kTau * 13.0 * t));
    ph += hz / kRate;
    bus.Add(Frames(0.03) + i, static_cast<float>(0.4 * std::sin(kTau * ph) * std::exp(-t * 2.5)), 0.0f);
  }
  const Patch bell = Bell();
  const std::array<int, 4> stars = {96, 100, 103, 100};
  // The stars start at 0.25, 0.39, 0.53 and 0.67 s, while the boing is still sounding.
  for (std::size_t i = 0; i < stars.size(); ++i) PlayNote(bus, bell, 0.25 + 0.14 * static_cast<double>(i), 0.1, stars[i], 0.5f, 3);
  return {"fx/stun", Finish(bus, 0.8f)};
}

Effect Eaten() {
  Bus bus(Frames(1.1), false);
  Rng rng(99);
  // Two chomps: a thump with a crunchy burst.
  for (double at : {0.0, 0.18}) {
    PlayDrum(bus, Drum::Kick, at, 0.8f, 0.0f, 1.6);
    // Each chomp gets a fresh filter, but the noise generator runs on, so the two crunches are not
    // copies.
    Svf f;
    f.Set(1200.0, 0.8);
    for (std::size_t i = 0; i < Frames(0.09); ++i) {
      const double t = static_cast<double>(i) / kRate;
      bus.Add(Frames(at) + i, static_cast<float>(0.6 * f(rng.Signed()).low * std::exp(-t * 35.0)), 0.0f);
    }
  }
  // Then a sad sliding "wah-wah", vowel o closing to u.
  Osc o;
  Svf f1, f2;
  for (std::size_t i = 0; i < Frames(0.7); ++i) {
    const double t = static_cast<double>(i) / kRate, u = t / 0.7;
    // An equal ratio per unit of time makes the slide sound even: 330 Hz falls to about 148 Hz.
    const double hz = 330.0 * std::pow(0.45, u) * (1.0 + 0.03 * std::sin(kTau * 7.0 * t));
    f1.Set(600.0 - 250.0 * u, 5.0);
    f2.Set(1000.0 - 300.0 * u, 6.0);
    const double s = o.Next(Wave::Saw, hz);
    const double env = std::min(1.0, t / 0.05) * (1.0 - u);
    // Both filters hear the same saw wave and are summed, which gives the vowel its two
    // resonances. Starting at 0.36 s and lasting 0.7, the wail ends just inside the 1.1 s bus.
    bus.Add(Frames(0.36) + i, static_cast<float>((f1(s).band + 0.6 * f2(s).band) * env * 0.5), 0.0f);
  }
  return {"fx/eaten", Finish(bus, 0.8f)};
}

Effect FinishFanfare() {
  Bus bus(Frames(2.0), false);
  const Patch lead = Lead(1.0f), bell = Bell(), bass = Bass();
  // The whole fanfare hangs on this step: the run starts at 0, 0.11, 0.22 and 0.33 s, and the
  // chord, bass and crash land together at 0.44. Changing it moves them all.
  const double step = 0.11;
  const std::array<int, 4> run = {72, 76, 79, 84};  // C E G C
  for (std::size_t i = 0; i < run.size(); ++i) PlayNote(bus, lead, step * static_cast<double>(i), step * 0.9, run[i], 0.9f);
  for (int n : {72, 76, 79, 84}) PlayNote(bus, lead, step * 4, 0.9, n, 0.55f);
  for (int n : {84, 88, 91}) PlayNote(bus, bell, step * 4, 0.8, n, 0.6f);
  PlayNote(bus, bass, step * 4, 0.9, 48, 1.0f);
  PlayDrum(bus, Drum::Crash, step * 4, 0.9f);
  PlayDrum(bus, Drum::Kick, step * 4, 0.9f);
  // One snare under each note of the run, growing from 0.35 to 0.65 into the chord.
  for (int i = 0; i < 4; ++i) PlayDrum(bus, Drum::Snare, step * i, 0.35f + 0.1f * i, 0.0f, 1.0, 5 + static_cast<std::uint32_t>(i));
  Reverb(bus, 0.75f, 0.3f, 0.25f);
  return {"fx/finish", Finish(bus, 0.85f)};
}

// The drawing's grades: a sparkling run up for a fast stroke, a bright chime for a good one,
// a sagging "wah-wah" for a slow one.
Effect GradeWow() {
  Bus bus(Frames(1.3), false);
  const Patch lead = Lead(1.0f), bell = Bell();
  const std::array<int, 5> run = {76, 79, 84, 88, 91};  // E G C E G
  for (std::size_t i = 0; i < run.size(); ++i)
    PlayNote(bus, lead, 0.07 * static_cast<double>(i), 0.08, run[i], 0.75f);
  // The run's last note starts at 0.28 s. This 0.36 is written out and not worked out from the
  // 0.07 spacing, so change the two together, along with the crash.
  for (int n : {84, 88, 91, 96}) PlayNote(bus, bell, 0.36, 0.7, n, 0.5f);
  PlayDrum(bus, Drum::Crash, 0.36, 0.5f);
  Reverb(bus, 0.6f, 0.35f, 0.25f);
  return {"fx/grade_wow", Finish(bus, 0.8f)};
}

Effect GradeWellDone() {
  Bus bus(Frames(0.9), false);
  const Patch pluck = Pluck(), bell = Bell();
  PlayNote(bus, pluck, 0.0, 0.15, 79, 0.8f);   // G5
  PlayNote(bus, pluck, 0.12, 0.5, 84, 0.9f);   // C6
  // The bell enters with the C6, a major third above it.
  PlayNote(bus, bell, 0.12, 0.5, 88, 0.4f);
  Echo(bus, 0.12, 0.2f, 0.2f);
  return {"fx/grade_welldone", Finish(bus, 0.75f)};
}

Effect GradeSlow() {
  Bus bus(Frames(1.1), false);
  Patch horn = Lead(0.5f);
  // Replaces the envelope on this local patch only. The three notes step down by semitones, with
  // 0.04 s between the end of one hold and the next start.
  horn.env = {0.02, 0.1, 0.8, 0.12};
  PlayNote(bus, horn, 0.0, 0.28, 67, 0.8f);   // G4
  PlayNote(bus, horn, 0.32, 0.28, 66, 0.8f);  // F#4
  PlayNote(bus, horn, 0.64, 0.4, 65, 0.8f);   // F4, held and sagging
  LowPass(bus, 2500.0);
  return {"fx/grade_slow", Finish(bus, 0.7f)};
}

Effect Countdown() {
  // Three short beeps a beat apart, then a long high "go".
  Bus bus(Frames(2.6), false);
  Patch p;
  p.env = {0.002, 0.05, 0.8, 0.04};
  p.gain = 0.4f;
  p.voice = [](double hz, std::uint32_t) {
    // Each note gets its own pair of oscillators: a square wave at the pitch and a quieter sine an
    // octave above.
    auto o = std::make_shared<std::array<Osc, 2>>();
    return [=](double) { return 0.7 * (*o)[0].Next(Wave::Square, hz) + 0.3 * (*o)[1].Next(Wave::Sine, hz * 2); };
  };
  for (int i = 0; i < 3; ++i) PlayNote(bus, p, 0.6 * i, 0.14, 81, 0.9f);  // A5
  // Keeps the 0.6 s beat of the three beeps at 0, 0.6 and 1.2, but an octave higher and held
  // longer.
  PlayNote(bus, p, 1.8, 0.5, 93, 1.0f);                                  // A6
  LowPass(bus, 6000.0);
  return {"fx/countdown", Finish(bus, 0.75f)};
}

Effect Whoosh() {
  Bus bus(Frames(0.65), false);
  Rng rng(7);
  Svf f;
  for (std::size_t i = 0; i < bus.frames(); ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(bus.frames());
    // The band sweeps up as the swell comes and falls away behind it.
    const double centre = 300.0 + 2600.0 * std::sin(std::numbers::pi * std::pow(u, 0.8));
    // The exponent 0.8 makes the band peak early, at 2900 Hz about 42% of the way through, while
    // the loudness peaks at the halfway point.
    f.Set(centre, 2.0);
    const double env = std::pow(std::sin(std::numbers::pi * u), 2.0);
    bus.Add(i, static_cast<float>(f(rng.Signed()).band * env), 0.0f);
  }
  return {"fx/whoosh", Finish(bus, 0.75f)};
}

// The egg being held open: a rumbling, rising wobble with little taps of the shell cracking.
Effect EggPrepare() {
  Bus bus(Frames(5.0), false);
  Rng rng(19);
  Osc o;
  Svf f;
  for (std::size_t i = 0; i < bus.frames(); ++i) {
    // The 5.0 here and in the crack loop is the bus length in seconds; keep them equal so that u
    // runs from 0 to 1.
    const double t = static_cast<double>(i) / kRate, u = t / 5.0;
    const double hz = 70.0 + 90.0 * u + 12.0 * std::sin(kTau * (6.0 + 10.0 * u) * t);
    f.Set(500.0 + 1500.0 * u, 1.2);
    const double rumble = 0.5 * o.Next(Wave::Triangle, hz) + 0.35 * f(rng.Signed()).band;
    // The level climbs from 0.45 to full and is loudest at the very end, so the closing silence
    // comes from the fade in Finish.
    const double env = std::min(1.0, t / 0.15) * (0.45 + 0.55 * u);
    bus.Add(i, static_cast<float>(rumble * env), 0.0f);
  }
  // Cracks come closer together as the shell gives.
  double at = 0.3;
  for (int k = 0; at < 4.9; ++k) {
    PlayDrum(bus, Drum::Woodblock, at, 0.35f + 0.1f * static_cast<float>(at / 5.0), 0.0f, 1.6 + 0.4 * rng.Uniform(),
             30 + static_cast<std::uint32_t>(k));
    // The gap shrinks from about 0.53 s at the first crack to about 0.16 near the end. It stays
    // above zero for every start below 4.9, so the loop ends.
    at += 0.55 - 0.4 * (at / 5.0);
  }
  return {"fx/egg_prepare", Finish(bus, 0.7f)};
}

// The egg bursting open: a pop, a shower of shell, and a bright rising chime for the new slug.
Effect EggHatch() {
  Bus bus(Frames(1.8), false);
  PlayDrum(bus, Drum::Kick, 0.0, 0.9f);
  PlayDrum(bus, Drum::Clap, 0.0, 0.8f);
  PlayDrum(bus, Drum::Crash, 0.02, 0.5f);
  Rng rng(23);
  for (int k = 0; k < 8; ++k)
    PlayDrum(bus, Drum::Woodblock, 0.04 + 0.03 * k + 0.02 * rng.Uniform(), 0.3f, 0.0f, 1.8 + rng.Uniform(),
             60 + static_cast<std::uint32_t>(k));
  const Patch bell = Bell(), lead = Lead(0.8f);
  const std::array<int, 4> run = {79, 84, 88, 91};  // G C E G
  // Notes start every 0.08 s from 0.12, which puts the bell chord below, at 0.44, exactly one step
  // after the last.
  for (std::size_t i = 0; i < run.size(); ++i) PlayNote(bus, lead, 0.12 + 0.08 * static_cast<double>(i), 0.1, run[i], 0.7f);
  for (int n : {91, 96}) PlayNote(bus, bell, 0.44, 0.9, n, 0.55f);
  Reverb(bus, 0.6f, 0.35f, 0.25f);
  return {"fx/egg_hatch", Finish(bus, 0.85f)};
}

// A cartoon voice: a buzzing source through vowel formants, with a pitch contour.
struct Vowel {
  // Centre frequencies in Hz, from low to high, for the three band filters in Voice.
  double f1, f2, f3;
};
constexpr Vowel kA{800, 1200, 2500}, kE{400, 2000, 2600}, kI{300, 2400, 3000}, kO{450, 800, 2400}, kU{330, 700, 2300};

// Blends in a straight line from a at 0 to b at 1: halfway from kA to kE gives 600, 1600 and 2550.
// Nothing is clamped, so callers keep u between 0 and 1.
Vowel Mix(const Vowel& a, const Vowel& b, double u) {
  return {a.f1 + (b.f1 - a.f1) * u, a.f2 + (b.f2 - a.f2) * u, a.f3 + (b.f3 - a.f3) * u};
}

// Adds one cry to the bus, starting at the given second. pitch takes the progress u and the time t
// in seconds and returns Hz; vowel and env take u alone. Oscillators, filters and noise start
// afresh on every call, so cries do not affect each other.
template <class PitchFn, class VowelFn, class EnvFn>
void Voice(Bus& bus, double at, double seconds, PitchFn pitch, VowelFn vowel, EnvFn env, std::uint32_t seed,
           double rasp) {
  Rng rng(seed);
  Osc o, sub;
  Svf f1, f2, f3;
  double jitter = 0.0;
  for (std::size_t i = 0; i < Frames(seconds); ++i) {
    const double t = static_cast<double>(i) / kRate, u = t / seconds;
    // Moves only 0.2% of the way towards a new random value per sample, so the pitch drifts slowly
    // instead of turning to hiss.
    jitter += (rng.Signed() * 0.02 - jitter) * 0.002;  // a shaky, strained voice
    const double hz = pitch(u, t) * (1.0 + jitter);
    const Vowel v = vowel(u);
    f1.Set(v.f1, 6.0);
    f2.Set(v.f2, 8.0);
    f3.Set(v.f3, 9.0);
    // The rasp joins before the filters, so the noise takes on the vowel as well. The square wave
    // an octave below adds body.
    const double src = o.Next(Wave::Saw, hz) + 0.3 * sub.Next(Wave::Square, hz * 0.5) + rasp * rng.Signed();
    const double s = f1(src).band + 0.7 * f2(src).band + 0.35 * f3(src).band;
    // tanh limits the level before the envelope is applied, so loud resonances are rounded off
    // while the fades keep their shape.
    bus.Add(Frames(at) + i, static_cast<float>(std::tanh(s * 0.3) * env(u)), 0.0f);
  }
}

Effect Scream1() {
  // "Aaaaah!": a rising, wobbling wail that cracks and falls.
  Bus bus(Frames(1.2), false);
  Voice(
      bus, 0.0, 1.15,
      [](double u, double t) {
        // The two halves meet at 940 Hz when u is 0.35, so the pitch turns without a jump, then
        // falls to 580.
        const double contour = u < 0.35 ? 420.0 + 520.0 * (u / 0.35) : 940.0 - 360.0 * ((u - 0.35) / 0.65);
        return contour * (1.0 + 0.045 * std::sin(kTau * 7.5 * t));
      },
      [](double u) { return Mix(kA, kE, std::min(1.0, u * 1.3)); },
      [](double u) { return std::min(1.0, u / 0.05) * (u > 0.8 ? (1.0 - u) / 0.2 : 1.0); }, 301, 0.15);
  return {"screams/scream_1", Finish(bus, 0.9f)};
}

Effect Scream2() {
  // "Eek! Eek!": two high, squeaky yelps.
  Bus bus(Frames(0.8), false);
  for (int k = 0; k < 2; ++k) {
    // The second yelp starts 0.06 s after the first ends and sits 250 Hz higher at its base. Each
    // arches up by 35% and back.
    Voice(
        bus, 0.32 * k, 0.26,
        [k](double u, double) { return (1150.0 + 250.0 * k) * (1.0 + 0.35 * std::sin(std::numbers::pi * u)); },
        [](double u) { return Mix(kI, kE, u); },
        [](double u) { return std::min(1.0, u / 0.08) * std::pow(1.0 - u, 0.6); }, 302 + static_cast<std::uint32_t>(k), 0.08);
  }
  return {"screams/scream_2", Finish(bus, 0.9f)};
}

Effect Scream3() {
  // "Whoa-oa-oa!": a low yodel, wide vibrato, opening from o to a.
  Bus bus(Frames(1.4), false);
  Voice(
      bus, 0.0, 1.35,
      [](double u, double t) {
        // The arch is over when u reaches 0.83, after peaking at 650 Hz, and min holds the pitch
        // at 230 Hz for the rest.
        const double contour = 230.0 + 420.0 * std::sin(std::numbers::pi * std::min(1.0, u * 1.2));
        return contour * (1.0 + 0.12 * std::sin(kTau * 9.0 * t));
      },
      [](double u) { return u < 0.5 ? Mix(kU, kO, u * 2.0) : Mix(kO, kA, (u - 0.5) * 2.0); },
      [](double u) { return std::min(1.0, u / 0.06) * (u > 0.75 ? (1.0 - u) / 0.25 : 1.0); }, 303, 0.25);
  return {"screams/scream_3", Finish(bus, 0.9f)};
}

}  // namespace

// Renders every effect anew on each call. A new effect function has to be listed here, as the
// functions are private to this file.
std::vector<Effect> AllEffects() {
  return {Coin(),      Click(),    Splash(),   Stun(),          Eaten(),    FinishFanfare(),
          Countdown(), Whoosh(),   GradeWow(), GradeWellDone(), GradeSlow(),     EggPrepare(), EggHatch()};
}

// Kept apart from the other effects; these carry names under "screams/" instead of "fx/".
std::vector<Effect> AllScreams() { return {Scream1(), Scream2(), Scream3()}; }

}  // namespace sound
