/*
 * Sends a room code to the game service; with no service instance `onFail`, if set, runs before
 * the call returns, otherwise the request's callbacks carry the answer.
 */
#include "screens/RoomRequests.h"

#include "online/Server.h"

namespace slugrace {

void JoinRoomOnServer(const std::string& code, std::function<void(const MMatchContainer&)> onComplete,
                      std::function<void(const std::string&)> onFail) {
  Server* server = Server::Instance();
  if (!server) {
    if (onFail) onFail("no connection to the game service");
    return;
  }
  server->POST_JoinRoom(code, true, std::move(onComplete), [onFail](const HandledError<>& e) {
    if (onFail) onFail(e.message);
  });
}

}  // namespace slugrace
