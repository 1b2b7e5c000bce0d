// Our content: the shipped assets/GameData.json and level files load, every reference in
// them resolves, and broken content fails naming the file and the field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/log/Log.h"
#include "model/GameData.h"
#include "model/MData.h"
#include "model/MLevel.h"

using namespace slugrace;
namespace fs = std::filesystem;

namespace {

// The source directory is built into the test program, so the paths do not depend on where it is
// started.
std::string AssetsDir() { return std::string(SLUGRACE_SOURCE_DIR) + "/assets"; }
std::string GameDataPath() { return AssetsDir() + "/GameData.json"; }

// A missing file yields an empty string without an error; the JSON parser then throws on it, so
// the failure appears there.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::shared_ptr<MData> LoadShipped(std::string* error) {
  return MData::LoadFile(GameDataPath(), AssetsDir(), error);
}

TEST(ShippedContent, LoadsAndEveryCatalogueReferenceResolves) {
  std::string error;
  // Capturing starts before loading, because content can load and still log errors, and those
  // count as failures here.
  engine::LogCapture log;
  auto data = LoadShipped(&error);
  ASSERT_TRUE(data) << error;
  for (const auto& e : log.entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;

  ASSERT_GE(data->gameWorlds.size(), 2u);
  for (std::size_t w = 0; w < data->gameWorlds.size(); ++w) {
    const auto& world = data->gameWorlds[w];
    // The loaded world is compared with the world as listed in the content. A map or egg whose
    // reference did not resolve would make the loaded list shorter.
    EXPECT_EQ(world.maps.size(), data->contentWorlds[w].maps.size()) << world.name;
    EXPECT_GE(world.maps.size(), 3u);
    EXPECT_EQ(world.eggs.size(), data->contentWorlds[w].eggs.size()) << world.name;
    for (const auto& egg : world.eggs) {
      EXPECT_GT(egg.cost, 0);
      EXPECT_FALSE(egg.eggFrames.empty());
      for (int head : egg.eggHeads) {
        // An egg names its heads by id, so each id is looked up in the catalogue; an unknown one
        // would leave the egg with nothing to hand out.
        bool known = false;
        for (const auto& h : data->headsDatabase) known = known || h->headId == head;
        EXPECT_TRUE(known) << "egg head " << head;
      }
    }
    EXPECT_EQ(world.buyPanelAssetData.has_value(), world.id > 1) << world.name;
  }
  EXPECT_TRUE(data->gameWorlds[0].isUnlocked);

  // Level files that exist are loaded; the rest are still to be authored.
  int present = 0;
  for (const auto& entry : data->levelsCatalog.levels) {
    // A level must be loaded exactly when its file is on disk, so a file that exists but fails to
    // load is not mistaken for one still to be made.
    if (fs::exists(AssetsDir() + "/" + entry.levelFile)) {
      ++present;
      EXPECT_TRUE(entry.level) << entry.levelFile;
    } else {
      EXPECT_FALSE(entry.level) << entry.levelFile;
    }
  }
  EXPECT_GE(present, 1);

  EXPECT_GE(data->headsDatabase.size(), 4u);
  EXPECT_GE(data->bodiesDatabase.size(), 3u);
  EXPECT_GE(data->screamsDatabase.size(), 3u);
  std::set<int> heads, bodies, screams;
  for (const auto& h : data->headsDatabase) heads.insert(h->headId);
  for (const auto& b : data->bodiesDatabase) bodies.insert(b->bodyId);
  for (const auto& s : data->screamsDatabase) {
    screams.insert(s->screamId);
    ASSERT_TRUE(s->screamClip);
  }
  // Id 1 must exist in all three catalogues, whatever other ids the content has.
  EXPECT_TRUE(heads.count(1) && bodies.count(1) && screams.count(1));
}

TEST(ShippedContent, SettingsKeepPlaybackInStepAndSpeedsSensible) {
  std::string error;
  auto data = LoadShipped(&error);
  ASSERT_TRUE(data) << error;
  const GameSettings& s = data->gameSettings;
  // The two settings describe one speed in opposite ways, so changing one without the other would
  // put playback out of step.
  EXPECT_FLOAT_EQ(s.raceSpeedMultiplier, 1.0f / s.raceSpeedDivisor);
  EXPECT_GT(s.trailLifeTimeInTracksRace, 0.0f);
  EXPECT_GT(s.GetTrailLifeTimeInTracksSimulation(), 0.0f);
  // The cap set at start-up is the curve at 1000; the shipped value agrees.
  EXPECT_FLOAT_EQ(s.slugTraceSpeedModifierCurve.Evaluate(1000.0f), s.slugTraceSpeedCapRuntime);
  // Starts below zero so that the first sample, at 0, has an earlier value to be compared with.
  float previous = -1.0f;
  for (float drawn : {0.0f, 1.0f, 3.0f, 8.0f, 15.0f, 30.0f, 100.0f}) {
    float v = s.slugTraceSpeedModifierCurve.Evaluate(drawn);
    EXPECT_GE(v, previous) << "faster drawing never gives a slower slug";
    previous = v;
  }
  // Better places never earn less.
  for (int place = 1; place < 8; ++place) {
    // Compares neighbouring places from 1 against 2 up to 7 against 8; equal rewards are allowed.
    EXPECT_GE(s.roundPointsCurve.Evaluate(place), s.roundPointsCurve.Evaluate(place + 1));
    EXPECT_GE(s.matchCoinsCurve.Evaluate(place), s.matchCoinsCurve.Evaluate(place + 1));
    EXPECT_GE(s.matchXPCurve.Evaluate(place), s.matchXPCurve.Evaluate(place + 1));
    EXPECT_GT(s.matchCoinsCurve.Evaluate(place), 0.0f);
  }
  EXPECT_FLOAT_EQ(s.XPLevelThresholdCurve.Evaluate(0.0f), 1.0f);
  EXPECT_GT(s.XPLevelThresholdCurve.Evaluate(1000.0f), s.XPLevelThresholdCurve.Evaluate(100.0f));
}

// Every picture a content record names exists, with the frame the reference names.
TEST(ShippedContent, ArtReferencesExist) {
  auto manifest = nlohmann::json::parse(ReadText(AssetsDir() + "/art/manifest.json"));
  // Frames are stored as file#frame, the same form the references use, so a lookup needs no
  // splitting.
  std::set<std::string> frames, files;
  for (const auto& p : manifest["pictures"]) {
    files.insert(p["file"].get<std::string>());
    if (p.contains("frames"))
      for (const auto& f : p["frames"]) frames.insert(p["file"].get<std::string>() + "#" + f["name"].get<std::string>());
  }
  std::vector<std::string> refs;
  // A std::function is used because the lambda calls itself to go down through objects and arrays.
  // It looks at values, not keys, so a reference is found whichever field holds it.
  std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
    if (j.is_string()) {
      const auto& s = j.get_ref<const std::string&>();
      // Drops the four characters of the prefix, because the manifest names its files relative to
      // the art folder: art/a.png#b becomes a.png#b.
      if (s.rfind("art/", 0) == 0) refs.push_back(s.substr(4));
    } else if (j.is_structured()) {
      for (const auto& item : j) collect(item);
    }
  };
  collect(nlohmann::json::parse(ReadText(GameDataPath())));
  collect(nlohmann::json::parse(ReadText(AssetsDir() + "/levels/test_loop.json")));
  // With no references the loop below would pass without checking anything.
  ASSERT_FALSE(refs.empty());
  for (const auto& r : refs) {
    // A reference with a hash must match a named frame; one without it needs only the picture
    // file.
    auto hash = r.find('#');
    if (hash == std::string::npos) {
      EXPECT_TRUE(files.count(r)) << r;
    } else {
      EXPECT_TRUE(frames.count(r)) << r;
    }
  }
}

// ---- content validation ----

struct BrokenCase {
  // Becomes the last part of the test name, so it has to be unique within its group and made of
  // letters, digits or underscores.
  const char* name;
  const char* pointer;  // JSON pointer of the value to change; "" removes the key below
  // Ignored when a key to remove is given. A nullptr here becomes a JSON null, which is a
  // different fault from a missing key.
  nlohmann::ordered_json value;
  const char* remove;
  const char* field;  // what the error must name
};

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

// Starts from the shipped file and changes one place, so an error can come only from that change
// as long as the shipped content loads. Assigning through a pointer creates a key that does not
// exist yet, which is how the unknown-key case adds its misspelt name. The expected field must
// follow directly after the file name in the error, so the path is checked from its beginning.
TEST_P(BrokenContent, FailsNamingTheFileAndTheField) {
  auto j = nlohmann::ordered_json::parse(ReadText(GameDataPath()));
  const auto& c = GetParam();
  if (c.remove) {
    j[nlohmann::ordered_json::json_pointer(c.pointer)].erase(c.remove);
  } else {
    j[nlohmann::ordered_json::json_pointer(c.pointer)] = c.value;
  }
  std::string error;
  auto data = MData::FromJsonText(j.dump(), "GameData.json", AssetsDir(), &error);
  EXPECT_FALSE(data);
  EXPECT_NE(error.find("GameData.json: " + std::string(c.field)), std::string::npos) << error;
}

// The cases go from form to meaning. First come a number given as a string, a missing key, an
// unknown key and a null. Then come values of the right type that break a rule: speeds that no
// longer match, no trail life, an empty curve, ids out of order, too large or used twice, and
// references to a map or head that does not exist. The egg cost is a string that is not a number.
// The last two are paths that lead out of the assets folder, one by climbing up and one by being
// absolute.
INSTANTIATE_TEST_SUITE_P(
    Content, BrokenContent,
    ::testing::Values(
        BrokenCase{"wrongType", "/gameSettings/maxStatLevel", "8", nullptr, "gameSettings.maxStatLevel: expected"},
        BrokenCase{"missing", "/gameSettings", nullptr, "songBPM", "gameSettings.songBPM: missing"},
        BrokenCase{"unknownKey", "/gameSettings/maxStatLevle", 8, nullptr, "gameSettings.maxStatLevle: unknown"},
        BrokenCase{"nullValue", "/gameSettings/replayDuration", nullptr, nullptr, "gameSettings.replayDuration: is null"},
        BrokenCase{"speedsOutOfStep", "/gameSettings/raceSpeedMultiplier", 0.015, nullptr,
                   "gameSettings.raceSpeedMultiplier"},
        BrokenCase{"noTrailLife", "/gameSettings/trailLifeTimeInTracksRace", 0, nullptr,
                   "gameSettings.trailLifeTimeInTracksRace"},
        BrokenCase{"emptyCurve", "/gameSettings/matchXPCurve/keys", nlohmann::ordered_json::array(), nullptr,
                   "gameSettings.matchXPCurve"},
        BrokenCase{"paletteOrder", "/gameColors/1/id", 3, nullptr, "gameColors[1].id"},
        BrokenCase{"headIdTooLarge", "/headsDatabase/0/headId", 300, nullptr, "headsDatabase[0].headId"},
        BrokenCase{"duplicateBody", "/bodiesDatabase/1/bodyId", 1, nullptr, "bodiesDatabase[1].bodyId"},
        BrokenCase{"unknownMap", "/gameWorlds/0/maps/0/id", 999, nullptr, "gameWorlds[0].maps[0].id"},
        BrokenCase{"unknownEggHead", "/gameWorlds/1/eggs/0/heads", "2,99", nullptr, "gameWorlds[1].eggs[0].heads"},
        BrokenCase{"eggCost", "/gameWorlds/1/eggs/0/cost", "lots", nullptr, "gameWorlds[1].eggs[0].cost"},
        BrokenCase{"pathOutside", "/levelsCatalog/levels/0/level", "../secret.json", nullptr,
                   "levelsCatalog.levels[0].level"},
        BrokenCase{"soundPath", "/screamsDatabase/0/screamClip", "/etc/passwd", nullptr, "screamsDatabase[0].screamClip"}),
    [](const auto& info) { return std::string(info.param.name); });

// The converter is the tick length divided by the simulation speed divisor and is later stored as
// an integer in the simulation text, so it is checked when content loads. The message with 250000
// shows a shipped divisor of 20, since 5000000 / 20 = 250000; a tick of 0.01 then gives 0.0005. A
// tick of 0.0123 gives 0.000615, which the text cannot hold exactly. A zero divisor is reported
// under its own field, because no converter can be computed from it.
INSTANTIATE_TEST_SUITE_P(
    ContentTickConverter, BrokenContent,
    ::testing::Values(
        // 0.01 / 1e-38 overflows to infinity in float.
        BrokenCase{"converterInfinite", "/gameSettings/simulationSpeedDivisor", 1e-38, nullptr,
                   "gameSettings.simulationFixedDeltaTimeTick: the tick converter"},
        BrokenCase{"converterBeyondTheText", "/gameSettings/simulationFixedDeltaTimeTick", 5e6, nullptr,
                   "gameSettings.simulationFixedDeltaTimeTick: the tick converter (tick / simulationSpeedDivisor = "
                   "250000) does not fit the simulation text"},
        BrokenCase{"converterNotWhole", "/gameSettings/simulationFixedDeltaTimeTick", 0.0123, nullptr,
                   "gameSettings.simulationFixedDeltaTimeTick: the tick converter"},
        BrokenCase{"divisorZero", "/gameSettings/simulationSpeedDivisor", 0, nullptr,
                   "gameSettings.simulationSpeedDivisor: must be a finite number above 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text breaks off after the colon. The parser's failure must come back as an error naming the
// file, not leave the loader as an exception.
TEST(Content, NotJsonNamesTheFile) {
  std::string error;
  EXPECT_FALSE(MData::FromJsonText("{\"gameSettings\":", "GameData.json", AssetsDir(), &error));
  EXPECT_NE(error.find("GameData.json: not JSON"), std::string::npos) << error;
}

TEST(Content, HubLoadsFromTheAssetsFolder) {
  ::setenv("SLUGRACE_ASSETS_DIR", AssetsDir().c_str(), 1);
  // GameData is shared by the whole process. Setting null drops what is held, and the next query
  // loads again from the folder in the environment variable, so the variable has to be set first.
  GameData::SetData(nullptr);
  EXPECT_TRUE(GameData::IsLoaded());
  EXPECT_EQ(GameData::GetColors().size(), 4u);
  EXPECT_NE(GameData::GetHeadSkinWithServerId(1), nullptr);
  EXPECT_EQ(GameData::GetMap(1), nullptr);  // the test level belongs to no world
  // Drops the shipped content; otherwise the queries below would still answer from it and never
  // look at the broken folder.
  GameData::SetData(nullptr);

  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  const auto dir = fs::temp_directory_path() / ("slugrace_content_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before anything reads it.
  std::ofstream(dir / "GameData.json") << "{}";
  ::setenv("SLUGRACE_ASSETS_DIR", dir.c_str(), 1);
  {
    // Loading happens inside the first query, so the capture must already be running to see its
    // error.
    engine::LogCapture log;
    EXPECT_FALSE(GameData::IsLoaded());
    bool named = false;
    for (const auto& e : log.entries()) named = named || e.text.find("GameData.json") != std::string::npos;
    EXPECT_TRUE(named);
    // Stand-in content keeps every lookup working.
    EXPECT_EQ(GameData::GetColor(1), engine::Color::white());
    EXPECT_EQ(GameData::GetRandomizedHeadSkin(), nullptr);
  }
  GameData::SetData(nullptr);
  ::setenv("SLUGRACE_ASSETS_DIR", AssetsDir().c_str(), 1);
  fs::remove_all(dir);
}

// ---- level files ----

TEST(LevelFile, SmallTestLevelLoads) {
  std::string error;
  auto level = MLevel::LoadFile(std::string(SLUGRACE_SOURCE_DIR) + "/tests/model/data/small_level.json", &error);
  ASSERT_TRUE(level) << error;
  ASSERT_EQ(level->trackOutline.size(), 1u);
  // A positive signed area means the points run counter-clockwise, the direction required of the
  // outer outline.
  EXPECT_GT(SignedArea2(level->trackOutline[0]), 0.0f);
  ASSERT_EQ(level->startElements.size(), 1u);
  EXPECT_EQ(level->startElements[0].position, (engine::Vector3{-3, 0, 0}));
  ASSERT_EQ(level->obstacles.size(), 1u);
  EXPECT_EQ(level->obstacles[0].obstacleType, ObstacleType::Stomp);
  EXPECT_EQ(level->obstacles[0].collderBounds->size(), 8u);
  // Dirt may come without an outline of its own, whereas an obstacle without one is refused
  // further down.
  EXPECT_FALSE(level->dirtElements[0].collderBounds.has_value());
  ASSERT_EQ(level->spawners.size(), 1u);
  EXPECT_EQ(level->spawners[0].spawnableElements[0].spawnSuccessGroup, "Decor/Bush1");

  // What we write reads back the same.
  auto again = MLevel::FromJsonText(json_io::ToJsonText(*level), "again.json", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(json_io::ToJsonText(*again), json_io::ToJsonText(*level));
}

// Has no way to remove a key, so an absent value is tried by writing null.
struct BrokenLevel {
  const char* name;
  const char* pointer;
  nlohmann::ordered_json value;
  const char* field;
};

class BrokenLevels : public ::testing::TestWithParam<BrokenLevel> {};

// Replaces one value in the small level, which loads unchanged in the test above. File name and
// field are searched for separately, so other words may stand between them in the message.
TEST_P(BrokenLevels, FailNamingTheField) {
  const std::string path = std::string(SLUGRACE_SOURCE_DIR) + "/tests/model/data/small_level.json";
  auto j = nlohmann::ordered_json::parse(ReadText(path));
  const auto& c = GetParam();
  j[nlohmann::ordered_json::json_pointer(c.pointer)] = c.value;
  std::string error;
  EXPECT_FALSE(MLevel::FromJsonText(j.dump(), "small_level.json", &error));
  EXPECT_NE(error.find("small_level.json"), std::string::npos) << error;
  EXPECT_NE(error.find(c.field), std::string::npos) << error;
}

nlohmann::ordered_json Path(std::initializer_list<std::pair<float, float>> pts) {
  auto a = nlohmann::ordered_json::array();
  // Inside the array each point becomes an object, because the JSON library reads a braced list of
  // pairs that start with strings as keys and values.
  for (auto [x, y] : pts) a.push_back({{"x", x}, {"y", y}});
  return a;
}

// A regular polygon of n points, counter-clockwise.
nlohmann::ordered_json Circle(int n, float radius) {
  auto a = nlohmann::ordered_json::array();
  for (int i = 0; i < n; ++i) {
    // Covers the full turn in n steps and stops one step short of it, so the last point does not
    // repeat the first. Such a repeat would be a fault of its own and hide the point limit being
    // tested.
    const double t = 6.283185307179586 * i / n;
    a.push_back({{"x", static_cast<float>(radius * std::cos(t))}, {"y", static_cast<float>(radius * std::sin(t))}});
  }
  return a;
}

nlohmann::ordered_json Copies(const nlohmann::ordered_json& item, int n) {
  auto a = nlohmann::ordered_json::array();
  for (int i = 0; i < n; ++i) a.push_back(item);
  return a;
}

// Runs while the test cases are being put together, before a test body starts, so an unreadable
// file stops the program there. The obstacle is copied into the result before the parsed document
// is destroyed.
nlohmann::ordered_json SmallLevelObstacle() {
  return nlohmann::ordered_json::parse(ReadText(std::string(SLUGRACE_SOURCE_DIR) + "/tests/model/data/small_level.json"))
      ["obstacles"][0];
}

// Counts are one above their limit: 1025 points against 1024, and 257 against 256. The circles are
// otherwise well formed, so the count is the fault reported. In the crossing outlines one point
// dips below the bottom edge, such as y = -3 under an edge at -2. Writing to outline 1 appends to
// a list of one. The largest int is used for spawns and weights because further arithmetic on it
// would overflow. The nested brackets are balanced, so depth is what gets refused and not syntax.
INSTANTIATE_TEST_SUITE_P(
    LevelFileLimits, BrokenLevels,
    ::testing::Values(
        BrokenLevel{"outlineTooLong", "/trackOutline/0", Circle(1025, 4.0f), "trackOutline[0]: more than 1024 points"},
        BrokenLevel{"obstacleOutlineTooLong", "/obstacles/0/collderBounds", Circle(257, 0.4f),
                    "obstacles[0].collderBounds: more than 256 points"},
        BrokenLevel{"tooManyObstacles", "/obstacles", Copies(SmallLevelObstacle(), 257), "obstacles: more than 256"},
        BrokenLevel{"selfCrossing", "/trackOutline/0", Path({{-4, -2}, {4, -2}, {4, 2}, {0, -3}, {-4, 2}}),
                    "trackOutline[0]: crosses itself"},
        BrokenLevel{"obstacleSelfCrossing", "/obstacles/0/collderBounds",
                    Path({{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {0.0f, -0.6f}, {-0.4f, 0.4f}}),
                    "obstacles[0].collderBounds: crosses itself"},
        BrokenLevel{"repeatedPoint", "/trackOutline/0", Path({{-4, -2}, {4, -2}, {4, -2}, {4, 2}, {-4, 2}}),
                    "trackOutline[0]: repeats point 1"},
        BrokenLevel{"duplicatedOutline", "/trackOutline/1", Path({{4, 2}, {-4, 2}, {-4, -2}, {4, -2}}),
                    "trackOutline[1]: duplicates trackOutline[0]"},
        BrokenLevel{"maxSpawnOverflows", "/spawners/0/maxSpawn", 2147483647, "spawners[0]: needs"},
        BrokenLevel{"weightOverflows", "/spawners/0/spawnableElements/0/weight", 2147483647,
                    "spawners[0].spawnableElements[0].weight: above 1000000"},
        BrokenLevel{"sizeBeyondTheWorld", "/obstacles/0/size", {{"x", 1e30}, {"y", 1}}, "obstacles[0].size"},
        BrokenLevel{"zeroSize", "/dirtElements/0/size", {{"x", 0}, {"y", 1}}, "dirtElements[0].size"},
        BrokenLevel{"positionBeyondTheWorld", "/dirtElements/0/position", {{"x", 1e6}, {"y", 0}, {"z", 0}},
                    "dirtElements[0].position"},
        BrokenLevel{"spawnScaleHuge", "/spawners/0/spawnableElements/0/scale", {{"x", 1e9}, {"y", 1}},
                    "spawners[0].spawnableElements[0].scale"},
        BrokenLevel{"spawnPositionFar", "/spawners/0/spawnableElements/0/position", {{"x", -500}, {"y", 1}},
                    "spawners[0].spawnableElements[0].position"},
        BrokenLevel{"sortingOrderHuge", "/spawners/0/spawnableElements/0/sortingOrder", 2000000000,
                    "spawners[0].spawnableElements[0].sortingOrder"},
        BrokenLevel{"traceTimeHuge", "/inputTraceTimeLimit", 1e9, "inputTraceTimeLimit"},
        BrokenLevel{"pictureSizeHuge", "/trackPictureSize", {{"x", 1e7}, {"y", 10}}, "trackPictureSize"},
        BrokenLevel{"deepObstacleData", "/obstacles/0/obstacleData", std::string(500, '[') + std::string(500, ']'),
                    "obstacles[0].obstacleData"}),
    [](const auto& info) { return std::string(info.param.name); });

// The clockwise case lists a rectangle's corners in reverse, which makes its signed area negative.
// Replacing a single point gives an error with both indices, the outline and the point in it.
// Obstacle data is a string that must itself contain JSON, so the level file stays readable while
// that field fails. The spawn case changes the minimum, yet the error names the whole spawner. A
// level also needs at least one start element, and an outline at least three points.
INSTANTIATE_TEST_SUITE_P(
    LevelFile, BrokenLevels,
    ::testing::Values(
        BrokenLevel{"outerClockwise", "/trackOutline/0", Path({{-4, -2}, {-4, 2}, {4, 2}, {4, -2}}), "trackOutline[0]"},
        BrokenLevel{"tooFar", "/trackOutline/0/1", {{"x", 40.0}, {"y", -2.0}}, "trackOutline[0][1]"},
        BrokenLevel{"twoPoints", "/trackOutline/0", Path({{0, 0}, {1, 1}}), "trackOutline[0]: fewer than 3"},
        BrokenLevel{"noStart", "/startElements", nlohmann::ordered_json::array(), "startElements"},
        BrokenLevel{"obstacleWithoutOutline", "/obstacles/0/collderBounds", nullptr, "obstacles[0].collderBounds"},
        BrokenLevel{"badObstacleData", "/obstacles/0/obstacleData", "{nope", "obstacles[0].obstacleData"},
        BrokenLevel{"spawnBounds", "/spawners/0/minSpawn", 3, "spawners[0]"},
        BrokenLevel{"wrongType", "/inputTraceTimeLimit", "three", "inputTraceTimeLimit: expected a number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
