/*
 * Checks which relative content paths are accepted, what the loaders return or report, and where
 * the assets folder is searched for. The tests work in temporary folders, and the loading test
 * points SLUGRACE_ASSETS_DIR at its own, so that the loaders read from there. A failed load gives
 * an empty optional and an error text that starts with the reason and the path asked for.
 */
#include "engine/platform/Content.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Files.h"
#include "platform_test_support.h"

namespace fs = std::filesystem;

TEST(Content, SafePathTable) {
  struct Case {
    const char* path;
    bool safe;
  };
  // A ".." counts only as a whole path component: "a..b/c" passes, while "Levels/.." is refused
  // although it would stay inside the assets folder. Backslashes separate components here too,
  // even where the file system takes them as ordinary characters.
  const Case cases[] = {
      {"GameData.json", true},
      {"LevelObjects/StartArea.json", true},
      {"./Map/Map.png", true},
      {"a..b/c", true},
      {"", false},
      {"/etc/passwd", false},
      {"../secret", false},
      {"Levels/../../secret", false},
      {"Levels/..", false},
      {"Levels\\..\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::IsSafeContentPath(c.path), c.safe) << c.path;
  // The explicit length keeps all three bytes in the view; a bare literal would end at "a" and the
  // embedded NUL would go untested.
  EXPECT_FALSE(engine::IsSafeContentPath(std::string_view("a\0b", 3)));
}

TEST(Content, LoadsTextAndJsonAndNamesThePathOnFailure) {
  TempDir tmp;
  ScopedEnv env("SLUGRACE_ASSETS_DIR", tmp.path().c_str());
  EXPECT_EQ(engine::AssetsDir(), tmp.path());
  ASSERT_TRUE(engine::WriteFileAtomic(tmp.path() / "Levels" / "a.json", R"({"z":1,"a":[2]})"));
  ASSERT_TRUE(engine::WriteFileAtomic(tmp.path() / "broken.json", "{"));
  // The brackets are balanced, so only the depth limit can refuse this file.
  ASSERT_TRUE(engine::WriteFileAtomic(tmp.path() / "deep.json", std::string(100000, '[') + std::string(100000, ']')));
  // The file really exists, so the refusal of "../outside.txt" must come from the path check and
  // not from a missing file. It lies beside the temporary folder, which TempDir does not clean,
  // hence the removal at the end of the test.
  ASSERT_TRUE(engine::WriteFileAtomic(tmp.path().parent_path() / "outside.txt", "secret"));

  EXPECT_EQ(engine::LoadContentText("Levels/a.json"), R"({"z":1,"a":[2]})");
  auto j = engine::LoadContentJson("Levels/a.json");
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ(j->dump(), R"({"z":1,"a":[2]})");  // file order kept

  struct Failure {
    const char* path;
    const char* start;
  };
  const Failure failures[] = {
      {"Levels/missing.json", "Content not found: Levels/missing.json"},
      {"Levels", "Content not found: Levels"},
      {"../outside.txt", "Content path not allowed: ../outside.txt"},
      {"broken.json", "Content is not valid JSON: broken.json"},
      {"deep.json", "Content is not valid JSON: deep.json: JSON nested deeper than 64 levels"},
  };
  for (const auto& f : failures) {
    std::string error;
    EXPECT_EQ(engine::LoadContentJson(f.path, &error), std::nullopt) << f.path;
    // Searching backwards from position 0 is a prefix test, which leaves room for parser details
    // after the path.
    EXPECT_EQ(error.rfind(f.start, 0), 0u) << error;
  }
  fs::remove(tmp.path().parent_path() / "outside.txt");
}

TEST(Content, AssetsAreFoundNextToTheProgramOrUpToThreeFoldersUp) {
  TempDir tmp;
  const fs::path bin = tmp.path() / "a" / "b" / "c" / "bin";
  fs::create_directories(bin);
  EXPECT_EQ(engine::FindAssetsDirFrom(bin), std::nullopt);
  fs::create_directory(tmp.path() / "assets");  // four folders up: too far
  EXPECT_EQ(engine::FindAssetsDirFrom(bin), std::nullopt);
  fs::create_directory(tmp.path() / "a" / "assets");  // three up
  EXPECT_EQ(engine::FindAssetsDirFrom(bin), tmp.path() / "a" / "assets");
  fs::create_directory(tmp.path() / "a" / "b" / "c" / "assets");  // the nearest wins
  EXPECT_EQ(engine::FindAssetsDirFrom(bin), tmp.path() / "a" / "b" / "c" / "assets");
  fs::create_directory(bin / "assets");
  EXPECT_EQ(engine::FindAssetsDirFrom(bin), bin / "assets");
}
