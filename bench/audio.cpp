// Mixing cost of one device buffer: 16 sources at assorted pitches (one-shots over looping
// clips) plus the music with its high-pass and distortion, 1024 stereo frames at 44.1 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace {

engine::AudioClipPtr Tone(float hz, float seconds, int channels) {
  const int rate = 44100;
  const auto n = static_cast<std::size_t>(seconds * rate);
  std::vector<float> s(n * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          0.2f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return engine::AudioClip::FromSamples("tone", std::move(s), channels, rate);
}

void MixSixteenSourcesAndFilteredMusic(benchmark::State& state) {
  engine::AudioMixer mixer(44100);
  std::vector<std::unique_ptr<engine::AudioSource>> sources;
  const auto mono = Tone(330.0f, 2.0f, 1);
  for (int i = 0; i < 16; ++i) {
    auto s = std::make_unique<engine::AudioSource>(mixer);
    s->SetClip(mono);
    s->SetLoop(true);
    s->SetPitch(0.3f + 0.1f * static_cast<float>(i));
    s->SetVolume(0.5f);
    s->Play();
    sources.push_back(std::move(s));
  }
  engine::AudioSource music(mixer);
  music.SetClip(Tone(220.0f, 4.0f, 2));
  music.SetLoop(true);
  music.SetPitch(0.3f);  // the slow replay
  music.SetHighPass(true, 5000.0f, 5.0f);
  music.SetDistortion(true, 0.5f);
  music.Play();
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024);
  // One 1024-frame buffer lasts 23.2 ms of sound: the mix must take a small part of that.
  state.counters["buffer_ms"] = 1024.0 / 44.1;
}
BENCHMARK(MixSixteenSourcesAndFilteredMusic)->Unit(benchmark::kMicrosecond);

}  // namespace
