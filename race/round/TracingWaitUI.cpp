/*
 * Shows an online round's waiting panel: a row per player, a status ribbon and the host's start
 * button. Awake builds the widgets hidden, and Start fills the rows from the subscribed match or
 * removes the panel when there is no online match. Socket events then find their row by race
 * player id and change its state. ShowWaitingUI, SimulatorProcessingStart and HideWaitingUI step
 * the panel from waiting through warm up to hidden. The canvas is owned here, while the widget
 * pointers are borrowed from its tree.
 */
#include "race/round/TracingWaitUI.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "race/widgets/PlayerRows.h"
#include "shell/GameManager.h"
#include "online/SocketServer.h"

namespace slugrace {

namespace {

constexpr float kRowGap = 10.0f;
constexpr float kBoardMaxHeight = 760.0f;
// Matches the 100 units by which the row area is shorter than the board, so Start can turn a row
// height into a board height.
constexpr float kBoardMargin = 100.0f;

// Without an atlas, or when the picture is not valid, the image stays a plain rectangle in the
// fallback colour, so the panel can be read without art.
engine::Image* AddSliced(engine::Widget& parent, const char* name, const engine::SpriteAtlas* atlas, const char* file,
                         engine::Color fallback) {
  auto* img = parent.Add<engine::Image>(name);
  if (atlas) img->sprite = atlas->Get(file);
  if (img->sprite.valid()) {
    img->type = engine::Image::Type::Sliced;
  } else {
    img->color = fallback;
  }
  return img;
}

}  // namespace

TracingWaitUI::TracingWaitUI(const engine::SpriteAtlas* atlas)
    : atlas_(atlas), canvas_(std::make_unique<engine::Canvas>("TracingWait")) {}

TracingWaitUI::~TracingWaitUI() = default;

// Builds the whole tree once. Start and the Show and Hide methods use these pointers without null
// checks, so they rely on Awake having run.
void TracingWaitUI::Awake() {
  canvas_->sortingOrder = 12;
  waitingTraceWrapper = canvas_->Add<engine::Widget>("WaitingTraceWrapper");
  waitingTraceWrapper->rect.Stretch();
  auto* shade = waitingTraceWrapper->Add<engine::Image>("Shade");
  shade->rect.Stretch();
  shade->color = {0.06f, 0.09f, 0.16f, 0.6f};
  shade->raycast = false;

  board_ = AddSliced(*waitingTraceWrapper, "Board", atlas_, "ui/panel.png", {0.95f, 0.9f, 0.8f, 1});
  board_->rect.AnchorAt({0.5f, 1}, {0, -230}, {620, kBoardMaxHeight});
  board_->raycast = false;
  engine::Image* board = board_;
  userPanelContent = board->Add<engine::Widget>("Players");
  userPanelContent->rect.anchorMin = {0, 0};
  userPanelContent->rect.anchorMax = {1, 1};
  userPanelContent->rect.anchoredPosition = {0, -30};
  // The anchors span the board, so this negative size makes the row area 40 narrower and 100
  // shorter than the board at whatever height Start gives it.
  userPanelContent->rect.sizeDelta = {-40, -100};

  simulationRunningPanel = canvas_->Add<engine::Widget>("SimulationRunningPanel");
  simulationRunningPanel->rect.AnchorAt({0.5f, 1}, {0, -150}, {660, 110});
  auto* ribbon = AddSliced(*simulationRunningPanel, "Ribbon", atlas_, "ui/pill.png", {0.93f, 0.55f, 0.2f, 1});
  ribbon->rect.Stretch();
  ribbon->raycast = false;
  ribbon->pixelsPerUnitMultiplier = 1.2f;
  // AddSliced colours only the pictureless fallback, so the tint for a valid picture has to be set
  // here.
  if (ribbon->sprite.valid()) ribbon->color = {0.98f, 0.62f, 0.22f, 1};
  lobbyStateText = simulationRunningPanel->Add<engine::Text>("State");
  lobbyStateText->rect.Stretch(10);
  lobbyStateText->style.fontSize = 46;
  lobbyStateText->style.bold = true;
  lobbyStateText->style.shadow = true;
  lobbyStateText->raycast = false;

  forceSimulationStartButtonObject = canvas_->Add<engine::Button>("ForceSimulation");
  forceSimulationStartButtonObject->rect.AnchorAt({0.5f, 0}, {0, 90}, {420, 110});
  if (atlas_) forceSimulationStartButtonObject->sprite = atlas_->Get("ui/button.png");
  if (forceSimulationStartButtonObject->sprite.valid())
    forceSimulationStartButtonObject->type = engine::Image::Type::Sliced;
  else
    forceSimulationStartButtonObject->color = {0.93f, 0.55f, 0.2f, 1};
  auto* caption = forceSimulationStartButtonObject->Add<engine::Text>("Caption");
  caption->rect.Stretch(10);
  caption->text = "START NOW";
  caption->style.fontSize = 40;
  caption->style.bold = true;
  caption->style.shadow = true;
  caption->raycast = false;
  // The callback is tested at press time, so the online round may set it after the panel is built,
  // and a press without one does nothing.
  forceSimulationStartButtonObject->onClick.Add([this] {
    if (onForceSimulation) onForceSimulation();
  });
  forceSimulationStartButtonObject->SetActive(false);

  simulationRunningPanel->SetActive(false);
  waitingTraceWrapper->SetActive(false);
}

// With no subscribed match only this component goes; for a match that is not online the whole game
// object goes.
void TracingWaitUI::Start() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->GetSubscribedMatch()) {
    engine::Destroy(this);
    return;
  }
  const RaceMatch& match = *gm->GetSubscribedMatch();
  if (match.matchType != MatchType::Online) {
    engine::Destroy(gameObject());
    return;
  }
  // Copied once from the match; ShowWaitingUI reads this copy to decide whether the start button's
  // timer runs.
  host_ = match.isPlayerHost;
  float y = 0;
  for (const PlayerDataRef& p : match.players) {
    if (!p) continue;
    auto* tab = userPanelContent->Add<TraceWaitingUserUI>(atlas_);
    tab->rect.AnchorAt({0.5f, 1}, {0, -y}, {TraceWaitingUserUI::kWidth, TraceWaitingUserUI::kHeight});
    // A player who is already disconnected is passed on as such here, since no leave event may
    // follow for them.
    tab->Init(p->racePlayerID, ToUpperName(p->playerName), !p->IsConnected());
    usersTabs_.push_back(tab);
    y += TraceWaitingUserUI::kHeight + kRowGap;
  }
  // The board fits its rows; many players share it by shrinking rather than running off it.
  const float room = kBoardMaxHeight - kBoardMargin;
  // y counts one gap per row, the last included. With y at 880 and room at 660 the scale is 0.75,
  // and a row at -440 moves to -330. Position and size shrink together, so the rows keep their
  // proportions.
  if (y > room)
    for (TraceWaitingUserUI* tab : usersTabs_) {
      const float s = room / y;
      tab->rect.localScale = {s, s};
      tab->rect.anchoredPosition.y *= s;
    }
  // The gap after the last row is taken off again: a y of 300 gives a board of 390, while 880
  // would give 970 and is held at 760.
  board_->rect.sizeDelta.y = std::min(kBoardMaxHeight, y + kBoardMargin - kRowGap);
  simulationRunningPanel->SetActive(true);
  lobbyStateText->text = "WAITING CHALLENGERS";
}

// Canvas and event subscriptions are added together here and dropped together in OnDisable, so a
// disabled panel takes neither presses nor match events.
void TracingWaitUI::OnEnable() {
  engine::UIEventSystem::Main().Add(canvas_.get());
  subscriptions_.push_back(
      SocketServer::OnNewTraceAdded.Subscribe([this](const BCurrentStateInfo& i) { OnNewTraceAdded(i); }));
  subscriptions_.push_back(SocketServer::OnPlayerLeaveMatch.Subscribe([this](const BUser& u) { OnPlayerLeaveMatch(u); }));
}

void TracingWaitUI::OnDisable() {
  subscriptions_.clear();
  engine::UIEventSystem::Main().Remove(canvas_.get());
}

void TracingWaitUI::LateUpdate() {
  // The waiting rows' spinners turn.
  for (TraceWaitingUserUI* tab : usersTabs_) tab->userStateNotReadyObj->rect.rotation -= 180.0f * engine::Time::unscaledDeltaTime();
  canvas_->matchWidthOrHeight = engine::Screen::width() > engine::Screen::height() ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
}

void TracingWaitUI::ShowWaitingUI() {
  waitingTraceWrapper->SetActive(true);
  simulationRunningPanel->SetActive(true);
  lobbyStateText->text = "WAITING CHALLENGERS";
  forceSimulationStartButtonObject->SetActive(false);
  // The button was hidden just above; only the host starts the delay that brings it back.
  if (host_) ForceSimulationButtonRoutine = StartCoroutine(WaitAndActiveForceSimulationRoutine());
}

engine::Routine TracingWaitUI::WaitAndActiveForceSimulationRoutine() {
  co_await engine::WaitForSeconds(forceButtonDelay);
  // Checked after the wait, because warm up may have begun in the meantime and the button would
  // then have nothing left to force.
  if (!warmingUp) forceSimulationStartButtonObject->SetActive(true);
}

void TracingWaitUI::SimulatorProcessingStart() {
  // Set before the timer is stopped and not cleared again in this class, so once warm up has begun
  // the delay routine cannot bring the button back.
  warmingUp = true;
  simulationRunningPanel->SetActive(true);
  lobbyStateText->text = "WARM UP";
  forceSimulationStartButtonObject->SetActive(false);
  StopCoroutine(ForceSimulationButtonRoutine);
}

void TracingWaitUI::HideWaitingUI() {
  waitingTraceWrapper->SetActive(false);
  simulationRunningPanel->SetActive(false);
}

TraceWaitingUserUI* TracingWaitUI::TabOf(int racePlayerID) const {
  for (TraceWaitingUserUI* tab : usersTabs_)
    if (tab->RacePlayerID() == racePlayerID) return tab;
  return nullptr;
}

// A trace from an id without a row is ignored. A successful one passes its slug seed to the row; a
// failed one marks the player as not qualified.
void TracingWaitUI::OnNewTraceAdded(const BCurrentStateInfo& traceInfo) {
  TraceWaitingUserUI* tab = TabOf(traceInfo.id_player);
  if (!tab) return;
  if (traceInfo.succeeded) tab->SetReady(traceInfo.slug_seed);
  else tab->SetNotQualified();
}

void TracingWaitUI::OnPlayerLeaveMatch(const BUser& user) {
  if (TraceWaitingUserUI* tab = TabOf(user.id)) tab->SetDisconnected();
}

// Reports the row panel's own flag; the status ribbon is switched separately and can be visible
// while this is false.
bool TracingWaitUI::Shown() const { return waitingTraceWrapper->activeSelf(); }
bool TracingWaitUI::ForceButtonShown() const { return forceSimulationStartButtonObject->activeSelf(); }
const std::string& TracingWaitUI::StateText() const { return lobbyStateText->text; }

}  // namespace slugrace
