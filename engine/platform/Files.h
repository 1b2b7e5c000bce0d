#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The game's own writable folder: $SLUGRACE_DATA_DIR, else $XDG_DATA_HOME/slugrace, else
// ~/.local/share/slugrace. Created on demand (read afresh each call, so tests can redirect it).
std::filesystem::path DataFolder();

// Replaces the file as a whole or not at all: the bytes go to "<name>.tmp" in the same folder,
// are flushed to disk, and the temporary file is renamed over the target. On failure the old
// file is untouched, the temporary file is removed, false is returned and `error` (when given)
// says what failed and names the path. Missing parent folders are created.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// The whole file, or none (with `error` naming the path) when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
