#pragma once
// Form-encoded HTTP requests over libcurl's multi interface, driven by Poll() once per frame
// from the main loop: nothing blocks and no thread of our own runs. Callbacks run inside Poll.
//
// A reply is any 2xx answer (status and body); everything else is a failure with a text that
// names what went wrong ("Cannot resolve destination host", "Cannot connect to destination
// host", "403 Forbidden", "404 Not Found", "500 Internal Server Error", "Request timeout",
// "Reply too large: more than 8388608 bytes").
// Cookies are kept in memory for the life of the client, so a session set by one reply travels
// with the next requests. Certificates are always verified.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Post, Get };

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  // Sent in this order as application/x-www-form-urlencoded (POST only; a GET sends no body).
  FormFields form;
  int timeoutSeconds = 30;
  // Logs the transfer (header lines without cookies or authorization, never bodies).
  bool debug = false;
  // Certificate authorities to trust in place of the system's (a player's own service, tests);
  // empty for the system's. Verification itself is never turned off.
  std::string caFile;
  // The most reply bytes taken, counted after any decompression, so neither a long body nor a
  // small compressed one that unpacks to gigabytes can exhaust memory. Beyond it the request
  // fails with "Reply too large: more than <n> bytes".
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
  static constexpr std::size_t kDefaultMaxReplyBytes = 8u << 20;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

using HttpRequestId = std::uint64_t;
using HttpReplyHandler = std::function<void(const HttpResponse&)>;
using HttpFailureHandler = std::function<void(const std::string& text)>;

// What the game's REST client needs of a transport; tests put a scripted one in its place.
class IHttpTransport {
 public:
  virtual ~IHttpTransport() = default;
  // Starts a transfer; exactly one of the handlers runs later, from Poll, unless cancelled.
  virtual HttpRequestId Send(HttpRequest request, HttpReplyHandler onReply, HttpFailureHandler onFailure) = 0;
  // Drops a transfer: neither handler runs. Unknown or finished ids are ignored.
  virtual void Cancel(HttpRequestId id) = 0;
  virtual void Poll() = 0;
};

class HttpClient final : public IHttpTransport {
 public:
  HttpClient();
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpRequestId Send(HttpRequest request, HttpReplyHandler onReply, HttpFailureHandler onFailure) override;
  void Cancel(HttpRequestId id) override;
  void Poll() override;

  // "name=value; ..." of the kept cookies for `host` (the session another channel must show).
  std::string CookieHeader(std::string_view host) const;

  // Transfers started and not yet delivered or cancelled.
  std::size_t pendingCount() const;

  // "a=1&b=x%26y": every name and value percent-encoded.
  static std::string EncodeForm(const FormFields& fields);
  // The failure text for a finished transfer (curl result code and HTTP status); empty for a reply.
  static std::string FailureText(int curlCode, long httpStatus, std::string_view curlMessage = {});
  static std::string TooLargeText(std::size_t maxReplyBytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
