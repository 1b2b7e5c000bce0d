// Replies the REST routine must survive without crashing or taking the wrong one: nesting
// beyond the JSON limit, and a transport that refused an oversized or bombed body. Each gives a
// clear failure, no payload, and leaves the routine free for the next request.
#include <gtest/gtest.h>

#include "engine/http/HttpClient.h"
#include "engine/log/Log.h"
#include "online/Server.h"
#include "tests/online/OnlineTestKit.h"

namespace {

using slugrace::HandledError;
using slugrace::RequestEnum;
using slugrace::RequestType;
using slugrace::Server;
using slugrace::ServerErrorType;
using slugrace::ServerRequest;
using slugrace::testing::RecordingShell;
using slugrace::testing::ScriptedTransport;
using Json = nlohmann::ordered_json;

struct HostileReply {
  const char* name;
  std::string body;     // answered as a 200 reply when failure is empty
  std::string failure;  // else the transport fails with this text
  std::string logged;   // what the log must name
};

class HostileReplies : public ::testing::TestWithParam<HostileReply> {
 protected:
  void SetUp() override {
    setenv(Server::kBasePathEnvironment, "http://127.0.0.1:1/api/1.0", 1);
    server = engine::GameObject::Create("Server")->AddComponent<Server>();
    server->SetShell(&shell);
    server->SetTransport(&transport);
  }
  void TearDown() override { unsetenv(Server::kBasePathEnvironment); }

  void Request() {
    server->StartRequest(
        RequestType::POST, RequestEnum::SentTrace, true, ServerErrorType::SendTrace_Fail,
        ServerRequest{server->basePath + "round/send_trace", {{"match_id", "3"}}, {}},
        [this](const Json& payload) { completions.push_back(payload); },
        [this](const HandledError<>& e) { failures.push_back(e.message); });
  }

  RecordingShell shell;
  ScriptedTransport transport;
  engine::Runtime runtime;
  Server* server = nullptr;
  std::vector<Json> completions;
  std::vector<std::string> failures;
  engine::LogCapture log;
};

TEST_P(HostileReplies, FailClearlyAndTheNextRequestGoesThrough) {
  const auto& c = GetParam();
  Request();
  if (c.failure.empty()) transport.Reply(c.body);
  else transport.Fail(c.failure);
  runtime.RunFrames(12, 0.1f);
  EXPECT_TRUE(completions.empty());
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.back(), "REQUEST ABORTED: POST");
  bool named = false;
  for (const auto& e : log.entries()) named = named || e.text.find(c.logged) != std::string::npos;
  EXPECT_TRUE(named) << c.logged;
  EXPECT_FALSE(server->IsRequestActive(RequestEnum::SentTrace));

  // Nothing of the hostile reply is left behind.
  Request();
  transport.Reply(ScriptedTransport::Envelope("OK", R"({"x":1})"));
  runtime.RunFrames(3, 0.1f);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0], Json::parse(R"({"x":1})"));
}

INSTANTIATE_TEST_SUITE_P(
    Server, HostileReplies,
    ::testing::Values(
        HostileReply{"payloadNestedTooDeep",
                     ScriptedTransport::Envelope("OK", std::string(100000, '[') + std::string(100000, ']')), "",
                     "nested deeper than 64 levels"},
        HostileReply{"openersOnly", std::string(1000000, '{'), "", "nested deeper than 64 levels"},
        HostileReply{"bodyTooLarge", "", engine::HttpClient::TooLargeText(engine::HttpRequest::kDefaultMaxReplyBytes),
                     "Reply too large: more than 8388608 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
