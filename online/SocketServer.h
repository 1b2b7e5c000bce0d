#pragma once
// The match event channel: a listen-only Socket.IO connection to the service, opened once the
// login knows the player's id and the socket address. Each incoming event becomes one of the
// process-wide static events below, raised on the main loop (from Update, where the client is
// polled); every drop of the connection shows the "UNSTABLE CONNECTION" box.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/socket/SocketIoClient.h"
#include "model/ServiceRecords.h"
#include "online/OnlineShell.h"

namespace slugrace {

class SocketServer : public engine::Component {
 public:
  template <class T>
  using SocketEventDelegate = std::function<void(const T&)>;

  // The payload of the match events; `room` is read and not used.
  template <class T>
  struct SocketMessage {
    std::string room;
    T data{};
    SLUGRACE_JSON_RECORD(JF(room) JF(data))
  };

  static inline engine::Event<bool> OnSocketConnected;
  static inline engine::Event<const std::string&> OnSocketDisconnected;
  static inline engine::Event<const BUser&> OnPlayerJoinMatch;
  static inline engine::Event<const BUser&> OnPlayerLeaveMatch;
  static inline engine::Event<const MMatchState&> OnMatchStatusChange;
  // The event's text as it came, unparsed.
  static inline engine::Event<const std::string&> OnMatchAbortByAdmin;
  static inline engine::Event<const BCurrentStateInfo&> OnNewTraceAdded;
  static inline engine::Event<const BCurrentStateInfo&> OnRoundViewed;

  void SetShell(IOnlineShell* shell) { shell_ = shell; }
  // For the next StartSocketServer (tests shorten the reconnect delays).
  void SetClientOptions(engine::SocketIoOptions options) { options_ = options; }
  // The REST session's cookie, shown in the next StartSocketServer's upgrade request.
  void SetSessionCookie(std::string cookie) { options_.cookie = std::move(cookie); }

  // Connects to `socket_server` followed by "?userId=" and the id. A client of an earlier
  // login is closed first, so events never arrive twice.
  void StartSocketServer(int userID, const std::string& socket_server);
  // 0 disconnected, 1 connected, 2 error, 3 reconnecting; 2 before any client exists.
  int GetConnectionStatus() const;
  // Closes the connection for good (no box: the game asked for it).
  void CloseSocket();

  // The handlers, by event name; public so a test can feed a payload straight in.
  void HandleEvent(const std::string& name, const std::string& text);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowUnstableConnectionBox();

  IOnlineShell* shell_ = nullptr;
  engine::SocketIoOptions options_;
  std::unique_ptr<engine::SocketIoClient> client_;
};

}  // namespace slugrace
