#pragma once
// A listen-only Socket.IO client (Engine.IO 4 over WebSocket), driven by Poll() once per frame
// on the main loop: its io_context is polled there and no thread of our own runs. Events are
// delivered from Poll, after the network work of that poll, one at a time.
//
// "connect" carries the server's connect payload (JSON text), "disconnect" the reason
// ("io server disconnect", "ping timeout", "transport close", "transport error"); any other
// name is a server event whose first argument arrives as text (a JSON string as its own text,
// anything else as compact JSON). After a drop the client reconnects by itself, with a growing
// delay, except after the server ended the session or after Close().
//
// Whatever the server sends, one Poll costs a bounded amount: frames beyond maxFrameBytes and
// WebSocket protocol errors end the link at once (a drop, "transport error"), a Poll reads at
// most maxFramesPerPoll frames or maxBytesPerPoll bytes and leaves the rest for the next ones,
// and a server that stops reading our answers is dropped once maxQueuedWrites wait.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct SocketIoOptions {
  bool reconnect = true;
  double reconnectDelayMin = 1.0;  // seconds; doubles per failed try up to the max, ±50 % jitter
  double reconnectDelayMax = 5.0;
  double connectTimeout = 20.0;    // seconds for one connection attempt, handshakes included
  // A certificate authority file trusted besides the system's (a player's own service, tests).
  // Certificates and host names are always verified.
  std::string caFile;
  // The Cookie header of the upgrade request (the REST session's cookie); empty: none.
  std::string cookie;
  std::size_t maxFrameBytes = 1u << 20;
  int maxFramesPerPoll = 64;
  std::size_t maxBytesPerPoll = 256u << 10;
  std::size_t maxQueuedWrites = 32;
};

class SocketIoClient {
 public:
  // The values the game reads: 0 disconnected, 1 connected, 2 error, 3 reconnecting.
  enum class Status { Disconnected = 0, Connected = 1, Error = 2, Reconnecting = 3 };
  using Handler = std::function<void(const std::string& text)>;

  // `address` as ws[s]://host[:port][/namespace][?query] (http and https read as ws and wss).
  explicit SocketIoClient(std::string address, SocketIoOptions options = {});
  ~SocketIoClient();
  SocketIoClient(const SocketIoClient&) = delete;
  SocketIoClient& operator=(const SocketIoClient&) = delete;

  // One handler per event name; a later On replaces it.
  void On(const std::string& event, Handler handler);
  // Starts connecting; an unreadable address gives Status::Error at once.
  void Connect();
  // Ends the connection for good; no "disconnect" is raised for a close the game asked for.
  void Close();
  void Poll();

  Status status() const;
  const std::string& address() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
