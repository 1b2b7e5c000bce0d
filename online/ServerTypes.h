#pragma once
// The REST client's enumerations: HTTP verb, request kind (also the de-duplication key) and
// failure type (which box a failure gets).
#include <string>
#include <string_view>

namespace slugrace {

enum class RequestType { POST = 0, GET = 1 };

enum class RequestEnum {
  Login = 0,
  Profile = 1,
  Logout = 2,
  StartMatch = 3,
  JoinRoom = 4,
  GetWorlds = 5,
  GetNews = 6,
  GetMatchUsers = 7,
  CreateRoom = 8,
  LeaveMatch = 9,
  SentTrace = 10,
  GetTrace = 11,
  SendComputedReound = 12,
  GetComputedRound = 13,
  GetPulbicRooms = 14,
  NotifyRoundViewed = 15,
  UnlockWorld = 16,
  BuyEgg = 17,
  UpdateSlug = 18,
  ProfileUpdate = 19,
  AddBot = 20,
  GetEvents = 21,
  JoinEvent = 22,
  SendEventData = 23,
};

enum class ServerErrorType {
  NoConnection = 0,
  Disconnected = 1,
  Unauthenticated = 2,
  DifferentVersion = 3,
  AccessDenied = 4,
  ServerError = 5,
  Login_Fail = 6,
  Logout_Fail = 7,
  Registertration_Fail = 8,
  UserKick_Fail = 9,
  CreateRoom_Fail = 10,
  GetMatchUsers_Fail = 11,
  JoinRoom_Fail = 12,
  LeaveRoom_Fail = 13,
  SendTrace_Fail = 14,
  GetTrace_Fail = 15,
  ComputeRound_Fail = 16,
  ComputeRoundGet_Fail = 17,
  RoomsDownload_Fail = 18,
  StartMatchFail = 19,
  NotifyRoundViewedFailed = 20,
  UnlockDataFail = 21,
  BuyEggFailed = 22,
  UpdateSlugFailed = 23,
  ProfileUpdateFailed = 24,
  AddBotFailed = 25,
  GetEventsFailed = 26,
  JoinEventFailed = 27,
  SendEventDataFailed = 28,
  ServerHandledError = 29,
};

// The kind's name in upper case, as log lines name a request ("SENTTRACE").
std::string RequestName(RequestEnum kind);
std::string_view VerbName(RequestType type);

}  // namespace slugrace
