#pragma once
// The device's save file, "SaveData01.dat" in the data folder: the worlds and roster of the
// last sign-in, the selected slug and the news still to show. Loaded on first use and
// rewritten whole, atomically, after every change.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/ServiceRecords.h"
#include "model/SlugData.h"

namespace slugrace {

struct SavesData {
  std::vector<BWorldData> worldsData;
  std::shared_ptr<std::vector<SlugDataRef>> slugsRoaster = std::make_shared<std::vector<SlugDataRef>>();
  int selectedSlugServerID = -1;
  std::vector<BNews> newsToShow;
};

// How the last load went.
enum class SaveLoadResult {
  NotLoaded,
  NoFile,        // first start: a fresh record
  Loaded,
  KeptAside,     // the file could not be read or parsed; it was moved aside and a fresh record is used
  Repaired,      // it parsed, but fields were missing or of the wrong type: a copy was kept aside
                 // and what could be read is used (the rest at its defaults)
  Unreadable,    // damaged, and it could not be kept aside either: saving is refused so it is not lost
};

class SavesDataManager {
 public:
  static constexpr const char* kFileName = "SaveData01.dat";

  static SavesData& savesData();
  // Loads the file; false when a file was there but could not be used (see LastLoadResult).
  static bool LoadData();
  // Writes the whole record; false (logged) when it could not be written.
  static bool SaveData();
  static void SaveWorlds(std::vector<BWorldData> worlds);
  static void SaveRoaster(std::shared_ptr<std::vector<SlugDataRef>> slugs);
  static void SaveSelectedSlug(int slugServerID);
  static void SaveNews(std::vector<BNews> news);
  // Removes the item with that id when it is there; saves in any case.
  static void RemoveNews(int newsId);

  static std::shared_ptr<std::vector<SlugDataRef>> SlugsData() { return savesData().slugsRoaster; }
  static std::vector<BWorldData>& WorldsData() { return savesData().worldsData; }
  static int SelectedSlugServerID() { return savesData().selectedSlugServerID; }
  static std::vector<BNews>& News() { return savesData().newsToShow; }

  static SaveLoadResult LastLoadResult();
  // Where a damaged file was moved or copied to, after KeptAside or Repaired. A kept-aside file
  // never replaces an older one: the first free name of "SaveData01.dat.damaged",
  // "SaveData01.dat.damaged-2", ... is taken, and when none is free the save is Unreadable.
  static std::filesystem::path KeptAsidePath();
  // What the player should be told about the last load, once; empty when nothing happened.
  static std::string TakePlayerNotice();
  static std::filesystem::path FilePath();
  // Forgets the loaded record so the next use reads the file again (tests, sign-out).
  static void Unload();

  // The save file's JSON text of a record, and back. Slugs keep their skins by service id.
  static std::string ToJsonText(const SavesData& data);
  // With `problems`, also lists the fields that were missing or of the wrong type (unknown keys
  // are not problems).
  static std::optional<SavesData> FromJsonText(std::string_view text, std::string* error = nullptr,
                                               std::vector<std::string>* problems = nullptr);
};

// Whole text files in the data folder.
class FileManager {
 public:
  static bool WriteToFile(std::string_view a_FileName, std::string_view a_FileContents);
  static bool LoadFromFile(std::string_view a_FileName, std::string& result);
};

}  // namespace slugrace
