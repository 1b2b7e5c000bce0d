#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// A few small values kept between runs: integers and texts by key, in "settings.json" of the
// data folder as one flat JSON object ({"isNewPlayer":0,"BuildVersion":"0.1.0"}).
// Loaded on first use. Every change is written at once (atomically), so a crash loses nothing;
// Save retries a write that failed. A key holds one kind of value: reading it as the other kind
// gives the default, and setting it as the other kind replaces it.
class StoredSettings {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes the values when a change has not reached the disk yet. True when all is stored.
  static bool Save();

  // The file in use, and a fresh read of it (after the data folder moved, e.g. in tests).
  static std::filesystem::path FilePath();
  static void Reload();
};

}  // namespace engine
