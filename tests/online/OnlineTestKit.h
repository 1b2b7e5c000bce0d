/*
 * Replaces the network and the game's screens in tests of the online layer. The transport holds
 * each request together with its handlers until the test answers it, and the handler then runs
 * inside that call, since polling delivers nothing. The shell appends what it is asked to do to
 * public lists that the test reads afterwards, and answers questions from public fields that the
 * test sets beforehand. Nothing is cleared between steps, so the lists cover everything since
 * construction.
 */
#pragma once
// Test doubles for the online layer: a transport whose answers the test gives by hand, and a
// shell that records what the REST client and the event channel asked of it.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/http/HttpClient.h"
#include "online/OnlineShell.h"

namespace slugrace::testing {

class ScriptedTransport final : public engine::IHttpTransport {
 public:
  // Send fills the first four fields by position, so their order must not change; the two flags
  // start false.
  struct Sent {
    engine::HttpRequestId id = 0;
    engine::HttpRequest request;
    engine::HttpReplyHandler onReply;
    engine::HttpFailureHandler onFailure;
    bool cancelled = false;
    bool answered = false;
  };

  engine::HttpRequestId Send(engine::HttpRequest request, engine::HttpReplyHandler onReply,
                             engine::HttpFailureHandler onFailure) override {
    // Ids count up from 1, so 0 never names a transfer.
    sent.push_back({++lastId, std::move(request), std::move(onReply), std::move(onFailure)});
    return lastId;
  }
  // Only marks the entry: no handler runs, and a later Reply or Fail stays silent too. A transfer
  // already answered is left as it is.
  void Cancel(engine::HttpRequestId id) override {
    for (auto& s : sent)
      if (s.id == id && !s.answered) s.cancelled = true;
  }
  void Poll() override {}

  // Answers transfer i (default: the last) with a 200 reply or a failure text.
  void Reply(const std::string& body, int i = -1) {
    Sent& s = At(i);
    // Set before the handler runs, so a Cancel made from inside the handler no longer affects this
    // transfer.
    s.answered = true;
    if (!s.cancelled && s.onReply) s.onReply({200, body});
  }
  void Fail(const std::string& text, int i = -1) {
    Sent& s = At(i);
    s.answered = true;
    if (!s.cancelled && s.onFailure) s.onFailure(text);
  }
  // Both payloads are inserted as they stand and must be valid JSON themselves; the other texts
  // are put between quotes without escaping. Envelope("OK", R"({"x":1})") gives status "OK", empty
  // code and message, the object as payload and null as failurePayload.
  static std::string Envelope(const std::string& status, const std::string& payload = "null",
                              const std::string& code = "", const std::string& message = "",
                              const std::string& failurePayload = "null") {
    return R"({"status":")" + status + R"(","code":")" + code + R"(","message":")" + message +
           R"(","payload":)" + payload + R"(,"failurePayload":)" + failurePayload + "}";
  }

  std::vector<Sent> sent;

 private:
  // Any negative index means the latest transfer. With nothing sent, size() - 1 wraps round to a
  // huge number and at() throws.
  Sent& At(int i) { return sent.at(i < 0 ? sent.size() - 1 : static_cast<std::size_t>(i)); }
  engine::HttpRequestId lastId = 0;
};

class RecordingShell final : public IOnlineShell {
 public:
  struct Box {
    std::string title;
    std::string message;
    std::vector<OnlineBoxButton> buttons;
    bool priority = false;
    std::vector<std::string> captions() const {
      std::vector<std::string> c;
      for (const auto& b : buttons) c.push_back(b.caption);
      return c;
    }
    // Runs the handler of each button with this caption; a caption that is not there does nothing,
    // so check captions() first if it matters.
    void Press(const std::string& caption) const {
      for (const auto& b : buttons)
        if (b.caption == caption && b.onClick) b.onClick();
    }
  };

  // The three loader calls share one list, so a test can check their order.
  void ShowLoader(std::string_view text) override { overlay.push_back("show:" + std::string(text)); }
  void HideLoader() override { overlay.push_back("hide"); }
  void HideLoaderWithFailFeedback() override { overlay.push_back("fail-feedback"); }
  void ShowError(std::string_view text, std::function<void()> retry) override {
    errors.push_back(std::string(text));
    // Only the retry of the latest error is kept, while errors keeps every text.
    errorRetry = std::move(retry);
  }
  void ShowGlobalErrorBox(std::string_view title, std::string_view message, std::vector<OnlineBoxButton> buttons,
                          bool hasPriority) override {
    boxes.push_back({std::string(title), std::string(message), std::move(buttons), hasPriority});
  }
  void SetConnectionLost(ConnectionState state) override { connection.push_back(state); }
  void Log(std::string_view text) override { logs.push_back(std::string(text)); }
  bool HasSubscribedMatch() const override { return subscribed; }
  void UnsubscribeMatch(std::function<void()> onComplete, std::function<void()>) override {
    ++unsubscribes;
    // Cleared before the callback, so that code asking HasSubscribedMatch from within it already
    // gets false. The failure callback is never used, and matchId is left as it is.
    subscribed = false;
    if (onComplete) onComplete();
  }
  void LoadSceneWithTransition(std::string_view scene) override { scenes.push_back(std::string(scene)); }
  void AbortMatchAndReturnToWorldMap(bool force) override { aborts.push_back(force); }
  int ClientVersion() const override { return clientVersion; }
  bool KnowsMatches() const override { return knowsMatches; }
  std::optional<int> SubscribedMatchId() const override { return matchId; }

  std::vector<std::string> overlay;
  std::vector<std::string> errors;
  std::function<void()> errorRetry;
  std::vector<Box> boxes;
  std::vector<ConnectionState> connection;
  std::vector<std::string> logs;
  std::vector<std::string> scenes;
  std::vector<bool> aborts;
  bool subscribed = false;
  int unsubscribes = 0;
  int clientVersion = 10200;
  bool knowsMatches = false;
  std::optional<int> matchId;
};

}  // namespace slugrace::testing
