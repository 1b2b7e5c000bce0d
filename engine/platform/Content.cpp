/*
 * Finds the assets folder and loads text or JSON from it by relative path. LoadContentJson builds
 * on LoadContentText, which checks the path before touching the disk and then joins it to
 * AssetsDir. The folder is looked up afresh for each load; nothing is cached here.
 */
#include "engine/platform/Content.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "engine/json/JsonText.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

// Tries at most four folders: from /opt/game/build/bin it looks for "assets" there, then in
// /opt/game/build, /opt/game and /opt. An empty start, which ExecutableDir gives on failure, skips
// the loop.
std::optional<std::filesystem::path> FindAssetsDirFrom(const std::filesystem::path& startFolder) {
  std::filesystem::path dir = startFolder;
  std::error_code ec;
  for (int up = 0; up <= 3 && !dir.empty(); ++up) {
    auto candidate = dir / "assets";
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
    // The root is its own parent, so without this check the loop would test the same folder again.
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("SLUGRACE_ASSETS_DIR"); env && *env) return std::filesystem::path(env);
  if (auto found = FindAssetsDirFrom(ExecutableDir())) return *found;
  return std::filesystem::path("assets");
}

bool IsSafeContentPath(std::string_view relativePath) {
  if (relativePath.empty()) return false;
  if (relativePath.find('\\') != std::string_view::npos) return false;
  // System file calls stop at a NUL, so the name opened would differ from the one checked.
  if (relativePath.find('\0') != std::string_view::npos) return false;
  std::filesystem::path p{std::string(relativePath)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    // Compares whole parts: "a..b" passes, while "a/../b" is refused although it would end up
    // inside.
    if (part == "..") return false;
  }
  return true;
}

std::optional<std::string> LoadContentText(std::string_view relativePath, std::string* error) {
  if (!IsSafeContentPath(relativePath)) {
    SetError(error, "Content path not allowed: " + std::string(relativePath));
    return std::nullopt;
  }
  const auto full = AssetsDir() / std::string(relativePath);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) {
    SetError(error, "Content not found: " + std::string(relativePath) + " (" + full.string() + ")");
    return std::nullopt;
  }
  std::string readError;
  auto text = ReadWholeFile(full, &readError);
  if (!text) {
    SetError(error, "Content not readable: " + std::string(relativePath) + " (" + readError + ")");
    return std::nullopt;
  }
  return text;
}

std::optional<nlohmann::ordered_json> LoadContentJson(std::string_view relativePath, std::string* error) {
  auto text = LoadContentText(relativePath, error);
  // LoadContentText has already filled `error`, so its message is passed on unchanged.
  if (!text) return std::nullopt;
  std::string parseError;
  auto j = json::Parse(*text, &parseError);
  if (!j) SetError(error, "Content is not valid JSON: " + std::string(relativePath) + ": " + parseError);
  return j;
}

}  // namespace engine
