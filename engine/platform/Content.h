#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The content folder: $SLUGRACE_ASSETS_DIR, else "assets" next to the executable or in one of
// its three parent folders; "assets" in the working folder when none exists.
std::filesystem::path AssetsDir();
// The search behind AssetsDir, from a given folder: "assets" in it or up to three parents up;
// none when there is no such folder.
std::optional<std::filesystem::path> FindAssetsDirFrom(const std::filesystem::path& startFolder);

// Whether a path named by content stays inside the assets folder: relative, not empty, with no
// ".." part and no backslash or NUL. Content paths use "/" on every platform.
bool IsSafeContentPath(std::string_view relativePath);

// The text of a content file, by its path inside the assets folder. Fails (none, with `error`
// naming the path) for a path that is unsafe, missing or unreadable.
std::optional<std::string> LoadContentText(std::string_view relativePath, std::string* error = nullptr);

// The same, parsed as JSON with the keys in file order.
std::optional<nlohmann::ordered_json> LoadContentJson(std::string_view relativePath, std::string* error = nullptr);

}  // namespace engine
