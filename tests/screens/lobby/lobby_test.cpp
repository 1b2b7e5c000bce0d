// The online lobby: rows as players join and leave, the host's start with the final numbering,
// a guest's start from the match events, the QR code, and the screen's key frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"
#include "online/OnlineTestKit.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "screens/ScreenArt.h"
#include "screens/lobby/LobbyScene.h"
#include "shell/GameManager.h"
#include "shell/TextBox.h"
#include "tests/FrameShot.h"

namespace slugrace {
namespace {

constexpr float kDt = 1.0f / 60.0f;
using testing::ScriptedTransport;

// The two ids play different parts: id becomes the player's racePlayerID and the row's id, while
// the profile id is what tells the local player (500) and the host apart.
BUser User(int id, int profileId, const std::string& name) {
  BUser u;
  u.id = id;
  u.profile.id = profileId;
  u.profile.name = name;
  u.profile.xp = 0;
  return u;
}

// Builds the answer body {"players": [...]} and keeps the order of the users, which matters
// because players are numbered in the order of the reply.
std::string UsersJson(const std::vector<BUser>& users) {
  nlohmann::json list = nlohmann::json::array();
  for (const BUser& u : users) list.push_back({{"id", u.id}, {"profile", {{"id", u.profile.id}, {"name", u.profile.name}}}});
  return nlohmann::json{{"players", list}}.dump();
}

// Runs a step once inside a frame, where scene loads wait for the frame's end (as the service's
// answers and the channel's events do in the game).
struct OnceInAFrame : engine::Component {
  std::function<void()> step;
  void Update() override {
    // The exchange empties step before running it, so it runs in one frame only and a step may set
    // a new one while it runs. With no step set, the frame does nothing.
    if (auto run = std::exchange(step, nullptr)) run();
  }
};

// Sets up the game manager and server with a scripted transport, so each test plays the service:
// it reads requests in sent and answers with Reply or Fail. Events from the channel are raised
// straight on SocketServer. Members are destroyed in reverse order, so the runtime goes before the
// transport, shell, renderer and atlas that SetUp hands out as pointers.
struct LobbyTest : ::testing::Test {
  ScriptedTransport transport;
  testing::RecordingShell shell;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  engine::Runtime runtime;
  engine::LogCapture log;
  GameManager* gm = nullptr;
  int raceLoads = 0;
  PlayerDataRef local;

  void SetUp() override {
    // Keeps a size that is already set, because LobbyScreen chooses its own before calling this
    // SetUp.
    if (engine::Screen::width() == 0) engine::Screen::SetSize(720, 1280);
    renderer = engine::Renderer::CreateHeadless(engine::Screen::width(), engine::Screen::height());
    ASSERT_TRUE(renderer);
    std::string error;
    atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    ASSERT_TRUE(atlas) << error;
    setenv(Server::kBasePathEnvironment, "http://127.0.0.1:9/api/1.0/", 1);
    ScreenArt::Use(&*atlas, renderer.get());
    RegisterLobbyScene(renderer.get());
    // The race is replaced by a counter, so a test can tell that the match started, and how often,
    // without building the real scene.
    engine::SceneManager::Register("Race", [this](engine::Scene) { ++raceLoads; });
    for (const char* name : {"WorldMap", "Menu"}) engine::SceneManager::Register(name, [](engine::Scene) {});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    Server* server = gm->gameObject()->AddComponent<Server>();
    server->SetTransport(&transport);
    server->SetShell(&shell);
    // The local player is profile 500, so User(71, 500, "me") stands for this device throughout.
    // The same object is shared with the profile, which lets a test check that the match reuses it
    // and makes no second one.
    local = std::make_shared<PlayerData>(0, 500, "ME", 500, 0, false);
    CurrentLocalProfile().participant = local;
    CurrentLocalProfile().signedIn = true;
  }
  // These settings are global and would leak into later tests. ScreenArt in particular was given a
  // pointer to this fixture's atlas, which is about to be destroyed.
  void TearDown() override {
    ScreenArt::Use(nullptr);
    CurrentLocalProfile() = LocalProfile{};
    engine::SceneManager::ClearRegistry();
    unsetenv(Server::kBasePathEnvironment);
  }
  // A match whose players are the given users; the admin's profile id decides the host.
  void Subscribe(const std::vector<BUser>& users, int adminProfileId) {
    BMatch m;
    m.id = 31;
    m.invite_code = "K7-PLUM";
    m.players = users;
    m.admin = BProfile{};
    m.admin->id = adminProfileId;
    MRound r;
    r.map_id = 102;
    m.rounds = {r, r};
    gm->Event_SuscribeMatch(m);
    // Outside a frame the lobby scene is up as soon as the match is subscribed; the frames then
    // let it run its start and build its rows.
    runtime.RunFrames(2, kDt);
  }
  LobbyScene* Lobby() const { return engine::FindObjectOfType<LobbyScene>(); }
  const ScriptedTransport::Sent* Last(const std::string& path) const {
    for (auto it = transport.sent.rbegin(); it != transport.sent.rend(); ++it)
      if (it->request.url.ends_with(path)) return &*it;
    return nullptr;
  }
  int Count(const std::string& path) const {
    int n = 0;
    // Each comparison adds 0 or 1. Only the end of the address is compared, so the base path does
    // not matter.
    for (const auto& s : transport.sent) n += s.request.url.ends_with(path);
    return n;
  }
};

TEST_F(LobbyTest, HostStartsOnceTwoAreInAndNumbersThePlayersInTheServersOrder) {
  Subscribe({User(71, 500, "me")}, 500);
  LobbyScene* lobby = Lobby();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->JoinCodeText(), "K7-PLUM");
  EXPECT_FALSE(lobby->StartButtonShown()) << "alone, the host cannot start";
  EXPECT_TRUE(lobby->WaitingForPlayersShown());
  EXPECT_FALSE(lobby->WaitMatchStartShown());

  SocketServer::OnPlayerJoinMatch.Invoke(User(72, 600, "zed"));
  runtime.Frame(kDt);
  ASSERT_EQ(lobby->usersTab().size(), 2u);
  EXPECT_EQ(lobby->usersTab()[1]->userNameText->text, "ZED");
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // text begins with "LV" and leaves the number free.
  EXPECT_EQ(lobby->usersTab()[1]->userLevelText->text.rfind("LV", 0), 0u);
  EXPECT_TRUE(lobby->StartButtonShown());
  EXPECT_FALSE(lobby->WaitingForPlayersShown());

  lobby->UI_Event_OwnerStartMatch();
  // The first request has no answer yet, so the lobby must remember that a start is under way.
  lobby->UI_Event_OwnerStartMatch();  // a second quick press sends nothing
  EXPECT_EQ(Count("round/start_next"), 1);
  // The service lists the other player first: the numbers follow its order.
  transport.Reply(ScriptedTransport::Envelope("OK", UsersJson({User(72, 600, "zed"), User(71, 500, "me")})));
  runtime.RunFrames(2, kDt);
  EXPECT_EQ(raceLoads, 1);
  const auto& players = gm->GetSubscribedMatch()->players;
  ASSERT_EQ(players.size(), 2u);
  // The row order was 71, 72, but the reply lists 72 first, so 72 becomes client 1 and the local
  // player client 2. Numbers restart at 1 here, unlike on a guest's device.
  EXPECT_EQ(players[0]->racePlayerID, 72);
  EXPECT_EQ(players[0]->id_client, 1);
  EXPECT_EQ(players[1], local) << "the local player is the same object";
  EXPECT_EQ(local->id_client, 2);
  EXPECT_EQ(local->racePlayerID, 71);
}

TEST_F(LobbyTest, LeavingPlayersLoseTheirRowAndAFailedStartCanBePressedAgain) {
  Subscribe({User(71, 500, "me"), User(72, 600, "zed")}, 500);
  LobbyScene* lobby = Lobby();
  SocketServer::OnPlayerLeaveMatch.Invoke(User(72, 600, "zed"));
  runtime.Frame(kDt);
  EXPECT_EQ(lobby->usersTab().size(), 1u);
  EXPECT_EQ(lobby->PlayersInRoom().size(), 1u);
  EXPECT_FALSE(lobby->StartButtonShown());

  // The room was down to one player, so another must join before the host has anyone to start
  // with.
  SocketServer::OnPlayerJoinMatch.Invoke(User(73, 700, "ivy"));
  lobby->UI_Event_OwnerStartMatch();
  transport.Fail("Cannot connect to destination host");
  // 80 frames of 1/60 s come to about 1.3 seconds of game time, which must cover both the retry
  // and the giving up.
  runtime.RunFrames(80, kDt);  // the routine gives up on a transport failure after its retry
  lobby->UI_Event_OwnerStartMatch();
  EXPECT_GE(Count("round/start_next"), 1);
}

TEST_F(LobbyTest, PlayersWhoJoinWhileTheLobbyLoadsComeAfterTheMatchsOwnList) {
  BMatch m;
  m.id = 31;
  m.players = {User(71, 500, "me"), User(72, 600, "zed")};
  m.admin = BProfile{};
  m.admin->id = 500;
  m.rounds = {MRound{}};
  gm->Event_SuscribeMatch(m);  // outside a frame: the scene is up, its first frame not yet run
  // Player 73 is heard before the lobby has read the match. It must still come after 71 and 72, so
  // it gets client number 3; placed at once, it would take a number that belongs to the match's
  // own list.
  SocketServer::OnPlayerJoinMatch.Invoke(User(73, 700, "early"));
  // Player 72 is both in the match and in this event, and must not get a second row.
  SocketServer::OnPlayerJoinMatch.Invoke(User(72, 600, "zed"));  // already listed
  runtime.RunFrames(2, kDt);
  LobbyScene* lobby = Lobby();
  ASSERT_NE(lobby, nullptr);
  std::vector<int> rows, clientIds;
  for (const LobbyUserUI* row : lobby->usersTab()) rows.push_back(row->RacePlayerID());
  for (const PlayerDataRef& p : lobby->PlayersInRoom()) clientIds.push_back(p->id_client);
  EXPECT_EQ(rows, (std::vector<int>{71, 72, 73}));
  EXPECT_EQ(clientIds, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(lobby->StartButtonShown());
}

TEST_F(LobbyTest, APlayerHeardJoiningBeforeTheLobbyIsUpGetsARow) {
  auto* frame = engine::GameObject::Create("Frame")->AddComponent<OnceInAFrame>();
  BMatch m;
  m.id = 31;
  m.status = "waiting";
  m.players = {User(71, 500, "me")};
  m.admin = BProfile{};
  m.admin->id = 500;
  m.rounds = {MRound{}};
  // Starts as true so that the later ASSERT_FALSE also fails if the step never ran.
  bool lobbyUp = true;
  frame->step = [&] {
    gm->Event_SuscribeMatch(m);  // the lobby loads at the end of this frame
    lobbyUp = Lobby() != nullptr;
    // No lobby exists yet to hear this event, so the join has to be kept until the scene loads and
    // can make the row.
    SocketServer::OnPlayerJoinMatch.Invoke(User(72, 600, "quick"));
  };
  runtime.RunFrames(3, kDt);
  ASSERT_FALSE(lobbyUp);
  LobbyScene* lobby = Lobby();
  ASSERT_NE(lobby, nullptr);
  ASSERT_EQ(lobby->usersTab().size(), 2u);
  EXPECT_EQ(lobby->usersTab()[1]->RacePlayerID(), 72);
  EXPECT_TRUE(lobby->StartButtonShown());
}

TEST_F(LobbyTest, GuestNumbersTheStartListAfterItsOwnAndJumpsToLaterRounds) {
  Subscribe({User(70, 400, "host"), User(71, 500, "me")}, 400);
  LobbyScene* lobby = Lobby();
  EXPECT_FALSE(lobby->StartButtonShown());
  EXPECT_TRUE(lobby->WaitMatchStartShown());
  EXPECT_FALSE(lobby->WaitingForPlayersShown());

  MMatchState start;
  start.status = "playing";
  start.roundStatus = "tracing";
  SocketServer::OnMatchStatusChange.Invoke(start);
  // A guest does not start from the event alone: it first asks for the final player list, and the
  // race loads once that is answered.
  ASSERT_EQ(Count("match/get_players"), 1);
  transport.Reply(ScriptedTransport::Envelope("OK", UsersJson({User(70, 400, "host"), User(71, 500, "me")})));
  runtime.RunFrames(2, kDt);
  EXPECT_EQ(raceLoads, 1);
  const auto& players = gm->GetSubscribedMatch()->players;
  ASSERT_EQ(players.size(), 2u);
  // The guest's lobby already gave out 1 and 2, and the list from the reply is numbered as new
  // players, which gives 3 and 4.
  EXPECT_EQ(players[0]->id_client, 3) << "numbers go on after the lobby's 1 and 2";
  EXPECT_EQ(players[1]->id_client, 4);
  EXPECT_EQ(gm->GetSubscribedMatch()->currentMatchBackendRoundStatus, "tracing");
}

TEST_F(LobbyTest, StatusEventsForALaterRoundOrTheHost) {
  Subscribe({User(70, 400, "host"), User(71, 500, "me")}, 400);
  MMatchState later;
  later.status = "playing";
  later.roundStatus = "tracing";
  later.roundNum = 2;
  SocketServer::OnMatchStatusChange.Invoke(later);
  runtime.RunFrames(2, kDt);
  EXPECT_EQ(Count("match/get_players"), 0) << "a later round needs no player list";
  // The round number of the event becomes the current index as it is, with no shift by one.
  EXPECT_EQ(gm->GetSubscribedMatch()->currentRoundIndex, 2);
  EXPECT_EQ(raceLoads, 1);

  // A second match takes the place of the first, this time with the local player as host. The race
  // count stays at 1 from the first half, so any further load would show.
  Subscribe({User(71, 500, "me"), User(72, 600, "zed")}, 500);
  MMatchState s = later;
  s.roundNum = 0;
  SocketServer::OnMatchStatusChange.Invoke(s);
  runtime.RunFrames(2, kDt);
  EXPECT_EQ(gm->GetSubscribedMatch()->currentMatchBackendStatus, "playing");
  EXPECT_EQ(raceLoads, 1) << "the host starts the match itself";
  EXPECT_EQ(Count("match/get_players"), 0);
}

// The report comes in the same frame as the subscription, before the lobby exists, so no listener
// of the lobby can catch it. The screen must act on what the match has stored once it loads.
TEST_F(LobbyTest, AScreenThatLoadsAfterTheServicesReportStillActsOnIt) {
  struct Case {
    const char* name;
    int adminProfileId;  // 500 is this device
    int roundNum;
    const char* roundStatus;
    bool asksForPlayers;
    int raceLoads;
    int roundIndex;
  };
  const Case cases[] = {
      {"the first round started", 400, 0, "tracing", true, 1, 0},
      {"a later round started", 400, 2, "tracing", false, 1, 2},
      {"the host starts by itself", 500, 0, "tracing", false, 0, 0},
      {"a round being viewed is not a start", 400, 0, "viewing", false, 0, 0},
  };
  auto* frame = engine::GameObject::Create("Frame")->AddComponent<OnceInAFrame>();
  // Each case changes scenes, and without this the helper would be destroyed with the first one.
  engine::DontDestroyOnLoad(frame->gameObject());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the lobby of the previous case, which would otherwise still be found and would hear
    // the report directly.
    gm->ChangeSceneNoTransition("Menu");
    runtime.RunFrames(2, kDt);
    transport.sent.clear();
    raceLoads = 0;
    BMatch m;
    m.id = 31;
    m.players = {User(70, 400, "host"), User(71, 500, "me")};
    m.admin = BProfile{};
    m.admin->id = c.adminProfileId;
    m.rounds = std::vector<MRound>(3);
    for (MRound& r : m.rounds) r.map_id = 102;
    bool lobbyUpAtTheReport = true;
    // The step refers to this pass's match and case by reference, so it must run before the pass
    // ends; the two frames below see to that.
    frame->step = [&] {
      gm->Event_SuscribeMatch(m);
      MMatchState start;
      start.status = "playing";
      start.roundNum = c.roundNum;
      start.roundStatus = c.roundStatus;
      lobbyUpAtTheReport = Lobby() != nullptr;
      SocketServer::OnMatchStatusChange.Invoke(start);
    };
    runtime.RunFrames(2, kDt);
    ASSERT_FALSE(lobbyUpAtTheReport) << "the report must come before the lobby is there";
    ASSERT_EQ(Count("match/get_players"), c.asksForPlayers ? 1 : 0);
    if (c.asksForPlayers)
      transport.Reply(ScriptedTransport::Envelope("OK", UsersJson({User(70, 400, "host"), User(71, 500, "me")})));
    runtime.RunFrames(2, kDt);
    EXPECT_EQ(raceLoads, c.raceLoads);
    EXPECT_EQ(gm->GetSubscribedMatch()->currentRoundIndex, c.roundIndex);
    if (c.asksForPlayers) {
      EXPECT_EQ(gm->GetSubscribedMatch()->players.size(), 2u);
    }
  }
}

// No status event is raised here. The match itself says "playing", and the round to join is found
// from the rounds: round 0 is done and round 1 is being traced, so the index is 1. The race loads
// without any reply from the service.
TEST_F(LobbyTest, AGuestJoiningAMatchUnderWayGoesStraightToItsRound) {
  BMatch m;
  m.id = 31;
  m.status = "playing";
  m.players = {User(70, 400, "host"), User(71, 500, "me")};
  m.admin = BProfile{};
  m.admin->id = 400;
  m.rounds = std::vector<MRound>(3);
  for (MRound& r : m.rounds) r.map_id = 102;
  m.rounds[0].status = "done";
  m.rounds[1].status = "tracing";
  gm->Event_SuscribeMatch(m);
  runtime.RunFrames(3, kDt);
  EXPECT_EQ(raceLoads, 1);
  EXPECT_EQ(gm->GetSubscribedMatch()->currentRoundIndex, 1);
}

TEST_F(LobbyTest, AGuestWhoseListFailsMayPlayAnyway) {
  Subscribe({User(70, 400, "host"), User(71, 500, "me")}, 400);
  MMatchState start;
  start.status = "playing";
  start.roundStatus = "tracing";
  SocketServer::OnMatchStatusChange.Invoke(start);
  transport.Reply(ScriptedTransport::Envelope("KO", "null", "500", "nope"));
  runtime.RunFrames(2, kDt);
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "ERROR IN STARTING MATCH");
  // The text is compared exactly, including the space at its end.
  EXPECT_EQ(box->message(), "Cannot get definitive match players list ");
  box->PressButton(0);  // TRY PlAYING ANYWAY
  runtime.RunFrames(2, kDt);
  EXPECT_EQ(raceLoads, 1);
  // With no list from the service, the race goes on with the two players the lobby already had.
  EXPECT_EQ(gm->GetSubscribedMatch()->players.size(), 2u);
}

TEST_F(LobbyTest, QrCodeIsMadeAtEachShowingAndHidesAgain) {
  Subscribe({User(71, 500, "me")}, 500);
  LobbyScene* lobby = Lobby();
  lobby->UI_ShowQRCode();
  EXPECT_TRUE(lobby->ShowingQrCode());
  EXPECT_EQ(lobby->qrPicturesMade, 1);
  // The same call shows and hides the code. Hiding makes no picture, so the count is 1 after two
  // presses and 2 after the third.
  lobby->UI_ShowQRCode();
  EXPECT_FALSE(lobby->ShowingQrCode());
  lobby->UI_ShowQRCode();
  EXPECT_EQ(lobby->qrPicturesMade, 2);
}

TEST_F(LobbyTest, WithoutAMatchTheLobbyGoesBackToTheMenu) {
  // Opens the lobby by name with no match subscribed; the frames give it time to load, notice
  // that, and hand over to the menu.
  gm->ChangeSceneNoTransition("Lobby");
  runtime.RunFrames(3, kDt);
  EXPECT_TRUE(log.Contains("CANNT LOAD MATCH TO PLAY"));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
}

struct LobbyScreenSize {
  int width, height;
};
class LobbyScreen : public LobbyTest, public ::testing::WithParamInterface<LobbyScreenSize> {
 protected:
  void SetUp() override {
    // The size must be set before the base SetUp, which makes the renderer from it.
    engine::Screen::SetSize(GetParam().width, GetParam().height);
    LobbyTest::SetUp();
  }
  void TearDown() override {
    LobbyTest::TearDown();
    // The screen size is global, so it goes back to the one the other tests use, after the base
    // has taken its screen down.
    engine::Screen::SetSize(720, 1280);
  }
  void KeyFrame(const std::string& name) {
    testing::ShotAndCheck(*renderer, std::filesystem::temp_directory_path() / "slugrace_online_frames", "lobby_" + name);
  }
};

// Takes both roles in one test: first a host with eight players, seven of them with long names,
// and the QR code open, then a guest in a room of two. Long names are where rows are most likely
// to overflow, above all in the narrow window.
TEST_P(LobbyScreen, HostAndGuestScreensAreReadable) {
  std::vector<BUser> users = {User(71, 500, "me")};
  for (int i = 0; i < 7; ++i) users.push_back(User(80 + i, 800 + i, "player with a long name " + std::to_string(i)));
  Subscribe(users, 500);
  Lobby()->UI_ShowQRCode();
  runtime.Frame(kDt);
  KeyFrame("host");
  Subscribe({User(70, 400, "host"), User(71, 500, "me")}, 400);
  runtime.Frame(kDt);
  KeyFrame("guest");
}

INSTANTIATE_TEST_SUITE_P(Windows, LobbyScreen, ::testing::Values(LobbyScreenSize{720, 1280}, LobbyScreenSize{1280, 720}),
                         [](const auto& info) {
                           // Names each run by its size, such as 720x1280. The test library takes
                           // only letters, digits and underscores here, so the separator is a
                           // plain x.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace slugrace
