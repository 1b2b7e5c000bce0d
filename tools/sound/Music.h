#pragma once
#include <string>
#include <vector>

namespace sound {

// One music loop: interleaved stereo at kRate, a whole number of bars long.
struct Loop {
  std::string name;
  int bpm = 0;
  int bars = 0;
  std::vector<float> stereo;
};

// Tempos (beats per minute, four beats a bar): menu 110, drawing 100, race 128, credits 120.
Loop MenuMusic();
Loop DrawingMusic();
Loop RaceMusic();
Loop CreditsMusic();

// Exact length in frames of `bars` bars at `bpm`, rounded to the nearest frame.
std::size_t LoopFrames(int bpm, int bars);

}  // namespace sound
