// The socket client against a hostile peer on 127.0.0.1 (a small Beast server in the test):
// oversized frames and protocol errors end the link at once, floods of events and pings are
// spread over polls without losing or reordering anything, and heartbeat values are clamped.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "engine/socket/SocketIoClient.h"
#include "engine/socket/SocketIoFrames.h"
#include "tests/service/StandInService.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using engine::SocketIoClient;
using slugrace::testing::PollUntil;

using Ws = websocket::stream<tcp::socket>;

// Accepts one WebSocket client, does the Engine.IO open and the namespace connect, then runs
// `script`; keeps the connection open until destroyed.
class HostilePeer {
 public:
  explicit HostilePeer(std::function<void(Ws&)> script, std::string open = R"({"sid":"s","pingInterval":25000,"pingTimeout":20000})")
      : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}), script_(std::move(script)), open_(std::move(open)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~HostilePeer() {
    stop_ = true;
    beast::error_code ec;
    acceptor_.close(ec);
    // Wakes a blocking read of the serving thread.
    if (const int fd = live_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    thread_.join();
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/?userId=1"; }
  int accepted() const { return accepted_; }
  int pongs() const { return pongs_; }

 private:
  void Serve() {
    beast::error_code ec;
    tcp::socket socket(ioc_);
    acceptor_.accept(socket, ec);
    if (ec) return;
    ++accepted_;
    Ws ws(std::move(socket));
    live_ = ws.next_layer().native_handle();
    ws.accept(ec);
    if (ec) return;
    ws.text(true);
    ws.write(asio::buffer("0" + open_), ec);
    beast::flat_buffer buf;
    ws.read(buf, ec);  // "40"
    if (ec) return;
    ws.write(asio::buffer(std::string("40{\"sid\":\"n\"}")), ec);
    if (ec) return;
    script_(ws);
    // Read (and count pongs) until the client goes or the test ends, answering nothing.
    while (!stop_) {
      buf.consume(buf.size());
      ws.read(buf, ec);
      if (ec) break;
      if (beast::buffers_to_string(buf.data()) == "3") ++pongs_;
    }
    live_ = -1;
  }

  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::function<void(Ws&)> script_;
  std::string open_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> pongs_{0};
  std::atomic<int> live_{-1};
  std::thread thread_;
};

struct Seen {
  std::vector<std::string> events;  // "A:<text>"
  std::vector<std::string> disconnects;
  int connects = 0;
};

std::unique_ptr<SocketIoClient> Connect(const HostilePeer& peer, Seen& seen, engine::SocketIoOptions options = {}) {
  options.reconnectDelayMin = 5.0;  // the tests look at one link only
  options.reconnectDelayMax = 5.0;
  auto client = std::make_unique<SocketIoClient>(peer.url(), options);
  client->On("connect", [&seen](const std::string&) { ++seen.connects; });
  client->On("disconnect", [&seen](const std::string& why) { seen.disconnects.push_back(why); });
  client->On("A", [&seen](const std::string& text) { seen.events.push_back(text); });
  client->Connect();
  return client;
}

std::string Event(int n) { return "42[\"A\"," + std::to_string(n) + "]"; }

// What may come in over a link and how the client must take it.
struct HostileCase {
  const char* name;
  std::function<void(Ws&)> script;
  int eventsBefore;     // sent before the hostile part; all must arrive in order
  bool dropsTheLink;    // ends in "transport error" long before any heartbeat could notice
};

class SocketHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(SocketHostile, EndsTheLinkAtOnceAndKeepsWhatCameBefore) {
  const auto& c = GetParam();
  HostilePeer peer([&c](Ws& ws) {
    beast::error_code ec;
    for (int i = 0; i < c.eventsBefore; ++i) ws.write(asio::buffer(Event(i)), ec);
    c.script(ws);
  });
  Seen seen;
  auto client = Connect(peer, seen);
  ASSERT_TRUE(PollUntil([&] { client->Poll(); }, [&] { return seen.connects == 1; }));
  if (c.dropsTheLink) {
    // The heartbeat would take 45 s; the drop must come from the frame itself.
    ASSERT_TRUE(PollUntil([&] { client->Poll(); }, [&] { return !seen.disconnects.empty(); }, 5.0));
    EXPECT_EQ(seen.disconnects[0], "transport error");
    EXPECT_EQ(client->status(), SocketIoClient::Status::Reconnecting);
  } else {
    PollUntil([&] { client->Poll(); }, [] { return false; }, 0.5);
    EXPECT_TRUE(seen.disconnects.empty());
    EXPECT_EQ(client->status(), SocketIoClient::Status::Connected);
  }
  ASSERT_EQ(seen.events.size(), static_cast<std::size_t>(c.eventsBefore));
  for (int i = 0; i < c.eventsBefore; ++i) EXPECT_EQ(seen.events[static_cast<std::size_t>(i)], std::to_string(i));
}

void Raw(Ws& ws, std::string bytes) {
  beast::error_code ec;
  asio::write(ws.next_layer(), asio::buffer(bytes), ec);
}

INSTANTIATE_TEST_SUITE_P(
    SocketIoClient, SocketHostile,
    ::testing::Values(
        HostileCase{"oversizedFrame",
                    [](Ws& ws) {
                      beast::error_code ec;
                      ws.write(asio::buffer("42[\"A\",\"" + std::string(2u << 20, 'x') + "\"]"), ec);
                    },
                    3, true},
        // Opcode 3 is reserved: a protocol error, and the peer then never answers the goodbye.
        HostileCase{"reservedOpcode", [](Ws& ws) { Raw(ws, std::string("\x83\x00", 2)); }, 3, true},
        // A server must not mask its frames.
        HostileCase{"maskedServerFrame", [](Ws& ws) { Raw(ws, std::string("\x81\x81\x01\x02\x03\x04\x33", 7)); }, 2,
                    true},
        HostileCase{"notUtf8", [](Ws& ws) { Raw(ws, std::string("\x81\x02\xc3\x28", 4)); }, 1, true},
        HostileCase{"deeplyNestedEvent",
                    [](Ws& ws) {
                      beast::error_code ec;
                      ws.write(asio::buffer("42[\"A\"," + std::string(200000, '[') + std::string(200000, ']') + "]"), ec);
                    },
                    2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SocketIoClientBudget, AFloodOfEventsIsSpreadOverPollsInOrder) {
  constexpr int kEvents = 5000;
  HostilePeer peer([](Ws& ws) {
    beast::error_code ec;
    for (int i = 0; i < kEvents; ++i) ws.write(asio::buffer(Event(i)), ec);
  });
  Seen seen;
  engine::SocketIoOptions options;
  options.maxFramesPerPoll = 50;
  auto client = Connect(peer, seen, options);
  ASSERT_TRUE(PollUntil([&] { client->Poll(); }, [&] { return seen.connects == 1; }));
  std::size_t most = 0;
  int polls = 0;
  ASSERT_TRUE(PollUntil(
      [&] {
        const std::size_t before = seen.events.size();
        client->Poll();
        ++polls;
        most = std::max(most, seen.events.size() - before);
      },
      [&] { return seen.events.size() == kEvents; }, 20.0));
  EXPECT_LE(most, 50u);
  EXPECT_GE(polls, kEvents / 50);
  for (int i = 0; i < kEvents; ++i) ASSERT_EQ(seen.events[static_cast<std::size_t>(i)], std::to_string(i));
  EXPECT_EQ(client->status(), SocketIoClient::Status::Connected);
}

TEST(SocketIoClientBudget, APingFloodIsAnsweredWithoutDroppingTheLink) {
  HostilePeer peer([](Ws& ws) {
    beast::error_code ec;
    for (int i = 0; i < 5000; ++i) ws.write(asio::buffer(std::string("2")), ec);
    ws.write(asio::buffer(Event(0)), ec);
  });
  Seen seen;
  engine::SocketIoOptions options;
  options.maxFramesPerPoll = 50;
  auto client = Connect(peer, seen, options);
  ASSERT_TRUE(PollUntil([&] { client->Poll(); }, [&] { return seen.connects == 1; }));
  int polls = 0;
  ASSERT_TRUE(PollUntil(
      [&] {
        client->Poll();
        ++polls;
      },
      [&] { return seen.events.size() == 1; }, 20.0));
  // 5000 pings at 50 frames a poll: the event behind them needs a hundred polls.
  EXPECT_GE(polls, 5000 / 50);
  EXPECT_TRUE(seen.disconnects.empty());
  EXPECT_EQ(client->status(), SocketIoClient::Status::Connected);
  // Answered; pongs waiting behind one another may be folded into one.
  EXPECT_TRUE(PollUntil([&] { client->Poll(); }, [&] { return peer.pongs() >= 1; }));
  EXPECT_LE(peer.pongs(), 5000);
}

TEST(SocketIoFramesHeartbeat, ServerValuesAreClampedToSaneBounds) {
  struct Case {
    const char* open;
    int interval, timeout;
  };
  const Case cases[] = {
      {R"({"pingInterval":25000,"pingTimeout":20000})", 25000, 20000},
      {R"({"pingInterval":3600000,"pingTimeout":99999999999})", engine::sio::kMaxHeartbeatMs, engine::sio::kMaxHeartbeatMs},
      {R"({"pingInterval":1,"pingTimeout":0.5})", engine::sio::kMinHeartbeatMs, engine::sio::kMinHeartbeatMs},
      {R"({"pingInterval":1e308,"pingTimeout":-5})", engine::sio::kMaxHeartbeatMs, 20000},
      {R"({"pingInterval":"25000","pingTimeout":null})", 25000, 20000},
  };
  for (const auto& c : cases) {
    const auto in = engine::sio::Parse(std::string("0") + c.open);
    EXPECT_EQ(in.kind, engine::sio::Incoming::Kind::Open) << c.open;
    EXPECT_EQ(in.pingInterval, c.interval) << c.open;
    EXPECT_EQ(in.pingTimeout, c.timeout) << c.open;
  }
}

TEST(SocketIoClientBudget, AStretchedHeartbeatStillNoticesASilentServer) {
  // The server asks for a heartbeat of 0.1 ms and then stays silent: clamped, the watchdog
  // waits 0.2 s, not a busy loop; asked for hours, it still fires within the upper bound.
  HostilePeer peer([](Ws&) {}, R"({"sid":"s","pingInterval":0.1,"pingTimeout":0.1})");
  Seen seen;
  auto client = Connect(peer, seen);
  ASSERT_TRUE(PollUntil([&] { client->Poll(); }, [&] { return seen.connects == 1; }));
  ASSERT_TRUE(PollUntil([&] { client->Poll(); }, [&] { return !seen.disconnects.empty(); }, 5.0));
  EXPECT_EQ(seen.disconnects[0], "ping timeout");
}

}  // namespace
