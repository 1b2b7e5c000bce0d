// The game-flow object: its single instance, scene changes and transitions, leaving matches,
// connection states and match events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "model/SavesDataManager.h"
#include "online/SocketServer.h"
#include "shell/GameManager.h"
#include "shell/TextBox.h"
#include "simulation/SimulationManager.h"

namespace slugrace {
namespace {

// Drives the game-flow object through a hand-stepped frame loop and checks what it leaves behind:
// the active scene, the subscribed match, the open text box and the login state. The fixture
// registers empty scenes, loads "Intro" and then creates the object, so tests start from a known
// scene. Outside services are lambdas put into gm->services; they count calls or hold the answer
// back, which lets a test look at the state between a request and its reply. Transitions, closed
// boxes and quit requests are given frames to run before their result is checked.
struct FlowWorld : ::testing::Test {
  engine::Runtime runtime;
  GameManager* gm = nullptr;
  void SetUp() override {
    for (const char* name : {"Intro", "Menu", "WorldMap", "Race", "Lobby", "Map"})
      engine::SceneManager::Register(name, [](engine::Scene) {});
    engine::SceneManager::LoadScene("Intro");
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  }
  void TearDown() override { engine::SceneManager::ClearRegistry(); }
  std::string Active() const { return engine::SceneManager::GetActiveScene().name(); }
  // Real time passes in frames of 0.02 s.
  void RunSeconds(float s) { runtime.RunFrames(static_cast<int>(s / 0.02f + 0.5f), 0.02f); }
};

// Builds a guest's match, since isPlayerHost is false; a test that needs the host sets it
// afterwards. The ID 77 is what the leave request is expected to carry.
std::shared_ptr<RaceMatch> MatchOf(MatchType type) {
  auto m = std::make_shared<RaceMatch>();
  m->matchType = type;
  m->ID = 77;
  m->isPlayerHost = false;
  return m;
}

TEST_F(FlowWorld, SecondCopyDestroysItselfAndTheFirstKeepsItsState) {
  gm->SetLoginState(LoginState::ConnectedAnonymously);
  // Held by Ref because the object destroys itself: after the frame the Ref reads as null, where a
  // plain pointer would dangle.
  engine::Ref<GameManager> second = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  runtime.Frame(0.02f);
  EXPECT_EQ(GameManager::Instance(), gm);
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(gm->CurrentLoginState(), LoginState::ConnectedAnonymously);
  engine::SceneManager::LoadScene("Menu");
  EXPECT_EQ(GameManager::Instance(), gm) << "kept across scene loads";
}

TEST_F(FlowWorld, EndTransitionDoesNothingUntilTheFirstTransitionThenAlwaysCompletes) {
  // One counter serves both EndTransition calls, so the final value of 1 also proves that the
  // callback dropped at the start did not run late.
  int done = 0;
  gm->EndTransition([&] { ++done; }, 0.0f);
  RunSeconds(2.0f);
  EXPECT_EQ(done, 0);

  gm->ChangeSceneWhitTransition("WorldMap");
  EXPECT_TRUE(gm->TransitionShown());
  // 0.4 s is 20 frames and the next 0.2 s brings it to 30, so the load has to fall between 0.4 s
  // and 0.6 s. Other tests wait 0.6 s for the map for the same reason.
  RunSeconds(0.4f);
  EXPECT_EQ(Active(), "Intro") << "the scene loads once the panel covers the screen";
  RunSeconds(0.2f);
  EXPECT_EQ(Active(), "WorldMap");
  EXPECT_EQ(gm->PrevSceneName(), "Intro");
  EXPECT_FLOAT_EQ(gm->TransitionX(), 0.0f);

  // Real time: a slowed game does not slow the panel. 0.2 + 0.3 + 0.5 = 1.0 s.
  engine::Time::SetTimeScale(0.0f);
  gm->EndTransition([&] { ++done; }, 0.3f);
  // 45 frames end at 0.9 s and ten more at 1.1 s, so the callback due at 1.0 s lies five frames
  // from either check and rounding cannot tip the result.
  RunSeconds(0.9f);
  EXPECT_EQ(done, 0);
  RunSeconds(0.2f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(gm->TransitionShown());
}

TEST_F(FlowWorld, UnsubscribeForgetsTheMatchBeforeTheAnswer) {
  int ok = 0, fail = 0;
  gm->Event_UnsuscribeMatch([&] { ++ok; }, [&] { ++fail; });
  EXPECT_EQ(ok, 1) << "without a match there is nothing to leave: the caller moves on";
  EXPECT_EQ(fail, 0);
  ok = 0;

  std::function<void()> pendingOk;
  int sentId = 0;
  gm->services.POST_LeaveMatch = [&](int id, std::function<void()> onOk, std::function<void(const HandledError<>&)>) {
    sentId = id;
    // Keeping the answer instead of calling it leaves the request open, so the checks before
    // pendingOk() see the state while the service has not replied.
    pendingOk = std::move(onOk);
  };
  gm->SetLocalMatchAndPlay(MatchOf(MatchType::Online));
  gm->Event_UnsuscribeMatch([&] { ++ok; }, [&] { ++fail; });
  EXPECT_EQ(gm->GetSubscribedMatch(), nullptr);
  // The match is already forgotten here, yet its ID was sent: it must be read before the
  // subscription is cleared.
  EXPECT_EQ(sentId, 77);
  pendingOk();
  EXPECT_EQ(ok, 1);
}

TEST_F(FlowWorld, AbortLeavesOnlyOnlineMatchesAndAlwaysReachesTheMap) {
  struct Case {
    MatchType type;
    bool failLeave;
    bool keptSubscribed;
  };
  // The failing online case shows that a refused leave request still ends on the map without a
  // match. Local and event matches send no request and stay subscribed.
  for (Case c : {Case{MatchType::Online, true, false}, Case{MatchType::Online, false, false},
                 Case{MatchType::Local, false, true}, Case{MatchType::Event, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The previous pass ended on "WorldMap"; without going back to "Race" the scene check would
    // pass even if nothing had been loaded.
    engine::SceneManager::LoadScene("Race");
    int leaves = 0;
    gm->services.POST_LeaveMatch = [&](int, std::function<void()> onOk,
                                       std::function<void(const HandledError<>&)> onFail) {
      ++leaves;
      if (c.failLeave) onFail(HandledError<>("000", "REQUEST ABORTED: POST"));
      else onOk();
    };
    gm->SetLocalMatchAndPlay(MatchOf(c.type));
    gm->AbortMatchAndReturnToWorldMap(false);
    RunSeconds(0.6f);
    EXPECT_EQ(Active(), "WorldMap");
    EXPECT_EQ(leaves, c.type == MatchType::Online ? 1 : 0);
    EXPECT_EQ(gm->GetSubscribedMatch() != nullptr, c.keptSubscribed);
  }
  gm->AbortMatchAndReturnToWorldMap(true);
  EXPECT_EQ(gm->CurrentLoginState(), LoginState::PlayingOffline);
}

TEST_F(FlowWorld, ConnectionStatesActOnceAndConnectedClosesTheLossBox) {
  int retries = 0;
  gm->services.RetryLastFailedRequest = [&] { ++retries; };
  gm->SetConnectionLost(ConnectionState::Reconnecting);
  EXPECT_TRUE(gm->WarningShown());
  gm->SetConnectionLost(ConnectionState::NotConnected);
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "CONNECTION LOST");
  EXPECT_EQ(box->currentButtons(), (std::vector<std::string>{"RETRY", "CANCEL", "RESET IN OFFLINE MODE"}));
  gm->SetConnectionLost(ConnectionState::NotConnected);
  // The pointer is compared, not the title: a second box with the same title would pass a title
  // check.
  EXPECT_EQ(gm->CurrentTextBox(), box) << "the same state twice acts once";
  gm->UI_Event_OnWarningButtonPressed();
  EXPECT_EQ(retries, 1);
  gm->SetConnectionLost(ConnectionState::Connected);
  runtime.Frame(0.02f);
  EXPECT_TRUE(TextBox::errorQueue().empty());
  EXPECT_FALSE(gm->WarningShown());
}

TEST_F(FlowWorld, MatchEventsAndViewers) {
  BCurrentStateInfo viewed;
  viewed.id_player = 5;
  gm->OnRoundViewed(viewed);
  gm->OnRoundViewed(viewed);
  // Viewers are not deduplicated: the same player reported twice is listed twice.
  EXPECT_EQ(gm->GetPlayersWhoViewed(), (std::vector<int>{5, 5}));

  for (MatchType type : {MatchType::Local, MatchType::Online}) {
    auto m = MatchOf(type);
    auto p = std::make_shared<PlayerData>();
    p->racePlayerID = 9;
    // The match shares p with the test, so a change made through the subscribed match is visible
    // in p. User 9 is matched by racePlayerID, and the player is marked as gone in the online
    // match but stays connected in the local one.
    m->players = {p};
    gm->SetLocalMatchAndPlay(m);
    BUser user;
    user.id = 9;
    gm->OnPlayerLeaveMatch(user);
    EXPECT_EQ(p->IsConnected(), type != MatchType::Online);
  }
}

TEST_F(FlowWorld, FailedSimulationShowsRaceAbortedWithPriority) {
  // The event is static and the test does not hand it gm: the object must have subscribed by
  // itself.
  SimulationManager::OnSimulationFailed.Invoke("FAIL INSTANCING SIMULATION SLUG:\nNO TRACE");
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "RACE ABORTED");
  EXPECT_EQ(box->currentButtons(), std::vector<std::string>{"BACK TO MAP"});
  EXPECT_TRUE(TextBox::IsShowingPriorityTextBox());
  box->PressButton(0);
  RunSeconds(0.6f);
  EXPECT_EQ(Active(), "WorldMap");
}

TEST_F(FlowWorld, HostIgnoresAbortedByHostAndAGuestIsSentBack) {
  auto hosted = MatchOf(MatchType::Online);
  hosted->isPlayerHost = true;
  gm->SetLocalMatchAndPlay(hosted);
  gm->HandleRaceMatchAborted();
  EXPECT_EQ(gm->CurrentTextBox(), nullptr);
  // A new match replaces the hosted one, and MatchOf makes the player a guest in it, so the same
  // call now opens the box.
  gm->SetLocalMatchAndPlay(MatchOf(MatchType::Online));
  gm->HandleRaceMatchAborted();
  ASSERT_NE(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(gm->CurrentTextBox()->message(), "Race has been aborted by host");
  gm->CurrentTextBox()->PressButton(0);
  EXPECT_EQ(gm->GetSubscribedMatch(), nullptr);
}

TEST_F(FlowWorld, QuitWaitsForTheLeaveRequestOfASubscribedMatch) {
  runtime.Frame(0.02f);  // the veto is registered at the first frame
  std::function<void()> answer;
  gm->services.POST_LeaveMatch = [&](int, std::function<void()> onOk, std::function<void(const HandledError<>&)>) {
    answer = std::move(onOk);
  };
  gm->SetLocalMatchAndPlay(MatchOf(MatchType::Online));
  engine::Application::Quit();
  runtime.Frame(0.02f);
  EXPECT_FALSE(runtime.quitRequested()) << "refused until the match is left";
  ASSERT_TRUE(answer);
  EXPECT_EQ(gm->GetSubscribedMatch(), nullptr);
  answer();
  runtime.Frame(0.02f);
  EXPECT_TRUE(runtime.quitRequested());
}

TEST_F(FlowWorld, ASceneChangePutsTheTimeScaleBackAndTheMusicFollows) {
  std::vector<float> pitches;
  gm->services.ChangeTimeScale = [&](float s) { pitches.push_back(s); };
  engine::Time::SetTimeScale(0.3f);
  gm->ChangeSceneNoTransition("Menu");
  runtime.Frame(0.02f);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  ASSERT_FALSE(pitches.empty());
  EXPECT_EQ(pitches.back(), 1.0f);
  EXPECT_EQ(gm->PrevSceneName(), "Intro");
}

TEST_F(FlowWorld, SlugSelectorGoesOnTopOfTheSceneAndAwayAgain) {
  engine::SceneManager::Register("SlugSelectionCanvasAdditive", [](engine::Scene) {});
  gm->HideSlugSelector();  // nothing loaded: nothing to unload
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
  gm->ShowSlugSelector();
  EXPECT_TRUE(gm->SlugSelectorLoaded());
  EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
  EXPECT_EQ(Active(), "Intro");
  gm->HideSlugSelector();
  runtime.Frame(0.02f);
  EXPECT_FALSE(gm->SlugSelectorLoaded());
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
}

TEST_F(FlowWorld, ADamagedSaveIsToldAtTheNextSceneChangeOnceAndNeverOverAnotherBox) {
  // The process id keeps test processes that run at the same time out of each other's folder; a
  // leftover with the same id is removed first.
  const auto dir = std::filesystem::temp_directory_path() / ("slugrace_notice_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ::setenv("SLUGRACE_DATA_DIR", dir.c_str(), 1);
  // Order matters: the variable points to the new folder, old data is dropped, the file is
  // written, then loaded. The ofstream is a temporary that closes at the end of its statement, so
  // the text is written out before LoadData reads it.
  SavesDataManager::Unload();
  std::ofstream(dir / "SaveData01.dat") << R"({"worldsData":[],"selectedSlugServerID":"5","newsToShow":[]})";
  SavesDataManager::LoadData();

  // Another box is up: the notice waits.
  gm->ShowGlobalErrorBox("UNSTABLE CONNECTION", "", {TextBoxButton("OK")}, false);
  // This change would show the notice if no box were open. The later change to "WorldMap" shows
  // it, so it was kept, not lost.
  gm->ChangeSceneNoTransition("Menu");
  runtime.Frame(0.02f);
  EXPECT_EQ(gm->CurrentTextBox()->title(), "UNSTABLE CONNECTION");
  gm->CurrentTextBox()->PressButton(0);
  runtime.Frame(0.02f);

  gm->ChangeSceneNoTransition("WorldMap");
  runtime.Frame(0.02f);
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "SAVE DATA");
  EXPECT_NE(box->message().find("SaveData01.dat.damaged"), std::string::npos) << box->message();
  box->PressButton(0);
  runtime.Frame(0.02f);
  gm->ChangeSceneNoTransition("Menu");
  runtime.Frame(0.02f);
  EXPECT_EQ(TextBox::FindOpen("SAVE DATA"), nullptr);

  SavesDataManager::Unload();
  ::unsetenv("SLUGRACE_DATA_DIR");
  std::filesystem::remove_all(dir);
}

TEST(QualityLevel, MemoryBoundaries) {
  // Each limit is tested on both sides: 1499 gives 0 and 1500 gives 1, 1999 gives 1 and 2000 gives
  // 2, so a limit belongs to the upper level.
  const std::pair<int, int> cases[] = {{1499, 0}, {1500, 1}, {1999, 1}, {2000, 2}, {8000, 2}};
  for (auto [mb, level] : cases) EXPECT_EQ(QualityLevelForMemory(mb), level) << mb;
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

TEST_F(FlowWorld, TheFirstLossOfTheServiceShowsItsBoxAndConnectedClosesOnlyThatBox) {
  // Nothing is known before the first report: a first NotConnected still shows the box.
  gm->SetConnectionLost(ConnectionState::NotConnected);
  ASSERT_NE(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(gm->CurrentTextBox()->title(), "CONNECTION LOST");
  gm->SetConnectionLost(ConnectionState::Connected);
  runtime.Frame(0.02f);
  EXPECT_TRUE(TextBox::errorQueue().empty());

  // Lost again, then the race is aborted: coming back closes nothing of the abort.
  gm->SetConnectionLost(ConnectionState::NotConnected);
  gm->HandleRaceMatchAborted();
  gm->SetConnectionLost(ConnectionState::Connected);
  runtime.Frame(0.02f);
  ASSERT_NE(TextBox::FindOpen("RACE ABORTED"), nullptr);
  EXPECT_EQ(gm->CurrentTextBox(), TextBox::FindOpen("RACE ABORTED"));
}

TEST_F(FlowWorld, GoingOfflineClosesTheEventChannel) {
  int closes = 0;
  // The channel is closed on each of the three ways into offline play tried here, even when it has
  // been closed before, so the service must accept repeated calls.
  gm->services.CloseSocket = [&] { ++closes; };
  gm->SetConnectionLost(ConnectionState::NotConnected);
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  box->PressButton(2);  // "RESET IN OFFLINE MODE"
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(gm->CurrentLoginState(), LoginState::PlayingOffline);
  gm->AbortMatchAndReturnToWorldMap(true);
  EXPECT_EQ(closes, 2);
  gm->PlayOffline();
  EXPECT_EQ(closes, 3);
}

TEST_F(FlowWorld, APendingInvitationWaitsWhileOfflineAndIsJoinedOnTheMapOnceSignedIn) {
  std::vector<std::string> joined;
  gm->services.AbortMatchAndJoininvitation = [&](const std::string& code) { joined.push_back(code); };
  gm->SetLoginState(LoginState::PlayingOffline);
  gm->SetDeepLinkCodeWaiting(true, "ABC");
  engine::SceneManager::LoadScene("WorldMap");
  EXPECT_TRUE(joined.empty());
  EXPECT_TRUE(gm->IsDeepLinkCodeWaiting());
  gm->SetLoginState(LoginState::ConnectedAnonymously);
  // Leaving the map and loading it again gives a fresh arrival, which is when the kept code is
  // looked at. One entry in joined means it was used once.
  engine::SceneManager::LoadScene("Map");
  engine::SceneManager::LoadScene("WorldMap");
  EXPECT_EQ(joined, std::vector<std::string>{"ABC"});
}

TEST_F(FlowWorld, TheChannelsEventsReachTheFlowObject) {
  BCurrentStateInfo viewed;
  viewed.id_player = 4;
  SocketServer::OnRoundViewed.Invoke(viewed);
  EXPECT_EQ(gm->GetPlayersWhoViewed(), std::vector<int>{4});
  SocketServer::OnSocketConnected.Invoke(true);
  EXPECT_TRUE(gm->SocketIsConnected());
  SocketServer::OnSocketDisconnected.Invoke("transport close");
  EXPECT_FALSE(gm->SocketIsConnected());
  SocketServer::OnMatchAbortByAdmin.Invoke("{}");
  EXPECT_EQ(TextBox::FindOpen("RACE ABORTED"), nullptr) << "no online match to abort";
  gm->SetLocalMatchAndPlay(MatchOf(MatchType::Online));
  SocketServer::OnMatchAbortByAdmin.Invoke("{}");
  EXPECT_NE(TextBox::FindOpen("RACE ABORTED"), nullptr);
  gm->gameObject()->SetActive(false);  // disabled: no longer listening
  SocketServer::OnRoundViewed.Invoke(viewed);
  // The second report of player 4 would have made the size 2, since repeated viewers are listed
  // again.
  EXPECT_EQ(gm->GetPlayersWhoViewed().size(), 1u);
}

}  // namespace
}  // namespace slugrace
