#pragma once
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

// A sound of the content folder by its path inside it ("sounds/music/menu.ogg"). A clip that
// is still in use somewhere is shared, not decoded again; once nothing holds it, it is gone
// (this is how the music "unloads" a clip). Unsafe paths (absolute, "..") are refused.
AudioClipPtr LoadSoundAsset(std::string_view relativePath, std::string* error = nullptr);

}  // namespace engine
