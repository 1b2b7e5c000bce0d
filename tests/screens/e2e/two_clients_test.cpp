// Online matches between game clients against the stand-in service on 127.0.0.1: a whole match,
// a guest whose device dies before or after it sent its trace, and a host who leaves. The
// engine's state is process-wide, so each client is a forked child with its own runtime; the
// parent passes the join code between them, kills a dropping guest, and compares what each
// device played back.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
#include "engine/platform/StoredSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/FrameInput.h"
#include "model/SavesDataManager.h"
#include "model/codec/SimulationText.h"
#include "online/Server.h"
#include "online/ServiceConfig.h"
#include "online/SocketServer.h"
#include "race/results/ResultManager.h"
#include "race/round/InputManager.h"
#include "race/round/OnlineRound.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "race/round/TracingWaitUI.h"
#include "race/stage/StageOverlay.h"
#include "race/widgets/PlayerRows.h"
#include "screens/ScreenArt.h"
#include "screens/lobby/LobbyScene.h"
#include "shell/GameManager.h"
#include "shell/ShellStartUp.h"
#include "simulation/SimulationManager.h"
#include "shell/TextBox.h"
#include "tests/race/round/Strokes.h"
#include "tests/service/StandInService.h"
#include "tests/shell/LoginWorld.h"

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
// A line cut by the time limit is kept in `pending` for the next call.
std::optional<std::string> ReadLine(int fd, double seconds, bool* closed = nullptr, std::string* pending = nullptr) {
  std::string own;
  std::string& line = pending ? *pending : own;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char c;
    if (::read(fd, &c, 1) != 1) {
      if (closed) *closed = true;
      return std::nullopt;
    }
    if (c == '\n') return std::exchange(line, std::string());
    line += c;
  }
  return std::nullopt;
}

// What one run of the match does beyond playing it through.
enum class Twist {
  None,
  GuestDropsBeforeItsTrace,  // the last guest's process is killed as it is asked to draw
  GuestDropsAfterItsTrace,   // ... once its trace is sent
  HostAborts,                // the host leaves from the stage's back button
};

struct Scenario {
  const char* name;
  int clients;  // the host and its guests
  int rounds;
  Twist twist;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

std::string FramesDir() {
  const auto dir = std::filesystem::temp_directory_path() / "slugrace_online_frames";
  std::filesystem::create_directories(dir);
  return dir.string();
}

// One game client: signs in through the game's own login, creates or joins the match, sits in
// the lobby and plays every round with the stage's real playback. Reads the join code (guests)
// or "GO" (host) from `in`; writes "SCENE <name>", "CODE <code>", "IN LOBBY", "ASKED <n>",
// "SENT <n>", "ROUND <n> <digest> <table>", "BOX <title>: <message>" and finally "END" or
// "ERROR <why>".
class Client {
 public:
  Client(int index, const Scenario& scenario, int out, int in, std::string dataDir)
      : index_(index), host_(index == 0), scenario_(scenario), out_(out), in_(in), dataDir_(std::move(dataDir)) {}

  void Run() {
    engine::LogCapture log;
    const std::string why = Play();
    if (!why.empty()) {
      // What the device was doing, for the parent's failure message.
      if (RaceManager* race = Race()) WriteLine(out_, "RACE STATE " + std::to_string(static_cast<int>(race->GetRaceState())));
      if (drawing::InputManager* input = Input())
        WriteLine(out_, "INPUT STATE " + std::to_string(static_cast<int>(input->inputState)) +
                            (input->tutorialShown ? " TUTORIAL" : ""));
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
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void Track() {
    // The stage's arrival list: what the playback showed of the race's finish.
    if (const StageOverlay* stage = engine::FindObjectOfType<StageOverlay>())
      arrived_ = std::max(arrived_, stage->arrivals.size());
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    if (scene != lastScene_) WriteLine(out_, "SCENE " + scene);
    lastScene_ = scene;
  }
  void Snapshot(const std::string& name) {
    engine::DrawFrame(*renderer);
    std::string error;
    renderer->SavePNG(FramesDir() + "/e2e_" + name + ".png", &error);
  }
  RaceManager* Race() const { return engine::FindObjectOfType<RaceManager>(); }
  drawing::InputManager* Input() const { return engine::FindObjectOfType<drawing::InputManager>(); }
  TracingWaitUI* Waiting() const { return engine::FindObjectOfType<TracingWaitUI>(); }
  bool Victim() const { return scenario_.twist != Twist::None && scenario_.twist != Twist::HostAborts &&
                               index_ == scenario_.clients - 1; }

  std::string Play() {
    engine::Screen::SetSize(720, 1280);
    engine::Input::Main().Reset();
    engine::Random::InitState(20 + index_);
    // Each device keeps its own save and settings.
    setenv("SLUGRACE_DATA_DIR", dataDir_.c_str(), 1);
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
    renderer = engine::Renderer::CreateHeadless(720, 1280);
    if (!renderer) return "no renderer";
    std::string error;
    atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    if (!atlas) return "no art: " + error;
    ScreenArt::Use(&*atlas, renderer.get());
    runtime = std::make_unique<engine::Runtime>();
    inputHook = std::make_unique<engine::FrameInputHook>();
    RegisterLobbyScene(renderer.get());
    // The game's own race and results scenes; the playback is the stage's, watched on its way in.
    RegisterPlayScenes(&*atlas, renderer.get(), [this](RaceManager& race) {
      auto real = race.hooks.reproduceRace;
      race.hooks.reproduceRace = [this, real](const std::vector<PlayerDataRef>& players, const SimulationData& d,
                                              bool& died) -> engine::Routine {
        played_ = Digest(d);
        engine::Routine stage = real(players, d, died);
        co_await stage;
      };
      // The host may go on without a latecomer after a second rather than ten.
      if (TracingWaitUI* waiting = Waiting()) waiting->forceButtonDelay = 1.0f;
    });
    for (const char* name : {"WorldMap", "Menu"}) engine::SceneManager::Register(name, [](engine::Scene) {});

    // The game's sign-in: the platform's anonymous account, the service's login with the
    // application token, the profile and the match event channel.
    engine::GameObject* flow = engine::GameObject::Create("GameManager");
    gm = flow->AddComponent<GameManager>();
    auth.playerId = "device-" + std::to_string(index_);
    ShellOptions options;
    options.atlas = &*atlas;
    options.auth = &auth;
    options.platform = &platform;
    const ShellParts parts = BuildShell(*flow, options);
    server = parts.server;
    std::optional<LoginState> signedIn;
    auto loginSub = GameManager::OnLoginCompleted.Subscribe([&](LoginState s) { signedIn = s; });
    gm->Login();
    if (!RunUntil([&] { return signedIn.has_value() || gm->CurrentTextBox(); })) return "the login never ended";
    if (signedIn != LoginState::ConnectedAnonymously) return "not signed in";
    if (!CurrentLocalProfile().participant) return "signed in without a local player";

    std::optional<MMatchContainer> joined;
    bool failed = false;
    auto fail = [&](const auto&) { failed = true; };
    if (host_) {
      std::vector<MRound> rounds(static_cast<std::size_t>(scenario_.rounds));
      for (MRound& r : rounds) r.map_id = 102;
      server->POST_CreateRoom("E2E", 10000, scenario_.clients, 0, 1, rounds, false, false,
                              [&](const MMatchContainer& m) { joined = m; }, fail);
    } else {
      const auto code = ReadLine(in_, 30.0);
      if (!code) return "no join code";
      server->POST_JoinRoom(*code, true, [&](const MMatchContainer& m) { joined = m; }, fail);
    }
    if (!RunUntil([&] { return joined.has_value() || failed; }) || !joined) return "no match";
    if (host_) WriteLine(out_, "CODE " + joined->match.invite_code);
    gm->Event_SuscribeMatch(joined->match);
    if (!RunUntil([&] { return engine::FindObjectOfType<LobbyScene>() != nullptr; })) return "no lobby";
    if (!host_) WriteLine(out_, "IN LOBBY");
    if (host_) {
      // A person presses start once everyone is seen in the lobby; the parent says when.
      if (!ReadLine(in_, 30.0)) return "the guests never reached the lobby";
      LobbyScene* lobby = engine::FindObjectOfType<LobbyScene>();
      const std::size_t everyone = static_cast<std::size_t>(scenario_.clients);
      if (!RunUntil([&] { return lobby->usersTab().size() == everyone && lobby->StartButtonShown(); }))
        return "the guests never showed in the lobby";
      Snapshot("lobby_" + std::string(scenario_.name));
      lobby->UI_Event_OwnerStartMatch();
    }
    for (int round = 0; round < scenario_.rounds; ++round) {
      if (!RunUntil([&] {
            const auto& m = gm->GetSubscribedMatch();
            // A new player is shown the tutorial first, and closes it.
            if (Input() && Input()->tutorialShown) Input()->UI_Event_CloseTutorial();
            return m && m->currentRoundIndex == round && Input() && !Input()->tutorialShown &&
                   Input()->inputState == drawing::InputState::Ready;
          }))
        return "round " + std::to_string(round) + " never asked for a drawing";
      WriteLine(out_, "ASKED " + std::to_string(round));
      if (Victim() && scenario_.twist == Twist::GuestDropsBeforeItsTrace) return Linger();
      played_.clear();
      arrived_ = 0;
      // The finger goes where the race camera shows the road.
      testing::DragAlong(*runtime, testing::StrokeRoute("garden_2"), 2.2f, [](engine::Vector2 world) {
        engine::CameraComponent* camera = engine::CameraComponent::main();
        if (!camera) return world;
        camera->SyncFromTransform();
        return camera->camera.WorldToScreen(world);
      });
      if (!RunUntil([&] { return Race() && Race()->GetRaceState() >= RaceState::RecivingTraces; }))
        return "round " + std::to_string(round) + ": the trace never went";
      WriteLine(out_, "SENT " + std::to_string(round));
      if (Victim()) return Linger();
      if (host_ && scenario_.twist == Twist::GuestDropsBeforeItsTrace) {
        if (const std::string why = GoOnWithoutTheLatecomer(); !why.empty()) return why;
      }
      if (host_ && scenario_.twist == Twist::HostAborts) return AbortFromTheStage();
      if (!RunUntil([&] { return (Race() && Race()->RoundEnded()) || gm->CurrentTextBox(); }, 60.0))
        return "round " + std::to_string(round) + " never ended";
      if (TextBox* box = gm->CurrentTextBox()) return Told(*box);
      const auto* results = gm->GetSubscribedMatch()->GetCurrentRoundResults();
      if (!results) return "no results";
      if (played_.empty()) return "nothing played back";
      if (arrived_ == 0) return "the stage showed no slug arriving";
      WriteLine(out_, "ROUND " + std::to_string(round) + " " + played_ + " " + Table(results->playerRoundResult) +
                          "arrived " + std::to_string(arrived_) + " connected " +
                          std::to_string(std::count_if(gm->GetSubscribedMatch()->players.begin(),
                                                       gm->GetSubscribedMatch()->players.end(),
                                                       [](const PlayerDataRef& p) { return p && p->IsConnected(); })));
      if (const std::string why = Results(round == scenario_.rounds - 1); !why.empty()) return why;
    }
    return {};
  }

  // The parent kills this process now; it only keeps its link open until then.
  std::string Linger() {
    RunUntil([] { return false; }, 30.0);
    return "never stopped";
  }

  // The waiting panel shows the dropped guest; the host's START NOW and PROCEED kick it.
  std::string GoOnWithoutTheLatecomer() {
    TracingWaitUI* waiting = Waiting();
    if (!waiting) return "no waiting panel";
    auto dropped = [&] {
      for (const TraceWaitingUserUI* tab : waiting->usersTabs())
        if (tab->currentState == TraceWaitingUserUIState::Disconnected) return true;
      return false;
    };
    if (!RunUntil([&] { return dropped() && waiting->ForceButtonShown(); }))
      return "the panel never showed the dropped guest and the force button";
    WriteLine(out_, "PANEL " + waiting->StateText() + " DISCONNECTED");
    Snapshot("waiting_disconnected");
    if (waiting->onForceSimulation) waiting->onForceSimulation();
    TextBox* box = gm->CurrentTextBox();
    if (!box || box->title() != "LATECOMERS") return "no LATECOMERS box";
    box->PressButton(1);  // PROCEED
    return {};
  }

  // The stage's back button while the race plays: "ABORT MATCH", YES, and back to the map.
  std::string AbortFromTheStage() {
    if (!RunUntil([&] { return Race() && Race()->GetRaceState() == RaceState::Playing; }, 30.0))
      return "the race never played";
    StageOverlay* stage = engine::FindObjectOfType<StageOverlay>();
    if (!stage) return "no stage";
    stage->UI_Event_BackButton();
    TextBox* box = gm->CurrentTextBox();
    if (!box || box->title() != "ABORT MATCH") return "the back button did not ask";
    box->PressButton(1);  // YES
    if (!RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "WorldMap"; })) return "never left";
    WriteLine(out_, "LEFT");
    return {};
  }

  // A box ended the round: the host's abort is the one this run expects.
  std::string Told(TextBox& box) {
    WriteLine(out_, "BOX " + box.title() + ": " + box.message());
    if (box.title() != "RACE ABORTED") return "unexpected box";
    Snapshot("guest_abort_box");
    box.PressButton(0);
    if (!RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "WorldMap"; })) return "never left";
    return {};
  }

  ResultManager* Result() const { return engine::FindObjectOfType<ResultManager>(); }
  // The results screen after a round: the host's next starts the next round (a guest waits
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

  int index_;
  bool host_;
  Scenario scenario_;
  int out_, in_;
  std::string dataDir_;
  std::string lastScene_, played_;
  std::size_t arrived_ = 0;
  testing::ScriptedAuthService auth;
  testing::ScriptedPlatformSignIn platform;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::FrameInputHook> inputHook;
  GameManager* gm = nullptr;
  Server* server = nullptr;
};

// A forked client; whatever path the test leaves by, the child is stopped and reaped.
struct Child {
  pid_t pid = -1;
  int out = -1, in = -1;
  bool ended = false;
  std::string pending;
  std::vector<std::string> lines;
  void Stop() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
    for (int* fd : {&out, &in})
      if (*fd >= 0) ::close(std::exchange(*fd, -1));
  }
  bool Saw(const std::string& prefix) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) r.push_back(l.substr(prefix.size()));
    return r;
  }
  std::string Dump() const {
    std::string s;
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
  }
  ~Child() { Stop(); }
};

class OnlineMatch : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    const std::string why = service.Start({"--app-key", testing::kTestAppKey});
    ASSERT_TRUE(why.empty()) << why;  // a missing node or npm package fails here
    setenv(ServiceConfig::kBaseEnvironment, service.api().c_str(), 1);
    setenv(ServiceConfig::kKeyEnvironment, testing::kTestAppKey, 1);
  }
  void TearDown() override {
    for (Child& c : clients) c.Stop();
    unsetenv(ServiceConfig::kBaseEnvironment);
    unsetenv(ServiceConfig::kKeyEnvironment);
    service.Stop();
  }

  // Forks the clients, relays the join code and the lobby, kills the victim when its moment
  // comes, and reads every line until all have ended or the time is up.
  void Play(const Scenario& s) {
    clients.resize(static_cast<std::size_t>(s.clients));
    data.resize(static_cast<std::size_t>(s.clients));
    for (auto& d : data) d = std::make_unique<testing::TempDir>();
    for (int i = 0; i < s.clients; ++i) {
      int out[2], in[2];
      ASSERT_EQ(::pipe(out), 0);
      ASSERT_EQ(::pipe(in), 0);
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(out[0]);
        ::close(in[1]);
        Client(i, s, out[1], in[0], data[static_cast<std::size_t>(i)]->path()).Run();
        ::_exit(0);
      }
      ::close(out[1]);
      ::close(in[0]);
      clients[static_cast<std::size_t>(i)].pid = pid;
      clients[static_cast<std::size_t>(i)].out = out[0];
      clients[static_cast<std::size_t>(i)].in = in[1];
    }
    Child& host = clients.front();
    Child& victim = clients.back();
    int inLobby = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    auto allEnded = [&] {
      return std::all_of(clients.begin(), clients.end(), [](const Child& c) { return c.ended; });
    };
    while (!allEnded() && std::chrono::steady_clock::now() < deadline) {
      for (Child& c : clients) {
        if (c.ended) continue;
        bool closed = false;
        const auto line = ReadLine(c.out, 0.02, &closed, &c.pending);
        if (!line) {
          if (closed) c.lines.push_back("ERROR the client died"), c.ended = true;
          continue;
        }
        c.lines.push_back(*line);
        c.ended = line->rfind("END", 0) == 0 || line->rfind("ERROR", 0) == 0;
        if (&c == &host && line->rfind("CODE ", 0) == 0)
          for (std::size_t g = 1; g < clients.size(); ++g) WriteLine(clients[g].in, line->substr(5));
        if (*line == "IN LOBBY" && ++inLobby == s.clients - 1) WriteLine(host.in, "GO");
        const bool drop = (s.twist == Twist::GuestDropsBeforeItsTrace && *line == "ASKED 0") ||
                          (s.twist == Twist::GuestDropsAfterItsTrace && *line == "SENT 0");
        if (&c == &victim && drop) {
          c.Stop();
          c.lines.push_back("KILLED");
          c.ended = true;
        }
      }
    }
    for (Child& c : clients) c.Stop();
    std::string all;
    for (std::size_t i = 0; i < clients.size(); ++i) all += "client " + std::to_string(i) + ":\n" + clients[i].Dump();
    ASSERT_TRUE(allEnded()) << all;
    dump = all;
  }

  testing::StandInService service;
  std::vector<Child> clients;
  std::vector<std::unique_ptr<testing::TempDir>> data;
  std::string dump;
};

TEST_P(OnlineMatch, EveryDeviceFollowsTheMatch) {
  const Scenario& s = GetParam();
  Play(s);
  if (HasFatalFailure()) return;
  const Child& host = clients.front();
  // The devices that stay to the end of the match.
  std::vector<const Child*> stayers;
  for (std::size_t i = 0; i < clients.size(); ++i)
    if (!(i + 1 == clients.size() && (s.twist == Twist::GuestDropsBeforeItsTrace || s.twist == Twist::GuestDropsAfterItsTrace)))
      stayers.push_back(&clients[i]);
  for (const Child* c : stayers) EXPECT_EQ(c->lines.back(), "END") << dump;

  if (s.twist == Twist::HostAborts) {
    EXPECT_TRUE(host.Saw("LEFT")) << dump;
    const Child& guest = clients[1];
    EXPECT_EQ(guest.Starting("BOX "), std::vector<std::string>{"RACE ABORTED: Race has been aborted by host"}) << dump;
    for (const Child* c : stayers) EXPECT_EQ(c->Starting("SCENE ").back(), "WorldMap") << dump;
    return;
  }
  EXPECT_EQ(clients.back().lines.back() == "KILLED", s.twist != Twist::None) << dump;
  // Every device that stayed plays back the same race and shows the same table, round after round.
  const auto rounds = host.Starting("ROUND ");
  EXPECT_EQ(rounds.size(), static_cast<std::size_t>(s.rounds)) << dump;
  for (const Child* c : stayers) EXPECT_EQ(c->Starting("ROUND "), rounds) << dump;
  // The slugs on the stage: a latecomer kicked before drawing does not race; one who drew does.
  const std::size_t slugs = s.twist == Twist::GuestDropsBeforeItsTrace ? s.clients - 1 : s.clients;
  // A dropped guest is marked gone on every device that stayed.
  const std::size_t connected = s.twist == Twist::None ? s.clients : s.clients - 1;
  for (const std::string& r : rounds) {
    EXPECT_NE(r.find(" connected " + std::to_string(connected)), std::string::npos) << r;
    const std::string list = r.substr(r.rfind('/') + 1, r.find(' ', r.rfind('/')) - r.rfind('/') - 1);
    EXPECT_EQ(static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')), slugs) << r;
  }
  if (s.twist == Twist::GuestDropsBeforeItsTrace) {
    EXPECT_TRUE(host.Saw("PANEL WAITING CHALLENGERS DISCONNECTED")) << dump;
  }
  std::vector<std::string> winners;
  for (const Child* c : stayers) {
    const std::vector<std::string> expected = s.rounds == 2
        ? std::vector<std::string>{"Untitled", "Lobby", "Race", "Result", "Race", "Result", "WorldMap"}
        : std::vector<std::string>{"Untitled", "Lobby", "Race", "Result", "WorldMap"};
    EXPECT_EQ(c->Starting("SCENE "), expected) << dump;
    winners.push_back(c->Starting("WINNER ").empty() ? "" : c->Starting("WINNER ").front());
  }
  EXPECT_FALSE(winners.front().empty()) << dump;
  for (const std::string& w : winners) EXPECT_EQ(w, winners.front()) << "every device shows the same winner";
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, OnlineMatch,
    ::testing::Values(Scenario{"WholeMatch", 2, 2, Twist::None},
                      Scenario{"GuestDropsBeforeItsTrace", 3, 1, Twist::GuestDropsBeforeItsTrace},
                      Scenario{"GuestDropsAfterItsTrace", 3, 1, Twist::GuestDropsAfterItsTrace},
                      Scenario{"HostAborts", 2, 1, Twist::HostAborts}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace slugrace
