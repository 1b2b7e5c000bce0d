#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace sound {

// Encodes interleaved float samples as Ogg Vorbis (VBR, quality -0.1..1). The stream serial is
// fixed so the same samples always give the same bytes.
bool WriteOgg(const std::filesystem::path& path, const std::vector<float>& interleaved, int channels, int rate,
              float quality, std::string* error);

}  // namespace sound
