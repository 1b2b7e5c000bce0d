/*
 * Checks the static logger through its sinks. A LogCapture records lines while it lives and mutes
 * the default sink, which comes back once the outermost capture is gone. Sinks are shared by the
 * whole process, so each test must leave them as it found them.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Log;
using engine::LogCapture;
using engine::LogEntry;
using engine::LogLevel;

TEST(Log, CaptureRecordsExactLinesWithLevels) {
  LogCapture capture;
  Log::Info("Smoothness need to be implemented");
  Log::Warning("A scene pool with the same name key already exists. The instance will be destroyed");
  Log::Error("No names found");
  const std::vector<LogEntry> expected{
      {LogLevel::Info, "Smoothness need to be implemented"},
      {LogLevel::Warning,
       "A scene pool with the same name key already exists. The instance will be destroyed"},
      {LogLevel::Error, "No names found"},
  };
  EXPECT_EQ(capture.entries(), expected);
  EXPECT_TRUE(capture.Contains("No names found"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "No names found"));
  EXPECT_FALSE(capture.Contains(LogLevel::Warning, "No names found"));
  // Exact match, not a substring.
  EXPECT_FALSE(capture.Contains("No names"));
}

TEST(Log, CapturesNestMuteStderrAndRestoreIt) {
  ASSERT_TRUE(Log::DefaultSinkEnabled());
  std::vector<LogEntry> outer;
  {
    LogCapture capture;
    EXPECT_FALSE(Log::DefaultSinkEnabled());
    {
      LogCapture nested;
      // An inner capture does not hide lines from the outer one; both record this.
      Log::Info("both");
      EXPECT_EQ(nested.Count("both"), 1);
    }
    // The end of the inner capture must not unmute the default sink while the outer one is alive.
    EXPECT_FALSE(Log::DefaultSinkEnabled());
    Log::Info("outer only");
    // Copied out because the capture ends with this block.
    outer = capture.entries();
  }
  EXPECT_TRUE(Log::DefaultSinkEnabled());
  EXPECT_EQ(outer, (std::vector<LogEntry>{{LogLevel::Info, "both"}, {LogLevel::Info, "outer only"}}));
}

TEST(Log, SinksRunInOrderAndCanBeRemovedFromInsideASink) {
  LogCapture quiet;
  std::vector<std::string> seen;
  // Declared before the first sink, whose lambda refers to it; the id is filled in below before
  // any line is logged.
  int second = 0;
  int first = Log::AddSink([&](LogLevel level, std::string_view text) {
    seen.push_back("1:" + std::string(engine::ToString(level)) + ":" + std::string(text));
    Log::RemoveSink(second);
  });
  second = Log::AddSink([&](LogLevel, std::string_view text) { seen.push_back("2:" + std::string(text)); });
  Log::Warning("a");  // both run: the removal applies from the next line
  Log::Warning("b");
  // For "b" the first sink asked again to remove an id already gone, which must do no harm. With
  // the first sink gone too, "c" reaches neither.
  Log::RemoveSink(first);
  Log::Warning("c");
  EXPECT_EQ(seen, (std::vector<std::string>{"1:Warning:a", "2:a", "1:Warning:b"}));
}
