#pragma once
// Invitation links: reads the links that open the game and shares the link of a match.
// An invitation link is the game's web address followed by "/app?join=" and the join code.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/events/Event.h"

namespace slugrace {

class DeepLinkManager : public engine::Component {
 public:
  static constexpr std::string_view kDefaultWebAddress = "https://slugrace.example";
  // The longest join code taken from a link.
  static constexpr std::size_t kMaxCodeLength = 64;

  // The game's web address (a secure one): $SLUGRACE_WEB_ADDRESS, else the stored setting
  // "WebAddress", else the default; read on first use, and assignable.
  static constexpr const char* kWebAddressEnvironment = "SLUGRACE_WEB_ADDRESS";
  static constexpr const char* kWebAddressSetting = "WebAddress";
  static std::string& WebAddress();
  static std::string InvitationLink(std::string_view inviteCode);

  // Splits a link: `query` is its query part with the leading "?", `queryEvent` the text before
  // the first "=" without any "?", `param` the text between the first and second "=" (to the end
  // when there is no second one). False when the query has no "=".
  static bool GetParam(std::string_view link, std::string& query, std::string& queryEvent, std::string& param);
  // A join code that may travel on: letters, digits, "-" and "_", at most kMaxCodeLength.
  static bool IsValidInviteCode(std::string_view code);

  // Handles one link that opened the game.
  void onDeepLinkActivated(const std::string& link);
  // Shares the invitation link of `inviteCode` as plain text through the system's chooser.
  static void ShareDeepLink(const std::string& inviteCode);
  void OpenDeepLink(const std::string&) {}

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::EventSubscription linkSub;
  engine::EventSubscription loginSub;
};

}  // namespace slugrace
