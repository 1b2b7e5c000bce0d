#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Microphone capture into a mono clip, one recording at a time. The clip has room for
// lengthSec × frequency samples; capture fills it from the start and, without loop, stops
// writing when it is full (the recording stays "on" until End). Device "" is the first one.
//
// Permission: Start refuses to record until the user granted access. On desktop the handler
// grants at once; a platform with a prompt installs its own, and tests install one that denies.
class Microphone {
 public:
  static void SetPermissionHandler(std::function<bool()> handler);  // none: always granted
  static bool RequestUserAuthorization();  // asks the handler, remembers the answer
  static bool HasUserAuthorization();

  static std::vector<std::string> devices();
  // Null capture (no sound card; tests): one device, "Null microphone", fed by FeedNullCapture.
  static void UseNullCapture(bool useNull);

  // None when permission is missing, the device cannot open or the arguments are out of range.
  static AudioClipPtr Start(std::string_view device, bool loop, int lengthSec, int frequency);
  static void End(std::string_view device);
  static bool IsRecording(std::string_view device);
  // Samples written so far (the write head; on a loop it wraps).
  static int GetPosition(std::string_view device);

  // Delivers captured samples as the null device would hear them.
  static void FeedNullCapture(std::span<const float> samples);
};

}  // namespace engine
