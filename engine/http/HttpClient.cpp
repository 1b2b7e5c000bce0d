/*
 * Runs HTTP transfers on one curl multi handle, so several requests advance together on the
 * calling thread. Send sets up an easy handle and files its Transfer in `transfers` under a new
 * id. Poll lets curl move data, shifts finished transfers to `delivering`, releases their easy
 * handles and then runs the handlers. Cancel looks in both maps, which lets a handler drop a
 * transfer that finished in the same Poll. The share handle holds the cookies that link one
 * transfer to the next and that CookieHeader reads.
 */
#include "engine/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

// Must run before other curl calls; later clients pass through without initialising again.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// HTTP/2 replies carry no reason phrase, so the wording comes from the number alone. A status not
// listed, such as 418, reads "418 HTTP Error" in FailureText.
std::string_view ReasonPhrase(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "HTTP Error";
  }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative values, and a plain char above 127 may be negative, hence
    // the casts.
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  // Adding on the left avoids the unsigned wrap that `text.size() - word.size()` would give for a
  // word longer than the text.
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (StartsWithNoCase(text.substr(i), word)) return true;
  }
  return false;
}

// Verbose output with the session and any credential left out: only curl's own notes and
// header lines other than cookies and authorization; bodies never.
int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void*) {
  std::string_view text(data, size);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return 0;
  switch (type) {
    case CURLINFO_TEXT:
      // curl's own notes name the cookies it adds and replaces, values included.
      if (!ContainsNoCase(text, "cookie")) Log::Info(std::string("HTTP * ") + std::string(text));
      break;
    case CURLINFO_HEADER_IN:
    case CURLINFO_HEADER_OUT: {
      const char* arrow = type == CURLINFO_HEADER_IN ? "HTTP < " : "HTTP > ";
      std::size_t start = 0;
      // Outgoing headers can arrive as one block, so each line is tested separately; a prefix test
      // on the whole block would see only the request line.
      while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && !StartsWithNoCase(line, "cookie:") && !StartsWithNoCase(line, "set-cookie:") &&
            !StartsWithNoCase(line, "authorization:"))
          Log::Info(std::string(arrow) + std::string(line));
        start = end + 1;
      }
      break;
    }
    default:
      break;  // bodies can carry tokens
  }
  return 0;
}

}  // namespace

struct HttpClient::Impl {
  // Held by unique_ptr so that its address stays the same while it moves between the maps: curl
  // keeps raw pointers to the struct, to `body` and to `error`.
  struct Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    std::string body;        // request body; curl keeps a pointer to it
    std::string received;
    std::size_t maxReplyBytes = 0;
    // Set by WriteBody, because curl itself reports just a general write error for a transfer
    // stopped there.
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
    long status = 0;
    HttpReplyHandler onReply;
    HttpFailureHandler onFailure;
  };

  // curl hands over the body as it arrives, already decompressed.
  static size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The subtraction cannot wrap, since `received` grows only here and never passes the limit.
    // With a limit of 10 and 8 bytes held, a block of 2 is taken and a block of 3 ends the
    // transfer.
    if (n > t->maxReplyBytes - t->received.size()) {
      t->tooLarge = true;
      return CURL_WRITEFUNC_ERROR;
    }
    t->received.append(data, n);
    return n;
  }

  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
  // Finished transfers whose handlers are being run by Poll; a handler may cancel the rest.
  std::map<HttpRequestId, std::unique_ptr<Transfer>> delivering;
  HttpRequestId nextId = 1;

  // The status has to be read while the easy handle exists, and the handle must leave the multi
  // handle before it is cleaned up. A null `easy` afterwards marks the transfer as released.
  void Remove(Transfer& t) {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInitOnce();
  impl_->multi = curl_multi_init();
  impl_->share = curl_share_init();
  // One thread: the cookie jar needs no locks.
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

HttpClient::~HttpClient() {
  // Unfinished transfers end here without a handler call. The easy handles go first, because curl
  // refuses to free a share that a handle still uses.
  for (auto& [id, t] : impl_->transfers) impl_->Remove(*t);
  impl_->transfers.clear();
  curl_multi_cleanup(impl_->multi);
  curl_share_cleanup(impl_->share);
}

std::string HttpClient::EncodeForm(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    // A length of 0 makes curl measure the string itself, which gives 0 again for an empty one, so
    // {"a", ""} becomes "a=". A space becomes %20, not a plus sign.
    char* n = curl_easy_escape(nullptr, name.c_str(), static_cast<int>(name.size()));
    char* v = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
    if (n) out += n;
    out += '=';
    if (v) out += v;
    curl_free(n);
    curl_free(v);
  }
  return out;
}

std::string HttpClient::TooLargeText(std::size_t maxReplyBytes) {
  return "Reply too large: more than " + std::to_string(maxReplyBytes) + " bytes";
}

// Poll takes an empty result as success, so each failure must return some text.
std::string HttpClient::FailureText(int curlCode, long httpStatus, std::string_view curlMessage) {
  const auto code = static_cast<CURLcode>(curlCode);
  switch (code) {
    case CURLE_OK:
      // curl reports CURLE_OK for a completed exchange whatever the status, so the status decides
      // here: 204 gives empty text, 404 gives "404 Not Found". Redirects are not followed, so a
      // 302 counts as a failure too.
      if (httpStatus >= 200 && httpStatus < 300) return {};
      return std::to_string(httpStatus) + " " + std::string(ReasonPhrase(httpStatus));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT:
      return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT:
      return "Request timeout";
    default: {
      std::string text = curl_easy_strerror(code);
      if (!curlMessage.empty()) text += ": " + std::string(curlMessage);
      return text;
    }
  }
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpReplyHandler onReply, HttpFailureHandler onFailure) {
  auto t = std::make_unique<Impl::Transfer>();
  t->id = impl_->nextId++;
  t->onReply = std::move(onReply);
  t->onFailure = std::move(onFailure);
  CURL* e = curl_easy_init();
  t->easy = e;
  // curl copies string options such as this one, so `request` may go away when Send returns.
  // CURLOPT_POSTFIELDS below is the exception.
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_SHARE, impl_->share);
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // in-memory cookie engine, nothing on disk
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // curl reads a timeout of 0 as no limit, so 0 and negative values become one second. This limit
  // spans the whole transfer, connecting included.
  curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, request.timeoutSeconds)));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, request.timeoutSeconds)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, request.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  t->maxReplyBytes = request.maxReplyBytes;
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // A declared length beyond the limit fails before any of the body is read.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::min<std::size_t>(request.maxReplyBytes, std::size_t{1} << 62)));
  // With a compressed reply the declared length counts packed bytes, so the check above may pass
  // and WriteBody still stop the transfer.
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  if (request.method == HttpMethod::Post) {
    // Stored in the Transfer because curl reads these bytes later, during Poll; `body` must not
    // change until the transfer is over.
    t->body = EncodeForm(request.form);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  if (request.debug) {
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &DebugCallback);
  }
  // Poll gets this id back from the finished handle and uses it to find the Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->id)));
  // Copied out first, because `t` is empty once it has moved into the map.
  const HttpRequestId id = t->id;
  curl_multi_add_handle(impl_->multi, e);
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

void HttpClient::Cancel(HttpRequestId id) {
  // A transfer in `delivering` has already given up its easy handle by the time handlers run, so
  // erasing it is enough.
  if (auto d = impl_->delivering.find(id); d != impl_->delivering.end()) {
    impl_->delivering.erase(d);
    return;
  }
  auto it = impl_->transfers.find(id);
  if (it == impl_->transfers.end()) return;
  impl_->Remove(*it->second);
  impl_->transfers.erase(it);
}

std::size_t HttpClient::pendingCount() const { return impl_->transfers.size(); }

void HttpClient::Poll() {
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  // Finished transfers are taken out first; their handlers run afterwards, so a handler may
  // start or cancel transfers freely.
  std::vector<std::pair<HttpRequestId, CURLcode>> order;
  int left = 0;
  // The message belongs to curl and becomes invalid once its handle is removed, so id and result
  // are copied to `order` and the handles are released after this loop.
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* priv = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
    const auto id = static_cast<HttpRequestId>(reinterpret_cast<std::uintptr_t>(priv));
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) continue;
    order.emplace_back(id, msg->data.result);
    impl_->delivering.emplace(id, std::move(it->second));
    impl_->transfers.erase(it);
  }
  for (auto& [id, t] : impl_->delivering) {
    // Remove also fills in the status used below. If a handler calls Poll again, entries still
    // waiting from the outer call have no handle left and are skipped.
    if (t->easy) impl_->Remove(*t);
  }
  // `order` keeps the sequence in which curl reported the results, while the map is sorted by id.
  for (const auto& [id, result] : order) {
    auto it = impl_->delivering.find(id);
    if (it == impl_->delivering.end()) continue;  // cancelled by an earlier handler
    // Taken out of the map before its handler runs, so a handler that cancels its own id finds
    // nothing and cannot destroy the function being executed.
    std::unique_ptr<Impl::Transfer> t = std::move(it->second);
    impl_->delivering.erase(it);
    // The size limit is checked first, since the curl text for a stopped write would hide the real
    // cause. CURLE_FILESIZE_EXCEEDED covers a declared length beyond the limit.
    std::string failure = t->tooLarge || result == CURLE_FILESIZE_EXCEEDED ? TooLargeText(t->maxReplyBytes)
                                                                           : FailureText(result, t->status, t->error);
    if (failure.empty()) {
      if (t->onReply) t->onReply(HttpResponse{t->status, std::move(t->received)});
    } else if (t->onFailure) {
      t->onFailure(failure);
    }
  }
}

// curl lists cookies only through an easy handle, so a short-lived one is joined to the share and
// never performs a transfer.
std::string HttpClient::CookieHeader(std::string_view host) const {
  CURL* e = curl_easy_init();
  if (!e) return {};
  curl_easy_setopt(e, CURLOPT_SHARE, impl_->share);
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
  curl_slist* list = nullptr;
  curl_easy_getinfo(e, CURLINFO_COOKIELIST, &list);
  std::string out;
  // Netscape lines: domain, subdomains, path, secure, expiry, name, value (tab separated).
  for (curl_slist* item = list; item; item = item->next) {
    std::vector<std::string> f;
    std::string_view line = item->data;
    std::size_t start = 0;
    // Empty fields are kept, so the positions stay fixed; the piece after the last tab ends the
    // loop.
    for (;;) {
      const auto tab = line.find('\t', start);
      f.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (f.size() < 7) continue;
    std::string domain = f[0];
    // curl marks HttpOnly cookies with this 10-character prefix on the domain. Together with the
    // next line it turns "#HttpOnly_.example.com" into "example.com", which must then equal `host`
    // exactly.
    if (domain.rfind("#HttpOnly_", 0) == 0) domain = domain.substr(10);
    if (!domain.empty() && domain[0] == '.') domain = domain.substr(1);
    if (domain != host) continue;
    if (!out.empty()) out += "; ";
    out += f[5] + "=" + f[6];
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(e);
  return out;
}

}  // namespace engine
