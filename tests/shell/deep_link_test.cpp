// Invitation links: splitting a link, what the game-flow object does with a code in each login
// state and scene, and sharing the link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/platform/AppLinks.h"
#include "shell/DeepLinkManager.h"
#include "shell/GameManager.h"
#include "shell/TextBox.h"

namespace slugrace {
namespace {

// The parts between equals signs become event and param, and anything after a second sign is
// dropped: "?join=ABC&x=1" gives "join" and "ABC&x", not "ABC". A fragment is cut off first, and
// extra question marks stay in the query but not in the event name.
TEST(DeepLinkParam, SplitsTheQueryAtItsFirstTwoEqualsSigns) {
  struct Case { std::string link; bool has; std::string query, event, param; };
  const Case cases[] = {
      {"https://s.example/app?join=ABC", true, "?join=ABC", "join", "ABC"},
      {"https://s.example/app?join=ABC=DEF", true, "?join=ABC=DEF", "join", "ABC"},
      {"https://s.example/app?join=ABC&x=1", true, "?join=ABC&x=1", "join", "ABC&x"},
      {"https://s.example/app?open=ABC", true, "?open=ABC", "open", "ABC"},
      {"https://s.example/app?join=AB#frag", true, "?join=AB", "join", "AB"},
      {"https://s.example/app??join=Q", true, "??join=Q", "join", "Q"},
      {"https://s.example/app?join", false, "?join", "", ""},
      {"https://s.example/app", false, "", "", ""},
      {"https://s.example/app?join=", true, "?join=", "join", ""},
  };
  for (const auto& c : cases) {
    // The outputs start as "stale" to prove that GetParam overwrites them even when it returns
    // false. A link with "?join" still yields its query, while event and param come back empty.
    std::string q = "stale", e = "stale", p = "stale";
    EXPECT_EQ(DeepLinkManager::GetParam(c.link, q, e, p), c.has) << c.link;
    EXPECT_EQ(q, c.query) << c.link;
    EXPECT_EQ(e, c.event) << c.link;
    EXPECT_EQ(p, c.param) << c.link;
  }
}

// This check catches what the loose split lets through, such as "ABC&x". Empty text, spaces, path
// characters, quotes and a code of 65 characters are refused too.
TEST(DeepLinkParam, OnlyPlainJoinCodesAreAccepted) {
  for (const char* ok : {"ABC", "a1-B_2", "Z"}) EXPECT_TRUE(DeepLinkManager::IsValidInviteCode(ok)) << ok;
  for (std::string bad : {std::string(""), std::string("ABC&x"), std::string("A B"), std::string("../x"),
                          std::string("A\"}"), std::string(65, 'A')})
    EXPECT_FALSE(DeepLinkManager::IsValidInviteCode(bad)) << bad;
  EXPECT_EQ(DeepLinkManager::InvitationLink("ABC"), std::string(DeepLinkManager::kDefaultWebAddress) + "/app?join=ABC");
}

// Scenes are registered with empty builders, so only their names matter here, and the join service
// is replaced by one that records codes in `joined`.
struct LinkWorld : ::testing::Test {
  engine::Runtime runtime;
  GameManager* gm = nullptr;
  DeepLinkManager* links = nullptr;
  std::vector<std::string> joined;
  void SetUp() override {
    for (const char* name : {"Intro", "Menu", "WorldMap", "Race", "Lobby", "Result", "Map"})
      engine::SceneManager::Register(name, [](engine::Scene) {});
    engine::SceneManager::LoadScene("Intro");
    auto* go = engine::GameObject::Create("GameManager");
    gm = go->AddComponent<GameManager>();
    gm->services.AbortMatchAndJoininvitation = [this](const std::string& code) { joined.push_back(code); };
  }
  void TearDown() override {
    // The launch link is static state that outlives the fixture; left set, the next test's manager
    // would find it at start.
    engine::AppLinks::SetAbsoluteURL("");
    engine::SceneManager::ClearRegistry();
  }
  // Kept out of SetUp so that a test can set a launch link before the manager exists.
  void AddLinks() { links = gm->gameObject()->AddComponent<DeepLinkManager>(); }
  void Load(const char* scene) {
    engine::SceneManager::LoadScene(scene);
    runtime.Frame(0.02f);
  }
};

// The link is already there when the manager is added, as on a cold start. Neither Intro nor Menu
// may consume it; reaching the world map while signed in does.
TEST_F(LinkWorld, LaunchLinkWaitsThroughIntroAndMenuAndJoinsAtTheWorldMap) {
  engine::AppLinks::SetAbsoluteURL("https://s.example/app?join=LAUNCH1");
  AddLinks();
  EXPECT_TRUE(gm->IsDeepLinkCodeWaiting());
  EXPECT_EQ(gm->DeepLinkCodeWaiting(), "LAUNCH1");
  Load("Menu");
  EXPECT_TRUE(joined.empty());
  gm->SetLoginState(LoginState::ConnectedAnonymously);
  Load("WorldMap");
  EXPECT_EQ(joined, std::vector<std::string>{"LAUNCH1"});
  EXPECT_FALSE(gm->IsDeepLinkCodeWaiting());
  EXPECT_EQ(gm->DeepLinkCodeWaiting(), "LAUNCH1") << "joining clears the flag only";
  // Leaving and coming back enters the world map a second time, which would join LAUNCH1 again if
  // the waiting flag had stayed set.
  Load("Map");
  Load("WorldMap");
  EXPECT_EQ(joined.size(), 1u) << "a taken-up code is not joined again";
}

// The login event is a second way to take up a waiting code, without any scene change. The offline
// event must leave the code pending so that a later online login can still use it.
TEST_F(LinkWorld, PendingCodeIsJoinedRightAfterAnOnlineLoginOnly) {
  engine::AppLinks::SetAbsoluteURL("https://s.example/app?join=AFTER1");
  AddLinks();
  Load("Menu");
  GameManager::OnLoginCompleted.Invoke(LoginState::PlayingOffline);
  EXPECT_TRUE(joined.empty()) << "an offline login does not join";
  EXPECT_TRUE(gm->IsDeepLinkCodeWaiting());
  gm->SetLoginState(LoginState::ConnectedAnonymously);
  GameManager::OnLoginCompleted.Invoke(LoginState::ConnectedAnonymously);
  EXPECT_EQ(joined, std::vector<std::string>{"AFTER1"});
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu") << "before the world map is reached";
  // The world map would also take up a waiting code, so a count of one shows that the login event
  // cleared the flag.
  Load("WorldMap");
  EXPECT_EQ(joined.size(), 1u);
}

TEST_F(LinkWorld, OfflineAsksToLogInAndKeepsTheCode) {
  AddLinks();
  gm->SetLoginState(LoginState::PlayingOffline);
  Load("WorldMap");
  engine::AppLinks::Activate("https://s.example/app?join=OFF1");
  TextBox* box = TextBox::FindOpen("NOT LOGGED IN");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->message(), " YOU MUST BE LOGGED IN TO JOIN AN ONLINE MATCH");
  EXPECT_FALSE(box->isPriority());
  EXPECT_EQ(box->currentButtons(), (std::vector<std::string>{"CANCEL", "LOGIN"}));
  EXPECT_TRUE(gm->IsDeepLinkCodeWaiting());
  EXPECT_TRUE(joined.empty());
  // Index 1 is LOGIN in the button list checked above. It leads back to Intro with the code kept,
  // so the invitation survives the new login.
  box->PressButton(1);
  runtime.Frame(0.02f);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Intro");
  EXPECT_EQ(gm->DeepLinkCodeWaiting(), "OFF1");
}

// In these scenes the code goes with the question instead of becoming a waiting one, so answering
// NO leaves nothing behind to join later.
TEST_F(LinkWorld, DuringAMatchTheGameAsksBeforeLeavingIt) {
  AddLinks();
  gm->SetLoginState(LoginState::ConnectedLinkedAccount);
  for (const char* scene : {"Lobby", "Race", "Result"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    // The YES given in the Lobby round records M2; without clearing, the Race round would fail its
    // check for an empty list.
    joined.clear();
    engine::AppLinks::Activate("https://s.example/app?join=M2");
    TextBox* box = TextBox::FindOpen("JOIN MATCH");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->message(), "DO YOU WANT TO LEAVE CURRENT MATCH AND JOIN INVITATION?");
    EXPECT_FALSE(gm->IsDeepLinkCodeWaiting());
    EXPECT_TRUE(joined.empty()) << "nothing happens before the answer";
    box->PressButton(std::string(scene) == "Race" ? 0 : 1);  // NO in the race, YES elsewhere
    runtime.Frame(0.02f);
    EXPECT_EQ(joined, std::string(scene) == "Race" ? std::vector<std::string>{} : std::vector<std::string>{"M2"});
  }
}

// There is one pending slot and no queue: OLD is overwritten by NEW before the world map is
// reached, so OLD is never joined.
TEST_F(LinkWorld, SignedInOutsideTheMatchScenesTheCodeWaitsForTheWorldMap) {
  AddLinks();
  gm->SetLoginState(LoginState::ConnectedAnonymously);
  Load("Map");
  engine::AppLinks::Activate("https://s.example/app?join=OLD");
  engine::AppLinks::Activate("https://s.example/app?join=NEW");
  EXPECT_TRUE(joined.empty());
  EXPECT_EQ(gm->DeepLinkCodeWaiting(), "NEW") << "a newer code replaces the pending one";
  Load("WorldMap");
  EXPECT_EQ(joined, std::vector<std::string>{"NEW"});
  engine::AppLinks::Activate("https://s.example/app?join=NOW");
  EXPECT_EQ(joined, (std::vector<std::string>{"NEW", "NOW"})) << "at the world map a code joins at once";
}

TEST_F(LinkWorld, LinksThatAreNotInvitationsAreIgnored) {
  AddLinks();
  gm->SetLoginState(LoginState::ConnectedAnonymously);
  Load("WorldMap");
  // Capturing starts after the scene has loaded, so entries from the set-up do not enter the
  // checks.
  engine::LogCapture capture;
  for (const char* link : {"https://s.example/app?open=ABC", "https://s.example/app?join=",
                           "https://s.example/app?join", "https://s.example/app?join=ABC&x=1"})
    engine::AppLinks::Activate(link);
  EXPECT_TRUE(joined.empty());
  EXPECT_FALSE(gm->IsDeepLinkCodeWaiting());
  // Outside text reaches the log only once checked: the ignored links are counted, not quoted.
  EXPECT_EQ(capture.Count("Deep link ignored, not an invitation (30 characters)"), 1);
  // The lengths tell the links apart: the address up to "/app" has 21 characters, so "?open=ABC"
  // makes 30 and "?join=ABC&x=1" makes 34. The other two come to 27 and 26.
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "Deep link ignored, not an invitation (34 characters)"));
  // Two of the ignored links contain ABC, so finding it in an entry would mean that unchecked link
  // text was logged.
  for (const auto& e : capture.entries()) EXPECT_EQ(e.text.find("ABC"), std::string::npos) << e.text;
  engine::AppLinks::Activate("https://s.example/app?join=GOOD1");
  EXPECT_TRUE(capture.Contains("Deep link: https://s.example/app?join=GOOD1 event: join param: GOOD1"));
  // GOOD1 was joined at once at the world map, so the list is emptied before the disabled case.
  joined.clear();
  links->SetEnabled(false);
  engine::AppLinks::Activate("https://s.example/app?join=LATE");
  EXPECT_TRUE(joined.empty()) << "a disabled manager hears no links";
}

TEST_F(LinkWorld, ShareSendsTheInvitationLink) {
  engine::LogCapture capture;
  gm->Event_ShareDeepLink("XY12");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info,
                               "Share (text/plain): " + DeepLinkManager::InvitationLink("XY12")));
  capture.Clear();
  // The space makes this code invalid, and the check is that no share entry with its link appears.
  gm->Event_ShareDeepLink("bad code");
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Info, "Share (text/plain): " + DeepLinkManager::InvitationLink("bad code")));
}

}  // namespace
}  // namespace slugrace
