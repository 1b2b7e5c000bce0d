/*
 * Keeps one in-memory save record for the whole process and mirrors it to a single JSON file.
 * Access goes through savesData(), which loads the file on first use; the setters change one part
 * of the record and then have SaveData rewrite everything. A load that cannot use the whole file
 * first keeps a copy under another name, and if that fails too, the recorded result makes SaveData
 * refuse to write. Slugs are flattened to service ids on the way out and rebuilt through GameData
 * lookups on the way in.
 */
#include "model/SavesDataManager.h"

#include <system_error>
#include <utility>

#include "engine/log/Log.h"
#include "engine/platform/Files.h"
#include "model/GameData.h"

namespace slugrace {

namespace {

// A roster slug as the save file holds it: the skins by service id.
struct SavedSlug {
  std::string slugName;
  int serverID = 0;
  engine::Color slugColor{0, 0, 0, 0};
  int slugLevel = 0;
  int slugHeadSkin = 0;
  int slugBodySkin = 0;
  int slugDefaultScream = 0;
  // The six levels from here on are written but not copied back: FromJsonText calls UpdateStats
  // instead. They are still fields of the record, so a file that lacks one is reported as having a
  // problem.
  int powerLevel = 0;
  int vigorLevel = 0;
  int willLevel = 0;
  int speedLevel = 0;
  int recoveryLevel = 0;
  int enduranceLevel = 0;
  SlugStats leveldUpStats;
  SLUGRACE_JSON_RECORD(JF(slugName) JF(serverID) JF(slugColor) JF(slugLevel) JF(slugHeadSkin) JF(slugBodySkin)
                           JF(slugDefaultScream) JF(powerLevel) JF(vigorLevel) JF(willLevel) JF(speedLevel)
                               JF(recoveryLevel) JF(enduranceLevel) JF(leveldUpStats))
};

// Mirrors SavesData with slug pointers replaced by plain values. Member names are the JSON keys,
// so renaming one makes existing files lose that field.
struct SavedFile {
  std::vector<BWorldData> worldsData;
  std::vector<SavedSlug> slugsRoaster;
  int selectedSlugServerID = -1;
  std::vector<BNews> newsToShow;
  SLUGRACE_JSON_RECORD(JF(worldsData) JF(slugsRoaster) JF(selectedSlugServerID) JF(newsToShow))
};

struct State {
  // Null means nothing is loaded; savesData() tests this pointer, not result.
  std::unique_ptr<SavesData> data;
  SaveLoadResult result = SaveLoadResult::NotLoaded;
  std::filesystem::path keptAside;
  // Stays until TakePlayerNotice collects it, a later failed load replaces it or Unload drops it.
  std::string notice;
};

constexpr int kMaxKeptAside = 1000;
constexpr const char* kUnreadableNotice =
    "YOUR SAVE DATA COULD NOT BE READ OR COPIED. NOTHING WILL BE SAVED UNTIL IT IS MOVED AWAY";

// A function-local static is built on the first call, so use during another file's static
// initialisation is still well defined.
State& TheState() {
  static State state;
  return state;
}

// Copies the file to the first free kept-aside name; the copy refuses an existing target, so
// an older kept-aside file is never replaced, not even by a copy racing this one. Moving is a
// copy and a removal for the same reason (rename would replace).
std::filesystem::path KeepAside(const std::filesystem::path& file, bool move) {
  std::error_code ec;
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    std::filesystem::path target = file;
    // The suffix is appended to the name without a separator: n = 1 gives ".damaged", n = 2 gives
    // ".damaged-2", and ".damaged-1" does not occur.
    target += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
    if (std::filesystem::exists(target, ec)) continue;
    if (!std::filesystem::copy_file(file, target, std::filesystem::copy_options::none, ec)) {
      if (std::filesystem::exists(target, ec)) continue;  // taken meanwhile
      // The name is still free, so the copy failed for another reason, and trying further names
      // would not help.
      break;
    }
    if (move) std::filesystem::remove(file, ec);  // a failure leaves two copies, never none
    return target;
  }
  engine::Log::Error("Failed to keep the damaged save data aside" + (ec ? ": " + ec.message() : std::string()));
  // The empty path is the failure signal LoadData tests for.
  return {};
}

// Shows only the file name, not the folder. Callers must pass the path of a copy that exists,
// never the empty failure path.
std::string NoticeFor(const std::filesystem::path& keptAside, bool repaired) {
  return std::string(repaired ? "PART OF YOUR SAVE DATA COULD NOT BE READ" : "YOUR SAVE DATA COULD NOT BE READ") +
         ". A COPY WAS KEPT AS " + keptAside.filename().string();
}

}  // namespace

std::filesystem::path SavesDataManager::FilePath() { return engine::DataFolder() / kFileName; }

// Neither this nor KeptAsidePath triggers a load, so before first use they give NotLoaded and an
// empty path.
SaveLoadResult SavesDataManager::LastLoadResult() { return TheState().result; }
std::filesystem::path SavesDataManager::KeptAsidePath() { return TheState().keptAside; }

std::string SavesDataManager::TakePlayerNotice() { return std::exchange(TheState().notice, std::string()); }

// Writes nothing. References obtained from savesData(), WorldsData() or News() dangle afterwards,
// while a roster pointer from SlugsData() keeps its vector alive.
void SavesDataManager::Unload() {
  TheState() = State{};
}

// The dereference holds even when LoadData returns false, because it installs a fresh record
// before it touches the file.
SavesData& SavesDataManager::savesData() {
  if (!TheState().data) LoadData();
  return *TheState().data;
}

std::string SavesDataManager::ToJsonText(const SavesData& data) {
  SavedFile file;
  file.worldsData = data.worldsData;
  file.selectedSlugServerID = data.selectedSlugServerID;
  file.newsToShow = data.newsToShow;
  if (data.slugsRoaster) {
    for (const auto& slug : *data.slugsRoaster) {
      // Null entries are dropped, so the saved roster can be shorter than the one in memory.
      if (!slug) continue;
      SavedSlug s;
      s.slugName = slug->slugName;
      s.serverID = slug->serverID;
      s.slugColor = slug->slugColor;
      s.slugLevel = slug->slugLevel;
      s.slugHeadSkin = slug->HeadId();
      s.slugBodySkin = slug->BodyId();
      s.slugDefaultScream = slug->ScreamId();
      s.powerLevel = slug->powerLevel;
      s.vigorLevel = slug->vigorLevel;
      s.willLevel = slug->willLevel;
      s.speedLevel = slug->speedLevel;
      s.recoveryLevel = slug->recoveryLevel;
      s.enduranceLevel = slug->enduranceLevel;
      s.leveldUpStats = slug->leveldUpStats;
      file.slugsRoaster.push_back(std::move(s));
    }
  }
  return json_io::ToJsonText(file);
}

// Gives nullopt only when the text does not parse or its root is not an object. Damaged fields
// still yield a record, so a caller who cares about losses must pass problems.
std::optional<SavesData> SavesDataManager::FromJsonText(std::string_view text, std::string* error,
                                                        std::vector<std::string>* problems) {
  auto j = json_io::ParseText(text, error);
  if (!j) return std::nullopt;
  // Text such as [] or 42 is valid JSON but has no keys to read.
  if (!j->is_object()) {
    if (error) *error = "the save data is not a JSON object";
    return std::nullopt;
  }
  SavedFile file;
  if (problems) {
    json_io::ReadIssues issues;
    json_io::Read(*j, file, &issues);
    // Keys a later version may add are no loss.
    for (auto& p : issues.problems)
      if (p.find(": unknown field") == std::string::npos) problems->push_back(std::move(p));
  } else {
    file = json_io::FromJson<SavedFile>(*j);
  }
  SavesData data;
  data.worldsData = std::move(file.worldsData);
  data.selectedSlugServerID = file.selectedSlugServerID;
  data.newsToShow = std::move(file.newsToShow);
  for (const auto& s : file.slugsRoaster) {
    auto slug = std::make_shared<SlugData>();
    slug->slugName = s.slugName;
    slug->serverID = s.serverID;
    slug->slugColor = s.slugColor;
    slug->slugLevel = s.slugLevel;
    slug->slugHeadSkin = GameData::GetHeadSkinWithServerId(s.slugHeadSkin);
    slug->slugBodySkin = GameData::GetBodySkinWithServerID(s.slugBodySkin);
    slug->slugDefaultScream = GameData::GetScreamWithServerID(s.slugDefaultScream);
    slug->leveldUpStats = s.leveldUpStats;
    // Totals always follow from the skins and the increases.
    slug->UpdateStats();
    // The roster pointer is never null here, since SavesData creates an empty vector by default.
    data.slugsRoaster->push_back(std::move(slug));
  }
  return data;
}

// True for NoFile, Loaded and Repaired; false for KeptAside and Unreadable. Each call replaces the
// record, so earlier references to it become invalid.
bool SavesDataManager::LoadData() {
  State& st = TheState();
  st.data = std::make_unique<SavesData>();
  st.keptAside.clear();
  const auto path = FilePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    st.result = SaveLoadResult::NoFile;
    return true;
  }
  std::string text;
  std::string problem;
  if (FileManager::LoadFromFile(kFileName, text)) {
    std::vector<std::string> problems;
    if (auto parsed = FromJsonText(text, &problem, &problems)) {
      if (problems.empty()) {
        *st.data = std::move(*parsed);
        st.result = SaveLoadResult::Loaded;
        return true;
      }
      // The next save would write the defaults over what could not be read: copy it first.
      std::string list;
      for (const auto& p : problems) list += (list.empty() ? "" : "; ") + p;
      engine::Log::Error("Save data has unreadable fields: " + list);
      *st.data = std::move(*parsed);
      st.keptAside = KeepAside(path, false);
      if (st.keptAside.empty()) {
        // The readable values stay usable in memory, but SaveData will not write them over the
        // only copy.
        st.result = SaveLoadResult::Unreadable;
        st.notice = kUnreadableNotice;
        return false;
      }
      st.result = SaveLoadResult::Repaired;
      st.notice = NoticeFor(st.keptAside, true);
      engine::Log::Error("Save data copied to " + st.keptAside.string());
      return true;
    }
    // Reached only when parsing failed; a failed read was already logged by LoadFromFile.
    engine::Log::Error("Failed to load save data with exception: " + problem);
  }
  // Keep what is there: the player may still get it back, and the next save must not erase it.
  st.keptAside = KeepAside(path, true);
  if (st.keptAside.empty()) {
    st.result = SaveLoadResult::Unreadable;
    st.notice = kUnreadableNotice;
  } else {
    st.result = SaveLoadResult::KeptAside;
    st.notice = NoticeFor(st.keptAside, false);
    engine::Log::Error("Damaged save data kept as " + st.keptAside.string());
  }
  return false;
}

bool SavesDataManager::SaveData() {
  // Must come before the check below: it forces the load, and without it a first save would see
  // NotLoaded and overwrite a file nobody had read.
  SavesData& data = savesData();
  if (TheState().result == SaveLoadResult::Unreadable) {
    engine::Log::Error("Save refused: the existing save data could not be read or moved aside");
    return false;
  }
  if (!FileManager::WriteToFile(kFileName, ToJsonText(data))) return false;
  engine::Log::Info("Save successful");
  return true;
}

// The load inside savesData() happens before the assignment, so it cannot undo the new value. If
// the write fails, the change stays in memory and goes out with the next successful save.
void SavesDataManager::SaveWorlds(std::vector<BWorldData> worlds) {
  savesData().worldsData = std::move(worlds);
  SaveData();
}

void SavesDataManager::SaveRoaster(std::shared_ptr<std::vector<SlugDataRef>> slugs) {
  // A null roster becomes an empty one, so SlugsData() has a vector to return. The vector is
  // shared with the caller, whose later edits therefore reach the next save.
  savesData().slugsRoaster = slugs ? std::move(slugs) : std::make_shared<std::vector<SlugDataRef>>();
  SaveData();
}

void SavesDataManager::SaveSelectedSlug(int slugServerID) {
  savesData().selectedSlugServerID = slugServerID;
  SaveData();
}

void SavesDataManager::SaveNews(std::vector<BNews> news) {
  savesData().newsToShow = std::move(news);
  SaveData();
}

void SavesDataManager::RemoveNews(int newsId) {
  auto& news = savesData().newsToShow;
  for (auto it = news.begin(); it != news.end(); ++it) {
    if (it->id == newsId) {
      news.erase(it);
      // Only the first match goes; stopping here also avoids using the iterator that erase has
      // just invalidated.
      break;
    }
  }
  SaveData();
}

// ---- FileManager --------------------------------------------------------------------------

bool FileManager::WriteToFile(std::string_view a_FileName, std::string_view a_FileContents) {
  // The name must be relative: joining an absolute path with operator/ would discard the data
  // folder.
  const auto path = engine::DataFolder() / std::filesystem::path(std::string(a_FileName));
  std::string error;
  if (!engine::WriteFileAtomic(path, a_FileContents, &error)) {
    engine::Log::Error("Failed to write to " + path.string() + " with exception " + error);
    return false;
  }
  return true;
}

// Replaces result either way, with the text on success and with nothing on failure, so old
// contents do not survive.
bool FileManager::LoadFromFile(std::string_view a_FileName, std::string& result) {
  const auto path = engine::DataFolder() / std::filesystem::path(std::string(a_FileName));
  std::string error;
  auto text = engine::ReadWholeFile(path, &error);
  if (!text) {
    engine::Log::Error("Failed to read from " + path.string() + " with exception " + error);
    result.clear();
    return false;
  }
  result = std::move(*text);
  return true;
}

}  // namespace slugrace
