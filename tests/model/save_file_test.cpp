// The save file: first start, a roster round trip, news, atomic replacement and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ContentFixture.h"
#include "engine/log/Log.h"
#include "model/SavesDataManager.h"

using namespace slugrace;
using slugrace::testing::ContentScope;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own and points the save manager there. The manager holds its
// data in static state, so Unload() runs on both sides of a test; otherwise one test's roster or
// news would be seen by the next.
class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A case of a table is named "Test/case": one folder, not a folder inside one.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps test processes running side by side out of each other's folders, and
    // the test name separates cases within one process.
    dir = fs::temp_directory_path() / ("slugrace_save_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::setenv("SLUGRACE_DATA_DIR", dir.c_str(), 1);
    // Comes after the variable is set, so that the next access loads from the new folder.
    SavesDataManager::Unload();
  }
  void TearDown() override {
    SavesDataManager::Unload();
    ::unsetenv("SLUGRACE_DATA_DIR");
    fs::remove_all(dir);
  }
  // Must stay the same name the manager uses, or the damaged-file tests would write a file it does
  // not read.
  fs::path file() const { return dir / "SaveData01.dat"; }
  std::string ReadFile(const fs::path& p) const {
    // A file that cannot be opened reads as an empty string, so tests check that a path is not
    // empty before comparing contents.
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next load.
  void WriteFile(const std::string& text) const { std::ofstream(file()) << text; }

  ContentScope content;
  fs::path dir;
};

TEST_F(SaveFile, FirstStartIsFreshAndWritesNothing) {
  // -1 stands for no selection. Reading through the getters must not create the file, which is
  // checked last.
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), -1);
  EXPECT_TRUE(SavesDataManager::SlugsData()->empty());
  EXPECT_TRUE(SavesDataManager::WorldsData().empty());
  EXPECT_TRUE(SavesDataManager::News().empty());
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::NoFile);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SaveFile, RosterRoundTrip) {
  // The first text holds the skins as head, body and scream, so the ids read back below are 2, 2
  // and 7.
  auto slug = std::make_shared<SlugData>("2:2:7", "2:1:0:0:1:0:0", 88);
  slug->slugName = "MY SLUG";
  slug->slugColor = {0.25f, 0.5f, 0.75f, 1};
  // The clip object is not stored; only the scream id survives, so the loaded slug must come back
  // without one.
  slug->AssignScream(std::make_shared<SoundClip>());
  auto roster = std::make_shared<std::vector<SlugDataRef>>(std::vector<SlugDataRef>{slug});
  SavesDataManager::SaveRoaster(roster);
  SavesDataManager::SaveSelectedSlug(88);
  BWorldData world;
  world.id = 2;
  world.name = "Bog";
  world.maps = {{5, "Reeds", 2, ""}};
  SavesDataManager::SaveWorlds({world});

  // Drops the data in memory; without it the checks would read back what was just set and prove
  // nothing about the file.
  SavesDataManager::Unload();
  ASSERT_EQ(SavesDataManager::SlugsData()->size(), 1u);
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::Loaded);
  const SlugData& back = *SavesDataManager::SlugsData()->at(0);
  EXPECT_EQ(back.slugName, "MY SLUG");
  EXPECT_EQ(back.serverID, 88);
  EXPECT_EQ(back.slugColor, slug->slugColor);
  EXPECT_EQ(back.slugLevel, 2);
  EXPECT_EQ(back.leveldUpStats, slug->leveldUpStats);
  EXPECT_EQ(back.HeadId(), 2);
  EXPECT_EQ(back.BodyId(), 2);
  EXPECT_EQ(back.ScreamId(), 7);
  EXPECT_EQ(back.powerLevel, slug->powerLevel);
  EXPECT_EQ(back.vigorLevel, slug->vigorLevel);
  EXPECT_FALSE(back.assignedScream);
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), 88);
  ASSERT_EQ(SavesDataManager::WorldsData().size(), 1u);
  EXPECT_EQ(SavesDataManager::WorldsData()[0].maps[0].name, "Reeds");

  // Skins are stored by service id under the slug's own keys.
  auto json = nlohmann::json::parse(ReadFile(file()));
  EXPECT_EQ(json["slugsRoaster"][0]["slugHeadSkin"], 2);
  // 0.5 is exact in binary, so the stored float compares equal to the double; a value such as 0.1
  // would not.
  EXPECT_EQ(json["slugsRoaster"][0]["slugColor"]["g"], 0.5);
}

TEST_F(SaveFile, NewsRemovedById) {
  BNews keep{1, "kept", "", "", 2};
  BNews once{2, "once", "", "", 1};
  SavesDataManager::SaveNews({keep, once});
  // The screen shows its own copy; removing goes by id, not by the object.
  BNews shown = once;
  SavesDataManager::RemoveNews(shown.id);
  SavesDataManager::Unload();
  ASSERT_EQ(SavesDataManager::News().size(), 1u);
  EXPECT_EQ(SavesDataManager::News()[0].id, 1);

  // With the file gone, its return proves that the next call wrote, even though no item matched.
  fs::remove(file());
  SavesDataManager::RemoveNews(42);  // not there: still written
  EXPECT_TRUE(fs::exists(file()));
}

// The text is a std::string because some cases are built at run time and run to a million
// characters.
struct DamagedCase {
  const char* name;
  std::string text;
};

class DamagedSave : public SaveFile, public ::testing::WithParamInterface<DamagedCase> {};

// Damage makes the load return false and start from defaults, but the bytes are first kept under
// another name. That is why the later save may write the main file: it then reads back 5, and the
// kept copy is unchanged.
TEST_P(DamagedSave, IsKeptAsideReportedAndNotOverwritten) {
  WriteFile(GetParam().text);
  engine::LogCapture log;
  EXPECT_FALSE(SavesDataManager::LoadData());
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::KeptAside);
  bool logged = false;
  // Just the start of the message is compared, since the rest is the exception text and differs
  // from case to case.
  for (const auto& e : log.entries())
    logged = logged || e.text.rfind("Failed to load save data with exception: ", 0) == 0;
  EXPECT_TRUE(logged);

  const fs::path aside = SavesDataManager::KeptAsidePath();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadFile(aside), GetParam().text);
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), -1);
  // The player hears of it once.
  EXPECT_NE(SavesDataManager::TakePlayerNotice().find("A COPY WAS KEPT AS " + aside.filename().string()),
            std::string::npos);
  // Taking the notice also clears it.
  EXPECT_EQ(SavesDataManager::TakePlayerNotice(), "");

  SavesDataManager::SaveSelectedSlug(5);
  EXPECT_EQ(ReadFile(aside), GetParam().text);
  SavesDataManager::Unload();
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), 5);
}

// The lambda turns each case name into the test's suffix. gtest allows letters, digits and
// underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(SaveFile, DamagedSave,
                         ::testing::Values(DamagedCase{"truncated", "{\"worldsData\":[{\"id\":1,"},
                                           DamagedCase{"notAnObject", "[1,2,3]"},
                                           DamagedCase{"binary", "\x01\x02\xff garbage"},
                                           // Refused before parsing, whether it would parse or not.
                                           DamagedCase{"nestedTooDeep", "{\"newsToShow\":" + std::string(100000, '[') +
                                                                            std::string(100000, ']') + "}"},
                                           DamagedCase{"openersOnly", std::string(1000000, '{')}),
                         [](const auto& info) { return std::string(info.param.name); });

// The kept names count up: the first copy is "SaveData01.dat.damaged" and later ones get a number,
// so a second failure cannot destroy the only copy of the first. LoadData() reads the file again
// here without an Unload().
TEST_F(SaveFile, SecondDamagedFileDoesNotReplaceTheFirst) {
  WriteFile("first damage");
  EXPECT_FALSE(SavesDataManager::LoadData());
  const fs::path first = SavesDataManager::KeptAsidePath();
  WriteFile("second damage");
  EXPECT_FALSE(SavesDataManager::LoadData());
  const fs::path second = SavesDataManager::KeptAsidePath();
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFile(first), "first damage");
  EXPECT_EQ(ReadFile(second), "second damage");
}

// Each field falls back on its own: text in place of the list gives an empty list, and "7" is not
// converted to a number but gives -1. The news item with only an id is still kept.
TEST_F(SaveFile, WrongTypesReadAsDefaults) {
  const std::string text = R"({"worldsData":"none","selectedSlugServerID":"7","newsToShow":[{"id":3}],"extra":1})";
  WriteFile(text);
  EXPECT_TRUE(SavesDataManager::LoadData());
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), -1);
  EXPECT_TRUE(SavesDataManager::WorldsData().empty());
  ASSERT_EQ(SavesDataManager::News().size(), 1u);
  EXPECT_EQ(SavesDataManager::News()[0].id, 3);
  // What could not be read is not lost when the next save writes the defaults.
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::Repaired);
  EXPECT_EQ(ReadFile(SavesDataManager::KeptAsidePath()), text);
}

// A save that parses but holds fields of the wrong type or misses some: what can be read is
// used, the file is copied aside before any rewrite, and the player is told.
struct WrongFieldCase {
  const char* name;
  const char* text;
  int selected;     // what is read of selectedSlugServerID
  std::size_t news;  // how many news items are read
};

// Takes the folder handling from SaveFile and adds the parameter, so each case runs in a folder of
// its own.
class WrongFieldSave : public SaveFile, public ::testing::WithParamInterface<WrongFieldCase> {};

// Unlike a damaged file, this one loads with true, but as Repaired. The copy has to exist before
// the next save, because that save writes defaults over the fields that could not be read.
TEST_P(WrongFieldSave, IsCopiedAsideBeforeTheNextSaveAndThePlayerIsTold) {
  const auto& c = GetParam();
  WriteFile(c.text);
  engine::LogCapture log;
  EXPECT_TRUE(SavesDataManager::LoadData());
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::Repaired);
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), c.selected);
  EXPECT_EQ(SavesDataManager::News().size(), c.news);
  bool named = false;
  for (const auto& e : log.entries()) named = named || e.text.rfind("Save data has unreadable fields: ", 0) == 0;
  EXPECT_TRUE(named);
  const fs::path aside = SavesDataManager::KeptAsidePath();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadFile(aside), c.text);
  const std::string notice = SavesDataManager::TakePlayerNotice();
  EXPECT_EQ(notice.rfind("PART OF YOUR SAVE DATA COULD NOT BE READ", 0), 0u) << notice;
  EXPECT_NE(notice.find(aside.filename().string()), std::string::npos) << notice;

  SavesDataManager::SaveSelectedSlug(9);
  EXPECT_EQ(ReadFile(aside), c.text);
  // Shows that the save really rewrote the main file, so the unchanged copy above is not just the
  // result of nothing being written.
  EXPECT_NE(ReadFile(file()), c.text);
  // Written whole again, it reads back clean.
  SavesDataManager::Unload();
  EXPECT_TRUE(SavesDataManager::LoadData());
  // The rewrite holds every field with its right type, so the same data now counts as Loaded and
  // not as Repaired.
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::Loaded);
  EXPECT_EQ(SavesDataManager::SelectedSlugServerID(), 9);
  EXPECT_EQ(SavesDataManager::News().size(), c.news);
}

// A missing key counts as damage just as a wrong type does, while the other fields are still read:
// rosterMissing keeps its selection of 4. 99999999999 does not fit a 32-bit int and gives -1, not
// a cut-off number. A news item with a bad id stays in the list, so its count is 1.
INSTANTIATE_TEST_SUITE_P(
    SaveFile, WrongFieldSave,
    ::testing::Values(
        WrongFieldCase{"selectedIsText",
                       R"({"worldsData":[],"slugsRoaster":[],"selectedSlugServerID":"7","newsToShow":[]})", -1, 0},
        WrongFieldCase{"rosterMissing", R"({"worldsData":[],"selectedSlugServerID":4,"newsToShow":[]})", 4, 0},
        WrongFieldCase{"newsItemWrong",
                       R"({"worldsData":[],"slugsRoaster":[],"selectedSlugServerID":2,"newsToShow":[{"id":"x"}]})", 2,
                       1},
        WrongFieldCase{"numberOutOfRange",
                       R"({"worldsData":[],"slugsRoaster":[],"selectedSlugServerID":99999999999,"newsToShow":[]})", -1,
                       0},
        WrongFieldCase{"slugLevelNull",
                       R"({"worldsData":[],"slugsRoaster":[{"slugLevel":null}],"selectedSlugServerID":1,"newsToShow":[]})",
                       1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFile, AFileWeWroteReadsCleanAndUnknownKeysAreNoLoss) {
  SavesDataManager::SaveNews({BNews{1, "kept", "", "", 2}});
  SavesDataManager::Unload();
  EXPECT_TRUE(SavesDataManager::LoadData());
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::Loaded);
  EXPECT_EQ(SavesDataManager::TakePlayerNotice(), "");

  // A key the reader does not know is ignored: the result is Loaded and no copy is made, whereas a
  // missing known key gives Repaired.
  WriteFile(R"({"worldsData":[],"slugsRoaster":[],"selectedSlugServerID":3,"newsToShow":[],"later":true})");
  EXPECT_TRUE(SavesDataManager::LoadData());
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::Loaded);
  EXPECT_TRUE(SavesDataManager::KeptAsidePath().empty());
}

TEST_F(SaveFile, WhenEveryKeptAsideNameIsTakenNothingIsReplacedAndSavingIsRefused) {
  // Takes all 1000 names: n = 1 has no number, and 2 to 1000 end in "-n". Each file holds its own
  // number, so the checks at the end would notice a replaced one.
  for (int n = 1; n <= 1000; ++n)
    std::ofstream(dir / (n == 1 ? std::string("SaveData01.dat.damaged") : "SaveData01.dat.damaged-" + std::to_string(n)))
        << "old " << n;
  WriteFile("damaged again");
  EXPECT_FALSE(SavesDataManager::LoadData());
  EXPECT_EQ(SavesDataManager::LastLoadResult(), SaveLoadResult::Unreadable);
  EXPECT_NE(SavesDataManager::TakePlayerNotice().find("NOTHING WILL BE SAVED"), std::string::npos);
  // With no copy made, the main file is the only one holding the player's data, so saving is
  // refused and it stays as it was.
  EXPECT_FALSE(SavesDataManager::SaveData());
  EXPECT_EQ(ReadFile(file()), "damaged again");
  EXPECT_EQ(ReadFile(dir / "SaveData01.dat.damaged"), "old 1");
  EXPECT_EQ(ReadFile(dir / "SaveData01.dat.damaged-1000"), "old 1000");
}

}  // namespace
