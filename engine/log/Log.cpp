/*
 * Sends log lines to stderr and to registered callbacks, with the sink list, the next id and the
 * stderr flag held in one process-wide state behind a mutex. The level shortcuts go through one
 * write routine, which copies what it needs under the lock, prints, then calls the sinks. The
 * capture class is a client of the same interface: it registers a sink that appends to its own
 * entries, and its destructor undoes that.
 */
#include "engine/log/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct SinkEntry {
  int id;
  std::shared_ptr<LogSink> sink;
};

struct LogState {
  std::mutex mutex;
  std::vector<SinkEntry> sinks;
  int nextId = 1;
  bool defaultEnabled = true;
};

// Built on first use, so code that logs during static initialization finds a ready state.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
  }
  return "Info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::vector<std::shared_ptr<LogSink>> sinks;
  bool printDefault;
  {
    std::lock_guard lock(s.mutex);
    sinks.reserve(s.sinks.size());
    // Copying the shared pointers keeps each callable alive for this line, even if a sink removes
    // itself while running.
    for (const auto& e : s.sinks) sinks.push_back(e.sink);
    printDefault = s.defaultEnabled;
  }
  if (printDefault) {
    std::string line;
    // The longest level name takes 7 characters and the punctuation 4, so 12 spare ones avoid a
    // second allocation.
    line.reserve(text.size() + 12);
    line += '[';
    line += ToString(level);
    line += "] ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  // Sinks run outside the lock so that they may log, add or remove sinks themselves.
  for (const auto& sink : sinks) (*sink)(level, text);
}

int Log::AddSink(LogSink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.push_back({id, std::make_shared<LogSink>(std::move(sink))});
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetDefaultSinkEnabled(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.defaultEnabled = enabled;
}

bool Log::DefaultSinkEnabled() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.defaultEnabled;
}

LogCapture::LogCapture() {
  // Read before the flag is cleared, so captures destroyed in reverse order restore the right
  // value.
  previousDefault_ = Log::DefaultSinkEnabled();
  Log::SetDefaultSinkEnabled(false);
  sink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    entries_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
  Log::SetDefaultSinkEnabled(previousDefault_);
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (const auto& e : entries_)
    if (e.level == level && e.text == text) return true;
  return false;
}

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.text == text) ++n;
  return n;
}

}  // namespace engine
