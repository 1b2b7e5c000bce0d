/*
 * Checks where the data folder is placed and how whole files are read and written. A write goes to
 * a temporary file named after the target with ".tmp" added, which then takes the target's place
 * by a rename. The failure tests block one of these two steps with a folder and then check that
 * the target is untouched.
 */
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform_test_support.h"

namespace fs = std::filesystem;

TEST(DataFolder, FollowsTheEnvironmentInOrderAndIsCreated) {
  TempDir tmp;
  const fs::path own = tmp.path() / "own";
  const fs::path xdg = tmp.path() / "xdg";
  const fs::path home = tmp.path() / "home";
  {
    // With all three variables set, the game's own one wins and its folder is used as it stands;
    // the two fallbacks below add "slugrace" to theirs.
    ScopedEnv a("SLUGRACE_DATA_DIR", own.c_str()), b("XDG_DATA_HOME", xdg.c_str()), c("HOME", home.c_str());
    EXPECT_EQ(engine::DataFolder(), own);
    EXPECT_TRUE(fs::is_directory(own));
  }
  {
    ScopedEnv a("SLUGRACE_DATA_DIR", nullptr), b("XDG_DATA_HOME", xdg.c_str()), c("HOME", home.c_str());
    EXPECT_EQ(engine::DataFolder(), xdg / "slugrace");
    EXPECT_TRUE(fs::is_directory(xdg / "slugrace"));
  }
  {
    // An empty SLUGRACE_DATA_DIR counts as not set, so the search goes on to HOME.
    ScopedEnv a("SLUGRACE_DATA_DIR", ""), b("XDG_DATA_HOME", nullptr), c("HOME", home.c_str());
    EXPECT_EQ(engine::DataFolder(), home / ".local" / "share" / "slugrace");
    EXPECT_TRUE(fs::is_directory(home / ".local" / "share" / "slugrace"));
  }
}

TEST(WriteFileAtomic, WritesAndReplacesWholeFilesAndLeavesNoTemporary) {
  TempDir tmp;
  const fs::path file = tmp.path() / "sub" / "SaveData01.dat";
  // The length is given because the literal holds a NUL. These 4 bytes later replace a text of 21,
  // so any tail left from the longer one would show, as would a conversion of the 0xFF byte.
  const std::string binary("a\0b\xff", 4);
  std::string error;
  ASSERT_TRUE(engine::WriteFileAtomic(file, "first version, longer", &error)) << error;
  ASSERT_TRUE(engine::WriteFileAtomic(file, binary, &error)) << error;
  EXPECT_EQ(engine::ReadWholeFile(file), binary);
  EXPECT_FALSE(fs::exists(tmp.path() / "sub" / "SaveData01.dat.tmp"));
  // An empty file is a valid result: it reads back as an empty string, not as none.
  ASSERT_TRUE(engine::WriteFileAtomic(file, ""));
  EXPECT_EQ(engine::ReadWholeFile(file), "");
}

TEST(WriteFileAtomic, AFailedWriteKeepsTheOldContent) {
  TempDir tmp;
  const fs::path file = tmp.path() / "settings.json";
  ASSERT_TRUE(engine::WriteFileAtomic(file, "old"));

  // The temporary file cannot be created: a folder holds its name.
  fs::create_directory(tmp.path() / "settings.json.tmp");
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomic(file, "new", &error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_EQ(engine::ReadWholeFile(file), "old");
  fs::remove(tmp.path() / "settings.json.tmp");

  // The rename cannot happen: the target is a folder that is not empty.
  const fs::path folder = tmp.path() / "taken";
  fs::create_directories(folder / "inside");
  error.clear();
  EXPECT_FALSE(engine::WriteFileAtomic(folder, "new", &error));
  EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  // By the time the rename fails the temporary has already been written, so the failing call has
  // to remove it itself.
  EXPECT_FALSE(fs::exists(tmp.path() / "taken.tmp"));
}

TEST(ReadWholeFile, MissingFileOrFolderGivesNoneAndNamesThePath) {
  TempDir tmp;
  // The folder is tried as well as the missing file because some systems let a folder be opened
  // for reading and fail only at the read.
  for (const fs::path& p : {tmp.path() / "absent.json", tmp.path()}) {
    std::string error;
    EXPECT_EQ(engine::ReadWholeFile(p, &error), std::nullopt);
    EXPECT_NE(error.find(p.string()), std::string::npos) << error;
  }
}
