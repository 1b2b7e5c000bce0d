/*
 * Opens and closes the process's output and connects it to the default mixer. With SDL, a device
 * thread calls Callback whenever it needs a buffer; with the null device, nothing runs until Pull
 * is called. One shared state records which of the two is in use, and Open replaces the current
 * output after closing it. Reset and HandleDeviceListChanged report through the same event.
 */
#include "engine/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioLock.h"
#include "engine/audio/AudioMixer.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Before the first Open, `null` is true while `open` is false, so IsNull alone does not tell that
// an output is running.
struct OutputState {
  bool open = false;
  bool null = true;
  bool sdlInitialised = false;
  SDL_AudioDeviceID device = 0;
  std::string name;
  AudioConfiguration config;
};

OutputState& State() {
  static OutputState s;
  return s;
}

void Callback(void* /*user*/, Uint8* stream, int len) {
  // len is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  const int frames = len / static_cast<int>(2 * sizeof(float));
  AudioMixer::Default().Mix(reinterpret_cast<float*>(stream), frames);
}

std::string DefaultOutputName() {
  const char* n = SDL_GetNumAudioDevices(0) > 0 ? SDL_GetAudioDeviceName(0, 0) : nullptr;
  return n ? n : "";
}

bool OpenSdl(OutputState& s, const AudioConfiguration& config) {
  // The subsystem is started once and stays up across reopens; AudioOutput::Close shuts it down.
  if (!s.sdlInitialised) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("Audio: cannot start SDL audio: ") + SDL_GetError());
      return false;
    }
    s.sdlInitialised = true;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = config.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // The clamp also makes the value fit SDL's 16-bit field.
  want.samples = static_cast<Uint16>(std::clamp(config.dspBufferSize, 16, 16384));
  want.callback = Callback;
  // No allowed changes: SDL converts to whatever the hardware wants behind our back.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    Log::Warning(std::string("Audio: cannot open the output device: ") + SDL_GetError());
    return false;
  }
  s.device = id;
  s.name = DefaultOutputName();
  s.null = false;
  // SDL opens devices paused; the callback starts running from here.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void CloseDevice(OutputState& s) {
  if (s.device != 0) {
    // Waits for the device thread, whose callback takes the audio lock, so the caller must not
    // hold that lock.
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
  s.open = false;
}

}  // namespace

bool AudioOutput::Open(AudioBackend backend, AudioConfiguration config) {
  auto& s = State();
  // The device thread must stop before the mixer it drains is destroyed at exit.
  AudioMixer::Default();
  // Exit handlers and static destructors run in reverse order of registration. The mixer was built
  // just above, so this Close runs before its destructor. The static registers the handler only
  // once.
  static const bool closesAtExit = [] { return std::atexit([] { AudioOutput::Close(); }) == 0; }();
  (void)closesAtExit;
  // The old device goes first, so it cannot pull buffers at the new sample rate.
  CloseDevice(s);
  if (config.sampleRate <= 0) config.sampleRate = 44100;
  if (config.dspBufferSize <= 0) config.dspBufferSize = 1024;
  s.config = config;
  AudioMixer::Default().SetSampleRate(config.sampleRate);
  if (backend != AudioBackend::Null && OpenSdl(s, config)) {
    s.open = true;
    return true;
  }
  // An explicit Sdl request fails with the output left closed; the other backends carry on to the
  // null device.
  if (backend == AudioBackend::Sdl) return false;
  if (backend == AudioBackend::Auto) Log::Warning("Audio: no output device, sound is mixed silently");
  s.null = true;
  s.name = "null";
  s.open = true;
  return true;
}

void AudioOutput::Close() {
  auto& s = State();
  CloseDevice(s);
  if (s.sdlInitialised) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.sdlInitialised = false;
  }
}

bool AudioOutput::IsOpen() { return State().open; }
bool AudioOutput::IsNull() { return State().null; }
std::string AudioOutput::deviceName() { return State().name; }
AudioConfiguration AudioOutput::GetConfiguration() { return State().config; }

bool AudioOutput::Reset(const AudioConfiguration& config) {
  // Must be read before Open overwrites the state. An output that was never opened also counts as
  // null, so a reset does not start a sound card by itself.
  const bool wasNull = State().null || !State().open;
  const bool ok = Open(wasNull ? AudioBackend::Null : AudioBackend::Auto, config);
  // A reset is a configuration change of its own (without a device change).
  OnConfigurationChanged().Invoke(false);
  return ok;
}

Event<bool>& AudioOutput::OnConfigurationChanged() {
  static Event<bool> event;
  return event;
}

void AudioOutput::HandleDeviceListChanged() {
  auto& s = State();
  bool changed = false;
  if (!s.null && s.sdlInitialised) {
    // Our device was unplugged (SDL stops it), or another one became the default.
    changed = (s.device != 0 && SDL_GetAudioDeviceStatus(s.device) == SDL_AUDIO_STOPPED) || DefaultOutputName() != s.name;
  }
  // Raised even when nothing changed, with false; on the null device it is always false.
  OnConfigurationChanged().Invoke(changed);
}

std::vector<float> AudioOutput::Pull(int frames) {
  // With an SDL device open the callback drains the mixer, so Pull stays out of its way.
  if (!State().open || !State().null) return {};
  return AudioMixer::Default().Pull(frames);
}

}  // namespace engine
