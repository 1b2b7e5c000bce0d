/*
 * Sends the game's HTTP requests to its service and turns each answer into a completion call, a
 * failure call, a message box or another attempt. The operations at the end build a form and go
 * through Start, which wraps the typed completion, and StartRequest into one coroutine that sends,
 * waits and resends. Answers come back through the transport's Poll, where OnReply and OnFailure
 * only record the outcome in the shared Call; the coroutine reads it on a later frame and decides
 * what to show. The list of active kinds lets one request of a kind run at a time, and the list of
 * open transfers tells what to cancel or wait for at shutdown.
 */
#include "online/Server.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <cstdlib>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/platform/StoredSettings.h"
#include "model/Json.h"
#include "online/ServiceConfig.h"

namespace slugrace {

namespace {

// Stands in while no shell is set: requests still run, nothing is shown.
class NoShell final : public IOnlineShell {
 public:
  void ShowLoader(std::string_view) override {}
  void HideLoader() override {}
  void HideLoaderWithFailFeedback() override {}
  void ShowError(std::string_view, std::function<void()>) override {}
  void ShowGlobalErrorBox(std::string_view, std::string_view, std::vector<OnlineBoxButton>, bool) override {}
  void SetConnectionLost(ConnectionState) override {}
  void Log(std::string_view) override {}
  // With no match reported, ReturnToLogIn takes its direct path and never waits for an
  // UnsubscribeMatch that runs neither action here.
  bool HasSubscribedMatch() const override { return false; }
  void UnsubscribeMatch(std::function<void()>, std::function<void()>) override {}
  void LoadSceneWithTransition(std::string_view) override {}
  void AbortMatchAndReturnToWorldMap(bool) override {}
  int ClientVersion() const override { return 0; }
};

IOnlineShell& ShellOr(IOnlineShell* shell) {
  static NoShell none;
  return shell ? *shell : none;
}

// A static inside a function is built on first use, so the reference exists however early Instance
// or Awake asks for it.
engine::Ref<Server>& InstanceRef() {
  static engine::Ref<Server> instance;
  return instance;
}

// The cast to unsigned char is needed because toupper has undefined behaviour for negative values,
// which a plain char can hold for bytes above 127.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Flags travel in the forms as "1" and "0", not as words.
std::string Bool01(bool b) { return b ? "1" : "0"; }

}  // namespace

// The table is indexed by the numeric value of the enum, so its order must follow the enum's; a
// kind added in the middle shifts the names after it. A value past the end still gets a usable
// name: 24, one beyond the last entry, gives "REQUEST24".
std::string RequestName(RequestEnum kind) {
  static constexpr const char* kNames[] = {
      "Login",          "Profile",           "Logout",       "StartMatch",     "JoinRoom",          "GetWorlds",
      "GetNews",        "GetMatchUsers",     "CreateRoom",   "LeaveMatch",     "SentTrace",         "GetTrace",
      "SendComputedReound", "GetComputedRound", "GetPulbicRooms", "NotifyRoundViewed", "UnlockWorld", "BuyEgg",
      "UpdateSlug",     "ProfileUpdate",     "AddBot",       "GetEvents",      "JoinEvent",         "SendEventData"};
  const auto i = static_cast<std::size_t>(kind);
  return i < std::size(kNames) ? Upper(kNames[i]) : "REQUEST" + std::to_string(i);
}

// Anything other than POST reads as GET, the same split Send makes when it picks the HTTP method.
std::string_view VerbName(RequestType type) { return type == RequestType::POST ? "POST" : "GET"; }

// The state of one request over all its attempts. The coroutine and any retry action share
// ownership, while the transport's handlers hold it weakly, so an answer that arrives after the
// last owner is gone finds nothing to act on.
struct Server::Call {
  RequestType verb = RequestType::POST;
  RequestEnum kind = RequestEnum::Login;
  ServerRequest request;
  PayloadAction onComplete;
  FailureAction onFail;
  // Decides in PresentAbort whether a failure stops the player with a box or only ends the loader
  // with its fail feedback.
  bool block = false;
  ServerErrorType type = ServerErrorType::NoConnection;
  ServerErrorType defaultType = ServerErrorType::NoConnection;  // the operation's own, for a retry
  // A discrete request runs unseen: no loader at the start and no box on a timeout or an abort.
  bool discrete = false;

  CallState state = CallState::Processing;
  // Chooses between the two boxes of a blocking request: ShowFatalBox when true, the shell's
  // ShowError when false.
  bool fatal = false;
  std::string abortReason;
  // Zero means that no transfer is open; Send and its handlers rely on this before they cancel or
  // erase an id.
  engine::HttpRequestId transfer = 0;
  // A retry action can keep the record alive after its coroutine has ended, so a weak pointer that
  // still locks does not prove that someone is waiting. This flag makes the handlers drop such an
  // answer.
  bool finished = false;
  bool reported = false;  // this attempt's refusal already reached the failure action
};

Server* Server::Instance() { return InstanceRef().get(); }

std::string Server::ConfiguredBasePath() { return ServiceConfig::BasePath(); }

// The first live component becomes the instance. A second one destroys its own game object and
// leaves the registration alone, while a reference to an already destroyed instance is simply
// replaced.
void Server::Awake() {
  auto& instance = InstanceRef();
  if (instance && !instance.IsDestroyed() && instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
}

void Server::OnDestroy() {
  // Nothing may answer into a client that is gone.
  for (auto id : openTransfers_) transport().Cancel(id);
  openTransfers_.clear();
  // The test matters for a duplicate rejected in Awake: its destruction must not unregister the
  // instance that is still in use.
  if (InstanceRef().get() == this) InstanceRef().reset();
}

// Answers are delivered from this call, so completion and failure actions normally run inside the
// component's update, not at a moment of the transport's choosing.
void Server::Update() { transport().Poll(); }

// Gives requests still under way up to one second to finish, so that something sent just before
// quitting can get through. Update is not relied on here: the loop polls by itself every 5 ms and
// stops as soon as the handlers have emptied the list. The steady clock keeps the limit right if
// the system time is changed meanwhile.
void Server::OnApplicationQuit() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!openTransfers_.empty() && std::chrono::steady_clock::now() < until) {
    transport().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Server::OnDisable() {
  // The routines stop with the component: their kinds must not stay registered, or no request of
  // those kinds could ever run again.
  for (auto id : openTransfers_) transport().Cancel(id);
  openTransfers_.clear();
  // The loader is touched only if a request was registered, since no coroutine is left to reach
  // Finish and hide it.
  if (!activeRequests_.empty()) {
    activeRequests_.clear();
    ShellOr(shell_).HideLoader();
  }
}

// The pointer is borrowed and must outlive its use here; null goes back to the built-in client.
// Transfer ids belong to the transport that issued them, so change it only while none are open.
void Server::SetTransport(engine::IHttpTransport* transport) { transport_ = transport; }

// The built-in client is created on first need, so a run that sets its own transport before any
// request never creates one.
engine::IHttpTransport& Server::transport() {
  if (transport_) return *transport_;
  if (!ownClient_) ownClient_ = std::make_unique<engine::HttpClient>();
  return *ownClient_;
}

// Reduces the base path to its bare host and asks the built-in client for the cookies it holds for
// that host. The scheme goes first, then everything from the first slash, then the port:
// "host:8443/api/" becomes "host". The result is empty with a custom transport or before the first
// request, because then there is no cookie store to ask.
std::string Server::SessionCookie() const {
  if (transport_ || !ownClient_) return {};
  std::string_view rest = basePath;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) rest = rest.substr(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  // A bracketed IPv6 host contains colons itself, so it ends at the closing bracket; cutting at
  // the first colon would leave only a piece of it.
  if (!rest.empty() && rest.front() == '[') {
    rest = rest.substr(1, rest.find(']') - 1);
  } else {
    rest = rest.substr(0, rest.find(':'));
  }
  return ownClient_->CookieHeader(rest);
}

bool Server::IsRequestActive(RequestEnum kind) const {
  return std::find(activeRequests_.begin(), activeRequests_.end(), kind) != activeRequests_.end();
}

// Writes to both the game's log and the engine's, so the text is kept even when no shell is set.
void Server::OnServerError(std::string_view text) {
  ShellOr(shell_).Log(text);
  engine::Log::Warning(text);
}

// Joins ids with commas and no blanks: 4, 7 and 9 give "4,7,9". A missing list and an empty one
// both give an empty string, which callers take as the sign to leave the field out.
std::string Server::JoinIds(const std::optional<std::vector<int>>& ids) {
  std::string out;
  if (!ids) return out;
  for (int id : *ids) {
    if (!out.empty()) out += ',';
    out += std::to_string(id);
  }
  return out;
}

// Builds one log line from the address, a blank and the fields joined by "&", for example
// "match_id=12&succeeded=1" after the address. The text is for reading only, as values are not
// URL-encoded.
std::string Server::DescribeForLog(const ServerRequest& request) {
  std::string out = request.url;
  char sep = ' ';
  for (const auto& [name, value] : request.form) {
    out += sep;
    sep = '&';
    out += name + "=";
    // Tested before the length, so a secret value shows neither its beginning nor how long it is.
    if (std::find(request.secretFields.begin(), request.secretFields.end(), name) != request.secretFields.end()) {
      out += "***";
    } else if (value.size() > 120) {
      out += value.substr(0, 120) + "...";
    } else {
      out += value;
    }
  }
  return out;
}

// Everything is handed over by value, because the coroutine goes on over many frames after the
// caller's own variables are gone.
void Server::StartRequest(RequestType requestType, RequestEnum requestEnum, bool errorBlockProgress,
                          ServerErrorType errorType, ServerRequest request, PayloadAction onComplete,
                          FailureAction onFail, bool discreteCall) {
  StartCoroutine(ServerPostOrGet_Routine(requestType, requestEnum, errorBlockProgress, errorType, std::move(request),
                                         std::move(onComplete), std::move(onFail), discreteCall));
}

// Runs one request to its end. Each round sends, waits frame by frame for the handlers to change
// the state, then acts on it: success leaves the loop, an abort is presented and leaves after the
// pause, while a timeout or a Failed reply goes round and is sent again. There is no limit on the
// number of rounds.
engine::Routine Server::ServerPostOrGet_Routine(RequestType requestType, RequestEnum requestEnum,
                                                bool errorBlockProgress, ServerErrorType errorType,
                                                ServerRequest request, PayloadAction onComplete, FailureAction onFail,
                                                bool discreteCall) {
  if (IsRequestActive(requestEnum)) co_return;  // a kind runs once at a time; the copy is dropped silently
  activeRequests_.push_back(requestEnum);
  auto call = std::make_shared<Call>();
  call->verb = requestType;
  call->kind = requestEnum;
  call->request = std::move(request);
  call->onComplete = std::move(onComplete);
  call->onFail = std::move(onFail);
  call->block = errorBlockProgress;
  call->type = errorType;
  call->defaultType = errorType;
  call->discrete = discreteCall;
  const std::string name = RequestName(requestEnum);
  if (!discreteCall) ShellOr(shell_).ShowLoader("");

  for (;;) {
    call->state = CallState::Processing;
    // The flag belongs to one attempt; left over from an earlier one, it would keep PresentAbort
    // from telling the caller about a new failure.
    call->reported = false;
    engine::Log::Info("REQUEST STARTED: " + name);
    if (enableDebug) engine::Log::Info(std::string(VerbName(requestType)) + " " + DescribeForLog(call->request));
    Send(call);

    float waited = 0.0f;
    // The wait adds up frame times, so it advances only while frames run. If the transport
    // answered inside Send, the state has already changed and no frame is spent here.
    while (call->state == CallState::Processing && waited < kWatchdogSeconds) {
      co_await engine::NextFrame();
      waited += engine::Time::deltaTime();
    }
    // Stored now because the state can still change during the pause below, where the code must
    // know whether this attempt had run out of time before its answer came.
    const bool timedOut = call->state == CallState::Processing;
    // A request that went through is never the one a "RETRY" sends again.
    if (call->state != CallState::Succeed) retryLastFailedRequest_ = MakeRetry(call);

    if (timedOut) {
      if (!call->discrete) {
        // The box can stay open longer than this component lives, so its action holds an engine
        // reference and tests it when pressed.
        engine::Ref<Server> self(this);
        ShellOr(shell_).ShowGlobalErrorBox("CONNECTION ERROR", "Request processing timeout",
                                           {{"BACK TO LOGIN", [self] { if (self) self->ReturnToLogIn(); }},
                                            {"RETRY", MakeRetry(call)}},
                                           true);
      }
    } else if (call->state == CallState::Abort && !call->discrete) {
      PresentAbort(call);
    }
    if (call->state == CallState::Succeed) {
      ShellOr(shell_).HideLoader();
      break;
    }
    // The old transfer stays open during this pause after a timeout; it is cancelled only when the
    // next Send replaces it. That is why the state is read again afterwards.
    co_await engine::WaitForSeconds(kResendDelaySeconds);
    // A late answer to a timed-out attempt may have come meanwhile: it settles the request, and
    // a refusal is reported like any other.
    if (call->state == CallState::Abort) {
      // An abort that came within the normal wait was already presented above, so only one that
      // followed a timeout is shown here.
      if (timedOut && !call->discrete) PresentAbort(call);
      break;
    }
    if (call->state == CallState::Succeed) break;
  }
  // Set before the kind is released, so a remaining answer for this record is ignored once another
  // request of the same kind may start.
  call->finished = true;
  Finish(requestEnum);
}

// Requests of different kinds can overlap, so the loader goes only when the last of them has
// ended. A kind that is no longer in the list is accepted without complaint.
void Server::Finish(RequestEnum kind) {
  auto it = std::find(activeRequests_.begin(), activeRequests_.end(), kind);
  if (it != activeRequests_.end()) activeRequests_.erase(it);
  if (activeRequests_.empty()) ShellOr(shell_).HideLoader();
}

// Starts one attempt and wires its two possible answers to OnReply and OnFailure. The call holds
// at most one open transfer, and its id is kept both in the call and in the client's list.
void Server::Send(const std::shared_ptr<Call>& call) {
  // A new attempt replaces the previous one: its answer could otherwise complete the request twice.
  if (call->transfer) {
    transport().Cancel(call->transfer);
    std::erase(openTransfers_, call->transfer);
  }
  engine::HttpRequest http;
  http.method = call->verb == RequestType::POST ? engine::HttpMethod::Post : engine::HttpMethod::Get;
  http.url = call->request.url;
  // A GET request carries no form, so fields given to one would not be sent; the GET operations
  // below pass an empty form.
  if (call->verb == RequestType::POST) http.form = call->request.form;
  http.timeoutSeconds = kHttpTimeoutSeconds;
  http.debug = enableDebug;
  std::weak_ptr<Call> weak = call;
  call->transfer = 0;
  // Held by shared pointer because the handlers can run long after this function has returned.
  auto answered = std::make_shared<bool>(false);
  // Runs before OnReply or OnFailure, so the transfer is already off the books when an action of
  // the caller runs and perhaps starts another request.
  auto settle = [this, answered](const std::shared_ptr<Call>& c) {
    *answered = true;
    if (c->transfer) std::erase(openTransfers_, c->transfer);
    c->transfer = 0;
  };
  const auto id = transport().Send(
      std::move(http),
      [this, weak, settle](const engine::HttpResponse& r) {
        if (auto c = weak.lock(); c && !c->finished) {
          settle(c);
          OnReply(c, r);
        }
      },
      [this, weak, settle](const std::string& text) {
        if (auto c = weak.lock(); c && !c->finished) {
          settle(c);
          OnFailure(c, text);
        }
      });
  // A transport may answer inside Send; then there is nothing left to cancel.
  if (!*answered) {
    call->transfer = id;
    openTransfers_.push_back(id);
  }
}

// Sorts a reply by its envelope: "OK" completes, "KO" aborts in one of four ways, and any other
// status counts as Failed. The size is checked before parsing, so an oversized body is never
// parsed. A body such as "[]" is valid JSON but no object and goes to OnFailure, whose "JSON parse
// error" test depends on the prefix used here.
void Server::OnReply(const std::shared_ptr<Call>& call, const engine::HttpResponse& response) {
  if (response.body.size() > kMaxReplyBytes) {
    OnFailure(call, "JSON parse error: the reply is too large");
    return;
  }
  std::string parseError;
  auto body = json_io::ParseText(response.body, &parseError);
  if (!body || !body->is_object()) {
    OnFailure(call, "JSON parse error: " + (body ? std::string("the reply is not an object") : parseError));
    return;
  }
  const auto envelope = json_io::FromJson<ServerMessage<Json>>(*body);
  const std::string name = RequestName(call->kind);
  IOnlineShell& shell = ShellOr(shell_);
  // Any readable envelope proves that the service was reached, even one that refuses the request.
  // The stored retry is cleared here and set again by the coroutine if this attempt did not
  // succeed.
  shell.SetConnectionLost(kConnectionConnected);
  retryLastFailedRequest_ = nullptr;
  engine::Log::Info(name + " STATUS :" + envelope.status);

  // An action that throws must not take the frame down with it.
  auto guarded = [&](const char* what, auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      engine::Log::Error(name + " " + what + " FAILED: " + e.what());
    }
  };

  if (envelope.status == "OK") {
    // Set before the action runs: if the action throws, the request still counts as done and is
    // not sent a second time.
    call->state = CallState::Succeed;
    if (call->onComplete) guarded("COMPLETION", [&] { call->onComplete(envelope.payload); });
    return;
  }
  if (envelope.status == "KO") {
    const std::string& code = envelope.code;
    // A code that starts with "!!" carries a message meant for the player: ShowFatalBox prints it
    // unchanged, without the code, and offers only "CONTINUE".
    if (code.rfind("!!", 0) == 0) {
      call->fatal = true;
      call->type = ServerErrorType::ServerHandledError;
      call->abortReason = envelope.message;
      call->state = CallState::Abort;
    } else if (code == "NOT AUTHORIZED" || code == "UNAUTHENTICATED") {
      OnServerError(name + "FAILED: ACCESS DENIED");
      call->fatal = true;
      call->type = code == "NOT AUTHORIZED" ? ServerErrorType::AccessDenied : ServerErrorType::Unauthenticated;
      call->abortReason = code + envelope.message;
      call->state = CallState::Abort;
    } else if (code == "JOIN-MATCH-INVALID-CLIENT-VERSION") {
      OnServerError(name + "FAILED: DIFFERENT VERSION");
      // Raised even for a caller that asked not to block, since otherwise PresentAbort would skip
      // the version box. MakeRetry reads the value from the call, so a retry blocks too.
      call->block = true;
      call->fatal = true;
      call->type = ServerErrorType::DifferentVersion;
      call->abortReason = code + envelope.message;
      call->state = CallState::Abort;
    } else {
      // An ordinary refusal, the only one whose failure action gets the service's own code,
      // message and payload. The others reach the caller as the general "000" error from
      // PresentAbort.
      call->fatal = false;
      call->abortReason = code + envelope.message;
      call->state = CallState::Abort;
      // With this set, PresentAbort does not add its "000" error for a request that does not
      // block.
      call->reported = true;
      if (call->onFail) {
        HandledError<> error(code, envelope.message, envelope.failurePayload);
        guarded("FAILURE", [&] { call->onFail(error); });
      }
      // Refused joins are left out of the warnings, though the failure action above still receives
      // them.
      if (!Contains(code, "JOIN-MATCH"))
        OnServerError(name + " --- KO WARNING: CODE=" + code + " MESSAGE=" + envelope.message);
    }
    return;
  }
  // Neither "OK" nor "KO": no box appears and the caller hears nothing; the coroutine sends the
  // request again after its pause.
  OnServerError(name + " FAILED: " + envelope.message);
  call->fatal = false;
  call->state = CallState::Failed;
}

// Classifies a failure by searching its text, so the order of the tests matters and the first
// match wins. "503 Service Unavailable" passes the first two tests, starts with '5' and becomes a
// fatal ServerError, while "403 Forbidden" stops at the second and reads as an expired session.
void Server::OnFailure(const std::shared_ptr<Call>& call, const std::string& text) {
  const std::string name = RequestName(call->kind);
  OnServerError("SERVER ERROR");
  if (Contains(text, "Cannot resolve destination host")) {
    ShellOr(shell_).SetConnectionLost(kConnectionNotConnected);
    call->type = ServerErrorType::Disconnected;
    call->fatal = false;
  } else if (Contains(text, "403") || Contains(text, "Forbidden")) {
    OnServerError(name + " FAILED: ACCESS DENIED");
    call->type = ServerErrorType::Unauthenticated;
    // Only the first character counts, so a 5 further inside a text, such as in a port number, is
    // not taken for a server error.
    call->fatal = true;
  } else if (!text.empty() && text[0] == '5') {
    OnServerError(name + " FAILED: " + text);
    call->type = ServerErrorType::ServerError;
    call->fatal = true;
  } else if (Contains(text, "404") || Contains(text, "JSON parse error") || Contains(text, "Cannot connect")) {
    OnServerError(name + " FAILED: " + text);
    call->type = ServerErrorType::NoConnection;
    call->fatal = true;
  } else {
    // The type stays as it was. Not being fatal, the failure goes to the shell's ShowError when
    // the request blocks, with the text itself as the message.
    OnServerError(name + " FAILED: " + text);
    call->fatal = false;
  }
  call->abortReason = Upper(text);
  call->state = CallState::Abort;
}

// Tells player and caller about an aborted request. A blocking request gets a box with a retry;
// one that does not block, or whose host could not be resolved, only gets the loader's fail
// feedback.
void Server::PresentAbort(const std::shared_ptr<Call>& call) {
  IOnlineShell& shell = ShellOr(shell_);
  auto notifyAborted = [&] {
    if (!call->onFail) return;
    // The same fixed error whatever the cause, for example code "000" with "REQUEST ABORTED:
    // POST". Callers cannot tell from it why the request ended.
    HandledError<> error("000", "REQUEST ABORTED: " + std::string(VerbName(call->verb)));
    try {
      call->onFail(error);
    } catch (const std::exception& e) {
      engine::Log::Error(RequestName(call->kind) + " FAILURE FAILED: " + e.what());
    }
  };
  if (!call->block || call->type == ServerErrorType::Disconnected) {
    // Not blocking, or the "CONNECTION LOST" box is already up.
    shell.HideLoaderWithFailFeedback();
    // A caller that does not block still learns that its request is over, once: otherwise a
    // transport failure or a fatal refusal would leave it waiting for ever (a leave that never
    // returns to its scene, a purchase that never clears its busy flag). A blocking request
    // whose host could not be resolved tells its caller too: the login behind it must end in its
    // own box, not wait under "CONNECTION LOST" for ever.
    if (!call->reported) notifyAborted();
    return;
  }
  if (call->fatal) {
    ShowFatalBox(call->type, call->abortReason, MakeRetry(call));
  } else {
    shell.ShowError(call->abortReason, MakeRetry(call));
  }
  notifyAborted();
}

// Maps the failure type to a title, a text and buttons. An expired session or a missing permission
// leaves only the way back to the login, while an unreachable or failing server also offers a
// retry.
void Server::ShowFatalBox(ServerErrorType type, const std::string& abortReason, std::function<void()> retryThis) {
  engine::Ref<Server> self(this);
  const OnlineBoxButton backToLogin{"BACK TO LOGIN", [self] { if (self) self->ReturnToLogIn(); }};
  // A box's RETRY sends its own request again, whatever failed since.
  const OnlineBoxButton retry{"RETRY", std::move(retryThis)};
  IOnlineShell& shell = ShellOr(shell_);
  switch (type) {
    case ServerErrorType::NoConnection:
      shell.ShowGlobalErrorBox("CONNECTION ERROR", "Cannot connect to server", {backToLogin, retry}, true);
      break;
    case ServerErrorType::Unauthenticated:
      shell.ShowGlobalErrorBox("FATAL ERROR", "Your login session is expired", {backToLogin}, true);
      break;
    case ServerErrorType::AccessDenied:
      shell.ShowGlobalErrorBox("FATAL ERROR", "You don't have permission to access this resource", {backToLogin},
                               true);
      break;
    case ServerErrorType::ServerError:
      shell.ShowGlobalErrorBox("SERVER ERROR", "Server is down, please try again later.", {backToLogin, retry}, true);
      break;
    case ServerErrorType::ServerHandledError:
      shell.ShowGlobalErrorBox("ERROR", abortReason, {{"CONTINUE", nullptr}}, true);
      break;
    case ServerErrorType::DifferentVersion:
      shell.ShowGlobalErrorBox("VERSION ERROR",
                               "Cannot join the match: It seems like either you or the host have an old version. "
                               "try to update the game",
                               {retry, {"CANCEL", nullptr}}, true);
      break;
    default:
      shell.ShowGlobalErrorBox("UNHANDLE ERROR", "Cannot complete request", {backToLogin, retry}, true);
      break;
  }
}

// Builds an action that starts the request afresh through StartRequest. It keeps the call alive by
// sharing it and copies from it instead of moving, so the same action can be used more than once.
// The new request is not discrete, so it shows the loader even if the first one ran unseen.
std::function<void()> Server::MakeRetry(const std::shared_ptr<Call>& call) {
  engine::Ref<Server> self(this);
  return [self, call] {
    if (!self) return;
    // The request as it stands now (its block value), shown again, with the operation's own
    // failure type: a name-resolution failure of the last attempt says nothing of the next.
    self->StartRequest(call->verb, call->kind, call->block, call->defaultType, call->request, call->onComplete,
                       call->onFail, false);
  };
}

// Does nothing unless an attempt has ended without success and no readable reply to any request
// has arrived since, because OnReply clears the action.
void Server::RetryLastFailedRequest() {
  if (!retryLastFailedRequest_) return;
  auto retry = retryLastFailedRequest_;  // the retry may replace the action while it runs
  retry();
}

// The scene change captures the shell and not this client, so it still works if the client is
// destroyed while the match is being left. It is passed for both outcomes, so a failed leave also
// ends at the intro scene.
void Server::ReturnToLogIn() {
  IOnlineShell* shell = &ShellOr(shell_);
  auto toIntro = [shell] { shell->LoadSceneWithTransition("Intro"); };
  if (shell->HasSubscribedMatch()) {
    shell->UnsubscribeMatch(toIntro, toIntro);
  } else {
    toIntro();
  }
}

// ---- the operations --------------------------------------------------------------------------

template <class T>
void Server::Start(RequestType verb, RequestEnum kind, ServerErrorType type, bool block, std::string path,
                   engine::FormFields form, Completion<T> onComplete, FailureAction onFail, bool discrete,
                   std::vector<std::string> secrets) {
  // The path is appended as it stands: the base path must end with a slash and the operations'
  // paths must not begin with one.
  ServerRequest request{basePath + path, std::move(form), std::move(secrets)};
  PayloadAction typed;
  // With no completion the wrapper stays empty, so OnReply neither converts the payload nor calls
  // anything.
  if (onComplete) {
    typed = [onComplete = std::move(onComplete)](const Json& payload) {
      // Operations that ask for Json get the payload untouched; the compile-time branch also keeps
      // a conversion of Json to itself from being generated.
      if constexpr (std::is_same_v<T, Json>) {
        onComplete(payload);
      } else {
        // Lenient: a payload of another shape reads as the record's defaults.
        onComplete(json_io::FromJson<T>(payload));
      }
    };
  }
  StartRequest(verb, kind, block, type, std::move(request), std::move(typed), std::move(onFail), discrete);
}

using RT = RequestType;
using RE = RequestEnum;
using ET = ServerErrorType;

void Server::POST_LoginAnonymous(const std::string& token, const std::string& iv, bool errorBlockProgress,
                                 Completion<BLoginUser> onComplete, FailureAction onFail) {
  Start<BLoginUser>(RT::POST, RE::Login, ET::Login_Fail, errorBlockProgress, "app_id/login",
                    {{"appid_token", token}, {"iv", iv}}, std::move(onComplete), std::move(onFail), false,
                    {"appid_token"});
}

void Server::GET_GetProfile(bool errorBlockProgress, Completion<BProfileContiner> onComplete, FailureAction onFail) {
  Start<BProfileContiner>(RT::GET, RE::Profile, ET::Login_Fail, errorBlockProgress, "profile", {},
                          std::move(onComplete), std::move(onFail));
}

// The service takes a key and a value; this operation always sends the key "name", so only the
// player's name can be changed through it.
void Server::POST_ModifyProfile(const std::string& username, bool errorBlockProgress, Completion<Json> onComplete,
                                FailureAction onFail) {
  Start<Json>(RT::POST, RE::ProfileUpdate, ET::ProfileUpdateFailed, errorBlockProgress, "profile/update",
              {{"key", "name"}, {"value", username}}, std::move(onComplete), std::move(onFail));
}

void Server::POST_UnlockWorld(int worldID, int coinCost, bool errorBlockProgress, Completion<BUser> onComplete,
                              FailureAction onFail) {
  Start<BUser>(RT::POST, RE::UnlockWorld, ET::UnlockDataFail, errorBlockProgress, "world/unlock",
               {{"world_id", std::to_string(worldID)}, {"coins_cost", std::to_string(coinCost)}},
               std::move(onComplete), std::move(onFail));
}

void Server::POST_Logout(bool errorBlockProgress, Completion<Json> onComplete, FailureAction onFail) {
  Start<Json>(RT::POST, RE::Logout, ET::Logout_Fail, errorBlockProgress, "logout", {}, std::move(onComplete),
              std::move(onFail));
}

void Server::POST_StartRound(int matchId, const std::optional<std::vector<int>>& playersToKick,
                             Completion<BUserList> onComplete, FailureAction onFail) {
  engine::FormFields form = {{"match_id", std::to_string(matchId)}};
  // The field is left out altogether when there is nobody to remove, rather than sent empty.
  if (std::string ids = JoinIds(playersToKick); !ids.empty()) form.emplace_back("remove_players", ids);
  Start<BUserList>(RT::POST, RE::StartMatch, ET::StartMatchFail, true, "round/start_next", std::move(form),
                   std::move(onComplete), std::move(onFail));
}

// The version comes from the shell at the moment of the call and is 0 while none is set. A refusal
// because of it returns as the invalid client version code that OnReply treats specially.
void Server::POST_JoinRoom(const std::string& code, bool errorBlockProgress, Completion<MMatchContainer> onComplete,
                           FailureAction onFail) {
  Start<MMatchContainer>(RT::POST, RE::JoinRoom, ET::JoinRoom_Fail, errorBlockProgress, "match/join",
                         {{"invite_code", code}, {"client_version", std::to_string(ShellOr(shell_).ClientVersion())}},
                         std::move(onComplete), std::move(onFail));
}

// Unlike a join, the client version is given by the caller. The rounds are sent as indexed fields,
// so their order in the vector is the order the service sees.
void Server::POST_CreateRoom(const std::string& name, int clientVersion, int slugs, int tries, int laps,
                             const std::vector<MRound>& rounds, bool isPublic, bool isCompetitive,
                             Completion<MMatchContainer> onComplete, FailureAction onFail) {
  engine::FormFields form = {{"name", name},
                             {"max_players", std::to_string(slugs)},
                             {"tries_per_player", std::to_string(tries)},
                             {"laps", std::to_string(laps)},
                             {"client_version", std::to_string(clientVersion)}};
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const MRound& r = rounds[i];
    const std::string index = std::to_string(i);
    // The three numbers are joined by colons: a first round with map 3, map seed 11 and coins seed
    // 22 gives "map_ids[0]" the value "3:11:22".
    form.emplace_back("map_ids[" + index + "]", std::to_string(r.map_id) + ":" + std::to_string(r.map_seed) + ":" +
                                                    std::to_string(r.coins_seed));
    // Each round gets the same lap count, the one also sent as "laps"; with 2 laps,
    // "rounds_map[0]" is "2".
    form.emplace_back("rounds_map[" + index + "]", std::to_string(laps));
  }
  form.emplace_back("is_public", Bool01(isPublic));
  form.emplace_back("is_competitive", Bool01(isCompetitive));
  Start<MMatchContainer>(RT::POST, RE::CreateRoom, ET::CreateRoom_Fail, true, "match/create", std::move(form),
                         std::move(onComplete), std::move(onFail));
}

// Does not block, so an abort raises no box unless the refusal is one that forces blocking; the
// caller continues from its failure action.
void Server::POST_LeaveMatch(int matchId, Completion<Json> onComplete, FailureAction onFail) {
  Start<Json>(RT::POST, RE::LeaveMatch, ET::LeaveRoom_Fail, false, "match/leave",
              {{"match_id", std::to_string(matchId)}}, std::move(onComplete), std::move(onFail));
}

void Server::POST_SendTrace(int matchID, const std::string& trace, const std::string& slugSeed, bool succeeded,
                            Completion<Json> onComplete, FailureAction onFail) {
  Start<Json>(RT::POST, RE::SentTrace, ET::SendTrace_Fail, true, "round/send_trace",
              {{"match_id", std::to_string(matchID)},
               {"trace", trace},
               {"succeeded", Bool01(succeeded)},
               {"slug_seed", slugSeed}},
              std::move(onComplete), std::move(onFail));
}

// Registers as the GetTrace kind, so it is dropped while another request of that kind runs. An
// empty kick list leaves its field out, as when starting a round.
void Server::POST_StartMatchCompute(int matchID, const std::optional<std::vector<int>>& playersToKick,
                                    Completion<MTracesContainer> onComplete, FailureAction onFail) {
  engine::FormFields form = {{"match_id", std::to_string(matchID)}};
  if (std::string ids = JoinIds(playersToKick); !ids.empty()) form.emplace_back("remove_players", ids);
  Start<MTracesContainer>(RT::POST, RE::GetTrace, ET::GetTrace_Fail, true, "round/compute", std::move(form),
                          std::move(onComplete), std::move(onFail));
}

void Server::POST_SendComputedRound(int matchID, const std::string& data, const BRoundMetaDataList& metadataList,
                                    Completion<Json> onComplete, FailureAction onFail) {
  // Serialised once, so the logged text is exactly what is sent. The line below logs it in full
  // and without enableDebug, whereas DescribeForLog would cut it after 120 bytes.
  const std::string metadata = json_io::ToJsonText(metadataList);
  engine::Log::Info(metadata);
  Start<Json>(RT::POST, RE::SendComputedReound, ET::ComputeRound_Fail, true, "round/send_computed",
              {{"match_id", std::to_string(matchID)}, {"round_data", data}, {"round_metadata", metadata}},
              std::move(onComplete), std::move(onFail));
}

void Server::POST_GetComputedRound(int matchID, Completion<MComputedRound> onComplete, FailureAction onFail) {
  Start<MComputedRound>(RT::POST, RE::GetComputedRound, ET::ComputeRoundGet_Fail, true, "round/get_computed",
                        {{"match_id", std::to_string(matchID)}}, std::move(onComplete), std::move(onFail));
}

void Server::POST_GetPublicRooms(const std::string& order, int limit, int offset,
                                 Completion<MMatchsContainer> onComplete, FailureAction onFail) {
  // Never blocks: a failed room list ends in the loader's fail feedback and the failure action.
  Start<MMatchsContainer>(RT::POST, RE::GetPulbicRooms, ET::RoomsDownload_Fail, false, "matchmaking/get_public",
                          {{"order", order}, {"limit", std::to_string(limit)}, {"offset", std::to_string(offset)}},
                          std::move(onComplete), std::move(onFail));
}

void Server::GET_GetEvents(bool errorBlockProgress, Completion<BEventsContainer> onComplete, FailureAction onFail) {
  Start<BEventsContainer>(RT::GET, RE::GetEvents, ET::GetEventsFailed, errorBlockProgress, "event/get-available", {},
                          std::move(onComplete), std::move(onFail));
}

void Server::POST_NotifyRoundViewed(int matchID, Completion<Json> onComplete, FailureAction onFail) {
  Start<Json>(RT::POST, RE::NotifyRoundViewed, ET::NotifyRoundViewedFailed, true, "round/viewed",
              {{"match_id", std::to_string(matchID)}}, std::move(onComplete), std::move(onFail));
}

void Server::POST_BuyEgg(int eggID, bool errorBlockProgress, Completion<BEggContent> onComplete,
                         FailureAction onFail) {
  Start<BEggContent>(RT::POST, RE::BuyEgg, ET::BuyEggFailed, errorBlockProgress, "slug/buy-egg",
                     {{"egg_id", std::to_string(eggID)}}, std::move(onComplete), std::move(onFail));
}

void Server::POST_SlugUpdate(int slugID, const std::string& seed, const std::string& metaData, int cost,
                             bool errorBlockProgress, Completion<BSlugUpdate> onComplete, FailureAction onFail) {
  Start<BSlugUpdate>(RT::POST, RE::UpdateSlug, ET::UpdateSlugFailed, errorBlockProgress, "slug/update",
                     {{"slug_id", std::to_string(slugID)},
                      {"seed", seed},
                      {"meta_data", metaData},
                      {"cost", std::to_string(cost)}},
                     std::move(onComplete), std::move(onFail));
}

void Server::POST_AddBot(int mapID, const std::string& botData, bool errorBlockProgress, Completion<Json> onComplete,
                         FailureAction onFail) {
  Start<Json>(RT::POST, RE::AddBot, ET::AddBotFailed, errorBlockProgress, "world/add-bot",
              {{"map_id", std::to_string(mapID)}, {"bot_data", botData}}, std::move(onComplete), std::move(onFail));
}

void Server::POST_JoinEvent(int eventInstanceID, Completion<BCompleteEvent> onComplete, FailureAction onFail) {
  Start<BCompleteEvent>(RT::POST, RE::JoinEvent, ET::JoinEventFailed, true, "event/play",
                        {{"event_instance_id", std::to_string(eventInstanceID)}}, std::move(onComplete),
                        std::move(onFail));
}

// The one operation that can run discretely. Blocking is the opposite of that flag, so a discrete
// send also stays without a box when it is retried through MakeRetry, although the retry shows the
// loader.
void Server::POST_SendEventData(int eventInstanceID, int xp, int coins, const std::optional<BSendEventData>& eventData,
                                bool discreteCall, Completion<BSendEventDataResponse> onComplete,
                                FailureAction onFail) {
  Start<BSendEventDataResponse>(RT::POST, RE::SendEventData, ET::SendEventDataFailed, !discreteCall, "event/send",
                                {{"event_instance_id", std::to_string(eventInstanceID)},
                                 {"xp_gain", std::to_string(xp)},
                                 {"coins_gain", std::to_string(coins)},
                                 {"event_data", eventData ? json_io::ToJsonText(*eventData) : std::string()}},
                                std::move(onComplete), std::move(onFail), discreteCall);
}

void Server::POST_GetMatchPlayers(int matchID, bool errorBlockProgress, Completion<BUserList> onComplete,
                                  FailureAction onFail) {
  Start<BUserList>(RT::POST, RE::GetMatchUsers, ET::GetMatchUsers_Fail, errorBlockProgress, "match/get_players",
                   {{"match_id", std::to_string(matchID)}}, std::move(onComplete), std::move(onFail));
}

// Worlds and news are fetched as blocking requests and share the login's failure type, as the
// profile does.
void Server::GET_GetWorlds(Completion<BWorldsContainer> onComplete, FailureAction onFail) {
  Start<BWorldsContainer>(RT::GET, RE::GetWorlds, ET::Login_Fail, true, "world/get-all", {}, std::move(onComplete),
                          std::move(onFail));
}

void Server::GET_GetNews(Completion<BNewsContainer> onComplete, FailureAction onFail) {
  Start<BNewsContainer>(RT::GET, RE::GetNews, ET::Login_Fail, true, "news/get", {}, std::move(onComplete),
                        std::move(onFail));
}

}  // namespace slugrace
