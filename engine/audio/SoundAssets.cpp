/*
 * Looks a checked path up in a map of weak pointers and loads the clip only when no live one is
 * found.
 */
#include "engine/audio/SoundAssets.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/platform/Content.h"

namespace engine {

AudioClipPtr LoadSoundAsset(std::string_view relativePath, std::string* error) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> cache;
  if (!IsSafeContentPath(relativePath)) {
    if (error) *error = "Unsafe content path: " + std::string(relativePath);
    return nullptr;
  }
  // Held through the load, so two threads asking for one path do not both load it at once.
  std::lock_guard guard(lock);
  const auto it = cache.find(relativePath);
  if (it != cache.end()) {
    if (auto clip = it->second.lock()) return clip;
  }
  auto clip = AudioClip::Load(AssetsDir() / std::string(relativePath), error);
  if (clip) cache[std::string(relativePath)] = clip;
  return clip;
}

}  // namespace engine
