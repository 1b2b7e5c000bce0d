#pragma once
// Engine.IO 4 / Socket.IO 5 text framing, as far as a listen-only client needs it.
#include <optional>
#include <string>
#include <string_view>

namespace engine::sio {

// One packet that came in over the WebSocket, classified.
struct Incoming {
  enum class Kind {
    Open,          // engine "0{...}": pingInterval and pingTimeout (ms)
    EngineClose,   // engine "1"
    Ping,          // engine "2": answer "3"
    Noop,          // engine "6", or anything a listener may ignore
    Connect,       // socket "40"
    ConnectError,  // socket "44": text holds the server's message
    Disconnect,    // socket "41": the server ended the session
    Event,         // socket "42": name and the first argument as text
    Malformed,
  };
  Kind kind = Kind::Noop;
  std::string nsp = "/";
  std::string name;
  // Event: the first argument, a JSON string as its own text, anything else as compact JSON;
  // empty when there is none. ConnectError: the message. Connect: the payload as JSON text.
  std::string text;
  // Clamped to the bounds below: a server cannot make the watchdog fire constantly or never.
  int pingInterval = 25000;
  int pingTimeout = 20000;
};

inline constexpr int kMinHeartbeatMs = 100;
inline constexpr int kMaxHeartbeatMs = 60000;

Incoming Parse(std::string_view frame);

// The client's connect packet for a namespace ("40" for "/", "40/admin," otherwise).
std::string ConnectPacket(std::string_view nsp);
inline constexpr std::string_view kPong = "3";

// Pieces of a Socket.IO address such as "wss://host:443/?userId=7" or "http://127.0.0.1:9/".
struct Address {
  bool tls = false;
  std::string host;
  std::string port;
  std::string nsp = "/";     // the address's path is the namespace
  std::string query;         // without "?", as given
  // The WebSocket request target: "/socket.io/?<query>&EIO=4&transport=websocket".
  std::string Target() const;
};
// None for a scheme other than ws, wss, http, https or an address without a host.
std::optional<Address> ParseAddress(std::string_view address);

}  // namespace engine::sio
