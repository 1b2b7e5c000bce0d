/*
 * Records into one clip at a time. Start checks permission and arguments, ends any earlier
 * recording, creates the clip and opens the device; from then on SDL's capture thread, or
 * FeedNullCapture in null mode, hands samples to Capture, which writes them at the current
 * position. End closes the device and lets go of the clip, which the caller may still hold. The
 * audio lock guards the fields the capture side uses, while permission and device handling run
 * outside it.
 */
#include "engine/audio/Microphone.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioLock.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr const char* kNullName = "Null microphone";
// With the 192000 Hz limit in Start this allows at most 691,200,000 samples, so GetPosition can
// return the position as an int.
constexpr int kMaxLengthSec = 3600;

struct MicState {
  std::function<bool()> permission;
  bool asked = false;
  bool granted = false;
  bool null = false;
  bool sdlInitialised = false;
  SDL_AudioDeviceID device = 0;
  AudioClipPtr clip;
  bool recording = false;
  bool loop = false;
  std::size_t position = 0;
};

MicState& State() {
  static MicState s;
  return s;
}

// Called under the audio lock (SDL capture thread or FeedNullCapture).
void Capture(MicState& s, const float* samples, std::size_t n) {
  if (!s.recording || !s.clip) return;
  const std::size_t size = s.clip->samples();
  while (n > 0 && size > 0) {
    if (s.position >= size) {
      if (!s.loop) return;
      s.position = 0;
    }
    // One block may cross the end. Size 100, position 90 and 25 samples on a loop: 10 go in at 90,
    // then 15 at 0. The wrap waits for the next sample, so position can equal size.
    const std::size_t k = std::min(n, size - s.position);
    s.clip->SetData(std::span<const float>(samples, k), s.position);
    s.position += k;
    samples += k;
    n -= k;
  }
}

void SdlCapture(void* /*user*/, Uint8* stream, int len) {
  std::lock_guard lock(AudioLock());
  Capture(State(), reinterpret_cast<const float*>(stream), static_cast<std::size_t>(len) / sizeof(float));
}

void CloseSdl(MicState& s) {
  if (s.device != 0) {
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
}

bool EnsureSdl(MicState& s) {
  if (s.sdlInitialised) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  s.sdlInitialised = true;
  return true;
}

}  // namespace

void Microphone::SetPermissionHandler(std::function<bool()> handler) {
  auto& s = State();
  s.permission = std::move(handler);
  // A new handler has not been asked yet, so the old answer must not count.
  s.asked = false;
  s.granted = false;
}

bool Microphone::RequestUserAuthorization() {
  auto& s = State();
  s.granted = s.permission ? s.permission() : true;
  s.asked = true;
  return s.granted;
}

bool Microphone::HasUserAuthorization() {
  auto& s = State();
  if (!s.asked) return !s.permission;  // no prompt on this platform: granted
  return s.granted;
}

void Microphone::UseNullCapture(bool useNull) {
  auto& s = State();
  End("");
  s.null = useNull;
}

std::vector<std::string> Microphone::devices() {
  auto& s = State();
  if (s.null) return {kNullName};
  std::vector<std::string> names;
  if (!EnsureSdl(s)) return names;
  const int n = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  return names;
}

AudioClipPtr Microphone::Start(std::string_view device, bool loop, int lengthSec, int frequency) {
  auto& s = State();
  if (!HasUserAuthorization()) {
    Log::Warning("Microphone: no permission to record");
    return nullptr;
  }
  if (lengthSec <= 0 || lengthSec > kMaxLengthSec || frequency <= 0 || frequency > 192000) return nullptr;
  // Comes after the checks above, so a refused call leaves a running recording alone; a failure
  // below does not bring it back.
  End(device);
  // Registered once. The state was built before this, so at exit the handler runs before that
  // state is destroyed.
  static const bool endsAtExit = [] { return std::atexit([] { Microphone::End(""); }) == 0; }();
  (void)endsAtExit;
  auto clip = AudioClip::Create("Microphone", static_cast<std::size_t>(lengthSec) * static_cast<std::size_t>(frequency),
                                1, frequency);
  if (!s.null) {
    if (!EnsureSdl(s)) {
      Log::Warning(std::string("Microphone: cannot start SDL audio: ") + SDL_GetError());
      return nullptr;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = SdlCapture;
    const std::string name(device);
    // No changes are allowed (the final 0), so SDL converts to the mono float format and rate that
    // Capture and the clip expect.
    s.device = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 1, &want, &have, 0);
    if (s.device == 0) {
      Log::Warning(std::string("Microphone: cannot open the capture device: ") + SDL_GetError());
      return nullptr;
    }
  }
  {
    std::lock_guard lock(AudioLock());
    s.clip = clip;
    s.loop = loop;
    s.position = 0;
    s.recording = true;
  }
  // SDL opens devices paused; starting it last means the first callback finds the clip in place.
  if (s.device != 0) SDL_PauseAudioDevice(s.device, 0);
  return clip;
}

void Microphone::End(std::string_view /*device*/) {
  auto& s = State();
  CloseSdl(s);  // outside the lock: closing waits for the capture callback
  std::lock_guard lock(AudioLock());
  s.recording = false;
  s.clip.reset();
  s.position = 0;
}

bool Microphone::IsRecording(std::string_view /*device*/) {
  std::lock_guard lock(AudioLock());
  return State().recording;
}

int Microphone::GetPosition(std::string_view /*device*/) {
  std::lock_guard lock(AudioLock());
  const auto& s = State();
  return s.recording ? static_cast<int>(s.position) : 0;
}

void Microphone::FeedNullCapture(std::span<const float> samples) {
  auto& s = State();
  if (!s.null) return;
  std::lock_guard lock(AudioLock());
  Capture(s, samples.data(), samples.size());
}

}  // namespace engine
