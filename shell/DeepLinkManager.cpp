/*
 * Turns incoming links into join codes for the game-flow object, and join codes into links to
 * share. A link is split by GetParam, its code is checked by IsValidInviteCode, and GameManager
 * then decides whether to join, ask or keep the code for later. The login subscription picks up a
 * kept code, so both subscriptions live from OnEnable to OnDisable.
 */
#include "shell/DeepLinkManager.h"

#include "engine/log/Log.h"
#include "engine/platform/AppLinks.h"
#include "engine/platform/Share.h"
#include "shell/GameManager.h"

namespace slugrace {

std::string& DeepLinkManager::WebAddress() {
  // One string shared by all callers: assigning through the returned reference changes each link
  // built afterwards.
  static std::string address(kDefaultWebAddress);
  return address;
}

std::string DeepLinkManager::InvitationLink(std::string_view inviteCode) {
  return WebAddress() + "/app?join=" + std::string(inviteCode);
}

bool DeepLinkManager::GetParam(std::string_view link, std::string& query, std::string& queryEvent,
                               std::string& param) {
  // Cleared first, so a link without a query or "=" leaves no text of an earlier call behind.
  // "app?join=AB12#top" gives the query "?join=AB12", the event "join" and the parameter "AB12".
  query.clear();
  queryEvent.clear();
  param.clear();
  // The query of an address runs from its "?" to the fragment.
  const std::size_t q = link.find('?');
  if (q != std::string_view::npos) {
    std::string_view rest = link.substr(q);
    query = std::string(rest.substr(0, rest.find('#')));
  }
  const std::size_t eq = query.find('=');
  if (eq == std::string::npos) return false;
  for (char c : std::string_view(query).substr(0, eq))
    if (c != '?') queryEvent += c;
  const std::size_t next = query.find('=', eq + 1);
  // In "?join=AB=x" the signs stand at 5 and 8, so 8 - 5 - 1 = 2 characters are taken: "AB". An
  // "&" does not end the value: "?join=AB&x=1" yields "AB&x", which IsValidInviteCode then
  // refuses.
  param = query.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
  return true;
}

bool DeepLinkManager::IsValidInviteCode(std::string_view code) {
  if (code.empty() || code.size() > kMaxCodeLength) return false;
  for (char c : code) {
    // Plain ASCII ranges do not depend on the locale, and the characters they admit need no
    // escaping in InvitationLink.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

void DeepLinkManager::onDeepLinkActivated(const std::string& link) {
  std::string query, queryEvent, param;
  // The return value is not needed: without "=" the event stays empty and fails the "join" test
  // below.
  GetParam(link, query, queryEvent, param);
  // The text comes from outside the game: it reaches the log (and the service) only once it is
  // known to be an invitation with a well-formed code.
  if (queryEvent != "join" || param.empty() || !IsValidInviteCode(param)) {
    engine::Log::Warning("Deep link ignored, not an invitation (" + std::to_string(link.size()) + " characters)");
    return;
  }
  engine::Log::Info("Deep link: " + link.substr(0, link.find('?')) + "?join=" + param + " event: " + queryEvent +
                    " param: " + param);
  if (GameManager* gm = GameManager::Instance()) gm->DeepLinkManager_Event_DeepLinkActivation(param);
}

void DeepLinkManager::ShareDeepLink(const std::string& inviteCode) {
  if (!IsValidInviteCode(inviteCode)) {
    engine::Log::Warning("Not sharing a malformed join code");
    return;
  }
  engine::ShareText(InvitationLink(inviteCode), "text/plain", "Share");
}

void DeepLinkManager::OnEnable() {
  linkSub = engine::AppLinks::deepLinkActivated().Subscribe([this](std::string link) { onDeepLinkActivated(link); });
  // A code kept through the intro and the menu is joined as soon as an online login completes.
  loginSub = GameManager::OnLoginCompleted.Subscribe([](LoginState state) {
    GameManager* gm = GameManager::Instance();
    const bool online = state == LoginState::ConnectedAnonymously || state == LoginState::ConnectedLinkedAccount;
    // The code's text outlasts a join, so the waiting flag is tested as well; the text alone would
    // join the same match again at the next login.
    if (gm && online && gm->IsDeepLinkCodeWaiting() && !gm->DeepLinkCodeWaiting().empty())
      gm->AbortMatchAndJoininvitation(gm->DeepLinkCodeWaiting());
  });
  // A link that started the game came before the subscription above existed, so it is read here.
  if (!engine::AppLinks::absoluteURL().empty()) onDeepLinkActivated(engine::AppLinks::absoluteURL());
}

void DeepLinkManager::OnDisable() {
  linkSub = {};
  loginSub = {};
}

}  // namespace slugrace
