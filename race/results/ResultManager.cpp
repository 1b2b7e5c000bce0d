#include "race/results/ResultManager.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/render/Screen.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "race/RhythmManager.h"
#include "race/ScreenWidgets.h"
#include "shell/GameManager.h"

namespace slugrace {

namespace {

constexpr float kTableOffset = 1920.0f;

bool ActiveSceneIs(std::string_view name) { return engine::SceneManager::GetActiveScene().name() == name; }

void AbortToWorldMap() {
  if (GameManager* gm = GameManager::Instance()) gm->AbortMatchAndReturnToWorldMap(false);
}

void ShowBox(std::string_view title, std::string_view message, std::vector<TextBoxButton> buttons, bool priority) {
  if (GameManager* gm = GameManager::Instance()) gm->ShowGlobalErrorBox(title, message, buttons, priority);
}

// Scrolls a list to a normalised height (0: the bottom, 1: the top).
void ScrollTo(engine::ScrollView* view, float y, float time, float delay) {
  engine::tweens::To<float>([view] { return view->verticalNormalizedPosition(); },
                            [view](float v) { view->SetVerticalNormalizedPosition(v); }, y, time)
      ->SetDelay(delay)
      .SetEase(engine::Ease::Linear)
      .SetTarget(view);
}

// Rows stand at fixed places from the top of their list; the list is as tall as its rows.
void PlaceRow(engine::Widget* content, engine::Widget* row, std::size_t index) {
  row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1};
  row->rect.anchoredPosition = {0, -ResultUI::kRowHeight * (0.5f + static_cast<float>(index))};
  content->rect.sizeDelta.y = ResultUI::kRowHeight * static_cast<float>(index + 1);
}

// Slides a widget's anchored x to `x`.
void SlideX(engine::Widget* w, float x, float time, float delay, engine::Ease ease) {
  engine::tweens::To<float>([w] { return w->rect.anchoredPosition.x; }, [w](float v) { w->rect.anchoredPosition.x = v; },
                            x, time)
      ->SetDelay(delay)
      .SetEase(ease)
      .SetTarget(w);
}

}  // namespace

ResultServices ServerResultServices() {
  ResultServices s;
  s.notifyRoundViewed = [](int matchId, std::function<void()> ok, ResultServices::Fail fail) {
    Server* server = Server::Instance();
    if (!server) return fail("no service");
    server->POST_NotifyRoundViewed(matchId, [ok](const auto&) { ok(); },
                                   [fail](const HandledError<>& e) { fail(e.message); });
  };
  s.startRound = [](int matchId, std::optional<std::vector<int>> kick, std::function<void()> ok,
                    ResultServices::Fail fail) {
    Server* server = Server::Instance();
    if (!server) return fail("no service");
    server->POST_StartRound(matchId, kick, [ok](const BUserList&) { ok(); },
                            [fail](const HandledError<>& e) { fail(e.message); });
  };
  s.sendEventData = [](const SendEventDataHelper& info, bool discreet,
                       std::function<void(const BSendEventDataResponse&)> ok, ResultServices::Fail fail) {
    Server* server = Server::Instance();
    if (!server) return fail("no service");
    server->POST_SendEventData(info.eventInstanceID, info.xp, info.coins, info.eventData, discreet, ok,
                               [fail](const HandledError<>& e) { fail(e.message); });
  };
  return s;
}

ResultManager::ResultManager() : canvas_(std::make_unique<engine::Canvas>("Result")) {}
ResultManager::~ResultManager() = default;

void ResultManager::Awake() {
  canvas_->sortingOrder = 10;
  backGround_ = canvas_->Add<engine::Image>("BackGround");
  backGround_->rect.Stretch();
  static_cast<engine::Image*>(backGround_)->color = {0.05f, 0.07f, 0.15f, 1};
  // Both tables side by side; sliding the view brings the standings in.
  resultView_ = canvas_->Add<engine::Widget>("ResultView");
  resultView_->rect.Stretch();
  raceResultScrollRect_ = resultView_->Add<engine::ScrollView>("RaceResultScrollRect");
  raceResultScrollRect_->rect.AnchorAt({0.5f, 1}, {0, -650}, {680, 900});
  raceResultContent_ = raceResultScrollRect_->content;
  tournamentResultScrollRect_ = resultView_->Add<engine::ScrollView>("TournamentResultScrollRect");
  tournamentResultScrollRect_->rect.AnchorAt({0.5f, 1}, {kTableOffset, -650}, {680, 900});
  tournamentResultContent_ = tournamentResultScrollRect_->content;

  endPanel_ = canvas_->Add<engine::Widget>("EndPanel");
  endPanel_->rect.Stretch();
  AddScreenLabel(*endPanel_, "WinnerCaption", {0.5f, 0.5f}, {0, 300}, {600, 100}, 60)->text = "WINNER";
  endUI_.sprite = endPanel_->Add<engine::Image>("WinnerHead");
  endUI_.sprite->rect.AnchorAt({0.5f, 0.5f}, {0, 80}, {260, 260});
  endUI_.text = AddScreenLabel(*endPanel_, "WinnerName", {0.5f, 0.5f}, {0, -140}, {600, 100}, 52);
  endPanel_->SetActive(false);

  recap_ = canvas_->Add<ResultMatchRecapPanel>();
  recap_->SetActive(false);

  userPanelContent_ = canvas_->Add<engine::Widget>("UserPanelContent");
  userPanelContent_->rect.AnchorAt({0.5f, 0}, {0, 420}, {680, 120});
  waitingBlock_ = canvas_->Add<engine::Widget>("WaitingOtherPlayer");
  waitingBlock_->rect.AnchorAt({0.5f, 0}, {0, waitingPlayersYAnchoredPosHost}, {680, 140});
  waitingCaption_ = AddScreenLabel(*waitingBlock_, "Caption", {0.5f, 0.5f}, {0, 30}, {680, 70}, 38);
  waitingCaption_->text = "WAITING OTHER PLAYERS";
  waitingCounter_ = AddScreenLabel(*waitingBlock_, "PlayerNum", {0.5f, 0.5f}, {0, -40}, {300, 60}, 34);

  nextButton_ = AddScreenButton(*canvas_, "Next", "NEXT", {0.5f, 0}, {0, 160}, {360, 110});
  nextButton_->onClick.Add([this] { NextOrExit(); });
  backButton_ = AddScreenButton(*canvas_, "Back", "BACK", {1, 1}, {-90, -60}, {150, 70});
  backButton_->onClick.Add([this] { UI_Event_Back(); });
}

void ResultManager::OnEnable() {
  engine::UIEventSystem::Main().Add(canvas_.get());
  engine::Log::Info("LoadResultEnable");
  subscriptions_.clear();
  subscriptions_.push_back(SocketServer::OnRoundViewed.Subscribe([this](const BCurrentStateInfo& i) { OnRoundViewed(i); }));
  subscriptions_.push_back(
      SocketServer::OnMatchStatusChange.Subscribe([this](const MMatchState& s) { OnMatchStatusChange(s); }));
  subscriptions_.push_back(
      SocketServer::OnPlayerLeaveMatch.Subscribe([this](const BUser& u) { OnPlayerLeaveMatch(u); }));
}

void ResultManager::OnDisable() {
  subscriptions_.clear();
  engine::UIEventSystem::Main().Remove(canvas_.get());
}

void ResultManager::LateUpdate() { canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height()); }

bool ResultManager::NextShown() const { return nextButton_->activeSelf(); }
bool ResultManager::WaitingShown() const { return waitingBlock_->activeSelf(); }
const std::string& ResultManager::WaitingCaption() const { return waitingCaption_->text; }
const std::string& ResultManager::WaitingCounter() const { return waitingCounter_->text; }
bool ResultManager::WinnerShown() const { return endPanel_->activeSelf(); }
const std::string& ResultManager::WinnerText() const { return endUI_.text->text; }
bool ResultManager::RecapShown() const { return recap_->activeSelf(); }

void ResultManager::ShowNext(bool shown) { nextButton_->SetActive(shown); }

void ResultManager::SetWaiting(bool shown, std::string caption, std::string counter) {
  waitingBlock_->SetActive(shown);
  waitingCaption_->text = std::move(caption);
  waitingCounter_->text = std::move(counter);
}

PlayerDataRef ResultManager::LocalPlayer() const {
  if (services.localPlayer) return services.localPlayer();
  return CurrentLocalProfile().participant;
}

std::vector<int> ResultManager::Viewers() const {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetPlayersWhoViewed() : std::vector<int>{};
}

void ResultManager::Start() {
  GameManager* gm = GameManager::Instance();
  match_ = gm ? gm->GetSubscribedMatch() : nullptr;
  if (!match_) {
    engine::Log::Error("RESULT SCREEN ERROR: NO MATCH");
    return;
  }
  IsLastRound = static_cast<int>(match_->roundsData.size()) == match_->currentRoundIndex + 1;
  engine::Log::Info("LoadResultStart");
  endPanel_->SetActive(false);
  recap_->SetActive(false);
  if (RhythmManager* rhythm = RhythmManager::Instance(); rhythm && !rhythm->IsPlayingRaceMusic())
    rhythm->PlayRaceMusic(true);
  waitingBlock_->SetActive(false);
  ShowNext(false);
  raceResultScrollRect_->vertical = false;
  tournamentResultScrollRect_->vertical = false;

  if (match_->matchType == MatchType::Online) {
    waitingBlock_->rect.anchoredPosition.y =
        match_->isPlayerHost ? waitingPlayersYAnchoredPosHost : waitingPlayersYAnchoredPosClient;
    const std::vector<int> viewed = Viewers();
    float x = -280.0f;
    for (const PlayerDataRef& p : match_->players) {
      const std::string tabName = "UserTab" + std::to_string(p->racePlayerID);
      auto* tab = AddScreenLabel(*userPanelContent_, tabName.c_str(), {0.5f, 0.5f}, {x, 0}, {140, 60}, 24);
      x += 140.0f;
      tab->text = ToUpperName(p->playerName);
      bool connected = true;
      if (!p->isConnected) connected = false;
      if (std::find(viewed.begin(), viewed.end(), p->racePlayerID) != viewed.end()) connected = true;
      tab->style.color = connected ? engine::Color::white() : engine::Color{0.5f, 0.5f, 0.5f, 1};
    }
  } else {
    userPanelContent_->Destroy();
    userPanelContent_ = nullptr;
  }
  StartCoroutine(ShowResultRoutine());
}

engine::Routine ResultManager::ShowResultRoutine() {
  RaceMatch& match = *match_;
  if (GameManager* gm = GameManager::Instance()) gm->EndTransition(nullptr, 0.0f);
  co_await engine::WaitForSeconds(0.2f);

  resultView_->rect.anchoredPosition.x = 10000.0f;
  const bool online = match.matchType == MatchType::Online;
  std::vector<BRoundMetaData> none;
  RoundResultData* results = match.GetCurrentRoundResults();
  std::vector<BRoundMetaData>& table = results ? results->playerRoundResult : none;

  const std::vector<RoundRow> rows = ApplyRoundTable(match.players, table, online, match.isPlayerHost, rowScale);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* row = raceResultContent_->Add<ResultUI>();
    PlaceRow(raceResultContent_, row, i);
    row->Set(*rows[i].player, rows[i].score, rows[i].rank, std::nullopt, rows[i].scale, false, -1, false, true);
    roundRows_.push_back(row);
  }
  co_await engine::WaitForSeconds(0.4f);

  resultView_->rect.anchoredPosition.x = 0.0f;
  const RowEntrySchedule entry = ScheduleRowEntries(static_cast<int>(roundRows_.size()));
  for (std::size_t k = 0; k < roundRows_.size(); ++k) {
    ResultUI* row = roundRows_[k];
    const float x = row->rect.anchoredPosition.x;
    row->rect.anchoredPosition.x = x + 2000.0f;
    SlideX(row, x, 0.4f, entry.delays[k], engine::Ease::OutBack);
    row->PlayScream(0.6f, entry.delays[k] - 0.1f);
  }
  if (entry.scrolls) ScrollTo(raceResultScrollRect_, 0.0f, entry.scrollDuration, entry.scrollDelay);
  const int roundIndex = match.currentRoundIndex;
  match.currentRoundIndex += 1;
  co_await engine::WaitForSeconds(entry.waitAfter);
  if (entry.scrolls) ScrollTo(raceResultScrollRect_, 1.0f, 0.5f, 0.0f);
  co_await engine::WaitForSeconds(2.0f);

  const std::vector<StandingsRow> standings = BuildStandings(match.players, table, roundIndex, rowScale);
  bool swap = false;
  for (std::size_t j = 0; j < standings.size(); ++j) {
    const StandingsRow& s = standings[j];
    auto* row = tournamentResultContent_->Add<ResultUI>();
    PlaceRow(tournamentResultContent_, row, j);
    row->Set(*s.player, s.shownScore, s.currentRank, s.newRank, s.scale, false, s.swapIndex, true, false);
    if (s.animate) {
      row->ScoreAnimation(s.addedScore, s.totalScore, s.scoreDelay);
      swap = true;
    }
    standingsRows_.push_back(row);
  }

  if (online && match.currentRoundIndex != match.roundsCount) {
    if (services.notifyRoundViewed)
      services.notifyRoundViewed(match.ID, [] {},
                                 [](const std::string& m) { engine::Log::Info("Cannot notify viewed: " + m); });
    else
      engine::Log::Info("Cannot notify viewed: no service");
  }
  SlideX(resultView_, -kTableOffset, 0.8f, 0.0f, engine::Ease::OutQuad);
  co_await engine::WaitForSeconds(3.0f);

  if (swap) {
    std::vector<std::pair<float, float>> places;  // the scale and height of every row before anything moves
    for (ResultUI* r : standingsRows_) places.emplace_back(r->rect.localScale.x, r->rect.anchoredPosition.y);
    for (ResultUI* r : standingsRows_) {
      if (r->swapIndex < 0 || r->swapIndex >= static_cast<int>(places.size())) continue;
      const auto& [scale, y] = places[static_cast<std::size_t>(r->swapIndex)];
      r->SwapAnimation(scale, y, 0.4f, 0.0f);
    }
    co_await engine::WaitForSeconds(3.0f);
  }

  if (match.currentRoundIndex == static_cast<int>(match.roundsData.size())) nextIsWinnerScreen = true;
  waitingForPlayers = false;
  const int connected = ConnectedParticipants(match.players);
  const int viewers = static_cast<int>(Viewers().size());
  if (nextIsWinnerScreen) {
    ShowNext(true);
  } else if (!online || connected == viewers) {
    if (match.isPlayerHost) {
      ShowNext(true);
    } else {
      SetWaiting(true, "WAITING ROUND START", "");
      ShowNext(false);
    }
  } else {
    waitingForPlayers = true;
    SetWaiting(true, waitingCaption_->text, ViewersCounter(viewers, connected));
    ShowNext(false);
  }
  const float down = 0.4f * static_cast<float>(match.players.size());
  ScrollTo(tournamentResultScrollRect_, 0.0f, down, 0.0f);
  co_await engine::WaitForSeconds(down);
  ScrollTo(tournamentResultScrollRect_, 1.0f, 0.5f, 0.0f);
  co_await engine::WaitForSeconds(0.5f);
  tournamentResultScrollRect_->vertical = true;
  sequenceDone_ = true;
  if (!match.isPlayerHost || !waitingForPlayers) co_return;

  waitingPlayersNum = ConnectedParticipants(match.players);
  if (waitingPlayersNum <= 1) {
    AbortMatch();
    waitingForPlayers = false;
    co_return;
  }
  float timer = GameData::Settings().resultScreenMinTimeToWaitMissingPlayers;
  while (true) {
    if (static_cast<int>(Viewers().size()) == waitingPlayersNum) {
      isProceedingWithMissingPlayers = false;
      waitingBlock_->SetActive(false);
      ShowNext(true);
      break;
    }
    timer -= engine::Time::deltaTime();
    if (timer <= 0.0f) {
      ShowNext(true);
      isProceedingWithMissingPlayers = true;
    }
    co_await engine::NextFrame();
  }
}

void ResultManager::OnRoundViewed(const BCurrentStateInfo& info) {
  if (userPanelContent_)
    if (engine::Widget* tab = userPanelContent_->Find("UserTab" + std::to_string(info.id_player)))
      static_cast<engine::Text*>(tab)->style.color = engine::Color::white();
  StartCoroutine(WaitGameManagerRoundViewAndUpdate());
}

engine::Routine ResultManager::WaitGameManagerRoundViewAndUpdate() {
  co_await engine::WaitForSeconds(0.2f);
  if (!match_) co_return;
  const int viewers = static_cast<int>(Viewers().size());
  const int connected = ConnectedParticipants(match_->players);
  if (waitingForPlayers) waitingCounter_->text = ViewersCounter(viewers, connected);
  if (!match_->isPlayerHost && viewers == connected) {
    waitingCaption_->text = "WAITING ROUND START";
    waitingCounter_->text.clear();
  }
}

void ResultManager::OnMatchStatusChange(const MMatchState& state) {
  if (!match_) return;
  match_->currentMatchBackendStatus = state.status;
  match_->currentMatchBackendRoundStatus = state.roundStatus;
  if (state.roundStatus == "tracing" || state.roundStatus == "computing")
    if (GameManager* gm = GameManager::Instance()) gm->Event_StartRound();
}

void ResultManager::OnPlayerLeaveMatch(const BUser& user) {
  if (!match_ || match_->matchType != MatchType::Online || IsLastRound) return;
  PlayerDataRef local = LocalPlayer();
  for (const PlayerDataRef& p : match_->players) {
    if (p->racePlayerID != user.id) continue;
    p->SetDisconnected();
    if (p == local)
      ShowBox("RACE ABORTED", "Host moved forward without you", {TextBoxButton("BACK TO WORLDMAP", AbortToWorldMap)},
              true);
  }
  waitingPlayersNum = ConnectedParticipants(match_->players);
  if (waitingPlayersNum < 2)
    AbortMatch();
  else
    waitingCounter_->text = ViewersCounter(static_cast<int>(Viewers().size()), waitingPlayersNum);
}

void ResultManager::AbortMatch() {
  ShowBox("RACE ABORTED", "All players left the match", {TextBoxButton("BACK TO WORLDMAP", AbortToWorldMap)}, true);
}

void ResultManager::UI_Event_Back() {
  ShowBox("ABORT MATCH", "Are you sure you want to abandon current match?",
          {TextBoxButton("NO"), TextBoxButton("YES", AbortToWorldMap)}, false);
}

void ResultManager::UnsuscribeMatch(bool) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->Event_UnsuscribeMatch(
      [] {
        if (ActiveSceneIs("Result"))
          if (GameManager* g = GameManager::Instance()) g->ChangeSceneWhitTransition("WorldMap");
      },
      [] {
        engine::Log::Info("CANNOT UNSUSCRIBE MATCH");
        if (!ActiveSceneIs("WorldMap"))
          if (GameManager* g = GameManager::Instance()) g->ChangeSceneWhitTransition("WorldMap");
      });
}

void ResultManager::NextOrExit() {
  if (!match_) return;
  if (nextIsExit) {
    if (match_->matchType == MatchType::Online) {
      UnsuscribeMatch(false);
    } else if (ActiveSceneIs("Result")) {
      // A race from a building of the single-player map goes back to that map.
      if (GameManager* gm = GameManager::Instance())
        gm->ChangeSceneWhitTransition(gm->GetGameState() == GameState::SinglePlayerGame &&
                                              engine::SceneManager::IsRegistered("Map")
                                          ? "Map"
                                          : "WorldMap");
    }
    return;
  }
  if (nextIsMatchRecap) {
    ShowPlayerResultRecap();
    ShowNext(false);
    nextIsExit = true;
    return;
  }
  if (nextIsWinnerScreen) {
    ShowWinnerScreen();
    return;
  }
  if (match_->matchType == MatchType::Online) {
    if (!isProceedingWithMissingPlayers) return StartRoundStep();
    const int missing = ConnectedParticipants(match_->players) - static_cast<int>(Viewers().size());
    ShowBox("MISSING PLAYERS", MissingPlayersMessage(missing),
            {TextBoxButton("WAIT"), TextBoxButton("PROCEED", [this] { StartRoundStep(); })}, false);
    return;
  }
  if (GameManager* gm = GameManager::Instance()) gm->ChangeSceneNoTransition("Race");
}

void ResultManager::StartRoundStep() {
  if (roundStarted || !match_) return;
  nextButton_->interactable = false;
  std::optional<std::vector<int>> kick;
  const std::vector<int> viewed = Viewers();
  if (isProceedingWithMissingPlayers && ConnectedParticipants(match_->players) - static_cast<int>(viewed.size()) > 0)
    kick = PlayersToKick(match_->players, viewed);
  auto fail = [this](const std::string& m) {
    engine::Log::Info("Cannot start round: " + m);
    nextButton_->interactable = true;
  };
  if (!services.startRound) return fail("no service");
  services.startRound(
      match_->ID, kick,
      [this] {
        engine::Log::Info("ROUND STARTED");
        roundStarted = true;
      },
      fail);
}

void ResultManager::ShowWinnerScreen() {
  const bool local = match_->matchType == MatchType::Local;
  if (local)
    nextIsExit = true;
  else
    nextIsMatchRecap = true;
  resultView_->SetActive(false);
  backGround_->SetActive(false);
  if (PlayerDataRef winner = FindWinner(match_->players)) endUI_.Set(winner);
  endPanel_->SetActive(true);
  if (local) return;

  PlayerDataRef player = LocalPlayer();
  std::optional<SendEventDataHelper> info =
      player ? ComputeMatchRewards(*match_, *player, GameData::Settings()) : std::nullopt;
  if (!info) {
    engine::Log::Info("ERROR: Player ranking not found");
    return;
  }
  matchRecapInfo = *info;
  if (match_->matchType != MatchType::Event) return;

  std::optional<std::vector<BEventDataToSerialize>> recorded =
      services.recordedEventRounds ? services.recordedEventRounds() : std::nullopt;
  if (!recorded) {
    engine::Log::Info("ERROR: Player round data not found");
    return;
  }
  sendingEventData = true;
  matchRecapInfo.eventData = EventDataToSend(
      *recorded, match_->roundsCount, GameData::Settings().tracksGhostSentToServerSuccessNormalizedThreshold);
  if (raceDataSent) return;
  nextButton_->interactable = false;
  auto fail = [this](const std::string& m) {
    engine::Log::Info("Cannot send event Data: " + m);
    sendingEventData = false;
    nextButton_->interactable = true;
  };
  if (!services.sendEventData) return fail("no service");
  services.sendEventData(
      matchRecapInfo, true,
      [this](const BSendEventDataResponse& answer) {
        sendingEventData = false;
        eventDataConfimedResponse = answer;
        nextButton_->interactable = true;
        raceDataSent = true;
      },
      fail);
}

void ResultManager::ShowPlayerResultRecap() {
  if (processingresultRecap || !match_) return;
  StartCoroutine(ShowPlayerResultRecapRoutine(match_->matchType == MatchType::Event));
}

engine::Routine ResultManager::ShowPlayerResultRecapRoutine(bool eventMatch) {
  co_await engine::WaitForSeconds(0.2f);
  PlayerDataRef player = LocalPlayer();
  int newXp = 0;
  int newCoins = 0;
  if (eventMatch) {
    processingresultRecap = true;
    co_await engine::WaitWhile([this] { return sendingEventData; });
    if (!eventDataConfimedResponse) {
      sendingEventData = true;
      auto fail = [this](const std::string& m) {
        ShowBox("ERROR IN PARSING RACE RECAP", m, {TextBoxButton("BACK TO WORLDMAP", AbortToWorldMap)}, false);
        engine::Log::Info("Cannot send event Data: " + m);
      };
      if (services.sendEventData)
        services.sendEventData(
            matchRecapInfo, false,
            [this](const BSendEventDataResponse& answer) {
              eventDataConfimedResponse = answer;
              sendingEventData = false;
            },
            fail);
      else
        fail("no service");
    }
    // A failed send leaves the recap here; the box takes the player back to the map.
    co_await engine::WaitUntil([this] { return eventDataConfimedResponse && !sendingEventData; });
    newXp = eventDataConfimedResponse->xp;
    newCoins = eventDataConfimedResponse->coins;
  } else {
    newXp = (player ? player->xp : 0) + matchRecapInfo.xp;
    newCoins = (services.localCoins ? services.localCoins() : 0) + matchRecapInfo.coins;
  }

  const int collected = player ? CollectedMatchCoins(*match_, player->racePlayerID) : 0;
  std::string place = "???";
  if (player)
    if (auto h = player->MatchRankingHandler(); h && h->currentMatchRanking)
      place = ConvertNumberToOrdinalString(*h->currentMatchRanking);
  recap_->SetActive(true);
  engine::Routine panel = recap_->InitPanelRoutine(player, place, collected, matchRecapInfo.coins - collected,
                                                   matchRecapInfo.xp, newXp);
  co_await panel;

  if (services.grantRewards) services.grantRewards(newCoins, newXp);
  if (player) player->UpdateXp(newXp);
  co_await engine::WaitForSeconds(1.0f);
  ShowNext(true);
}

void RegisterResultScene(std::function<void(ResultManager&)> configure) {
  engine::SceneManager::Register("Result", [configure](engine::Scene) {
    auto* result = engine::GameObject::Create("ResultManager")->AddComponent<ResultManager>();
    result->services = ServerResultServices();
    if (configure) configure(*result);
  });
}

}  // namespace slugrace
