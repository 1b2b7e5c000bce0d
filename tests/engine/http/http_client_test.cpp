#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

#include "engine/http/HttpClient.h"
#include "engine/log/Log.h"
#include "tests/service/StandInService.h"

namespace {

using engine::FormFields;
using engine::HttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using slugrace::testing::PollUntil;
using slugrace::testing::StandInService;

// With done still false the wait ran out, and reply and failure keep their empty defaults; done
// true means one of the two callbacks ran.
struct Outcome {
  bool done = false;
  std::optional<engine::HttpResponse> reply;
  std::string failure;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Start returns a reason on failure and an empty string on success. A fatal failure in SetUp
  // makes GoogleTest skip the test body, so no test talks to a service that did not start.
  void SetUp() override {
    const std::string why = service.Start();
    ASSERT_TRUE(why.empty()) << why;
  }

  // Turns the callback interface into a blocking call: it sends, then polls until a callback sets
  // done or the given seconds run out.
  Outcome Run(HttpRequest request, double seconds = 10.0) {
    Outcome o;
    client.Send(
        std::move(request),
        [&o](const engine::HttpResponse& r) {
          o.reply = r;
          o.done = true;
        },
        [&o](const std::string& text) {
          o.failure = text;
          o.done = true;
        });
    PollUntil([&] { client.Poll(); }, [&] { return o.done; }, seconds);
    return o;
  }

  HttpRequest Post(const std::string& path, FormFields form) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    // The path is joined straight onto api(), so it is written without a leading slash, the same
    // form in which the service records it.
    r.url = service.api() + path;
    r.form = std::move(form);
    return r;
  }

  // Members are destroyed in reverse order, so the client goes before the service it talks to.
  StandInService service;
  HttpClient client;
};

TEST_F(HttpClientTest, PostSendsTheFormInOrderWithEveryValueEncoded) {
  // "&", "=", "+", spaces and non-ASCII must stay inside their field.
  const FormFields form = {{"invite_code", "ABC&x=1"}, {"name", "slug race+1"}, {"empty", ""}, {"n", "ñ"}};
  Outcome o = Run(Post("match/join", form));
  // Fatal on purpose: the lines below dereference the optional reply.
  ASSERT_TRUE(o.reply) << o.failure;
  EXPECT_EQ(o.reply->status, 200);
  auto envelope = nlohmann::json::parse(o.reply->body);
  EXPECT_EQ(envelope["status"], "OK");

  auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], "match/join");
  EXPECT_EQ(requests[0]["contentType"], "application/x-www-form-urlencoded");
  nlohmann::json expected = nlohmann::json::array();
  // With expected already an array, {k, v} becomes a two-element array such as ["n", "ñ"]. A list
  // of pairs keeps the field order in the comparison, which an object keyed by name would lose.
  for (const auto& [k, v] : form) expected.push_back({k, v});
  EXPECT_EQ(requests[0]["fields"], expected);
}

TEST_F(HttpClientTest, GetSendsNoBodyAndTheSessionCookieTravelsWithLaterRequests) {
  // Logging in first gives the client a session cookie to carry into the next request.
  ASSERT_TRUE(Run(Post("app_id/login", {{"appid_token", "t"}, {"iv", "i"}})).reply);
  // The method is left at its default, so the GET check below covers that default too.
  HttpRequest get;
  get.url = service.api() + "profile";
  // Run takes its own copy, which leaves get intact for the second client.
  Outcome o = Run(get);
  ASSERT_TRUE(o.reply) << o.failure;
  auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1]["method"], "GET");
  EXPECT_EQ(requests[1]["body"], "");
  EXPECT_EQ(requests[1]["cookie"], "session=s1");
  // A second client has its own session.
  HttpClient other;
  bool done = false;
  other.Send(get, [&](const engine::HttpResponse&) { done = true; }, [&](const std::string&) { done = true; });
  PollUntil([&] { other.Poll(); }, [&] { return done; });
  // Index 2 is the second client's request, since the service lists both clients' requests
  // together. No cookie there shows that sessions are kept per client.
  EXPECT_EQ(service.Requests()[2]["cookie"], "");
}

TEST_F(HttpClientTest, StatusesOutsideTwoHundredAreFailuresNamedByTheirCode) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"403", "403 Forbidden"}, {"404", "404 Not Found"}, {"500", "500 Internal Server Error"}, {"503",
      "503 Service Unavailable"}};
  for (const auto& [status, text] : cases) {
    service.Script("profile", {{"http", status}});
    HttpRequest get;
    get.url = service.api() + "profile";
    Outcome o = Run(get);
    // The service did answer, yet the caller gets the failure callback and no response object.
    EXPECT_FALSE(o.reply) << status;
    EXPECT_EQ(o.failure, text);
  }
}

TEST_F(HttpClientTest, ASilentServiceEndsInATimeOut) {
  service.Script("profile", {{"silence", "1"}});
  HttpRequest get;
  get.url = service.api() + "profile";
  get.timeoutSeconds = 1;
  // The request gives up after 1 second while the wait allows 10, so the client's own limit ends
  // it. The check on done tells the two apart.
  Outcome o = Run(get, 10.0);
  ASSERT_TRUE(o.done);
  EXPECT_FALSE(o.reply);
  EXPECT_EQ(o.failure, "Request timeout");
}

TEST_F(HttpClientTest, ACancelledTransferCallsNothingAndTheOthersStillArrive) {
  int replies = 0;
  bool cancelledCalled = false;
  HttpRequest get;
  get.url = service.api() + "profile";
  auto id = client.Send(get, [&](const engine::HttpResponse&) { cancelledCalled = true; },
                        [&](const std::string&) { cancelledCalled = true; });
  // The failure callback can stay empty: if this request failed, replies would stay 0 and the
  // count check below would catch it.
  client.Send(get, [&](const engine::HttpResponse&) { ++replies; }, [](const std::string&) {});
  client.Cancel(id);
  // Waiting for the sibling request gives a wrongly surviving first transfer time to call back
  // before cancelledCalled is checked.
  PollUntil([&] { client.Poll(); }, [&] { return replies == 1; });
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(cancelledCalled);
  EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, DebugLoggingLeavesOutCookiesAndBodies) {
  // This first login runs without debug and before the capture, so that the second one has a
  // session cookie that could leak into the log.
  ASSERT_TRUE(Run(Post("app_id/login", {{"appid_token", "SECRET-TOKEN"}, {"iv", "i"}})).reply);
  engine::LogCapture capture;
  HttpRequest r = Post("app_id/login", {{"appid_token", "SECRET-TOKEN"}, {"iv", "i"}});
  r.debug = true;
  ASSERT_TRUE(Run(r).reply);
  bool sawHeaders = false;
  for (const auto& e : capture.entries()) {
    EXPECT_EQ(e.text.find("SECRET-TOKEN"), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find("session="), std::string::npos) << e.text;
    // Proves that debug output was written at all; without it the loop would also pass on an empty
    // capture.
    sawHeaders = sawHeaders || e.text.find("POST /api/1.0/app_id/login") != std::string::npos;
  }
  EXPECT_TRUE(sawHeaders);
}

TEST(HttpClientTls, CertificatesAreVerifiedAndAnOwnAuthorityCanBeTrusted) {
  slugrace::testing::TlsStandIn tls;
  const std::string why = tls.Start();
  ASSERT_TRUE(why.empty()) << why;
  HttpClient client;
  // Both runs share one client and differ only in caFile, so the authority is chosen per request.
  auto run = [&](const std::string& caFile) {
    Outcome o;
    HttpRequest r;
    r.url = tls.https() + "api/1.0/news/get";
    r.caFile = caFile;
    client.Send(
        r,
        [&o](const engine::HttpResponse& resp) {
          o.reply = resp;
          o.done = true;
        },
        [&o](const std::string& text) {
          o.failure = text;
          o.done = true;
        });
    PollUntil([&] { client.Poll(); }, [&] { return o.done; });
    return o;
  };
  // A certificate nobody vouches for is refused.
  Outcome untrusted = run("");
  ASSERT_TRUE(untrusted.done);
  EXPECT_FALSE(untrusted.reply);
  // Just the presence of a text is checked, because its wording depends on the TLS library behind
  // curl.
  EXPECT_FALSE(untrusted.failure.empty());
  Outcome trusted = run(tls.cert());
  ASSERT_TRUE(trusted.reply) << trusted.failure;
  EXPECT_EQ(trusted.reply->status, 200);
}

// Needs no service: a port nobody listens on.
TEST(HttpClientNoService, ARefusedConnectionIsReportedAsCannotConnect) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is 0, so the kernel picks a free one, and getsockname then reads it back for
  // the URL.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);  // bound, never listening, now closed: connecting is refused
  HttpClient client;
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/api/1.0/logout";
  std::string failure;
  bool replied = false;
  client.Send(r, [&](const engine::HttpResponse&) { replied = true; }, [&](const std::string& t) { failure = t; });
  PollUntil([&] { client.Poll(); }, [&] { return !failure.empty() || replied; });
  EXPECT_FALSE(replied);
  EXPECT_EQ(failure, "Cannot connect to destination host");
}

TEST(HttpClientTexts, FailureTextsNameWhatWentWrong) {
  // When the curl code is CURLE_OK the HTTP status decides, and an empty text means success.
  // Transport failures pass status 0 because no answer came.
  EXPECT_EQ(HttpClient::FailureText(CURLE_OK, 200), "");
  EXPECT_EQ(HttpClient::FailureText(CURLE_OK, 204), "");
  EXPECT_EQ(HttpClient::FailureText(CURLE_COULDNT_RESOLVE_HOST, 0), "Cannot resolve destination host");
  EXPECT_EQ(HttpClient::FailureText(CURLE_COULDNT_CONNECT, 0), "Cannot connect to destination host");
  EXPECT_EQ(HttpClient::FailureText(CURLE_OPERATION_TIMEDOUT, 0), "Request timeout");
  // Unlike 403 or 404 above, 302 gets the generic wording after its number.
  EXPECT_EQ(HttpClient::FailureText(CURLE_OK, 302), "302 HTTP Error");
  // A certificate failure must not read like any of the classified texts.
  const std::string tls = HttpClient::FailureText(CURLE_PEER_FAILED_VERIFICATION, 0, "bad cert");
  EXPECT_NE(tls.find("bad cert"), std::string::npos);
  EXPECT_EQ(tls.find("Cannot"), std::string::npos);
}

TEST(HttpClientTexts, FormEncodingKeepsEachFieldWhole) {
  EXPECT_EQ(HttpClient::EncodeForm({}), "");
  // A space becomes %20 rather than "+", and an empty value still keeps its "=", so the last field
  // reads "c%20d=".
  EXPECT_EQ(HttpClient::EncodeForm({{"a", "1"}, {"b", "x&y=z"}, {"c d", ""}}), "a=1&b=x%26y%3Dz&c%20d=");
}

}  // namespace
