#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Short level name as printed by the default sink: "Info", "Warning", "Error".
std::string_view ToString(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

// The one entry point for log lines. Every line goes to every registered sink, in the order the
// sinks were added; the default sink prints "[Level] text" to stderr.
//
// There is deliberately no way to mark a line as secret or to log a credential "safely": access
// tokens, authorization codes and keys must never be passed here at all. Log the fact ("token
// refreshed"), never the value.
class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink. A sink may add or remove sinks while it runs; the change
  // applies from the next line on.
  static int AddSink(LogSink sink);
  static void RemoveSink(int id);

  // The stderr sink; on by default. LogCapture turns it off while it is alive.
  static void SetDefaultSinkEnabled(bool enabled);
  static bool DefaultSinkEnabled();
};

struct LogEntry {
  LogLevel level;
  std::string text;
  bool operator==(const LogEntry&) const = default;
};

// Collects every line logged while it is alive (for tests), and keeps stderr quiet meanwhile.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  // Whether some line equals `text` exactly.
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  // How many lines equal `text` exactly.
  int Count(std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int sink_ = 0;
  bool previousDefault_ = true;
};

}  // namespace engine
