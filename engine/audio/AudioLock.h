#pragma once
#include <mutex>

namespace engine {

// The one lock between the main loop and the audio device's thread: every change to a source,
// a clip's samples or the mixer takes it, and so does the device callback for a whole buffer.
std::recursive_mutex& AudioLock();

}  // namespace engine
