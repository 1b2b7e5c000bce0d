#pragma once
// The room requests several hub panels make through the game service, in one place: each screen
// keeps these as the defaults of its own request functions, which tests replace.
#include <functional>
#include <string>

#include "model/ServiceRecords.h"

namespace slugrace {

// "match/join" with `code`; `onFail` gets the reason (also when there is no service).
void JoinRoomOnServer(const std::string& code, std::function<void(const MMatchContainer&)> onComplete,
                      std::function<void(const std::string&)> onFail);

}  // namespace slugrace
