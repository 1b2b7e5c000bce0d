// make_sounds OUTDIR: writes the game's music loops, screams and effects as Ogg Vorbis under
// OUTDIR (music/, screams/, fx/). Everything is synthesised here; nothing is sampled.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/sound/Effects.h"
#include "tools/sound/Music.h"
#include "tools/sound/OggWriter.h"
#include "tools/sound/Synth.h"

// Renders the loops first, then the screams and effects, passing each through one write step that
// checks, encodes and reports it. A sound that fails there is counted and skipped, so the rest
// still get written. The exit status is 0 when all succeed, 1 after any such failure and 2 for
// wrong usage.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  int failures = 0;
  auto write = [&](const std::string& name, const std::vector<float>& samples, int channels, float quality) {
    // Checked before the path is touched, so a NaN or infinity leaves any earlier file of that
    // name as it was.
    for (float v : samples) {
      if (!std::isfinite(v)) {
        std::fprintf(stderr, "make_sounds: %s has a sample that is not a number\n", name.c_str());
        ++failures;
        return;
      }
    }
    const auto path = out / (name + ".ogg");
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    if (!sound::WriteOgg(path, samples, channels, sound::kRate, quality, &error)) {
      std::fprintf(stderr, "make_sounds: %s\n", error.c_str());
      ++failures;
      return;
    }
    // Stereo samples are interleaved, so 88200 values over 2 channels at 44100 Hz print as 1.00 s.
    std::printf("%-20s %6.2f s %8ju bytes\n", name.c_str(),
                static_cast<double>(samples.size()) / channels / sound::kRate,
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
  };
  for (auto make : {sound::MenuMusic, sound::DrawingMusic, sound::RaceMusic, sound::CreditsMusic}) {
    const auto loop = make();
    write("music/" + loop.name, loop.stereo, 2, 0.2f);
  }
  // No folder is added here, unlike for the loops: any subfolder must already be part of e.name.
  for (const auto& e : sound::AllScreams()) write(e.name, e.mono, 1, 0.4f);
  for (const auto& e : sound::AllEffects()) write(e.name, e.mono, 1, 0.4f);
  return failures == 0 ? 0 : 1;
}
