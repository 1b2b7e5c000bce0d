#pragma once
// The game's client of its REST service. Every operation builds one request and hands it to
// the one request routine, ServerPostOrGet_Routine, resumed once per frame: it drops a second
// request of a kind already running, shows the loading overlay, sends, watches for an answer for
// 31 s, reads the envelope ("OK" delivers the payload, "KO" is a refusal, any other status is
// sent again after 1 s), classifies failures, shows the failure boxes and calls the operation's
// completion or failure action. Replies arrive through the HTTP transport, polled in Update.
//
// The completion of an operation gets the reply's payload as the operation's record (a payload
// of another shape reads as that record's defaults); operations whose reply carries nothing of
// use pass the payload as free JSON. Actions that touch a screen should be wrapped with
// Server::WhileAlive(screen, ...) so that a reply arriving after the screen is gone is dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/http/HttpClient.h"
#include "model/ServiceRecords.h"
#include "online/OnlineShell.h"
#include "online/ServerTypes.h"

namespace slugrace {

// Address and form of one request. `secretFields` are masked wherever the request is logged.
struct ServerRequest {
  std::string url;
  engine::FormFields form;
  std::vector<std::string> secretFields;
};

class Server : public engine::Component {
 public:
  using Json = nlohmann::ordered_json;
  using FailureAction = std::function<void(const HandledError<>&)>;
  using PayloadAction = std::function<void(const Json&)>;
  template <class T>
  using Completion = std::function<void(const T&)>;

  enum class CallState { Processing = 0, Succeed = 1, Failed = 2, Abort = 3 };

  // Where a player running their own service (or a test) points the client (ServiceConfig).
  static constexpr const char* kBasePathEnvironment = "SLUGRACE_API_BASE";
  static constexpr const char* kBasePathSetting = "ServerBasePath";
  static constexpr int kHttpTimeoutSeconds = 30;
  static constexpr float kWatchdogSeconds = 31.0f;
  static constexpr float kResendDelaySeconds = 1.0f;
  // Larger replies are refused unread (the largest real one, a computed race, is far smaller).
  static constexpr std::size_t kMaxReplyBytes = 16u << 20;

  // The live client, or null.
  static Server* Instance();
  // The environment variable, else the stored setting; a trailing "/" is added. Empty when none.
  static std::string ConfiguredBasePath();

  std::string basePath = ConfiguredBasePath();
  // Copied into every request: the HTTP client logs its transfers (without cookies or bodies).
  bool enableDebug = false;

  void SetShell(IOnlineShell* shell) { shell_ = shell; }
  IOnlineShell* shell() const { return shell_; }
  // Null goes back to the client's own HTTP client. The transport must outlive this component.
  void SetTransport(engine::IHttpTransport* transport);

  engine::Routine ServerPostOrGet_Routine(RequestType requestType, RequestEnum requestEnum, bool errorBlockProgress,
                                          ServerErrorType errorType, ServerRequest request, PayloadAction onComplete,
                                          FailureAction onFail, bool discreteCall);
  // Starts the routine on this component.
  void StartRequest(RequestType requestType, RequestEnum requestEnum, bool errorBlockProgress,
                    ServerErrorType errorType, ServerRequest request, PayloadAction onComplete, FailureAction onFail,
                    bool discreteCall = false);

  // The session cookie the service set for its host, for the event channel's upgrade request;
  // empty with a transport of a test's own.
  std::string SessionCookie() const;

  void RetryLastFailedRequest();
  bool HasRetry() const { return static_cast<bool>(retryLastFailedRequest_); }
  void ReturnToLogIn();
  void OnServerError(std::string_view text);
  bool IsRequestActive(RequestEnum kind) const;
  const std::vector<RequestEnum>& activeRequests() const { return activeRequests_; }

  // Wraps an action so that it runs only while `owner` is alive and not being destroyed.
  // Server::WhileAlive<const BUserList&>(this, [this](const BUserList& list) { ... })
  template <class... Args>
  static std::function<void(Args...)> WhileAlive(const engine::Object* owner,
                                                 std::type_identity_t<std::function<void(Args...)>> action) {
    std::weak_ptr<engine::detail::Liveness> life = owner ? owner->liveness() : nullptr;
    return [life, action = std::move(action)](Args... args) {
      auto l = life.lock();
      if (!l || !l->alive || l->destroyRequested || !action) return;
      action(args...);
    };
  }

  // ---- the operations ----------------------------------------------------------------------
  void POST_LoginAnonymous(const std::string& token, const std::string& iv, bool errorBlockProgress,
                           Completion<BLoginUser> onComplete, FailureAction onFail);
  void GET_GetProfile(bool errorBlockProgress, Completion<BProfileContiner> onComplete, FailureAction onFail);
  void POST_ModifyProfile(const std::string& username, bool errorBlockProgress, Completion<Json> onComplete,
                          FailureAction onFail);
  void POST_UnlockWorld(int worldID, int coinCost, bool errorBlockProgress, Completion<BUser> onComplete,
                        FailureAction onFail);
  void POST_Logout(bool errorBlockProgress, Completion<Json> onComplete, FailureAction onFail);
  // `playersToKick`: none or empty sends no "remove_players".
  void POST_StartRound(int matchId, const std::optional<std::vector<int>>& playersToKick,
                       Completion<BUserList> onComplete, FailureAction onFail);
  void POST_JoinRoom(const std::string& code, bool errorBlockProgress, Completion<MMatchContainer> onComplete,
                     FailureAction onFail);
  void POST_CreateRoom(const std::string& name, int clientVersion, int slugs, int tries, int laps,
                       const std::vector<MRound>& rounds, bool isPublic, bool isCompetitive,
                       Completion<MMatchContainer> onComplete, FailureAction onFail);
  void POST_LeaveMatch(int matchId, Completion<Json> onComplete, FailureAction onFail);
  void POST_SendTrace(int matchID, const std::string& trace, const std::string& slugSeed, bool succeeded,
                      Completion<Json> onComplete, FailureAction onFail);
  void POST_StartMatchCompute(int matchID, const std::optional<std::vector<int>>& playersToKick,
                              Completion<MTracesContainer> onComplete, FailureAction onFail);
  void POST_SendComputedRound(int matchID, const std::string& data, const BRoundMetaDataList& metadataList,
                              Completion<Json> onComplete, FailureAction onFail);
  void POST_GetComputedRound(int matchID, Completion<MComputedRound> onComplete, FailureAction onFail);
  void POST_GetPublicRooms(const std::string& order, int limit, int offset, Completion<MMatchsContainer> onComplete,
                           FailureAction onFail);
  void GET_GetEvents(bool errorBlockProgress, Completion<BEventsContainer> onComplete, FailureAction onFail);
  void POST_NotifyRoundViewed(int matchID, Completion<Json> onComplete, FailureAction onFail);
  void POST_BuyEgg(int eggID, bool errorBlockProgress, Completion<BEggContent> onComplete, FailureAction onFail);
  void POST_SlugUpdate(int slugID, const std::string& seed, const std::string& metaData, int cost,
                       bool errorBlockProgress, Completion<BSlugUpdate> onComplete, FailureAction onFail);
  void POST_AddBot(int mapID, const std::string& botData, bool errorBlockProgress, Completion<Json> onComplete,
                   FailureAction onFail);
  void POST_JoinEvent(int eventInstanceID, Completion<BCompleteEvent> onComplete, FailureAction onFail);
  // `eventData` none sends the empty text.
  void POST_SendEventData(int eventInstanceID, int xp, int coins, const std::optional<BSendEventData>& eventData,
                          bool discreteCall, Completion<BSendEventDataResponse> onComplete, FailureAction onFail);
  void POST_GetMatchPlayers(int matchID, bool errorBlockProgress, Completion<BUserList> onComplete,
                            FailureAction onFail);
  void GET_GetWorlds(Completion<BWorldsContainer> onComplete, FailureAction onFail);
  void GET_GetNews(Completion<BNewsContainer> onComplete, FailureAction onFail);

  // "12,7,30"; empty for none or an empty list.
  static std::string JoinIds(const std::optional<std::vector<int>>& ids);
  // The request as a log line, secret fields masked ("appid_token=***").
  static std::string DescribeForLog(const ServerRequest& request);

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The game is closing: what is on its way (the logout) gets up to a second to go out.
  void OnApplicationQuit() override;

 private:
  struct Call;
  engine::IHttpTransport& transport();
  void Send(const std::shared_ptr<Call>& call);
  void OnReply(const std::shared_ptr<Call>& call, const engine::HttpResponse& response);
  void OnFailure(const std::shared_ptr<Call>& call, const std::string& text);
  void PresentAbort(const std::shared_ptr<Call>& call);
  void ShowFatalBox(ServerErrorType type, const std::string& abortReason, std::function<void()> retryThis);
  void Finish(RequestEnum kind);
  std::function<void()> MakeRetry(const std::shared_ptr<Call>& call);
  template <class T>
  void Start(RequestType verb, RequestEnum kind, ServerErrorType type, bool block, std::string path,
             engine::FormFields form, Completion<T> onComplete, FailureAction onFail, bool discrete = false,
             std::vector<std::string> secrets = {});

  IOnlineShell* shell_ = nullptr;
  engine::IHttpTransport* transport_ = nullptr;
  std::unique_ptr<engine::HttpClient> ownClient_;
  std::function<void()> retryLastFailedRequest_;
  std::vector<RequestEnum> activeRequests_;
  std::vector<engine::HttpRequestId> openTransfers_;  // cancelled when the client goes
};

}  // namespace slugrace
