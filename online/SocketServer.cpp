/*
 * Turns the text events of a Socket.IO connection into typed events that screens subscribe to.
 * StartSocketServer creates the client and routes each subscribed name to HandleEvent, while
 * Update polls the client. HandleEvent deals with connection changes first, then drops events of
 * other matches, and only then parses a payload and raises the matching event. The client exists
 * only between StartSocketServer and CloseSocket, and the other methods allow for its absence.
 */
#include "online/SocketServer.h"

#include <exception>

#include "engine/log/Log.h"
#include "model/Json.h"
#include "online/Server.h"

namespace slugrace {

namespace {

// A new event needs its name here and a branch in HandleEvent; with the name alone it would arrive
// and pass through without effect.
constexpr const char* kEvents[] = {"connect",           "disconnect",        "PlayerJoinMatch", "PlayerLeaveMatch",
                                   "MatchStatusChange", "MatchAbortByAdmin", "NewTraceAdded",   "RoundViewed"};

// Keeps its own copy of the text, so the pointer from what() stays valid as long as the exception
// does. HandleEvent catches it as a std::exception and logs it.
struct BadPayload : std::exception {
  explicit BadPayload(std::string w) : what_(std::move(w)) {}
  const char* what() const noexcept override { return what_.c_str(); }
  std::string what_;
};

// The `data` of a match event; a text that is not JSON, or a payload without an object in
// `data`, is refused.
template <class T>
T ReadMessage(const std::string& text) {
  std::string error;
  auto j = json_io::ParseText(text, &error);
  if (!j) throw BadPayload("not JSON: " + error);
  if (!j->is_object()) throw BadPayload("not an object");
  auto data = j->find("data");
  if (data == j->end() || !data->is_object()) throw BadPayload("no data object");
  // The whole envelope is converted, not just `data`, and the typed member is then taken out of
  // it.
  return json_io::FromJson<typename SocketServer::SocketMessage<T>>(*j).data;
}

// The `room` of a match event's payload; empty when it has none.
std::string RoomOf(const std::string& text) {
  // A room sent as 42 or as "42" gives the same text, so the caller can compare it with
  // std::to_string of a match id. Unreadable text gives an empty result, which equals no id.
  auto j = json_io::ParseText(text, nullptr);
  if (!j || !j->is_object()) return {};
  auto room = j->find("room");
  if (room == j->end()) return {};
  if (room->is_string()) return room->get<std::string>();
  if (room->is_number_integer()) return std::to_string(room->get<long long>());
  return {};
}

}  // namespace

void SocketServer::StartSocketServer(int userID, const std::string& socket_server) {
  // A second start replaces the running connection, so two clients never feed the same events.
  CloseSocket();
  // The user id travels only in this query.
  client_ = std::make_unique<engine::SocketIoClient>(socket_server + "?userId=" + std::to_string(userID), options_);
  for (const char* name : kEvents) {
    std::string event = name;
    // The name is captured by value because the loop's string is gone when the event arrives. The
    // plain `this` relies on the client being owned here and dropped in OnDestroy.
    client_->On(event, [this, event](const std::string& text) { HandleEvent(event, text); });
  }
  client_->Connect();
}

int SocketServer::GetConnectionStatus() const {
  // Having no client reads as Error, so callers need no separate check for a socket that was never
  // started or is already closed.
  return client_ ? static_cast<int>(client_->status()) : static_cast<int>(engine::SocketIoClient::Status::Error);
}

void SocketServer::CloseSocket() {
  // Does nothing without a client, so it can be called repeatedly, as a button press followed by
  // OnDestroy does.
  if (client_) client_->Close();
  client_.reset();
}

void SocketServer::Update() {
  if (client_) client_->Poll();
}

void SocketServer::OnDestroy() { CloseSocket(); }

void SocketServer::ShowUnstableConnectionBox() {
  if (!shell_) return;
  IOnlineShell* shell = shell_;
  // The box can still be open when this component is gone, so its buttons test `self` before
  // closing the socket. The shell is held as a plain pointer and must outlive the box.
  engine::Ref<SocketServer> self(this);
  shell->ShowGlobalErrorBox(
      "UNSTABLE CONNECTION", "Socket not connected, restart game or switch to offline",
      {{"BACK TO LOGIN",
        [self, shell] {
          if (self) self->CloseSocket();
          // ReturnToLogIn needs a live REST client; without one the button loads the intro scene
          // directly.
          if (Server* server = Server::Instance()) {
            server->ReturnToLogIn();
          } else {
            shell->LoadSceneWithTransition("Intro");
          }
        }},
       {"RESET IN OFFLINE MODE",
        [self, shell] {
          if (self) self->CloseSocket();
          shell->AbortMatchAndReturnToWorldMap(true);
        }}},
      true);
}

void SocketServer::HandleEvent(const std::string& name, const std::string& text) {
  // Connection changes are handled ahead of the room check, so they get through even when no match
  // is subscribed.
  if (name == "connect") {
    engine::Log::Info("LOCAL: Hey, we are connected!");
    if (!text.empty()) engine::Log::Info(text);
    OnSocketConnected.Invoke(true);
    return;
  }
  if (name == "disconnect") {
    // The reason only selects the log line; the box and OnSocketDisconnected follow in both cases.
    if (text == "io server disconnect") {
      engine::Log::Info("Disconnected from server.");
    } else {
      engine::Log::Warning("We have been unexpecteldy disconnected. This will cause an automatic reconnect. Reason: " +
                           text);
    }
    ShowUnstableConnectionBox();
    OnSocketDisconnected.Invoke(text);
    return;
  }
  // Only the subscribed match's events reach the screens: another room's would move them on.
  if (shell_ && shell_->KnowsMatches()) {
    const std::optional<int> match = shell_->SubscribedMatchId();
    // With match 12 subscribed, room 12 or "12" passes, while room 7, a missing room or no
    // subscription drops the event. Without a shell, or with one that does not know matches, this
    // filter is off.
    if (!match || RoomOf(text) != std::to_string(*match)) {
      engine::Log::Warning("SOCKET: " + name + " of another match dropped");
      return;
    }
  }
  // The match events: a bad payload or a subscriber that throws is logged and ends this raise.
  try {
    if (name == "PlayerJoinMatch") {
      engine::Log::Info("SOCKET: Player Joined Match!");
      // The payload is read before the subscriber check, so a malformed one is logged even when
      // nobody listens.
      const BUser user = ReadMessage<BUser>(text);
      if (!OnPlayerJoinMatch.empty()) OnPlayerJoinMatch.Invoke(user);
    } else if (name == "PlayerLeaveMatch") {
      engine::Log::Info("SOCKET: Player Left Match!");
      const BUser user = ReadMessage<BUser>(text);
      if (!OnPlayerLeaveMatch.empty()) OnPlayerLeaveMatch.Invoke(user);
    } else if (name == "MatchStatusChange") {
      const MMatchState state = ReadMessage<MMatchState>(text);
      if (!OnMatchStatusChange.empty()) OnMatchStatusChange.Invoke(state);
      // Comes after the raise, so a subscriber that throws leaves only the error line in the log.
      engine::Log::Info("SOCKET: Match Status Changed!:" + state.status);
    } else if (name == "MatchAbortByAdmin") {
      engine::Log::Info("SOCKET: Match Abort By Admin!");
      // Subscribers get the raw text, so this event needs no `data` object.
      if (!OnMatchAbortByAdmin.empty()) OnMatchAbortByAdmin.Invoke(text);
    } else if (name == "NewTraceAdded") {
      engine::Log::Info("SOCKET: New Trace Added!");
      const BCurrentStateInfo info = ReadMessage<BCurrentStateInfo>(text);
      if (!OnNewTraceAdded.empty()) OnNewTraceAdded.Invoke(info);
    } else if (name == "RoundViewed") {
      engine::Log::Info("SOCKET: Round Viewed Recieved!");
      const BCurrentStateInfo info = ReadMessage<BCurrentStateInfo>(text);
      if (!OnRoundViewed.empty()) OnRoundViewed.Invoke(info);
    }
  } catch (const std::exception& e) {
    // Ends only this event; the socket stays open and later events are handled as usual.
    engine::Log::Error(name + " ERROR: " + e.what());
  }
}

}  // namespace slugrace
