/*
 * Classifies the text of one WebSocket message and splits a written address into the parts a
 * connection needs. Parse peels a frame from the outside in: first the Engine.IO type digit, then,
 * for a '4' message, the Socket.IO type digit, namespace, ack id and JSON. No state is kept
 * between calls, so answering pings and comparing namespaces is up to the caller. Input that
 * cannot be read comes back as a Malformed kind from Parse or as an empty optional from
 * ParseAddress.
 */
#include "engine/socket/SocketIoFrames.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/json/JsonText.h"

namespace engine::sio {

namespace {

// Ordered, so an argument's text keeps the keys in the order they were sent.
using Json = nlohmann::ordered_json;

// The replace handler matters because dump throws on invalid UTF-8 by default; here the bad bytes
// become replacement characters. An indent of -1 gives the compact form, such as {"a":1}.
std::string ArgText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Discarded (neither object nor array) when the text is not JSON or nests too deep.
Json ParseJson(std::string_view text) {
  auto j = json::Parse<Json>(text);
  return j ? std::move(*j) : Json(Json::value_t::discarded);
}

// Falls back when the key is missing, is not a number, or is zero, negative or NaN. The bounds are
// applied while the value is still a double, because casting one too large for int is undefined:
// 50 gives 100 and 1e12 gives 60000.
int HeartbeatField(const Json& j, const char* key, int fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  if (!(v > 0)) return fallback;
  if (v < kMinHeartbeatMs) return kMinHeartbeatMs;
  if (v > kMaxHeartbeatMs) return kMaxHeartbeatMs;
  return static_cast<int>(v);
}

}  // namespace

Incoming Parse(std::string_view frame) {
  Incoming in;
  if (frame.empty()) {
    in.kind = Incoming::Kind::Malformed;
    return in;
  }
  switch (frame[0]) {
    case '0': {
      in.kind = Incoming::Kind::Open;
      auto j = ParseJson(frame.substr(1));
      if (!j.is_object()) {
        in.kind = Incoming::Kind::Malformed;
        return in;
      }
      // The fallbacks are the defaults already held by the struct, so an open packet without these
      // keys yields 25000 and 20000.
      in.pingInterval = HeartbeatField(j, "pingInterval", in.pingInterval);
      in.pingTimeout = HeartbeatField(j, "pingTimeout", in.pingTimeout);
      return in;
    }
    case '1': in.kind = Incoming::Kind::EngineClose; return in;
    case '2': in.kind = Incoming::Kind::Ping; return in;
    case '4': break;
    default: in.kind = Incoming::Kind::Noop; return in;
  }
  // A Socket.IO packet: type, optional "/nsp,", optional ack id, optional JSON.
  std::string_view rest = frame.substr(1);
  if (rest.empty()) {
    in.kind = Incoming::Kind::Malformed;
    return in;
  }
  const char type = rest[0];
  rest.remove_prefix(1);
  // For 42/admin,17["hi",1] the namespace is "/admin" and the ack digits 17 are skipped next,
  // leaving ["hi",1]. Without a comma, as in "41/admin", all remaining text is the namespace and
  // the payload is empty.
  if (!rest.empty() && rest[0] == '/') {
    const auto comma = rest.find(',');
    in.nsp = std::string(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) rest.remove_prefix(1);
  switch (type) {
    case '0':
      in.kind = Incoming::Kind::Connect;
      in.text = std::string(rest);
      return in;
    case '1':
      in.kind = Incoming::Kind::Disconnect;
      return in;
    case '4': {
      in.kind = Incoming::Kind::ConnectError;
      auto j = ParseJson(rest);
      // A payload without a "message" key, or one that is not JSON, is passed on as raw text so
      // the reason is not lost.
      if (j.is_object() && j.contains("message")) in.text = ArgText(j["message"]);
      else in.text = std::string(rest);
      return in;
    }
    case '2': {
      auto j = ParseJson(rest);
      // The order of the tests matters: j[0] may be read only once j is known to be a non-empty
      // array.
      if (!j.is_array() || j.empty() || !j[0].is_string()) {
        in.kind = Incoming::Kind::Malformed;
        return in;
      }
      in.kind = Incoming::Kind::Event;
      in.name = j[0].get<std::string>();
      if (j.size() > 1) in.text = ArgText(j[1]);
      return in;
    }
    default:
      in.kind = Incoming::Kind::Noop;  // acks and binary packets: a listener has none
      return in;
  }
}

// The comma ends the namespace, mirroring what Parse looks for.
std::string ConnectPacket(std::string_view nsp) {
  if (nsp.empty() || nsp == "/") return "40";
  return "40" + std::string(nsp) + ",";
}

std::string Address::Target() const {
  std::string t = "/socket.io/?";
  if (!query.empty()) t += query + "&";
  t += "EIO=4&transport=websocket";
  return t;
}

std::optional<Address> ParseAddress(std::string_view address) {
  Address a;
  const auto scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  std::string s(address.substr(0, scheme));
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "wss" || s == "https") a.tls = true;
  else if (s != "ws" && s != "http") return std::nullopt;
  std::string_view rest = address.substr(scheme + 3);
  const auto hash = rest.find('#');
  if (hash != std::string_view::npos) rest = rest.substr(0, hash);
  const auto q = rest.find('?');
  if (q != std::string_view::npos) {
    a.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  const auto slash = rest.find('/');
  std::string_view hostport = rest.substr(0, slash);
  if (slash != std::string_view::npos) {
    // Trailing slashes go, but the first character stays, so "/" remains the root namespace.
    std::string_view path = rest.substr(slash);
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    a.nsp = std::string(path);
  }
  // A v6 host contains colons itself, so the bracket marks its end: "[::1]:8080" gives host "::1"
  // and port "8080".
  if (!hostport.empty() && hostport[0] == '[') {  // [v6]:port
    const auto close = hostport.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(hostport.substr(1, close - 1));
    if (close + 1 < hostport.size() && hostport[close + 1] == ':') a.port = std::string(hostport.substr(close + 2));
  } else {
    const auto colon = hostport.rfind(':');
    a.host = std::string(hostport.substr(0, colon));
    if (colon != std::string_view::npos) a.port = std::string(hostport.substr(colon + 1));
  }
  if (a.host.empty()) return std::nullopt;
  if (a.port.empty()) a.port = a.tls ? "443" : "80";
  for (char c : a.port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return a;
}

}  // namespace engine::sio
