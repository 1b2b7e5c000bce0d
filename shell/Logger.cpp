/*
 * Collects status lines with an expiry time and draws the newest ones on each overlay pass. Lines
 * come in through GameManager's Log hook and, when showImportantLogsOnly is off, through a sink on
 * the platform log. Start reads the settings and either destroys the component or subscribes;
 * after that, enabling and disabling attach and detach all the sources together.
 */
#include "shell/Logger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "shell/GameManager.h"

namespace slugrace {

void Logger::AddLog(std::string_view text) { logsList.emplace_back(std::string(text), engine::Time::time() + logShowTime); }

void Logger::AddLog(std::string_view condition, std::string_view, engine::LogLevel) { AddLog(condition); }

std::string Logger::JoinedText() const {
  std::string text;
  int shown = 0;
  // Walks backwards because new lines are appended at the end. With 40 lines stored, the last 34
  // are joined and the 6 oldest are left out.
  for (auto it = logsList.rbegin(); it != logsList.rend() && shown < kMaxLinesShown; ++it, ++shown) {
    text += it->logString;
    text += '\n';
  }
  return text;
}

// Scales in proportion to the height and truncates: 844 gives 19, and 1280 gives 28 from about
// 28.8.
int Logger::FontSizeForScreenHeight(int screenHeight) {
  return static_cast<int>(static_cast<float>(screenHeight) / 1688.0f * 38.0f);
}

// The settings are scene content, filled in after the component is added, so they are read
// at the first frame rather than at Awake.
void Logger::Start() {
  checkedSettings = true;
  if (!showLogs) {
    engine::Destroy(this);
    return;
  }
  Subscribe();
}

void Logger::OnEnable() {
  // Before Start has run the settings may not be filled in, so the first subscription is left to
  // Start and this one serves later re-enabling.
  if (checkedSettings) Subscribe();
}

void Logger::OnDisable() { Unsubscribe(); }

void Logger::OnDestroy() { Unsubscribe(); }

void Logger::Subscribe() {
  if (GameManager* gm = GetComponent<GameManager>()) gm->services.Log = [this](std::string_view t) { AddLog(t); };
  // A negative id means no sink is registered, which keeps a repeated call from adding a second
  // one and doubling the lines.
  if (!showImportantLogsOnly && platformSink < 0)
    platformSink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) { AddLog(text, {}, level); });
  guiSub = engine::DebugOverlay::onGUI().Subscribe([this] { OnGUI(); });
}

// The callbacks capture this, so they must be gone before the component is. Both OnDisable and
// OnDestroy may call it; the id reset to -1 makes the second call skip the sink removal.
void Logger::Unsubscribe() {
  if (platformSink >= 0) engine::Log::RemoveSink(platformSink);
  platformSink = -1;
  guiSub = {};
  if (GameManager* gm = GetComponent<GameManager>()) gm->services.Log = nullptr;
}

void Logger::Update() {
  // One line per frame at most, so a burst leaves the screen line by line.
  if (!logsList.empty() && engine::Time::time() > logsList.front().logTime) logsList.erase(logsList.begin());
}

void Logger::OnGUI() {
  if (!hasStyle) {
    style = engine::OverlayStyle{};
    style.fontSize = FontSizeForScreenHeight(engine::Screen::height());
    style.alignment = engine::TextAlignment::UpperLeft;
    style.textColor = engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
    hasStyle = true;
  }
  std::string text = JoinedText();
  if (!text.empty()) engine::DebugOverlay::Label(DrawRect(), std::move(text), style);
}

}  // namespace slugrace
