/*
 * Keeps the settings as one JSON object in memory and rewrites the whole file when they change.
 * The public methods take the mutex first and, apart from Reload, go through Loaded, which reads
 * the file on first use. The mutex is not recursive, so the helpers expect it to be held and must
 * not call the public methods.
 */
#include "engine/platform/StoredSettings.h"

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/json/JsonText.h"
#include "engine/platform/Files.h"

namespace engine {
namespace {

struct SettingsState {
  std::mutex mutex;
  bool loaded = false;
  bool dirty = false;
  std::filesystem::path file;
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
};

SettingsState& S() {
  static SettingsState state;
  return state;
}

void LoadLocked(SettingsState& s) {
  s.file = DataFolder() / "settings.json";
  s.values = nlohmann::ordered_json::object();
  s.dirty = false;
  // Set before the file is read, so a missing or damaged file leaves an empty object and is not
  // tried again on each call.
  s.loaded = true;
  std::error_code ec;
  if (!std::filesystem::exists(s.file, ec)) return;
  std::string error;
  auto text = ReadWholeFile(s.file, &error);
  if (!text) {
    Log::Warning("Stored settings could not be read, using defaults: " + error);
    return;
  }
  auto parsed = json::Parse(*text);
  if (!parsed || !parsed->is_object()) {
    Log::Warning("Stored settings are damaged, using defaults: " + s.file.string());
    return;
  }
  s.values = std::move(*parsed);
}

SettingsState& Loaded() {
  SettingsState& s = S();
  if (!s.loaded) LoadLocked(s);
  return s;
}

bool WriteLocked(SettingsState& s) {
  std::string error;
  if (!WriteFileAtomic(s.file, s.values.dump(), &error)) {
    // The change stays in `values`, so Save or the next setter can write it later.
    s.dirty = true;
    Log::Error("Stored settings not saved: " + error);
    return false;
  }
  s.dirty = false;
  return true;
}

}  // namespace

int StoredSettings::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end() || !it->is_number_integer()) return defaultValue;
  // Read wide for the range check: 3000000000 is above 2147483647 and gives the default, not a
  // wrapped number.
  auto v = it->get<long long>();
  if (v < INT32_MIN || v > INT32_MAX) return defaultValue;
  return static_cast<int>(v);
}

void StoredSettings::SetInt(std::string_view key, int value) {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  s.values[std::string(key)] = value;
  WriteLocked(s);
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end() || !it->is_string()) return std::string(defaultValue);
  return it->get<std::string>();
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  s.values[std::string(key)] = std::string(value);
  WriteLocked(s);
}

bool StoredSettings::HasKey(std::string_view key) {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  // True for a value of any kind, so GetInt may still return its default for a key found here.
  return s.values.contains(key);
}

void StoredSettings::DeleteKey(std::string_view key) {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  // Deleting an absent key changes nothing and costs no write.
  if (s.values.erase(std::string(key)) > 0) WriteLocked(s);
}

void StoredSettings::DeleteAll() {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  s.values = nlohmann::ordered_json::object();
  WriteLocked(s);
}

bool StoredSettings::Save() {
  std::lock_guard lock(S().mutex);
  auto& s = Loaded();
  return !s.dirty || WriteLocked(s);
}

std::filesystem::path StoredSettings::FilePath() {
  std::lock_guard lock(S().mutex);
  // The path dates from the last load; a changed data folder shows only after Reload.
  return Loaded().file;
}

void StoredSettings::Reload() {
  std::lock_guard lock(S().mutex);
  // Loads even when already loaded, and drops changes that could not be saved.
  LoadLocked(S());
}

}  // namespace engine
