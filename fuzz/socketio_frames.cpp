// The Socket.IO framing and address readers against hostile text: they never throw or crash,
// and a parsed address gives a request target that starts at the engine's path.
#include <cstdint>
#include <cstdlib>
#include <string>

// The fuzz targets link the codec library only; the framing is small enough to build in.
#include "engine/socket/SocketIoFrames.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto in = engine::sio::Parse(text);
  if (in.kind == engine::sio::Incoming::Kind::Open &&
      (in.pingInterval < engine::sio::kMinHeartbeatMs || in.pingInterval > engine::sio::kMaxHeartbeatMs ||
       in.pingTimeout < engine::sio::kMinHeartbeatMs || in.pingTimeout > engine::sio::kMaxHeartbeatMs))
    std::abort();
  if (auto address = engine::sio::ParseAddress(text)) {
    if (address->host.empty() || address->port.empty()) std::abort();
    if (address->Target().rfind("/socket.io/?", 0) != 0) std::abort();
  }
  return 0;
}
