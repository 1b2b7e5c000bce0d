/*
 * Runs one online round as a coroutine steered from outside by socket events and by the answers to
 * server requests. The routine sends the local trace and then polls the race state until a handler
 * moves it on; after that the host computes and uploads the record while a guest downloads it, and
 * both play it back. Handlers and routine share race_ and match_, set on entry to PlayOnlineRace,
 * and the flags raceInterrupted and downloadingComputedRound. Most failures show a box whose
 * button leaves the match, and rounds that end without a race go to the results from the answer
 * handlers instead of the routine.
 */
#include "race/round/OnlineRound.h"

#include <algorithm>
#include <exception>

#include "engine/log/Log.h"
#include "model/GameData.h"
#include "model/RaceEvent.h"
#include "model/codec/SimulationText.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "race/RaceCamera.h"
#include "shell/GameManager.h"

namespace slugrace {

namespace {

// Captures nothing, so a box button that calls it does not depend on the round component still
// existing.
void LeaveMatch() {
  if (GameManager* gm = GameManager::Instance()) gm->AbortMatchAndReturnToWorldMap(false);
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// Head 3, colour id 2 and level 5 give "3:2:5".
std::string OnlineRound::SlugSeedText(const SlugData& slug) {
  return std::to_string(slug.HeadId()) + ":" + std::to_string(GameData::GetColorID(slug.slugColor)) + ":" +
         std::to_string(slug.slugLevel);
}

// Each handler captures this, so the handles are kept in subscriptions_ and dropped again in
// OnDisable.
void OnlineRound::OnEnable() {
  subscriptions_.push_back(
      SocketServer::OnNewTraceAdded.Subscribe([this](const BCurrentStateInfo& i) { OnNewTraceAdded(i); }));
  subscriptions_.push_back(
      SocketServer::OnMatchStatusChange.Subscribe([this](const MMatchState& s) { OnMatchStatusChange(s); }));
  subscriptions_.push_back(SocketServer::OnPlayerLeaveMatch.Subscribe([this](const BUser& u) { OnPlayerLeaveMatch(u); }));
  subscriptions_.push_back(
      SocketServer::OnMatchAbortByAdmin.Subscribe([this](const std::string& d) { OnMatchAbortByAdmin(d); }));
}

void OnlineRound::OnDisable() { subscriptions_.clear(); }

// Looks for the very same object first, then for the same race player id, and falls back to the
// first player. An empty player list gives null, which PlayOnlineRace treats as everyone having
// left.
PlayerDataRef OnlineRound::SignedInPlayer(const RaceMatch& match) const {
  const PlayerDataRef profile = CurrentLocalProfile().participant;
  for (const PlayerDataRef& p : match.players)
    if (p && p == profile) return p;
  // A match built from the service's record holds its own copy of the signed-in player.
  if (profile)
    for (const PlayerDataRef& p : match.players)
      if (p && p->racePlayerID == profile->racePlayerID) return p;
  return match.players.empty() ? nullptr : match.players.front();
}

void OnlineRound::AbortBox(const std::string& message, const char* button, bool priority) {
  if (GameManager* gm = GameManager::Instance())
    gm->ShowGlobalErrorBox("RACE ABORTED", message, {TextBoxButton(button, [] { LeaveMatch(); })}, priority);
}

// The two pointers are set before anything is awaited, because the socket handlers and server
// answers reach the race and the match through them and do little or nothing while they are null.
engine::Routine OnlineRound::PlayOnlineRace(RaceManager& race, RaceMatch& match) {
  race_ = &race;
  match_ = &match;
  race.SetRaceState(RaceState::Drawing);
  signedIn_ = SignedInPlayer(match);
  if (!signedIn_) {
    AbortBox("All players left the match", "BACK TO WORLDMAP", true);
    co_return;
  }

  bool succeeded = false;
  std::shared_ptr<PlayerTraceInput> trace;
  // The callback writes into locals of this coroutine, which stay alive across the co_await below.
  engine::Routine drawing = race.AcquirePlayerInput(signedIn_, match.isProMatch, match.attemptsPerPlayer,
                                                    [&](bool ok, std::shared_ptr<PlayerTraceInput> t) {
                                                      // t is tested before the next statement moves it
                                                      // away and leaves it empty.
                                                      succeeded = ok && t;
                                                      trace = std::move(t);
                                                    });
  co_await drawing;

  if (race.raceCamera) race.raceCamera->ShowUIOnly(!race.Settings().DEBUG_showSimulation);
  // A failed drawing still sends a text, "0". OnComputeAnswer passes over that text, so its player
  // does not qualify.
  OnlineRace_SendTraceToServer(succeeded, succeeded ? trace->SerializePlayerInput(true) : std::string("0"));

  // The comparison leans on the order of the RaceState values: going by ToString, RecivingTraces
  // is 3, WaitingSimulation 4 and RaceReady 6. A device at 3 keeps polling; it goes on at 4, or
  // from 6 upwards.
  while (race.GetRaceState() != RaceState::WaitingSimulation && race.GetRaceState() < RaceState::RaceReady) {
    // A guest whose round came up after the service reported it as being viewed goes on.
    const std::optional<MMatchState> reported = match.ReportedBackendState();
    if (!match.isPlayerHost && reported && reported->roundNum == match.currentRoundIndex &&
        reported->status == "playing" && reported->roundStatus == "viewing")
      race.SetRaceState(RaceState::RaceReady);
    co_await engine::NextFrame();
  }

  // Cleared before the requests whose answers may set it. Clearing it later could wipe out a
  // cancelled or forfeited outcome and start a playback without a race.
  raceInterrupted = false;
  if (match.isPlayerHost) {
    std::optional<std::vector<int>> kick;
    // No value means the host did not ask to drop anyone. With players 11, 12 and 13 and traces
    // announced by 11 and 13, the list becomes {12}; it can also be present but empty when the
    // last latecomer's trace came in before this point.
    if (kickPlayersNotReady) {
      kick.emplace();
      for (const PlayerDataRef& p : match.players)
        if (!Contains(playersWhoTracedIDs, p->racePlayerID)) kick->push_back(p->racePlayerID);
    }
    if (Server* server = Server::Instance())
      server->POST_StartMatchCompute(
          match.ID, kick, [this](const MTracesContainer& c) { OnComputeAnswer(c); },
          [this](const HandledError<>& e) {
            engine::Log::Error("CANNOT GET TRACES: " + e.message);
            AbortBox("CANNOT GET TRACES FROM SERVER: " + e.message);
          });
  }
  // From here host and guests wait for RaceReady, which OnMatchStatusChange sets on the viewing
  // status. On the host the simulation meanwhile runs as a coroutine of its own, started by
  // OnComputeAnswer.
  race.ShowWaitingUI(true);

  while (race.GetRaceState() < RaceState::RaceReady) co_await engine::NextFrame();

  // Copies the list but shares the player objects, so client ids and slugs that a guest's answer
  // assigns later are seen through this copy too.
  matchPlayers = match.players;
  if (match.isPlayerHost) {
    // The host plays the text it uploaded, read back as the guests read it, so every device
    // plays the same facts (the text rounds points and writes a missing reference as 0).
    if (const SimulationManager* sim = race.Simulator()) {
      try {
        // With no text written, the simulator's record in memory is used as it is.
        simData = sim->SimulationText().empty() ? sim->GetSimulationData()
                                                : SimulatorSerializerHelper::DecodeSimulationText(sim->SimulationText());
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Cannot Elaborate Computed Round: ") + e.what());
        AbortBox(std::string("CANNOT ELABORATE COMPUTED ROUND: ") + e.what(), "BACK TO WORLDMAP");
        race.HideWaitingUI();
        co_return;
      }
      // Set after the decoding, because the assignment above replaces the whole struct, its
      // metadata included.
      simData.metadata = sim->GetSimulationData().metadata;
    }
  } else {
    // Raised before the request is made. If it were raised afterwards, an answer that had already
    // come in would be overwritten and the loop below would never end.
    downloadingComputedRound = true;
    if (Server* server = Server::Instance())
      server->POST_GetComputedRound(
          match.ID, [this](const MComputedRound& a) { OnComputedRoundAnswer(a); },
          [](const HandledError<>& e) {
            engine::Log::Error("Cannot Get Computed Round: " + e.message);
            if (GameManager* gm = GameManager::Instance())
              gm->ShowGlobalErrorBox("RACE ABORTED", "CANNOT GET COMPUTED ROUND: " + e.message,
                                     {TextBoxButton("BACK TO MAP", [] { LeaveMatch(); })}, false);
          });
    // On a failure the box's button leaves the match; until then the round waits.
    while (downloadingComputedRound) co_await engine::NextFrame();
  }

  race.HideWaitingUI();
  // The handler that set the flag also sees to the move to the results, so playing back here would
  // run a second ending beside it.
  if (raceInterrupted) co_return;
  engine::Routine playback = race.ReproduceRace(matchPlayers, simData);
  co_await playback;
}

void OnlineRound::OnlineRace_SendTraceToServer(bool inputSucceeded, const std::string& serializedInput) {
  GameManager* gm = GameManager::Instance();
  // Shared by the missing service, a failed request and an exception in the success handler.
  // Unlike the other boxes it also offers to continue.
  auto failed = [gm](const std::string& log) {
    engine::Log::Error(log);
    if (gm)
      gm->ShowGlobalErrorBox("ROUND ALREADY STARTED", "Host moved forward without you",
                             {TextBoxButton("CONTINUE"), TextBoxButton("BACK TO MAP", [] { LeaveMatch(); })}, false);
  };
  Server* server = Server::Instance();
  if (!server || !match_) {
    failed("Error in sending trace data: no game service");
    return;
  }
  const SlugDataRef slug = signedIn_ ? signedIn_->AssignedSlugData() : nullptr;
  // Without a slug the seed comes from a default one, so the request still carries the three-part
  // text.
  const std::string seed = slug ? SlugSeedText(*slug) : SlugSeedText(SlugData());
  server->POST_SendTrace(
      match_->ID, serializedInput, seed, inputSucceeded,
      [this, failed](const Server::Json&) {
        try {
          engine::Log::Info("TRACK SENT");
          if (!race_) return;
          const RaceState s = race_->GetRaceState();
          // The event that all traces are in can overtake this answer. Stepping back from
          // WaitingSimulation to RecivingTraces would then put the routine back into its wait for
          // a state it had already reached.
          if (s != RaceState::WaitingSimulation && s != RaceState::Simulating) {
            race_->ShowWaitingUI(false);
            race_->SetRaceState(RaceState::RecivingTraces);
          }
        } catch (const std::exception& e) {
          failed(std::string("Error in parsing trace data: ") + e.what());
        }
      },
      [failed](const HandledError<>& e) { failed("Error in sending trace data: " + e.message); });
}

// Host only: decides from the fetched traces how the round goes on. Two or more readable traces
// are simulated, a single one wins by forfeit, and none cancels the race. Qualified players keep
// the order of the match's player list, not that of the traces.
void OnlineRound::OnComputeAnswer(const MTracesContainer& container) {
  if (!race_ || !match_) return;
  try {
    RaceMatch& match = *match_;
    Round* round = match.GetCurrentRound();
    if (!round) throw std::runtime_error("no current round");
    std::vector<PlayerDataRef> qualified;
    for (const PlayerDataRef& player : match.players) {
      for (const MTrace& t : container.traces) {
        // Entries with "0" are passed over. The first other entry for the player settles the
        // matter, readable or not, because the break follows it either way.
        if (t.player_id != player->racePlayerID || t.trace == "0") continue;
        // A trace that cannot be read leaves its player out, as a failed drawing would.
        if (player->CreateUserRoundData(t.trace, false)) qualified.push_back(player);
        break;
      }
    }
    round->testRaceTracesBank = container;
    // Stored in the round before RunSimulation starts, which takes its racers from there.
    round->qualifiedPlayers = qualified;
    GameData::SetLastMatchTestData(match);
    if (qualified.size() >= 2) {
      // This is an answer handler and cannot await, so the simulation is started as a separate
      // coroutine.
      race_->StartCoroutine(race_->RunSimulation());
      return;
    }
    // Makes PlayOnlineRace return instead of playing back once its wait is over.
    raceInterrupted = true;
    std::vector<BRoundMetaData> rows;
    if (qualified.size() == 1) {
      // The lone player gets a single arrival entry, from which ProcessMetadata builds the results
      // table.
      std::vector<SimulationManager::ArriveOrder> arrivals{{qualified[0]->id_client, 1.0f}};
      rows = SimulationManager::ProcessMetadata(match, race_->Settings(), arrivals, match.IsLastRound());
    }
    UploadRoundTableOnly(qualified.size() == 1, std::move(rows));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("CANNOT GET TRACES: ") + e.what());
    AbortBox(std::string("CANNOT GET TRACES FROM SERVER: ") + e.what());
  }
}

// Uploads an empty record text with the outcome beside it. Guests see the empty text and the
// outcome in OnComputedRoundAnswer and skip the playback. The host moves to the results only after
// the upload is accepted, which is why rows is captured by value for that later call.
void OnlineRound::UploadRoundTableOnly(bool forfeit, std::vector<BRoundMetaData> rows) {
  Server* server = Server::Instance();
  if (!server || !match_) return;
  BRoundMetaDataList table;
  table.round_metadata = rows;
  table.round_outcome = forfeit ? "WinbyForfeit" : "RaceCanceled";
  server->POST_SendComputedRound(
      match_->ID, "", table,
      [this, forfeit, rows](const Server::Json&) {
        if (!race_) return;
        race_->StartCoroutine(forfeit ? race_->MoveToResultsScene(false, true, rows)
                                      : race_->MoveToResultsScene(true, false, rows));
      },
      [this](const HandledError<>& e) {
        engine::Log::Error("Cannot Send Computed Round: " + e.message);
        AbortBox("CANNOT SEND COMPUTED ROUND: " + e.message);
      });
}

void OnlineRound::SendComputedRound(RaceManager&, RaceMatch& match, const SimulationManager& simulator) {
  Server* server = Server::Instance();
  if (!server) return;
  // The simulator wrote the record's text as the online race ended (a record that cannot be
  // written aborts the race there).
  BRoundMetaDataList table;
  table.round_metadata = simulator.GetSimulationData().metadata;
  // Success needs no action here: the host goes on when the service reports the round as being
  // viewed.
  server->POST_SendComputedRound(
      match.ID, simulator.SimulationText(), table, [](const Server::Json&) {},
      [this](const HandledError<>& e) {
        engine::Log::Error("Cannot Send Computed Round: " + e.message);
        AbortBox("CANNOT SEND COMPUTED ROUND: " + e.message);
      });
}

// Guest only: turns the downloaded record into simData and brings this device's players in line
// with it, then releases the waiting routine. An exception leaves downloadingComputedRound set, so
// the round stays waiting behind the box until the player leaves.
void OnlineRound::OnComputedRoundAnswer(const MComputedRound& answer) {
  if (!race_ || !match_) return;
  try {
    RaceMatch& match = *match_;
    // A forfeited or cancelled round is uploaded with empty text and so gives an empty record.
    simData = answer.round.round_data.empty() ? SimulationData{}
                                              : SimulatorSerializerHelper::DecodeSimulationText(answer.round.round_data);
    simData.metadata = answer.round_metadata.round_metadata;
    Round* round = match.GetCurrentRound();
    if (!round) throw std::runtime_error("no current round");
    round->qualifiedPlayers.clear();
    for (const BUser& user : answer.players) {
      auto player = std::find_if(match.players.begin(), match.players.end(),
                                 [&](const PlayerDataRef& p) { return p && p->racePlayerID == user.id; });
      // Users this match does not know are skipped.
      if (player == match.players.end()) continue;
      round->InsertQualifiedPlayer(*player);
      // Takes over the client id and slug the host used. This has to come before the coin count
      // below, which finds a player's points by client id.
      for (const SlugDataWithPlayerID& s : simData.selectedSlugsDataWithIDs) {
        if (s.playerRaceID != user.id) continue;
        (*player)->SetClientId(s.playerClientID);
        if (s.slugData) (*player)->AssignSlugData(s.slugData);
        break;
      }
    }
    // Every device gains what the playback shows taken: the host during its simulation, a
    // guest from the record (the table has no row for a slug that never arrived).
    for (const PlayerDataRef& p : round->qualifiedPlayers) {
      // Each matching record adds true as 1, so three coin events of this player give 3.
      int taken = 0;
      for (const SimulationRecord& r : simData.recordedPoints)
        taken += r.raceEvent == static_cast<int>(RaceEvent::CoinColleted) && r.playerID_client == p->id_client;
      if (taken > 0) p->GainCoins(taken);
    }
    // Releases the wait in PlayOnlineRace. The routine looks again only at its next step, so the
    // outcome handled below still sets raceInterrupted in time.
    downloadingComputedRound = false;
    const std::string& outcome = answer.round_metadata.round_outcome;
    if (outcome == "WinbyForfeit") {
      raceInterrupted = true;
      race_->StartCoroutine(race_->MoveToResultsScene(false, true, simData.metadata));
    } else if (outcome == "RaceCanceled") {
      raceInterrupted = true;
      race_->StartCoroutine(race_->MoveToResultsScene(true, false, simData.metadata));
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Cannot Elaborate Computed Round: ") + e.what());
    AbortBox(std::string("CANNOT ELABORATE COMPUTED ROUND: ") + e.what(), "BACK TO WORLDMAP");
  }
}

void OnlineRound::OnNewTraceAdded(const BCurrentStateInfo& info) {
  // An id announced twice is stored twice, which does not matter to PlayOnlineRace, as it only
  // asks whether the id is there.
  playersWhoTracedIDs.push_back(info.id_player);
  if (info.all_done && race_) race_->SetRaceState(RaceState::WaitingSimulation);
  engine::Log::Info("TRACK RECIVED");
}

void OnlineRound::UI_Event_ForceSimulationStarrt() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->ShowGlobalErrorBox(
      "LATECOMERS", "Some players are not ready, if you proceed with simulation they will be kicked from match",
      {TextBoxButton("WAIT"), TextBoxButton("PROCEED",
                                            [this] {
                                              // Set before the state changes, because the routine
                                              // reads the flag as soon as the state lets it past
                                              // its first wait.
                                              kickPlayersNotReady = true;
                                              if (race_) race_->SetRaceState(RaceState::WaitingSimulation);
                                            })},
      false);
}

// Compares the reported round with this device's own. The same round moves the state on, the next
// one starts it if drawing has begun there, and any other combination asks the player what to do.
// The subscribed match is preferred and match_ is the fallback.
void OnlineRound::OnMatchStatusChange(const MMatchState& state) {
  GameManager* gm = GameManager::Instance();
  RaceMatch* match = gm && gm->GetSubscribedMatch() ? gm->GetSubscribedMatch().get() : match_;
  if (!match) return;
  match->currentMatchBackendStatus = state.status;
  match->currentMatchBackendRoundStatus = state.roundStatus;
  const int r = match->currentRoundIndex;
  if (state.roundNum == r) {
    if (state.status == "playing" && state.roundStatus == "viewing") {
      if (race_) race_->SetRaceState(RaceState::RaceReady);
    } else if (state.roundStatus == "tracing" && waitingNextRound) {
      // A tracing report for the current round is the normal case and needs nothing, unless this
      // device chose to wait for that round in the box below.
      if (gm) gm->Event_StartRound();
    }
    return;
  }
  // With own index 1, a report of round 2 at "tracing" lands here. Round 2 at "viewing" or round 3
  // at any status falls through to the box.
  if (state.roundNum == r + 1 && state.roundStatus == "tracing") {
    match->currentRoundIndex = state.roundNum;
    if (gm) gm->Event_StartRound();
    return;
  }
  if (!gm) return;
  const int roundNum = state.roundNum;
  const bool tracing = state.roundStatus == "tracing";
  gm->ShowGlobalErrorBox(
      "WRONG ROUND", "Other players moved to another round, do you want to wait round end and join next round?",
      {TextBoxButton("YES",
                     [this, match, roundNum, tracing, gm] {
                       // Adopts the reported round, so that later reports for it count as the
                       // current round. If drawing is already open the round starts at once;
                       // otherwise waitingNextRound lets the next tracing report start it.
                       match->currentRoundIndex = roundNum;
                       if (race_) race_->ShowWaitingUI(false);
                       waitingNextRound = true;
                       if (tracing) gm->Event_StartRound();
                     }),
       TextBoxButton("LEAVE MATCH", [] { LeaveMatch(); })},
      false);
}

void OnlineRound::OnPlayerLeaveMatch(const BUser& user) {
  GameManager* gm = GameManager::Instance();
  RaceMatch* match = gm && gm->GetSubscribedMatch() ? gm->GetSubscribedMatch().get() : match_;
  if (!match || match->matchType != MatchType::Online) return;
  // Once the last round is past its simulation, a player who leaves no longer ends the match for
  // the others.
  if (match->IsLastRound() && race_ && race_->GetRaceState() > RaceState::Simulating) return;
  bool signedInLeft = false;
  for (const PlayerDataRef& p : match->players) {
    if (!p || p->racePlayerID != user.id) continue;
    // Marked first, so that the count below already leaves this player out.
    p->SetDisconnected();
    signedInLeft |= p == signedIn_;
  }
  if (signedInLeft) AbortBox("Host moved forward without you", "BACK TO WORLDMAP", true);
  int connected = 0;
  for (const PlayerDataRef& p : match->players) connected += p && p->IsConnected();
  // With three players, one leaving gives 2 and the match goes on; a second one leaving gives 1
  // and ends it.
  if (connected <= 1) AbortBox("All players left the match", "BACK TO WORLDMAP", true);
}

void OnlineRound::OnMatchAbortByAdmin(const std::string&) {
  if (GameManager* gm = GameManager::Instance()) gm->HandleRaceMatchAborted();
}

}  // namespace slugrace
