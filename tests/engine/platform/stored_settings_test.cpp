/*
 * Checks a store of integers and strings that is kept in memory and mirrored in settings.json in
 * the data folder. Each change is written at once, and Reload drops the memory and reads the file
 * again, so the tests call it to see what really reached the disk. An unusable file gives defaults
 * with one warning, and a failed write keeps the new value in memory for a later Save. The store
 * is shared by the whole process, so the fixture reloads it around each test.
 */
#include "engine/platform/StoredSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/platform/Files.h"
#include "platform_test_support.h"

namespace fs = std::filesystem;
using engine::StoredSettings;

class StoredSettingsTest : public ::testing::Test {
 protected:
  // The order of these two members matters: the variable is set from the folder's path, and on
  // destruction it is restored before the folder is removed.
  TempDir tmp;
  ScopedEnv env{"SLUGRACE_DATA_DIR", tmp.path().c_str()};
  // Runs after the members are built, so it already reads the new, empty folder and forgets what
  // an earlier test left in memory.
  void SetUp() override { StoredSettings::Reload(); }
  void TearDown() override { StoredSettings::Reload(); }
};

TEST_F(StoredSettingsTest, ValuesDefaultsKindsAndPersistence) {
  EXPECT_EQ(StoredSettings::FilePath(), tmp.path() / "settings.json");
  EXPECT_EQ(StoredSettings::GetInt("isNewPlayer", 1), 1);
  EXPECT_EQ(StoredSettings::GetString("BuildVersion", "0.0.0"), "0.0.0");
  EXPECT_FALSE(StoredSettings::HasKey("isNewPlayer"));

  StoredSettings::SetInt("isNewPlayer", 0);
  StoredSettings::SetString("BuildVersion", "0.1.0");
  StoredSettings::SetInt("worlds_version", -7);
  EXPECT_TRUE(StoredSettings::HasKey("isNewPlayer"));
  EXPECT_EQ(StoredSettings::GetInt("isNewPlayer", 1), 0);
  // A key of the other kind reads as the default.
  EXPECT_EQ(StoredSettings::GetInt("BuildVersion", 5), 5);
  EXPECT_EQ(StoredSettings::GetString("isNewPlayer", "none"), "none");

  // Every change is already on disk: a fresh read sees it without Save.
  StoredSettings::Reload();
  EXPECT_EQ(StoredSettings::GetInt("isNewPlayer", 1), 0);
  EXPECT_EQ(StoredSettings::GetString("BuildVersion", "0.0.0"), "0.1.0");
  EXPECT_EQ(StoredSettings::GetInt("worlds_version", 0), -7);
  // Comparing parsed values leaves key order and spacing out of the check.
  EXPECT_EQ(nlohmann::json::parse(*engine::ReadWholeFile(tmp.path() / "settings.json")),
            nlohmann::json::parse(R"({"isNewPlayer":0,"BuildVersion":"0.1.0","worlds_version":-7})"));

  // Setting a key with the other kind replaces its value, so the integer 0 stored before is gone.
  StoredSettings::SetString("isNewPlayer", "text now");
  StoredSettings::DeleteKey("worlds_version");
  StoredSettings::Reload();
  EXPECT_EQ(StoredSettings::GetString("isNewPlayer"), "text now");
  EXPECT_FALSE(StoredSettings::HasKey("worlds_version"));
  StoredSettings::DeleteAll();
  // Without this reload the check below would prove only that the memory was emptied, not the
  // file.
  StoredSettings::Reload();
  EXPECT_FALSE(StoredSettings::HasKey("isNewPlayer"));
}

TEST_F(StoredSettingsTest, DamagedFileGivesDefaults) {
  struct Case {
    std::string text;
    bool warns;  // the whole file is unusable
  };
  // The first three texts cost the whole file: broken syntax, nesting that is too deep even though
  // "other" is fine, and valid JSON that is not an object. In the last two only one number does
  // not fit an int. 4294967296 is 2 to the power 32, so cutting it to 32 bits would give 0, while
  // the test expects the default 1.
  const Case cases[] = {
      {"{not json", true},
      {R"({"other": 3, "deep": )" + std::string(100000, '[') + std::string(100000, ']') + "}", true},
      {"[1,2]", true},
      {R"({"isNewPlayer": 1e40, "other": 3})", false},  // one unusable value, the rest kept
      {R"({"isNewPlayer": 4294967296, "other": 3})", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(engine::WriteFileAtomic(tmp.path() / "settings.json", c.text));
    engine::LogCapture log;
    StoredSettings::Reload();
    // The deep text has 200000 brackets, so failure messages show only its start.
    const std::string shown = c.text.substr(0, 40);
    EXPECT_EQ(StoredSettings::GetInt("isNewPlayer", 1), 1) << shown;
    EXPECT_EQ(StoredSettings::GetInt("other", 0), c.warns ? 0 : 3) << shown;
    // Two values have been read by now, so a single entry shows that the warning belongs to the
    // load and not to each read.
    EXPECT_EQ(log.entries().size(), c.warns ? 1u : 0u) << shown;
    if (c.warns && !log.entries().empty()) {
      EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Warning);
    }
  }
}

TEST_F(StoredSettingsTest, AFailedWriteIsReportedAndRetriedBySave) {
  StoredSettings::SetInt("LinkedAccount", 0);
  // A folder under the temporary file's name makes every write fail until it is removed below. The
  // file on disk therefore keeps the 0 written just before.
  fs::create_directory(tmp.path() / "settings.json.tmp");
  {
    engine::LogCapture log;
    StoredSettings::SetInt("LinkedAccount", 1);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.entries()[0].text.rfind("Stored settings not saved: ", 0), 0u) << log.entries()[0].text;
    EXPECT_FALSE(StoredSettings::Save());
  }
  EXPECT_EQ(StoredSettings::GetInt("LinkedAccount", 0), 1);  // kept in memory meanwhile
  EXPECT_EQ(*engine::ReadWholeFile(tmp.path() / "settings.json"), R"({"LinkedAccount":0})");
  fs::remove(tmp.path() / "settings.json.tmp");
  // No setter runs between the failed write and this call, so the 1 read after the reload comes
  // from the value kept in memory.
  EXPECT_TRUE(StoredSettings::Save());
  StoredSettings::Reload();
  EXPECT_EQ(StoredSettings::GetInt("LinkedAccount", 0), 1);
}
