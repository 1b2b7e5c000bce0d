/*
 * Builds sound clips from silence, samples, WAV files or Ogg Vorbis data, and copies samples in
 * and out of them. Load picks a loader by extension; each loader decodes to interleaved floats and
 * ends in FromSamples, which checks the layout and makes the clip. LoadOgg reads the whole file
 * and leaves decoding to DecodeOgg, which reads from memory through a small set of callbacks.
 * GetData and SetData hold the audio lock while copying, as the device thread may be mixing the
 * same samples.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioLock.h"

namespace engine {

// Recursive, so a thread that already holds the lock can still call GetData or SetData, which take
// it again.
std::recursive_mutex& AudioLock() {
  // Never destroyed: the device threads and the exit handlers may still take it late in exit.
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(data)), channels_(channels), frequency_(frequency) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::size_t frames, int channels, int frequency) {
  if (channels < 1 || frequency < 1) return nullptr;
  // The constructor is private, so std::make_shared cannot be used. 100 stereo frames allocate 200
  // floats.
  return std::shared_ptr<AudioClip>(
      new AudioClip(std::move(name), std::vector<float>(frames * static_cast<std::size_t>(channels), 0.0f),
                    channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int frequency) {
  if (channels < 1 || frequency < 1) return nullptr;
  // Drops a trailing partial frame, so the size stays a multiple of the channel count: 7 stereo
  // values become 6, or 3 frames.
  interleaved.resize(interleaved.size() - interleaved.size() % static_cast<std::size_t>(channels));
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(interleaved), channels, frequency));
}

std::size_t AudioClip::GetData(std::span<float> out, std::size_t offsetFrames) const {
  std::lock_guard lock(AudioLock());
  const std::size_t start = offsetFrames * static_cast<std::size_t>(channels_);
  // Also keeps the subtraction below from wrapping. In a clip of 10 stereo frames, offset 8 gives
  // start 16 and leaves at most 4 values to copy.
  if (start >= data_.size()) return 0;
  const std::size_t n = std::min(out.size(), data_.size() - start);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(start), n, out.begin());
  return n;
}

// Overwrites in place and never grows the clip; input past its end is dropped. The lock keeps a
// change from landing in the middle of a device buffer.
std::size_t AudioClip::SetData(std::span<const float> in, std::size_t offsetFrames) {
  std::lock_guard lock(AudioLock());
  const std::size_t start = offsetFrames * static_cast<std::size_t>(channels_);
  if (start >= data_.size()) return 0;
  const std::size_t n = std::min(in.size(), data_.size() - start);
  std::copy_n(in.begin(), n, data_.begin() + static_cast<std::ptrdiff_t>(start));
  return n;
}

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string* error) {
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // On success SDL owns the buffer's memory, so each path after this must call SDL_FreeWAV.
  if (SDL_LoadWAV(path.string().c_str(), &spec, &buffer, &length) == nullptr) {
    SetError(error, "Cannot read sound " + path.string() + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_AudioCVT cvt;
  // Only the sample format changes; channel count and rate stay as in the file.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq) < 0) {
    SDL_FreeWAV(buffer);
    SetError(error, "Cannot convert sound " + path.string() + ": " + SDL_GetError());
    return nullptr;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, which is
  // len_mult times the input.
  std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    SetError(error, "Cannot convert sound " + path.string() + ": " + SDL_GetError());
    return nullptr;
  }
  // len_cvt is the size after conversion: 1000 bytes of 16-bit samples become 2000 bytes, so 500
  // floats. Without a conversion the data is already float and keeps its length.
  const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
  std::vector<float> samples(bytes / sizeof(float));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
  return FromSamples(path.stem().string(), std::move(samples), spec.channels, spec.freq);
}

namespace {

// A read position over bytes owned by the caller, who must keep them alive while the decoder is
// open. `at` stays within 0..bytes.size(), which OggRead's subtraction relies on.
struct MemoryOgg {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Follows fread: returns whole items read, and 0 at the end of the data.
std::size_t OggRead(void* ptr, std::size_t size, std::size_t count, void* source) {
  auto* m = static_cast<MemoryOgg*>(source);
  const std::size_t want = size * count;
  const std::size_t n = std::min(want, m->bytes.size() - m->at);
  if (n == 0) return 0;
  std::memcpy(ptr, m->bytes.data() + m->at, n);
  m->at += n;
  return size ? n / size : 0;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryOgg*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                                  : static_cast<ogg_int64_t>(m->bytes.size());
  const ogg_int64_t to = base + offset;
  // Seeking exactly to the end is allowed, and the next read then returns 0. A refused seek leaves
  // the position alone. In 1000 bytes, SEEK_END with -200 lands on 800.
  if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
  m->at = static_cast<std::size_t>(to);
  return 0;
}

long OggTell(void* source) { return static_cast<long>(static_cast<MemoryOgg*>(source)->at); }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeOgg(std::span<const std::uint8_t> bytes, std::string name,
                                                std::string* error) {
  MemoryOgg memory{bytes, 0};
  OggVorbis_File vf;
  // No close callback, as the bytes belong to the caller. Once the open succeeds, each way out has
  // to call ov_clear.
  ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
  if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0) {
    SetError(error, "Not an Ogg Vorbis sound: " + name);
    return nullptr;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  const int channels = info ? info->channels : 0;
  const int rate = info ? static_cast<int>(info->rate) : 0;
  if (channels < 1 || channels > 2 || rate < 1) {
    ov_clear(&vf);
    SetError(error, "Unsupported Ogg Vorbis layout in " + name);
    return nullptr;
  }
  std::vector<float> samples;
  // Used only to reserve memory; the loop below decides how much is really decoded.
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0) samples.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(channels));
  int holes = 0;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long frames = ov_read_float(&vf, &pcm, 4096, &section);
    if (frames == 0) break;
    // A gap in the stream is reported once and decoding goes on after it.
    if (frames == OV_HOLE && ++holes < 64) continue;
    // The first 63 gaps are skipped above; the 64th, or another negative code, ends up here and
    // discards the samples decoded so far.
    if (frames < 0) {
      ov_clear(&vf);
      SetError(error, "Corrupt Ogg Vorbis data in " + name);
      return nullptr;
    }
    // The decoder gives one array per channel; this weaves them into L0, R0, L1, R1. Lossy
    // decoding can overshoot full scale, hence the clamp.
    for (long f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c) samples.push_back(std::clamp(pcm[c][f], -1.0f, 1.0f));
  }
  ov_clear(&vf);
  return FromSamples(std::move(name), std::move(samples), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::LoadOgg(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "Cannot read sound " + path.string());
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // DecodeOgg knows only the file's stem, so its reason is collected here and the full path added.
  std::string why;
  auto clip = DecodeOgg(bytes, path.stem().string(), &why);
  if (!clip) SetError(error, why + " (" + path.string() + ")");
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string* error) {
  std::string ext = path.extension().string();
  // tolower is undefined for negative values, so the characters pass through unsigned char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".ogg") return LoadOgg(path, error);
  if (ext == ".wav") return LoadWav(path, error);
  SetError(error, "Unknown sound format: " + path.string());
  return nullptr;
}

}  // namespace engine
