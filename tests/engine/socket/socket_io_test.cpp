#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/socket/SocketIoClient.h"
#include "engine/socket/SocketIoFrames.h"
#include "tests/service/StandInService.h"

namespace {

using engine::SocketIoClient;
using Kind = engine::sio::Incoming::Kind;
using slugrace::testing::PollUntil;
using slugrace::testing::StandInService;

TEST(SocketIoFrames, PacketsAreClassified) {
  // One frame and what Parse must make of it. Name and text are compared for every kind, so a
  // rejected frame must leave both empty.
  struct Case {
    std::string frame;
    Kind kind;
    std::string name;
    std::string text;
  };
  // Digits between the packet type and the bracket are an acknowledgement id: "4217[" reads as
  // event 42 with id 17, and the id must not leak into name or text.
  const std::vector<Case> cases = {
      {"2", Kind::Ping, "", ""},
      {"1", Kind::EngineClose, "", ""},
      {"6", Kind::Noop, "", ""},
      {"40{\"sid\":\"abc\"}", Kind::Connect, "", "{\"sid\":\"abc\"}"},
      {"41", Kind::Disconnect, "", ""},
      {"44{\"message\":\"not allowed\"}", Kind::ConnectError, "", "not allowed"},
      {"42[\"MatchStatusChange\",{\"room\":\"5\",\"data\":{\"status\":\"playing\"}}]", Kind::Event,
       "MatchStatusChange", "{\"room\":\"5\",\"data\":{\"status\":\"playing\"}}"},
      // A text argument arrives as its own text, without JSON quotes.
      {"42[\"MatchAbortByAdmin\",\"stopped by \\\"admin\\\"\"]", Kind::Event, "MatchAbortByAdmin",
       "stopped by \"admin\""},
      {"42[\"NoArgs\"]", Kind::Event, "NoArgs", ""},
      {"4217[\"WithAck\",1]", Kind::Event, "WithAck", "1"},
      {"42[", Kind::Malformed, "", ""},
      {"42[17,\"x\"]", Kind::Malformed, "", ""},
      {"", Kind::Malformed, "", ""},
      {"0not json", Kind::Malformed, "", ""},
      // Nested too deep to hand to the JSON library: refused unread.
      {"0" + std::string(100000, '{'), Kind::Malformed, "", ""},
      {"42[\"A\"," + std::string(100000, '[') + std::string(100000, ']') + "]", Kind::Malformed, "", ""},
  };
  for (const auto& c : cases) {
    const auto in = engine::sio::Parse(c.frame);
    // Two of the frames run past 100000 characters, so failure messages show only the first 60.
    const std::string shown = c.frame.substr(0, 60);
    EXPECT_EQ(in.kind, c.kind) << shown;
    EXPECT_EQ(in.name, c.name) << shown;
    EXPECT_EQ(in.text, c.text) << shown;
  }
  const auto open = engine::sio::Parse("0{\"sid\":\"x\",\"pingInterval\":300,\"pingTimeout\":200,\"maxPayload\":1}");
  EXPECT_EQ(open.kind, Kind::Open);
  EXPECT_EQ(open.pingInterval, 300);
  EXPECT_EQ(open.pingTimeout, 200);
  // The namespace sits between the type digits and the first comma, and is returned without that
  // comma.
  const auto nsp = engine::sio::Parse("42/lobby,[\"E\",2]");
  EXPECT_EQ(nsp.nsp, "/lobby");
  EXPECT_EQ(nsp.name, "E");
  EXPECT_EQ(engine::sio::ConnectPacket("/"), "40");
  EXPECT_EQ(engine::sio::ConnectPacket("/lobby"), "40/lobby,");
}

TEST(SocketIoFrames, AddressesGiveHostPortNamespaceAndTarget) {
  auto a = engine::sio::ParseAddress("ws://127.0.0.1:3000/?userId=7");
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->tls);
  EXPECT_EQ(a->host, "127.0.0.1");
  EXPECT_EQ(a->port, "3000");
  EXPECT_EQ(a->nsp, "/");
  // The URL path selects the namespace and so stays out of the request target. The caller's query
  // comes first, with the protocol parameters appended.
  EXPECT_EQ(a->Target(), "/socket.io/?userId=7&EIO=4&transport=websocket");

  auto b = engine::sio::ParseAddress("https://live.example/?userId=12");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->tls);
  // No port in the address, so the secure scheme supplies 443.
  EXPECT_EQ(b->port, "443");

  // The brackets around an IPv6 host are stripped, and so is the trailing slash of the namespace.
  auto c = engine::sio::ParseAddress("http://[::1]:81/match/");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->host, "::1");
  EXPECT_EQ(c->port, "81");
  EXPECT_EQ(c->nsp, "/match");
  EXPECT_EQ(c->Target(), "/socket.io/?EIO=4&transport=websocket");

  // In order: a foreign scheme, no scheme, no host, a port that is not a number, and a port
  // without a host.
  for (const char* bad : {"ftp://x/", "no scheme", "ws://", "ws://host:port/", "ws://:80/"})
    EXPECT_FALSE(engine::sio::ParseAddress(bad)) << bad;
}

// Starts a fresh server for each test. The client is declared after the service, so it is
// destroyed first, while the server still exists.
class SocketIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fast heartbeat with room for a slow machine: a missing pong shows after 1.15 s.
    const std::string why = service.Start({"--ping-interval", "150", "--ping-timeout", "1000"});
    ASSERT_TRUE(why.empty()) << why;
  }

  // Needs the running service for its root address. Both reconnect delays are overwritten whatever
  // the caller passes, so tests can wait out a reconnect in fractions of a second.
  void Make(engine::SocketIoOptions options = {}) {
    options.reconnectDelayMin = 0.05;
    options.reconnectDelayMax = 0.2;
    client = std::make_unique<SocketIoClient>(service.root() + "?userId=7", options);
    for (const char* name : {"connect", "disconnect", "connect_error", "A", "B", "C"}) {
      client->On(name, [this, name](const std::string& text) { seen.emplace_back(name, text); });
    }
  }

  bool PollFor(std::function<bool()> done, double seconds = 10.0) {
    return PollUntil([&] { client->Poll(); }, std::move(done), seconds);
  }
  // The condition is never true, so this polls for the full time; used to show that something does
  // not happen.
  void PollWhile(double seconds) { PollUntil([&] { client->Poll(); }, [] { return false; }, seconds); }

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& [e, t] : seen) n += e == name;
    return n;
  }

  // Waits for a count of exactly one, so it fits only the first connection of a test: the list is
  // never cleared.
  bool ConnectAndWait() {
    client->Connect();
    return PollFor([&] { return Count("connect") == 1; });
  }

  StandInService service;
  std::unique_ptr<SocketIoClient> client;
  std::vector<std::pair<std::string, std::string>> seen;
};

TEST_F(SocketIoTest, ConnectsWithTheQueryAndReceivesEventsInOrder) {
  Make();
  EXPECT_EQ(client->status(), SocketIoClient::Status::Disconnected);
  ASSERT_TRUE(ConnectAndWait());
  EXPECT_EQ(client->status(), SocketIoClient::Status::Connected);
  auto sockets = nlohmann::json::parse(*service.Control("sockets", {}, true));
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_EQ(sockets[0]["userId"], "7");
  EXPECT_EQ(sockets[0]["EIO"], "4");
  EXPECT_EQ(sockets[0]["transport"], "websocket");

  service.Control("emit", {{"event", "A"}, {"payload", R"({"room":"5","data":{"id":1}})"}});
  service.Control("emit", {{"event", "B"}, {"payload", "plain words"}, {"raw", "1"}});
  // No handler is registered for this name, so it must leave no entry: connect, A, B and C make
  // the four awaited below.
  service.Control("emit", {{"event", "Unheard"}, {"payload", "1"}});
  service.Control("emit", {{"event", "C"}, {"payload", "[1,2]"}});
  ASSERT_TRUE(PollFor([&] { return seen.size() == 4; }));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"A", R"({"room":"5","data":{"id":1}})"}, {"B", "plain words"}, {"C", "[1,2]"}};
  // Skips the leading connect entry; comparing whole vectors checks order as well as content.
  EXPECT_EQ(std::vector(seen.begin() + 1, seen.end()), expected);
}

TEST_F(SocketIoTest, AnsweringPingsKeepsTheConnectionAlive) {
  Make();
  ASSERT_TRUE(ConnectAndWait());
  // A dozen heartbeats: the server drops a client that misses one pong.
  PollWhile(2.0);
  // Two seconds is well past the 1.15 s after which a missing pong shows.
  EXPECT_EQ(Count("disconnect"), 0);
  EXPECT_EQ(client->status(), SocketIoClient::Status::Connected);
}

TEST_F(SocketIoTest, ServerEndingTheSessionGivesIoServerDisconnectAndNoReconnect) {
  Make();
  ASSERT_TRUE(ConnectAndWait());
  service.Control("disconnect");
  ASSERT_TRUE(PollFor([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(seen.back().second, "io server disconnect");
  EXPECT_EQ(client->status(), SocketIoClient::Status::Disconnected);
  // Three times the longest reconnect delay of 0.2 s, so an unwanted attempt would have had time
  // to show.
  PollWhile(0.6);
  EXPECT_EQ(Count("connect"), 1);
}

TEST_F(SocketIoTest, ADroppedConnectionReconnectsByItself) {
  Make();
  ASSERT_TRUE(ConnectAndWait());
  service.Control("drop");
  ASSERT_TRUE(PollFor([&] { return Count("disconnect") == 1; }));
  EXPECT_NE(seen.back().second, "io server disconnect");
  EXPECT_EQ(client->status(), SocketIoClient::Status::Reconnecting);
  // The count includes the first connection, so two means one reconnect.
  ASSERT_TRUE(PollFor([&] { return Count("connect") == 2; }));
  EXPECT_EQ(client->status(), SocketIoClient::Status::Connected);
  // Still a working session: events flow again.
  service.Control("emit", {{"event", "A"}, {"payload", "3"}});
  ASSERT_TRUE(PollFor([&] { return Count("A") == 1; }));
}

TEST_F(SocketIoTest, MissingHeartbeatsEndInPingTimeoutAndAReconnect) {
  Make();
  ASSERT_TRUE(ConnectAndWait());
  service.Control("nopong");
  ASSERT_TRUE(PollFor([&] { return Count("disconnect") == 1; }));
  EXPECT_EQ(seen.back().second, "ping timeout");
  ASSERT_TRUE(PollFor([&] { return Count("connect") == 2; }));
}

TEST_F(SocketIoTest, ClosingRaisesNothingAndStaysClosed) {
  Make();
  ASSERT_TRUE(ConnectAndWait());
  client->Close();
  EXPECT_EQ(client->status(), SocketIoClient::Status::Disconnected);
  PollWhile(0.5);
  // The single entry is the original connect: a local Close must not raise a disconnect event.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(client->status(), SocketIoClient::Status::Disconnected);
  // The polling step is empty on purpose: the server must see the socket go without further Poll
  // calls on the client.
  EXPECT_TRUE(PollUntil([] {}, [&] {
    return nlohmann::json::parse(*service.Control("sockets", {}, true)).empty();
  }));
}

TEST(SocketIoTls, TheServerCertificateIsVerified) {
  slugrace::testing::TlsStandIn tls;
  const std::string why = tls.Start();
  ASSERT_TRUE(why.empty()) << why;
  for (bool trust : {false, true}) {
    SCOPED_TRACE(trust ? "trusted" : "untrusted");
    engine::SocketIoOptions options;
    if (trust) options.caFile = tls.cert();
    SocketIoClient client(tls.wss() + "?userId=3", options);
    int connects = 0;
    client.On("connect", [&](const std::string&) { ++connects; });
    client.Connect();
    if (trust) {
      EXPECT_TRUE(PollUntil([&] { client.Poll(); }, [&] { return connects == 1; }));
      EXPECT_EQ(client.status(), SocketIoClient::Status::Connected);
    } else {
      // A failed certificate check counts as a retryable failure, so the client lands in
      // Reconnecting, and connect must never have fired.
      EXPECT_TRUE(PollUntil([&] { client.Poll(); },
                            [&] { return client.status() == SocketIoClient::Status::Reconnecting; }));
      EXPECT_EQ(connects, 0);
    }
  }
}

TEST(SocketIoNoService, ARefusedConnectionKeepsTryingAsReconnecting) {
  // Finds a port with no listener: binding to port 0 lets the system pick a free one, getsockname
  // reads it back, and closing the socket releases it.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  SocketIoClient client("ws://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/?userId=1");
  int connects = 0;
  client.On("connect", [&](const std::string&) { ++connects; });
  client.Connect();
  EXPECT_TRUE(PollUntil([&] { client.Poll(); },
                        [&] { return client.status() == SocketIoClient::Status::Reconnecting; }));
  EXPECT_EQ(connects, 0);

  // An unusable address cannot improve by retrying, so Connect reports Error at once, before any
  // Poll.
  SocketIoClient bad("gopher://x/");
  bad.Connect();
  EXPECT_EQ(bad.status(), SocketIoClient::Status::Error);
}

}  // namespace
