// The on-screen log: which lines it shows, in what order, and how they expire.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "shell/GameManager.h"
#include "shell/Logger.h"

namespace slugrace {
namespace {

// Checks the on-screen log through its stored lines and their joined text. Lines come in from
// GameManager::Log, AddLog or the engine's log, and later frames take them out again. showLogs has
// to be set before the first frame runs, because a logger without it destroys itself then; the
// fixture holds it by Ref for that reason.
struct LoggerWorld : ::testing::Test {
  engine::Runtime runtime;
  GameManager* gm = nullptr;
  engine::Ref<Logger> logger;
  void SetUp() override {
    engine::SceneManager::Register("Intro", [](engine::Scene) {});
    engine::SceneManager::LoadScene("Intro");
    auto* go = engine::GameObject::Create("GameManager");
    gm = go->AddComponent<GameManager>();
    logger = go->AddComponent<Logger>();
  }
  void TearDown() override { engine::SceneManager::ClearRegistry(); }
};

TEST_F(LoggerWorld, ShowsTheNewestThirtyFourLinesNewestFirst) {
  logger->showLogs = true;
  runtime.Frame(0.02f);
  gm->Log("LOGIN OK");
  EXPECT_EQ(logger->JoinedText(), "LOGIN OK\n");
  for (int i = 1; i < 40; ++i) gm->Log("L" + std::to_string(i));
  std::string want;
  // 40 lines went in: "LOGIN OK" and L1 to L39. The newest 34 are L39 down to L6.
  for (int i = 39; i >= 6; --i) want += "L" + std::to_string(i) + "\n";
  EXPECT_EQ(logger->JoinedText(), want);
  EXPECT_EQ(logger->Logs().size(), 40u) << "older lines are kept until they expire";
}

TEST_F(LoggerWorld, LinesExpireOnePerFrameOnceTheirTimeHasPassed) {
  logger->showLogs = true;
  runtime.Frame(0.02f);
  for (const char* t : {"A", "B", "C"}) logger->AddLog(t);
  const float added = engine::Time::time();
  // The check inside the loop covers the frames up to and including 3 s; the loop ends with the
  // first frame past it, and that frame has removed one line although all three were added
  // together.
  while (engine::Time::time() <= added + 3.0f) {
    runtime.Frame(0.1f);
    if (engine::Time::time() <= added + 3.0f) {
      ASSERT_EQ(logger->Logs().size(), 3u) << engine::Time::time();
    }
  }
  EXPECT_EQ(logger->JoinedText(), "C\nB\n") << "the oldest goes first";
  runtime.Frame(0.1f);
  EXPECT_EQ(logger->JoinedText(), "C\n");
  runtime.Frame(0.1f);
  EXPECT_EQ(logger->JoinedText(), "");
}

TEST_F(LoggerWorld, WithoutShowLogsTheLoggerRemovesItselfAndGameLogLinesGoNowhere) {
  runtime.Frame(0.02f);
  EXPECT_TRUE(logger.IsDestroyed());
  runtime.Frame(0.02f);
  EXPECT_EQ(gm->GetComponent<Logger>(), nullptr);
  EXPECT_FALSE(gm->services.Log) << "GameManager::Log finds no logger";
  gm->Log("LOST");
}

TEST_F(LoggerWorld, PlatformLogLinesAreShownOnlyWhenAskedFor) {
  engine::Log::SetDefaultSinkEnabled(false);
  for (bool importantOnly : {true, false}) {
    SCOPED_TRACE(importantOnly);
    auto* go = engine::GameObject::Create("Other");
    auto* l = go->AddComponent<Logger>();
    l->showLogs = true;
    l->showImportantLogsOnly = importantOnly;
    runtime.Frame(0.02f);
    engine::Log::Warning("socket closed");
    EXPECT_EQ(l->JoinedText(), importantOnly ? "" : "socket closed\n");
    l->SetEnabled(false);
    engine::Log::Warning("after disable");
    EXPECT_EQ(l->JoinedText(), importantOnly ? "" : "socket closed\n") << "no subscription while disabled";
    // Removed before the next pass so that one logger from this loop exists at a time.
    engine::Destroy(go);
    runtime.Frame(0.02f);
  }
  engine::Log::SetDefaultSinkEnabled(true);
}

TEST(LoggerStyle, FontSizeFollowsTheScreenHeight) {
  struct Case { int height, size; };
  // 38/1688 of the height fits the rows: 1080 gives 24.3, which becomes 24, and twice 1688 gives
  // 76.
  for (const Case c : {Case{1688, 38}, Case{1080, 24}, Case{3376, 76}, Case{0, 0}})
    EXPECT_EQ(Logger::FontSizeForScreenHeight(c.height), c.size) << c.height;
}

}  // namespace
}  // namespace slugrace
