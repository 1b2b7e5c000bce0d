#pragma once
#include <string>
#include <vector>

#include "engine/events/Event.h"

namespace engine {

struct AudioConfiguration {
  int sampleRate = 44100;
  int dspBufferSize = 1024;  // frames per device buffer
  bool operator==(const AudioConfiguration&) const = default;
};

enum class AudioBackend {
  Auto,  // SDL when it opens a device, else the null device
  Sdl,
  Null,  // no sound card: nothing plays on its own, Pull() mixes on demand (tests, servers)
};

// The output device that drains AudioMixer::Default(). One per process.
class AudioOutput {
 public:
  // Opens (or reopens) the device. Returns false only when an explicit Sdl backend cannot open;
  // Auto falls back to the null device with a warning.
  static bool Open(AudioBackend backend = AudioBackend::Auto, AudioConfiguration config = {});
  static void Close();
  static bool IsOpen();
  static bool IsNull();
  static std::string deviceName();

  static AudioConfiguration GetConfiguration();
  // Reopens the device with a new configuration (for example a smaller buffer); the sources
  // keep their clips, positions and states. Raises OnConfigurationChanged(false) afterwards.
  // Returns whether the device came back.
  static bool Reset(const AudioConfiguration& config);

  // The audio-configuration-changed notice, raised on the main loop: true when the output
  // device itself changed, false for a reset without a device change.
  static Event<bool>& OnConfigurationChanged();
  // The platform's event pump calls this when SDL reports an audio device added or removed; it
  // works out whether the default output changed and raises the notice.
  static void HandleDeviceListChanged();

  // Null device only: mixes `frames` stereo frames now (2 × frames floats). Empty otherwise.
  static std::vector<float> Pull(int frames);
};

}  // namespace engine
