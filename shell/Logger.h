#pragma once
// The optional on-screen log: recent status lines drawn over the game for a few seconds each,
// newest at the top. Lives on the persistent game-flow object and feeds from GameManager::Log
// and, when asked to, from every line of the platform log.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/log/Log.h"
#include "engine/render/Rect.h"
#include "engine/ui/DebugOverlay.h"

namespace slugrace {

struct LogData {
  std::string logString;
  float logTime = 0.0f;  // game time at which the line expires
  LogData(std::string text, float time) : logString(std::move(text)), logTime(time) {}
};

class Logger : public engine::Component {
 public:
  static constexpr int kMaxLinesShown = 34;

  // Scene settings, read when the component starts.
  bool showLogs = false;
  bool showImportantLogsOnly = true;
  float logShowTime = 3.0f;

  void AddLog(std::string_view text);
  // A line of the platform log: only its text is kept.
  void AddLog(std::string_view condition, std::string_view stackTrace, engine::LogLevel type);

  const std::vector<LogData>& Logs() const { return logsList; }
  // What one drawing pass shows: the newest lines first, each ending in "\n", at most 34.
  std::string JoinedText() const;
  static engine::Rect DrawRect() { return {5.0f, 20.0f, 1600.0f, 800.0f}; }
  // The overlay's font size for a screen `screenHeight` pixels high (38 at 1688).
  static int FontSizeForScreenHeight(int screenHeight);

  // One drawing pass (subscribed to the overlay while enabled).
  void OnGUI();

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();

  std::vector<LogData> logsList;  // oldest first
  bool hasStyle = false;
  engine::OverlayStyle style;
  bool checkedSettings = false;
  int platformSink = -1;
  engine::EventSubscription guiSub;
};

}  // namespace slugrace
