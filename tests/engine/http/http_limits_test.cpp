// Reply-size limits of the HTTP client against a peer on 127.0.0.1 that answers every request
// with the same bytes: long bodies, declared or chunked, and a small gzip body that unpacks to
// 64 MiB all fail as a transport failure with a clear text, and the client stays usable.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/http/HttpClient.h"
#include "tests/service/StandInService.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using slugrace::testing::PollUntil;

// Serves `response` to every connection until destroyed.
class CannedPeer {
 public:
  explicit CannedPeer(std::string response) : response_(std::move(response)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listener_, 8) == 0;
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~CannedPeer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  bool ok() const { return ok_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      // The client hangs up once it has seen enough; the rest of the write just fails.
      std::size_t sent = 0;
      while (sent < response_.size() && !stop_) {
        const auto n = ::send(c, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(c);
    }
  }

  std::string response_;
  int listener_ = -1;
  int port_ = 0;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string Reply(const std::string& body, const std::string& extraHeaders = "") {
  return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extraHeaders + "\r\n" + body;
}

std::string Chunked(std::size_t total) {
  std::string out = "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(64 * 1024, 'x');
  std::ostringstream size;
  size << std::hex << chunk.size();
  for (std::size_t done = 0; done < total; done += chunk.size()) out += size.str() + "\r\n" + chunk + "\r\n";
  return out + "0\r\n\r\n";
}

std::string GzipBomb() {
  std::ifstream in(SLUGRACE_SOURCE_DIR "/tests/engine/http/data/zeros-64m.gz", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Result {
  bool done = false;
  std::optional<engine::HttpResponse> reply;
  std::string failure;
};

Result Get(HttpClient& client, const std::string& url, std::size_t limit) {
  Result r;
  HttpRequest req;
  req.url = url;
  req.maxReplyBytes = limit;
  client.Send(
      req,
      [&r](const engine::HttpResponse& resp) {
        r.reply = resp;
        r.done = true;
      },
      [&r](const std::string& text) {
        r.failure = text;
        r.done = true;
      });
  PollUntil([&] { client.Poll(); }, [&] { return r.done; }, 20.0);
  return r;
}

struct LimitCase {
  const char* name;
  std::string response;
  std::size_t limit;
  std::size_t bodyTaken;  // 0: the request must fail as too large
};

class HttpReplyLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HttpReplyLimit, BeyondTheLimitFailsClearlyAndTheClientCarriesOn) {
  const auto& c = GetParam();
  CannedPeer peer(c.response);
  ASSERT_TRUE(peer.ok());
  CannedPeer fine(Reply("{\"status\":\"OK\"}"));
  ASSERT_TRUE(fine.ok());
  HttpClient client;

  const Result r = Get(client, peer.url(), c.limit);
  ASSERT_TRUE(r.done) << "no answer";
  if (c.bodyTaken == 0) {
    EXPECT_FALSE(r.reply.has_value());
    EXPECT_EQ(r.failure, "Reply too large: more than " + std::to_string(c.limit) + " bytes");
  } else {
    ASSERT_TRUE(r.reply.has_value()) << r.failure;
    EXPECT_EQ(r.reply->body.size(), c.bodyTaken);
  }
  EXPECT_EQ(client.pendingCount(), 0u);
  // Nothing of the refused reply stays behind: the next request gets its own answer.
  const Result next = Get(client, fine.url(), c.limit);
  ASSERT_TRUE(next.reply.has_value()) << next.failure;
  EXPECT_EQ(next.reply->body, "{\"status\":\"OK\"}");
}

INSTANTIATE_TEST_SUITE_P(
    HttpClient, HttpReplyLimit,
    ::testing::Values(LimitCase{"atTheLimit", Reply(std::string(1000, 'a')), 1000, 1000},
                      LimitCase{"declaredOneBeyond", Reply(std::string(1001, 'a')), 1000, 0},
                      LimitCase{"chunkedBeyond", Chunked(2u << 20), 1u << 20, 0},
                      // 64 KiB on the wire, 64 MiB unpacked: the default limit counts what unpacks.
                      LimitCase{"gzipBomb", Reply(GzipBomb(), "Content-Encoding: gzip\r\n"),
                                HttpRequest::kDefaultMaxReplyBytes, 0},
                      LimitCase{"gzipWithinLimit", Reply(GzipBomb(), "Content-Encoding: gzip\r\n"), 128u << 20,
                                64u << 20}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
