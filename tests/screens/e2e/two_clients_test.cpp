// One online match between two game clients against the stand-in service on 127.0.0.1. The
// engine's state is process-wide, so each client is a forked child with its own runtime; the
// parent passes the join code between them and compares what each played back.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/FrameInput.h"
#include "model/codec/SimulationText.h"
#include "online/OnlineTestKit.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "race/results/ResultManager.h"
#include "race/round/InputManager.h"
#include "race/round/OnlineRound.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "screens/ScreenArt.h"
#include "screens/lobby/LobbyScene.h"
#include "shell/GameManager.h"
#include "simulation/SimulationManager.h"
#include "shell/TextBox.h"
#include "tests/race/round/Strokes.h"
#include "tests/service/StandInService.h"

namespace slugrace {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A digest of what a client played back: every recorded point and the slugs on the stage.
std::string Digest(const SimulationData& d) {
  std::ostringstream s;
  s << d.enemiesRandSeed << ';' << d.recordedPoints.size() << ';';
  for (const SimulationRecord& r : d.recordedPoints) {
    s << r.simTick << ',' << r.raceEvent << ',' << r.playerID_client << ',' << (r.refID ? *r.refID : -1);
    if (r.point) s << ',' << r.point->x << ',' << r.point->y;
    s << '|';
  }
  std::ostringstream slugs;
  for (const SlugDataWithPlayerID& p : d.selectedSlugsDataWithIDs) slugs << p.playerRaceID << ':' << p.playerClientID << ',';
  return std::to_string(std::hash<std::string>{}(s.str())) + "/" + std::to_string(d.recordedPoints.size()) + "/" +
         slugs.str();
}

std::string Table(const std::vector<BRoundMetaData>& rows) {
  std::ostringstream s;
  for (const BRoundMetaData& r : rows) s << r.player_id << ':' << r.score << ':' << r.score_total << ' ';
  return s.str();
}

bool WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// One line from `fd`, or nothing once `seconds` have passed or the other end closed (`closed`).
std::optional<std::string> ReadLine(int fd, double seconds, bool* closed = nullptr) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char c;
    if (::read(fd, &c, 1) != 1) {
      if (closed) *closed = true;
      return std::nullopt;
    }
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

// One game client: signs in, creates or joins the match, sits in the lobby and plays every
// round. Writes "SCENE <name>", "ROUND <n> <digest> <table>" and finally "END" or "ERROR <why>".
class Client {
 public:
  Client(bool host, int out, int codeFd) : host_(host), out_(out), code_(codeFd) {}

  void Run() {
    engine::LogCapture log;
    const std::string why = Play();
    if (!why.empty()) {
      // What the device was doing, for the parent's failure message.
      if (RaceManager* race = Race()) WriteLine(out_, "RACE STATE " + std::to_string(static_cast<int>(race->GetRaceState())));
      for (const auto& b : shell.boxes) WriteLine(out_, "BOX " + b.title + ": " + b.message);
      if (TextBox* box = gm ? gm->CurrentTextBox() : nullptr) WriteLine(out_, "TEXTBOX " + box->title() + ": " + box->message());
      for (const auto& e : log.entries()) WriteLine(out_, "LOG " + e.text);
    }
    WriteLine(out_, why.empty() ? "END" : "ERROR " + why);
  }

 private:
  // Frames on real time so the service can answer; false once `seconds` pass.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      runtime->Frame(kDt);
      Track();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return false;
  }
  void Track() {
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    if (scene != lastScene_) WriteLine(out_, "SCENE " + scene);
    lastScene_ = scene;
  }
  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }

  std::string Play() {
    engine::Screen::SetSize(720, 1280);
    engine::Input::Main().Reset();
    engine::Random::InitState(host_ ? 11 : 12);
    renderer = engine::Renderer::CreateHeadless(720, 1280);
    if (!renderer) return "no renderer";
    std::string error;
    atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    if (!atlas) return "no art: " + error;
    ScreenArt::Use(&*atlas, renderer.get());
    runtime = std::make_unique<engine::Runtime>();
    inputHook = std::make_unique<engine::FrameInputHook>();
    RegisterLobbyScene(renderer.get());
    RegisterRaceScene({[](engine::Vector2 p) { return p; },
                       [this](RaceManager& race, drawing::InputManager&) {
                         race.hooks.reproduceRace = [this, &race](const std::vector<PlayerDataRef>&,
                                                                  const SimulationData& d, bool&) -> engine::Routine {
                           // The guest plays the uploaded text; the host's own copy of it is
                           // read back the same way, so both digests are of that text.
                           const SimulationManager* sim = race.Simulator();
                           played_ = host_ && sim ? Digest(SimulatorSerializerHelper::DecodeSimulationText(
                                                        sim->SimulationText()))
                                                  : Digest(d);
                           co_await engine::WaitForSeconds(0.3f);
                         };
                       },
                       &*atlas});
    const engine::SpriteAtlas* art = &*atlas;
    RegisterResultScene([art](ResultManager& result) { result.atlas = art; });
    for (const char* name : {"WorldMap", "Menu"}) engine::SceneManager::Register(name, [](engine::Scene) {});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    server = gm->gameObject()->AddComponent<Server>();
    server->SetShell(&shell);
    socket = gm->gameObject()->AddComponent<SocketServer>();
    socket->SetShell(&shell);

    bool connected = false;
    auto up = SocketServer::OnSocketConnected.Subscribe([&](bool u) { connected = u; });
    std::optional<BLoginUser> login;
    server->POST_LoginAnonymous(host_ ? "host" : "guest", "iv", true, [&](const BLoginUser& u) { login = u; }, nullptr);
    if (!RunUntil([&] { return login.has_value(); })) return "no login";
    socket->StartSocketServer(login->id, login->socket_server);
    if (!RunUntil([&] { return connected; })) return "no event channel";
    local = std::make_shared<PlayerData>(0, login->id, login->profile.name, login->id, 0, false);
    CurrentLocalProfile().participant = local;
    CurrentLocalProfile().signedIn = true;

    std::optional<MMatchContainer> joined;
    bool failed = false;
    auto fail = [&](const auto&) { failed = true; };
    if (host_) {
      MRound round;
      round.map_id = 102;
      server->POST_CreateRoom("Two", 10000, 2, 0, 1, {round, round}, false, false,
                              [&](const MMatchContainer& m) { joined = m; }, fail);
    } else {
      const auto code = ReadLine(code_, 20.0);
      if (!code) return "no join code";
      server->POST_JoinRoom(*code, true, [&](const MMatchContainer& m) { joined = m; }, fail);
    }
    if (!RunUntil([&] { return joined.has_value() || failed; }) || !joined) return "no match";
    if (host_) WriteLine(code_, joined->match.invite_code);
    gm->Event_SuscribeMatch(joined->match);
    if (!RunUntil([&] { return engine::FindObjectOfType<LobbyScene>() != nullptr; })) return "no lobby";
    // A person presses start once the other is seen in the lobby; the guest says when it is.
    if (!host_) WriteLine(code_, "IN LOBBY");
    if (host_) {
      if (!ReadLine(code_, 20.0)) return "the guest never reached the lobby";
      LobbyScene* lobby = engine::FindObjectOfType<LobbyScene>();
      if (!RunUntil([&] { return lobby->usersTab().size() == 2 && lobby->StartButtonShown(); })) return "guest never joined";
      lobby->UI_Event_OwnerStartMatch();
    }
    for (int round = 0; round < 2; ++round) {
      if (!RunUntil([&] {
            const auto& m = gm->GetSubscribedMatch();
            return m && m->currentRoundIndex == round && Input() && Input()->inputState == drawing::InputState::Ready;
          }))
        return "round " + std::to_string(round) + " never asked for a drawing";
      played_.clear();
      testing::DragAlong(*runtime, testing::StrokeRoute("garden_2"), 2.2f);
      WriteLine(out_, "DREW " + std::to_string(static_cast<int>(Input()->inputState)));
      if (!RunUntil([&] { return Race() && Race()->RoundEnded(); }, 30.0)) return "round " + std::to_string(round) + " never ended";
      const auto* results = gm->GetSubscribedMatch()->GetCurrentRoundResults();
      if (!results) return "no results";
      if (played_.empty()) return "nothing played back";
      WriteLine(out_, "ROUND " + std::to_string(round) + " " + played_ + " " + Table(results->playerRoundResult));
      if (const std::string why = Results(round == 1); !why.empty()) return why;
    }
    return {};
  }

  ResultManager* Result() const { return engine::FindObjectOfType<ResultManager>(); }
  // The results screen after a round: the host's next starts the second round (a guest waits
  // for it); after the last round, next shows the winner, the recap and goes back to the map.
  std::string Results(bool last) {
    // A guest may still be in its results sequence when the host starts the next round.
    if (!last && !host_) {
      if (!RunUntil([&] { return Result() != nullptr; })) return "no results screen";
      return {};
    }
    if (!RunUntil([&] { return Result() && Result()->SequenceDone(); }, 20.0)) return "no results screen";
    if (!last) {
      if (!RunUntil([&] { return Result()->NextShown(); })) return "no next button";
      Result()->NextOrExit();
      if (TextBox* box = gm->CurrentTextBox()) return "box " + box->title();
      return {};
    }
    if (!RunUntil([&] { return Result()->NextShown(); })) return "no next button after the last round";
    Result()->NextOrExit();
    if (!RunUntil([&] { return Result()->WinnerShown(); })) return "no winner screen";
    WriteLine(out_, "WINNER " + Result()->WinnerText());
    if (!RunUntil([&] { return Result()->NextShown(); })) return "no next button on the winner screen";
    Result()->NextOrExit();
    if (!RunUntil([&] { return Result()->RecapShown(); })) return "no match recap";
    if (!RunUntil([&] { return Result()->NextShown(); })) return "no next button on the recap";
    Result()->NextOrExit();
    if (!RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "WorldMap"; })) return "never left the match";
    return {};
  }

  bool host_;
  int out_, code_;
  std::string lastScene_, played_;
  testing::RecordingShell shell;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::FrameInputHook> inputHook;
  GameManager* gm = nullptr;
  Server* server = nullptr;
  SocketServer* socket = nullptr;
  PlayerDataRef local;
};


// A forked client; whatever path the test leaves by, the child is stopped and reaped.
struct Child {
  pid_t pid = -1;
  int out = -1;
  std::vector<std::string> lines;
  void Stop() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (out >= 0) ::close(out);
    out = -1;
  }
  ~Child() { Stop(); }
};

TEST(TwoClients, PlayAWholeMatchAgainstTheStandInService) {
  testing::StandInService service;
  const std::string why = service.Start();
  ASSERT_TRUE(why.empty()) << why;  // a missing node or npm package fails here
  setenv(Server::kBasePathEnvironment, service.api().c_str(), 1);
  int code[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, code), 0);
  Child clients[2];
  for (int i = 0; i < 2; ++i) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(out[0]);
      Client(i == 0, out[1], code[i]).Run();
      ::_exit(0);
    }
    ::close(out[1]);
    clients[i].pid = pid;
    clients[i].out = out[0];
  }
  // Reads each child's lines until both end, within a bounded time; then stops them whatever happened.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  bool ended[2] = {false, false};
  while (!(ended[0] && ended[1]) && std::chrono::steady_clock::now() < deadline) {
    for (int i = 0; i < 2; ++i) {
      if (ended[i]) continue;
      bool closed = false;
      if (auto line = ReadLine(clients[i].out, 0.05, &closed)) {
        clients[i].lines.push_back(*line);
        ended[i] = line->rfind("END", 0) == 0 || line->rfind("ERROR", 0) == 0;
      } else if (closed) {
        clients[i].lines.push_back("ERROR the client died");
        ended[i] = true;
      }
    }
  }
  for (Child& c : clients) c.Stop();
  ::close(code[0]);
  ::close(code[1]);
  unsetenv(Server::kBasePathEnvironment);
  auto dump = [&](int i) {
    std::string s;
    for (const auto& l : clients[i].lines) s += "  " + l + "\n";
    return s;
  };
  auto rounds = [&](int i) {
    std::vector<std::string> r;
    for (const auto& l : clients[i].lines)
      if (l.rfind("ROUND", 0) == 0) r.push_back(l);
    return r;
  };
  ASSERT_TRUE(ended[0] && ended[1]) << "host:\n" << dump(0) << "guest:\n" << dump(1);
  EXPECT_EQ(clients[0].lines.back(), "END") << dump(0);
  EXPECT_EQ(clients[1].lines.back(), "END") << dump(1);
  const auto host = rounds(0), guest = rounds(1);
  ASSERT_GE(host.size(), 1u) << dump(0);
  EXPECT_EQ(host, guest) << "both devices play back the same race and show the same table";
  EXPECT_EQ(host.size(), 2u) << "the second round is played";
  for (const std::string& r : host) EXPECT_NE(r.find(" 7:"), std::string::npos) << "a row per player: " << r;
  std::string winner[2];
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> scenes;
    for (const auto& l : clients[i].lines) {
      if (l.rfind("SCENE ", 0) == 0) scenes.push_back(l.substr(6));
      if (l.rfind("WINNER ", 0) == 0) winner[i] = l.substr(7);
    }
    const std::vector<std::string> expected = {"Untitled", "Lobby", "Race", "Result", "Race", "Result", "WorldMap"};
    EXPECT_EQ(scenes, expected) << dump(i);
  }
  EXPECT_FALSE(winner[0].empty()) << dump(0);
  EXPECT_EQ(winner[0], winner[1]) << "both show the same winner";
}

}  // namespace
}  // namespace slugrace
