// The four music loops. Each is a whole number of 4/4 bars at its tempo and is rendered on a
// wrapping bus, so it loops without a seam: menu 110 BPM (16 bars), drawing 100 BPM (12 bars),
// race 128 BPM (16 bars), credits 120 BPM (16 bars).
#include "tools/sound/Music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "tools/sound/Synth.h"

namespace sound {
namespace {

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

// Rounds towards minus infinity, not zero, so degrees below the tonic land in the octave beneath:
// FloorDiv(-1, 7) is -1. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Key {
  int tonic;  // MIDI note of degree 0
  const std::array<int, 7>* scale;
  // Accepts degrees of any sign. With tonic 65 and kMajor, degree 9 is octave 1, index 2: 65 + 12
  // + 4 = 81. Degree -1 is octave -1, index 6: 65 - 12 + 11 = 64.
  int Note(int degree) const {
    const int oct = FloorDiv(degree, 7);
    return tonic + oct * 12 + (*scale)[static_cast<std::size_t>(degree - oct * 7)];
  }
};

struct Timeline {
  double beat;  // seconds
  double At(int bar, double beatInBar) const { return (bar * 4 + beatInBar) * beat; }
};

// beat and len are in beats and degree is a scale degree, not a MIDI note, so a phrase can be
// shifted along the chords before PlayMelody fixes its key and tempo.
struct Note {
  int bar;
  double beat, len;
  int degree;
  float vel;
};

using Rhythm = std::vector<std::pair<double, double>>;  // {start, length} in beats, one bar

// Callers choose by position and CreditsMusic wraps at 7, so reordering or resizing the list
// changes the tunes. The fifth entry has no onset on beat 0 or 2, so WriteBar never snaps it to
// the chord.
const std::vector<Rhythm>& Rhythms() {
  static const std::vector<Rhythm> r = {
      {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}},
      {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
      {{0, 1.5}, {1.5, 0.5}, {2, 2}},
      {{0, 0.75}, {0.75, 0.75}, {1.5, 0.5}, {2, 1}, {3, 1}},
      {{0.5, 0.5}, {1, 0.5}, {1.5, 1}, {2.5, 0.5}, {3, 1}},
      {{0, 1}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 0.5}, {3.5, 0.5}},
      {{0, 2}, {2, 1}, {3, 1}},
  };
  return r;
}

bool IsChordTone(int degree, int chord) {
  // C++ keeps the sign of a remainder, hence the second modulo: degree 0 over chord 5 gives -5,
  // then 2, the chord's third.
  const int d = ((degree - chord) % 7 + 7) % 7;
  return d == 0 || d == 2 || d == 4;
}

// Writes one bar of melody over `chord` with `rhythm`, moving from `cur` (updated).
std::vector<Note> WriteBar(Rng& rng, int bar, int chord, const Rhythm& rhythm, int& cur, int lo, int hi) {
  std::vector<Note> out;
  for (const auto& [start, len] : rhythm) {
    const bool strong = std::fmod(start, 2.0) == 0.0;
    if (strong) {
      // Land on the nearest chord tone; ties broken by the generator.
      int best = cur, bestDist = 99;
      // Any three neighbouring degrees include a chord tone, so the search finds one as long as
      // cur starts within lo..hi and that range spans at least three degrees.
      for (int d = cur - 3; d <= cur + 3; ++d) {
        if (d < lo || d > hi || !IsChordTone(d, chord)) continue;
        // Doubling the distance lets the 0 or 1 of chance settle ties without a farther tone
        // winning: one step scores 2 or 3, two steps 4 or 5. Each candidate in range uses a draw,
        // so changing the range or chord can also change later notes.
        const int dist = std::abs(d - cur) * 2 + rng.Int(2);
        if (dist < bestDist) bestDist = dist, best = d;
      }
      cur = best;
    } else {
      static constexpr std::array<int, 9> steps = {-1, -1, -1, 1, 1, 1, -2, 2, 0};
      cur += steps[static_cast<std::size_t>(rng.Int(9))];
      // Bounces one degree inside the limit instead of sticking to it: with lo at 0, a step to -1
      // gives 1.
      if (cur < lo) cur = lo + 1;
      if (cur > hi) cur = hi - 1;
    }
    const float vel = strong ? 1.0f : 0.8f + 0.1f * static_cast<float>(rng.Uniform());
    out.push_back({bar, start, len, cur, vel});
  }
  return out;
}

// A four-bar phrase: motif, answer, the motif again moved along the harmony, and a cadence.
std::vector<Note> WritePhrase(Rng& rng, int firstBar, const std::array<int, 4>& chords, int rhythmA, int rhythmB,
                              int start, bool endOnTonic, int lo = 0, int hi = 11) {
  const auto& R = Rhythms();
  int cur = start;
  auto bar0 = WriteBar(rng, firstBar, chords[0], R[static_cast<std::size_t>(rhythmA)], cur, lo, hi);
  auto bar1 = WriteBar(rng, firstBar + 1, chords[1], R[static_cast<std::size_t>(rhythmB)], cur, lo, hi);
  // Takes the shorter way round the seven degrees: from chord 0 to chord 5 the shift of 5 becomes
  // -2, so the motif drops a third instead of climbing a sixth.
  int shift = chords[2] - chords[0];
  if (shift > 3) shift -= 7;
  if (shift < -3) shift += 7;
  std::vector<Note> bar2;
  for (auto n : bar0) {
    n.bar = firstBar + 2;
    // Shifting by the chord difference keeps chord tones on the chord; the clamp may flatten the
    // motif at the edge but holds it in range.
    n.degree = std::clamp(n.degree + shift, lo, hi);
    bar2.push_back(n);
  }
  cur = bar2.back().degree;
  const Rhythm cadence = {{0, 1}, {1, 1}, {2, 2}};
  auto bar3 = WriteBar(rng, firstBar + 3, chords[3], cadence, cur, lo, hi);
  if (endOnTonic) {
    // Replaces the note WriteBar chose with a tonic: 4 and above go to 7, the rest to 0. lo and hi
    // are not applied here.
    bar3.back().degree = bar3.back().degree >= 4 ? 7 : 0;
  } else {
    bar3.back().degree = 4;  // leave it hanging on the fifth
  }
  // Bars stay in playing order with the cadence's three notes last; MenuMusic and RaceMusic index
  // from the end and depend on it.
  std::vector<Note> all;
  for (auto* b : {&bar0, &bar1, &bar2, &bar3}) all.insert(all.end(), b->begin(), b->end());
  return all;
}

// Holds each note for 92 percent of its length to leave a small gap: one beat at 120 BPM is held
// for 0.46 s before its release. Each note gets its own seed, counted up from the one given.
void PlayMelody(Bus& bus, const Patch& patch, const Timeline& tl, const Key& key, const std::vector<Note>& notes,
                int octave, float vel, std::uint32_t seed) {
  for (const auto& n : notes)
    PlayNote(bus, patch, tl.At(n.bar, n.beat), n.len * tl.beat * 0.92, key.Note(n.degree) + 12 * octave, n.vel * vel,
             seed++);
}

// Stacks every second scale degree, so the scale itself makes the chord major or minor: in F major
// chord 0 is 65, 69, 72 and chord 5 is 74, 77, 81.
std::array<int, 3> Triad(const Key& key, int chord) { return {key.Note(chord), key.Note(chord + 2), key.Note(chord + 4)}; }

Patch WithPan(Patch p, float pan, float gain) {
  p.pan = pan;
  p.gain *= gain;
  return p;
}

}  // namespace

// Rounds once for the whole loop, so no error builds up bar by bar: 16 bars at 120 BPM are 64
// beats, or 32 s times kRate.
std::size_t LoopFrames(int bpm, int bars) {
  return static_cast<std::size_t>(std::llround(static_cast<double>(bars) * 4.0 * 60.0 / bpm * kRate));
}

// Menu: F major, bouncy and friendly. Marimba arpeggios, a square lead, claps.
Loop MenuMusic() {
  constexpr int bpm = 110, bars = 16;
  Bus bus(LoopFrames(bpm, bars), true);
  const Timeline tl{60.0 / bpm};
  const Key key{65, &kMajor};
  const std::array<int, 4> progA = {0, 4, 5, 3}, progB = {5, 3, 0, 4};
  // Both phrases draw from this one sequence, A first, so an extra draw before or between them
  // changes the melody.
  Rng rng(1101);
  const Patch marimba = WithPan(Marimba(), -0.35f, 0.8f), bass = Bass(), lead = WithPan(Lead(0.5f), 0.15f, 1.0f),
              bell = WithPan(Bell(), 0.4f, 0.9f), pad = Pad();
  // One counter seeds these calls in turn, so adding or removing one changes the noise of the hits
  // after it.
  std::uint32_t seed = 1;
  for (int bar = 0; bar < bars; ++bar) {
    const bool b = bar >= 8 && bar < 12;
    const int chord = (b ? progB : progA)[static_cast<std::size_t>(bar % 4)];
    const auto t = Triad(key, chord);
    // Arpeggio: up and back on eighths, an octave above on the second half of each bar.
    const std::array<int, 8> arp = {t[0], t[1], t[2], t[1], t[0] + 12, t[2], t[1], t[2]};
    for (int i = 0; i < 8; ++i) PlayNote(bus, marimba, tl.At(bar, i * 0.5), 0.4 * tl.beat, arp[static_cast<std::size_t>(i)], i % 2 ? 0.7f : 0.95f, seed++);
    // Bass: root and fifth, with a pickup into the next bar.
    const int root = key.Note(chord) - 24;
    PlayNote(bus, bass, tl.At(bar, 0), 0.9 * tl.beat, root, 1.0f);
    // Adding 7 semitones gives the true fifth of each chord used here; of the major scale's chords
    // only the one on degree 6 has a narrower fifth.
    PlayNote(bus, bass, tl.At(bar, 1.5), 0.4 * tl.beat, root + 7, 0.8f);
    PlayNote(bus, bass, tl.At(bar, 2), 0.9 * tl.beat, root + 12, 0.85f);
    PlayNote(bus, bass, tl.At(bar, 3.5), 0.4 * tl.beat, root + 7, 0.75f);
    if (bar >= 8) for (int n : t) PlayNote(bus, pad, tl.At(bar, 0), 3.6 * tl.beat, n, 0.8f, seed++);
    // Drums.
    const bool intro = bar < 2;
    PlayDrum(bus, Drum::Kick, tl.At(bar, 0), 1.0f);
    if (!intro) PlayDrum(bus, Drum::Kick, tl.At(bar, 2), 0.9f);
    if (bar % 2 == 1) PlayDrum(bus, Drum::Kick, tl.At(bar, 2.5), 0.6f);
    if (!intro) {
      PlayDrum(bus, Drum::Clap, tl.At(bar, 1), 0.7f, 0.05f, 1.0, seed++);
      PlayDrum(bus, Drum::Clap, tl.At(bar, 3), 0.7f, 0.05f, 1.0, seed++);
    }
    for (int i = 0; i < 8; ++i)
      PlayDrum(bus, Drum::ClosedHat, tl.At(bar, i * 0.5), i % 2 ? 0.55f : 0.3f, 0.3f, 1.0, seed++);
    if (bar >= 8)
      for (int i = 0; i < 16; ++i) PlayDrum(bus, Drum::Shaker, tl.At(bar, i * 0.25), i % 4 == 2 ? 0.5f : 0.25f, -0.4f, 1.0, seed++);
  }
  // Melody: A over bars 4-7, B over 8-11 (doubled by the bell), A again with a new ending over 12-15.
  const auto a = WritePhrase(rng, 4, progA, 0, 1, 4, false);
  const auto bMel = WritePhrase(rng, 8, progB, 3, 2, 5, false);
  auto a2 = a;
  for (auto& n : a2) n.bar += 8;
  Rng endRng(1102);
  // The cadence has three notes, so the fourth from the end is the last of bar 14, where the new
  // ending picks up.
  int cur = a2[a2.size() - 4].degree;
  auto ending = WriteBar(endRng, 15, progA[3], {{0, 1}, {1, 1}, {2, 2}}, cur, 0, 11);
  ending.back().degree = 7;
  std::erase_if(a2, [](const Note& n) { return n.bar == 15; });
  a2.insert(a2.end(), ending.begin(), ending.end());
  PlayMelody(bus, lead, tl, key, a, 0, 1.0f, 100);
  PlayMelody(bus, lead, tl, key, bMel, 0, 0.9f, 200);
  PlayMelody(bus, bell, tl, key, bMel, 1, 0.6f, 300);
  PlayMelody(bus, lead, tl, key, a2, 0, 1.0f, 400);
  // A little tom fill leading back to the top.
  for (int i = 0; i < 4; ++i) PlayDrum(bus, Drum::Tom, tl.At(15, 3 + i * 0.25), 0.5f + 0.1f * i, -0.3f + 0.2f * i, 1.3 - 0.1 * i);
  // Effects work on what the bus already holds, so they follow the last note, and the echo goes
  // first so that the reverb spreads its repeats too. Three quarters of a beat at 110 BPM is about
  // 0.41 s.
  Echo(bus, tl.beat * 0.75, 0.3f, 0.22f);
  Reverb(bus, 0.78f, 0.35f, 0.25f);
  return {"menu", bpm, bars, bus.Master(0.89f)};
}

// Drawing: C major, calm and focused. Plucked arpeggios, a soft pad, bells, tick-tock percussion.
Loop DrawingMusic() {
  constexpr int bpm = 100, bars = 12;
  Bus bus(LoopFrames(bpm, bars), true);
  const Timeline tl{60.0 / bpm};
  const Key key{60, &kMajor};
  const std::array<std::array<int, 4>, 3> progs = {{{0, 2, 3, 4}, {3, 0, 1, 4}, {5, 3, 0, 4}}};
  const Patch pluck = WithPan(Pluck(), 0.3f, 0.7f), pad = Pad(), bell = WithPan(Bell(), -0.25f, 1.1f), bass = WithPan(Bass(), 0, 0.8f);
  std::uint32_t seed = 11;
  for (int bar = 0; bar < bars; ++bar) {
    // Each row covers four bars, so bar 5 reads progs[1][1], chord 0. More than 12 bars would need
    // another row.
    const int chord = progs[static_cast<std::size_t>(bar / 4)][static_cast<std::size_t>(bar % 4)];
    const auto t = Triad(key, chord);
    for (int n : t) PlayNote(bus, pad, tl.At(bar, 0), 3.7 * tl.beat, n - 12, 0.9f, seed++);
    const std::array<int, 8> arp = {t[0], t[2], t[1] + 12, t[2], t[0] + 12, t[2], t[1] + 12, t[2]};
    for (int i = 0; i < 8; ++i) PlayNote(bus, pluck, tl.At(bar, i * 0.5), 0.45 * tl.beat, arp[static_cast<std::size_t>(i)], i % 2 ? 0.6f : 0.85f, seed++);
    const int root = key.Note(chord) - 24;
    PlayNote(bus, bass, tl.At(bar, 0), 1.8 * tl.beat, root, 0.9f);
    PlayNote(bus, bass, tl.At(bar, 2.5), 1.3 * tl.beat, root + (bar % 2 ? 7 : 12), 0.7f);
    PlayDrum(bus, Drum::Kick, tl.At(bar, 0), 0.6f);
    PlayDrum(bus, Drum::Kick, tl.At(bar, 2.5), 0.45f);
    PlayDrum(bus, Drum::Woodblock, tl.At(bar, 1), 0.45f, -0.5f, 1.0);
    PlayDrum(bus, Drum::Woodblock, tl.At(bar, 3), 0.4f, 0.5f, 0.8);
    if (bar >= 4)
      for (int i = 0; i < 8; ++i) PlayDrum(bus, Drum::Shaker, tl.At(bar, i * 0.5 + 0.25), 0.3f, 0.4f, 1.0, seed++);
  }
  Rng rng(2024);
  // Phrase a ends on degree 4, the start given to b, so the melody carries on from where it
  // stopped.
  const auto a = WritePhrase(rng, 4, progs[1], 2, 6, 2, false, 0, 9);
  const auto b = WritePhrase(rng, 8, progs[2], 6, 0, 4, true, 0, 9);
  PlayMelody(bus, bell, tl, key, a, 1, 0.9f, 500);
  PlayMelody(bus, bell, tl, key, b, 1, 0.9f, 600);
  Echo(bus, tl.beat * 1.5, 0.35f, 0.3f);
  Reverb(bus, 0.84f, 0.3f, 0.35f);
  return {"drawing", bpm, bars, bus.Master(0.85f)};
}

// Race: A minor, driving. Four on the floor, pumping octave bass, off-beat stabs, a bright lead.
Loop RaceMusic() {
  constexpr int bpm = 128, bars = 16;
  Bus bus(LoopFrames(bpm, bars), true);
  const Timeline tl{60.0 / bpm};
  const Key key{57, &kMinor};
  const std::array<int, 4> progA = {0, 5, 2, 6}, progB = {3, 4, 5, 6};
  const Patch bass = Bass(), lead = WithPan(Lead(1.0f), 0.1f, 1.0f), stab = WithPan(Organ(), -0.3f, 1.2f),
              bell = WithPan(Bell(), 0.45f, 0.8f);
  std::uint32_t seed = 21;
  for (int bar = 0; bar < bars; ++bar) {
    const bool b = bar >= 8 && bar < 12;
    const int chord = (b ? progB : progA)[static_cast<std::size_t>(bar % 4)];
    const auto t = Triad(key, chord);
    const int root = key.Note(chord) - 12;
    for (int i = 0; i < 8; ++i) PlayNote(bus, bass, tl.At(bar, i * 0.5), 0.42 * tl.beat, root + (i % 2 ? 12 : 0), i % 2 ? 0.7f : 1.0f);
    if (bar >= 4)
      for (int i = 0; i < 4; ++i)
        for (int n : t) PlayNote(bus, stab, tl.At(bar, i + 0.5), 0.3 * tl.beat, n + 12, 0.8f, seed++);
    if (b)
      for (int i = 0; i < 16; ++i) PlayNote(bus, bell, tl.At(bar, i * 0.25), 0.2 * tl.beat, t[static_cast<std::size_t>(i % 3)] + 24, 0.6f, seed++);
    for (int i = 0; i < 4; ++i) {
      PlayDrum(bus, Drum::Kick, tl.At(bar, i), 1.0f);
      PlayDrum(bus, Drum::OpenHat, tl.At(bar, i + 0.5), 0.45f, 0.25f, 1.0, seed++);
    }
    PlayDrum(bus, Drum::Clap, tl.At(bar, 1), 0.8f, 0.0f, 1.0, seed++);
    PlayDrum(bus, Drum::Clap, tl.At(bar, 3), 0.8f, 0.0f, 1.0, seed++);
    if (bar >= 2)
      for (int i = 0; i < 16; ++i) PlayDrum(bus, Drum::ClosedHat, tl.At(bar, i * 0.25), i % 2 ? 0.35f : 0.2f, -0.3f, 1.1, seed++);
    if (bar % 8 == 0) PlayDrum(bus, Drum::Crash, tl.At(bar, 0), 0.7f, 0.2f, 1.0, seed++);
  }
  // Snare run into the loop point.
  for (int i = 0; i < 8; ++i) PlayDrum(bus, Drum::Snare, tl.At(15, 2 + i * 0.25), 0.4f + 0.07f * i, 0.0f, 1.0, 900 + static_cast<std::uint32_t>(i));
  Rng rng(128);
  const auto a = WritePhrase(rng, 4, progA, 1, 3, 7, false, 2, 12);
  auto a2 = a;
  for (auto& n : a2) n.bar += 8;
  // The last note belongs to the cadence, which WritePhrase left on the fifth; the repeat closes
  // on the tonic.
  a2.back().degree = 7;
  const auto bMel = WritePhrase(rng, 8, progB, 5, 5, 7, false, 2, 12);
  PlayMelody(bus, lead, tl, key, a, 1, 1.0f, 700);
  PlayMelody(bus, lead, tl, key, bMel, 1, 0.8f, 750);
  PlayMelody(bus, lead, tl, key, a2, 1, 1.0f, 800);
  Echo(bus, tl.beat * 0.75, 0.28f, 0.18f);
  Reverb(bus, 0.7f, 0.4f, 0.15f);
  // Drive lifts the loudest sample to 0.9 * 1.15 = 1.035, and the limiter in Master bends that to
  // about 0.965.
  return {"race", bpm, bars, bus.Master(0.9f, 1.15f)};
}

// Credits: D major, warm and happy. Organ comping, a walking bass, a whistled tune.
Loop CreditsMusic() {
  constexpr int bpm = 120, bars = 16;
  Bus bus(LoopFrames(bpm, bars), true);
  const Timeline tl{60.0 / bpm};
  const Key key{62, &kMajor};
  const std::array<std::array<int, 4>, 4> progs = {{{0, 5, 3, 4}, {1, 4, 0, 5}, {3, 4, 2, 5}, {3, 4, 0, 0}}};
  const Patch organ = WithPan(Organ(), -0.2f, 1.0f), bass = Bass(), whistle = WithPan(Whistle(), 0.1f, 1.0f),
              marimba = WithPan(Marimba(), 0.45f, 0.6f);
  std::uint32_t seed = 31;
  for (int bar = 0; bar < bars; ++bar) {
    const int chord = progs[static_cast<std::size_t>(bar / 4)][static_cast<std::size_t>(bar % 4)];
    // The modulo makes bar 15 lead to the chord of bar 0, so the bass also joins up across the
    // loop point.
    const int next = progs[static_cast<std::size_t>(((bar + 1) % bars) / 4)][static_cast<std::size_t>((bar + 1) % 4)];
    const auto t = Triad(key, chord);
    for (double at : {0.0, 1.5, 2.5})
      for (int n : t) PlayNote(bus, organ, tl.At(bar, at), (at == 0.0 ? 1.3 : 0.8) * tl.beat, n, 0.8f, seed++);
    // Walking bass: root, third, fifth, then a step into the next chord's root.
    const int root = key.Note(chord) - 24;
    const int target = key.Note(next) - 24;
    // The last note sits a semitone below a higher target, or above a lower or equal one. In bar 0
    // the root is 38 and the target 47, giving 38, 42, 45, 46.
    const std::array<int, 4> walk = {root, key.Note(chord + 2) - 24, key.Note(chord + 4) - 24, target + (target > root ? -1 : 1)};
    for (int i = 0; i < 4; ++i) PlayNote(bus, bass, tl.At(bar, i), 0.85 * tl.beat, walk[static_cast<std::size_t>(i)], i == 0 ? 1.0f : 0.8f);
    if (bar >= 8)
      for (int i = 0; i < 4; ++i) PlayNote(bus, marimba, tl.At(bar, i + 0.5), 0.3 * tl.beat, t[static_cast<std::size_t>(i % 3)] + 12, 0.6f, seed++);
    PlayDrum(bus, Drum::Kick, tl.At(bar, 0), 0.9f);
    PlayDrum(bus, Drum::Kick, tl.At(bar, 2), 0.8f);
    PlayDrum(bus, Drum::Snare, tl.At(bar, 1), 0.55f, 0.0f, 1.0, seed++);
    PlayDrum(bus, Drum::Snare, tl.At(bar, 3), 0.55f, 0.0f, 1.0, seed++);
    for (int i = 0; i < 8; ++i) PlayDrum(bus, Drum::ClosedHat, tl.At(bar, i * 0.5), i % 2 ? 0.45f : 0.3f, 0.35f, 1.0, seed++);
    for (int i = 0; i < 4; ++i) PlayDrum(bus, Drum::Shaker, tl.At(bar, i + 0.5), 0.35f, -0.45f, 1.0, seed++);
  }
  Rng rng(777);
  std::vector<Note> tune;
  for (int p = 1; p < 4; ++p) {
    // The rhythm pairs come out as 2 and 4, 4 and 0, then 6 and 3. The first two phrases end on
    // degree 4, where the next one starts, and the last ends on a tonic.
    auto phrase = WritePhrase(rng, p * 4, progs[static_cast<std::size_t>(p)], (p * 2) % 7, (p * 3 + 1) % 7, 4, p == 3);
    tune.insert(tune.end(), phrase.begin(), phrase.end());
  }
  PlayMelody(bus, whistle, tl, key, tune, 1, 1.0f, 1000);
  PlayDrum(bus, Drum::Crash, tl.At(0, 0), 0.5f, -0.2f);
  Echo(bus, tl.beat * 0.5, 0.25f, 0.2f);
  Reverb(bus, 0.8f, 0.3f, 0.3f);
  return {"credits", bpm, bars, bus.Master(0.88f)};
}

}  // namespace sound
