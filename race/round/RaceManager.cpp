/*
 * Conducts one round in the race scene, from loading the match and its level to opening the
 * results. Start launches RoundRoutine, which picks a routine by match type: local, event and test
 * rounds gather their traces here, while an online round runs through its hook and comes back for
 * RunSimulation and ReproduceRace. The current round's qualifiedPlayers list carries who races
 * from one phase to the next, and the race state tells code outside how far the round is. The
 * level, the targets and the simulator share one physics world, which must be configured before
 * the level is built in it.
 */
#include "race/round/RaceManager.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "model/GameData.h"
#include "race/RaceCamera.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"
#include "simulation/SimLayers.h"

namespace slugrace {

// The names stand in the order of the enum values and 10 is the last index, so a new state needs
// both its place in the list and a higher bound. Any other value gives an empty string.
const char* ToString(RaceState state) {
  static const char* names[] = {"Initializing", "Drawing",  "WaitingMatchStart", "RecivingTraces",
                                "WaitingSimulation", "Simulating", "RaceReady", "Playing", "Ending", "Replay", "Pause"};
  const int i = static_cast<int>(state);
  return i >= 0 && i <= 10 ? names[i] : "";
}

RaceManager::RaceManager(GameSettings& settings, const MData& content) : settings_(settings), content_(content) {
  SimLayers::ConfigureRaceWorld(levelWorld);
  // The signed-in player's profile, when the game has one: who draws in a tournament, and where
  // its rounds are recorded. A scene set-up may replace either.
  GameManager* game = GameManager::Instance();
  PlayerManager* profile = game ? game->CurrentPlayer() : nullptr;
  // Without a profile the two hooks below stay unset, and PlayEventRace then finds the drawing
  // player by other means.
  if (!profile || !profile->CurrentPlayerData()) return;
  // Looks the profile up on each call instead of capturing it, so a later change of profile is
  // followed. The participant is recognised by address, not by id.
  hooks.isSignedInPlayer = [](const PlayerData& p) {
    GameManager* gm = GameManager::Instance();
    PlayerManager* player = gm ? gm->CurrentPlayer() : nullptr;
    return player && player->CurrentPlayerData().get() == &p;
  };
  hooks.addEventRoundData = [](const std::string& traceText, int roundCoins, int mapID) {
    GameManager* gm = GameManager::Instance();
    if (PlayerManager* player = gm ? gm->CurrentPlayer() : nullptr) player->AddEventRoundData(traceText, roundCoins, mapID);
  };
}

RaceManager::~RaceManager() {
  // The targets hold colliders of the level world; they go before it.
  trackData = {};
  // trackData holds bare pointers into this list and is therefore emptied before it.
  targets.clear();
  // The simulator was given the level manager's enemies and coins, so it goes first.
  simulator.reset();
  levelManager.reset();
}

void RaceManager::Awake() { (void)raceState; }

// The tweens are tied to this object and must not go on running once it is destroyed.
void RaceManager::OnDestroy() { engine::tweens::Kill(this); }

void RaceManager::Start() {
  GameManager* gm = GameManager::Instance();
  if (gm) {
    gm->ResetPlayersWhoViewed();
    gm->EndTransition(nullptr, 0.0f);
  }
  if (hooks.silenceMusic) hooks.silenceMusic();
  // After a failed load the camera, the input and the round routine are left alone, since they
  // need the level.
  if (!LoadMatchAndLevel()) return;
  if (raceCamera) {
    // The drawing needs the whole track in view: the zoom limit grows to fit its picture.
    const float aspect = std::max(0.1f, engine::Screen::aspect());
    // The camera's limit is half the visible height. A picture 40 wide and 20 high at aspect 1.6
    // needs max(10, 20 / 1.6) = 12.5, so here the width decides.
    const float fit = std::max(level->trackPictureSize.y * 0.5f, level->trackPictureSize.x * 0.5f / aspect);
    // The limit is only ever raised; a track that already fits keeps the scene's own value.
    if (fit > raceCamera->maxZoom) raceCamera->maxZoom = fit;
    raceCamera->widthX = level->trackPictureSize.x;
    raceCamera->heightY = level->trackPictureSize.y;
    raceCamera->ShowUIOnly(false);
    raceCamera->TraceViewInscreaseZoomOnProblematicRatios();
  }
  if (input) {
    // The drawing has to test against the same world that holds the level and its targets.
    input->world = &levelWorld;
    if (hooks.playDrawMusic) input->playDrawMusic = hooks.playDrawMusic;
  }
  ready = true;
  StartCoroutine(RoundRoutine());
}

// Finds the match and its map, then builds level, simulator and targets in that order. False means
// that the match or the map is missing and nothing was built. A testMatch takes precedence over
// the subscribed one.
bool RaceManager::LoadMatchAndLevel() {
  GameManager* gm = GameManager::Instance();
  matchToPlay = testMatch ? testMatch : (gm ? gm->GetSubscribedMatch() : nullptr);
  if (matchToPlay && matchToPlay->matchType == MatchType::Online && gm) {
    int connected = 0;
    // Each connected player adds true as 1; empty entries add 0.
    for (const PlayerDataRef& p : matchToPlay->players) connected += p && p->IsConnected();
    if (matchToPlay->players.size() <= 1 || connected <= 1)
      gm->ShowGlobalErrorBox("RACE ABORTED", "All players left the match",
                             {TextBoxButton("BACK TO WORLDMAP", [this] { AbortMatchAndReturnToWorldMap(); })}, true);
  }
  if (!matchToPlay) {
    if (gm)
      gm->ShowGlobalErrorBox("RACE ABORTED", "cannot load match",
                             {TextBoxButton("BACK TO WORLDMAP", [this] { AbortMatchAndReturnToWorldMap(); })}, true);
    return false;
  }
  std::optional<MapInfo> mapInfo = matchToPlay->GetCurrentMapInfo();
  if (mapInfo) level = GameData::GetMap(mapInfo->mapID);
  // Covers both a round without map info and an id the game data does not know. Past this test
  // mapInfo is known to hold a value, which BuildLevel and BuildTrackData rely on.
  if (!level) {
    engine::Log::Error("CANNT LOAD MAP");
    // Out of the match as well, never a silent jump that leaves it subscribed.
    if (gm)
      gm->ShowGlobalErrorBox("RACE ABORTED", "cannot load map",
                             {TextBoxButton("BACK TO WORLDMAP", [this] { AbortMatchAndReturnToWorldMap(); })}, true);
    return false;
  }
  // Local matches race without coins; ReproduceRace reads the same flag before showing them.
  spawnCoins = matchToPlay->matchType != MatchType::Local;
  levelManager = std::make_unique<LevelManager>(levelWorld, settings_, content_);
  levelManager->BuildLevel(*level, *mapInfo, spawnCoins, 1.0f);
  levelManager->ShowObstaclePattern(true);
  // Players qualify anew in each round, so a list left from an earlier run of it must not count.
  if (Round* round = matchToPlay->GetCurrentRound()) round->qualifiedPlayers.clear();
  simulator = std::make_unique<SimulationManager>(settings_, slugTemplate, levelWorld);
  BuildTrackData();
  return true;
}

// Makes the drawing's own targets from the level's areas. Ownership lies in targets while
// trackData keeps bare pointers sorted by role, so both are emptied and refilled together.
void RaceManager::BuildTrackData() {
  targets.clear();
  trackData = {};
  const LevelTrackAreas areas = levelManager->GetInputTrackData(level.get());
  trackData.mapID = matchToPlay->GetCurrentMapInfo()->mapID;
  auto make = [&](const std::vector<slugrace::MClickable>* list, std::vector<drawing::MClickable*>& out,
                  bool checkpoint) {
    if (!list) return;
    for (const slugrace::MClickable& area : *list) {
      std::unique_ptr<drawing::MClickable> c =
          checkpoint ? std::make_unique<drawing::MCheckPoint>(levelWorld, area.colliderClickable, area.object)
                     : std::make_unique<drawing::MClickable>(levelWorld, area.colliderClickable, area.object);
      // The bare pointer is taken before the move below empties c. It stays valid while targets
      // grows, because the vector moves the owning pointers and not the objects.
      out.push_back(c.get());
      targets.push_back(std::move(c));
    }
  };
  make(areas.startAreas, trackData.startAreas, false);
  make(areas.endAreas, trackData.endAreas, false);
  make(areas.checkPoints, trackData.checkPoints, true);
}

// Chooses the routine for the match type; whatever is not a test, event or online match is played
// as a local one.
engine::Routine RaceManager::RoundRoutine() {
  RaceMatch& match = *matchToPlay;
  // Each routine is made before it is awaited: temporaries inside a co_await expression are
  // not safe with every compiler's coroutines.
  engine::Routine round;
  if (match.matchType == MatchType::Test) round = PlayTestRace(match);
  else if (match.matchType == MatchType::Event) round = PlayEventRace(match);
  else if (match.matchType == MatchType::Online) {
    if (hooks.onlineRound) round = hooks.onlineRound->PlayOnlineRace(*this, match);
    else engine::Log::Error("ONLINE ROUND NOT AVAILABLE");
  } else round = PlayLocalRace(match);
  co_await round;
}

// Lets one player pick a slug and then draw. The player and the callback are taken by value
// because the coroutine outlives the caller's arguments. The callback reports the drawing's
// outcome; when the scene has no drawing input it gets false and no trace.
engine::Routine RaceManager::AcquirePlayerInput(PlayerDataRef player, bool isProMatch,
                                                std::optional<int> drawingAttempts,
                                                std::function<void(bool, std::shared_ptr<PlayerTraceInput>)> callback) {
  RaceMatch& match = *matchToPlay;
  const bool firstRound = match.currentRoundIndex == 0;
  const bool local = match.matchType == MatchType::Local;
  drawingPlayer = player;

  bool confirmed = false;
  if (hooks.slugPicker) {
    RoundHooks::PickerArgs args;
    args.previousRoundSlugData = firstRound ? nullptr : player->AssignedSlugData();
    args.id_client = player->id_client;
    args.playerName = player->playerName;
    // A pro match offers the slug choice in every round, other matches only in the first.
    args.showSlugSelection = isProMatch || firstRound;
    args.isProMatch = isProMatch;
    args.allowScreamEdit = local && firstRound;
    args.isFirstRound = firstRound;
    args.isLocalMatch = local;
    // The picker answers by setting confirmed, a local of this coroutine that lives on while it
    // waits. An answer without a slug is replaced by a random one, so the drawing below always has
    // a slug to work with.
    hooks.slugPicker(args, [&confirmed, player, local](SlugDataRef slug, std::optional<std::string> name) {
      if (!slug) {
        slug = std::make_shared<SlugData>(true);
        engine::Log::Error("ERROR: SELECTED SLUG NOT VALID");
      }
      player->AssignSlugData(slug);
      if (local && name) player->SetName(*name);
      confirmed = true;
    });
    // The picker may have answered during the call itself; then nothing is pending and the loop is
    // passed at once.
    pickingSlug = !confirmed;
    while (!confirmed) co_await engine::NextFrame();
    pickingSlug = false;
  } else if (!player->AssignedSlugData()) {
    // Until the picker exists: the slug the match gave the player, else a random one.
    player->AssignSlugData(std::make_shared<SlugData>(true));
  }

  if (!input) {
    engine::Log::Error("RACE SCENE HAS NO DRAWING INPUT");
    if (callback) callback(false, nullptr);
    co_return;
  }
  input->playerName = player->playerName;
  input->isLocalMatch = local;
  // The callback is handed over here, so it is the drawing input that reports the result. The
  // tutorial is shown in the first round only, and only if the match asks for it.
  engine::Routine drawing = input->AcquirePlayerInput(trackData, player->AssignedSlugData(), drawingAttempts, *level,
                                                      std::move(callback), match.showTutorial && firstRound);
  co_await drawing;
  drawingPlayer.reset();
}

// The first round has no earlier score to clear, and a player without a ranking handler is passed
// over.
void RaceManager::ResetRoundScoreFromSecondRound(const RaceMatch& match, PlayerData& player) {
  if (match.currentRoundIndex == 0) return;
  std::shared_ptr<RankingHandler> ranking = player.MatchRankingHandler();
  if (ranking) ranking->ResetRoundScore();
}

// Players draw one after the other on the same device, each awaited before the next begins.
engine::Routine RaceManager::PlayLocalRace(RaceMatch& match) {
  SetRaceState(RaceState::Drawing);
  const std::size_t count = match.players.size();
  for (std::size_t i = 0; i < count; ++i) {
    PlayerDataRef player = match.players[i];
    ResetRoundScoreFromSecondRound(match, *player);
    // A bot cannot draw: it runs the recorded trace it came with.
    if (player->IsBot()) {
      // A bot without a valid trace is left out of the race.
      if (player->HasValidTrace())
        if (Round* round = match.GetCurrentRound()) round->InsertQualifiedPlayer(player);
      continue;
    }
    engine::Routine drawing = AcquirePlayerInput(player, match.isProMatch, match.attemptsPerPlayer,
                                                 [&match, player](bool success, std::shared_ptr<PlayerTraceInput> trace) {
                                                   // A failed drawing adds nothing to the round, so
                                                   // FinishQualified sees one racer fewer.
                                                   if (!success || !trace) return;
                                                   if (Round* round = match.GetCurrentRound())
                                                     round->InsertQualifiedPlayer(player);
                                                   player->CreateUserRoundData(*trace);
                                                 });
    co_await drawing;
  }
  co_await FinishQualified(match, false);
}

// Only the signed-in player draws here; the other participants are skipped in the loop. The text
// of the drawing is kept so that it can be recorded together with the coins after the simulation.
engine::Routine RaceManager::PlayEventRace(RaceMatch& match) {
  SetRaceState(RaceState::Drawing);
  // Done before the loop, so the round's event data is in place before anyone draws.
  match.AssignEventRoundData();
  std::string traceText;
  PlayerDataRef signedIn;
  const std::size_t count = match.players.size();
  // Recorded humans come first in a tournament: the one who draws is the signed-in player's
  // own participant, wherever it stands.
  const PlayerDataRef profileParticipant = CurrentLocalProfile().participant;
  for (std::size_t i = 0; i < count; ++i) {
    PlayerDataRef player = match.players[i];
    ResetRoundScoreFromSecondRound(match, *player);
    // Asks the hook first, then compares with the profile's participant, and with neither takes
    // the first player.
    const bool isLocal = hooks.isSignedInPlayer ? hooks.isSignedInPlayer(*player)
                         : profileParticipant ? player == profileParticipant
                                              : i == 0;
    if (!isLocal) continue;
    signedIn = player;
    engine::Routine drawing = AcquirePlayerInput(player, match.isProMatch, std::nullopt,
                                                 [&match, &traceText, player](bool success,
                                                                              std::shared_ptr<PlayerTraceInput> trace) {
                                                   if (!success || !trace) return;
                                                   if (Round* round = match.GetCurrentRound())
                                                     round->InsertQualifiedPlayer(player);
                                                   traceText = trace->SerializePlayerInput(false);
                                                   player->CreateUserRoundData(*trace);
                                                 });
    co_await drawing;
  }
  Round* round = match.GetCurrentRound();
  const std::size_t qualified = round ? round->qualifiedPlayers.size() : 0;
  // Nobody or a single racer means no simulation, and FinishQualified has the endings for both. It
  // is not used for two or more, because the event data has to be recorded between simulation and
  // playback.
  if (qualified < 2) {
    co_await FinishQualified(match, false);
    co_return;
  }
  co_await RunSimulation();
  if (!simulator->IsDone()) co_return;
  bool signedInQualified = false;
  // The player qualifies only through a successful drawing; without one there is no trace text to
  // record.
  for (const PlayerDataRef& p : round->qualifiedPlayers) signedInQualified |= p == signedIn;
  // The coins are read after the simulation has finished, since they are gained while it runs.
  if (signedInQualified && hooks.addEventRoundData)
    hooks.addEventRoundData(traceText, signedIn->RoundCoins(), round->roundMap.mapID);
  waitingUIShown = false;
  engine::Routine playback = ReproduceRace(round->qualifiedPlayers, simulator->GetSimulationData());
  co_await playback;
}

// Races recorded traces without any drawing. The first entry for a player whose text is not "0"
// decides, and besides being readable its path must be valid.
engine::Routine RaceManager::PlayTestRace(RaceMatch& match) {
  Round* round = match.GetCurrentRound();
  if (!round) co_return;
  std::vector<PlayerDataRef> qualified;
  for (const PlayerDataRef& player : match.players) {
    for (const MTrace& t : round->testRaceTracesBank.traces) {
      if (t.player_id != player->racePlayerID || t.trace == "0") continue;
      // Only a trace that reads as one the slugs can race qualifies its player.
      if (player->CreateUserRoundData(t.trace, false) && player->InputTrace() &&
          player->InputTrace()->inputPath.IsValid())
        qualified.push_back(player);
      break;
    }
  }
  round->qualifiedPlayers = qualified;
  // true hands all players of the match to the playback, not just the qualified ones.
  co_await FinishQualified(match, true);
}

// Common ending of local and test rounds, also used by event rounds with fewer than two racers.
// Nobody qualified cancels the race, one player wins by forfeit without a simulation, and two or
// more are simulated and played back.
engine::Routine RaceManager::FinishQualified(RaceMatch& match, bool playbackAllPlayers) {
  Round* round = match.GetCurrentRound();
  // A copy, so the playback's list does not change if the round's own list does.
  const std::vector<PlayerDataRef> qualified = round ? round->qualifiedPlayers : std::vector<PlayerDataRef>{};
  if (qualified.empty()) {
    engine::Routine end = MoveToResultsScene(true, false, std::nullopt);
    co_await end;
    co_return;
  }
  if (qualified.size() == 1) {
    // One arrival entry is enough for ProcessMetadata to build the table, which MoveToResultsScene
    // expects to have exactly one row in a forfeit.
    std::vector<SimulationManager::ArriveOrder> arrivals{{qualified[0]->id_client, 1.0f}};
    auto table = SimulationManager::ProcessMetadata(match, settings_, arrivals, match.IsLastRound());
    engine::Routine end = MoveToResultsScene(false, true, std::move(table));
    co_await end;
    co_return;
  }
  co_await RunSimulation();
  if (!simulator->IsDone()) co_return;  // the failure is shown by the game-flow object
  waitingUIShown = false;
  engine::Routine playback =
      ReproduceRace(playbackAllPlayers ? match.players : qualified, simulator->GetSimulationData());
  co_await playback;
}

// Computes the race over several frames and leaves the record in the simulator. Callers have to
// test IsDone afterwards, because the routine also returns when the simulation could not begin or
// failed. The round must already hold its qualified players.
engine::Routine RaceManager::RunSimulation() {
  SetRaceState(RaceState::Simulating);
  RaceMatch& match = *matchToPlay;
  levelManager->StartSimulation();
  if (raceCamera) raceCamera->ShowUIOnly(!settings_.DEBUG_showSimulation);
  waitingUIShown = true;
  Round* round = match.GetCurrentRound();
  const bool online = match.matchType == MatchType::Online;
  const bool begun = simulator->BeginSimulation(match, round->qualifiedPlayers, round->roundMap.coinSeed,
                                                levelManager->GetEnemies(), levelManager->Coins(), online,
                                                match.IsLastRound());
  // The screen stays live while the race is computed: a budget of ticks per real frame.
  while (begun && !simulator->Step(simulationTicksPerFrame)) {
    // A failed simulation need not ever report its last step, so the loop is left here.
    if (simulator->Failed()) break;
    co_await engine::NextFrame();
  }
  if (!simulator->IsDone()) co_return;
  // The online record is uploaded from here, and its playback waits for the service; other matches
  // give the screen one more frame before theirs.
  if (online && hooks.onlineRound) hooks.onlineRound->SendComputedRound(*this, match, *simulator);
  else co_await engine::NextFrame();
}

// Plays the record through the stage hook and then moves to the results. The record is taken by
// reference and read again after the playback, so the caller must keep it alive until this routine
// ends.
engine::Routine RaceManager::ReproduceRace(std::vector<PlayerDataRef> partecipatingPlayers,
                                           const SimulationData& simData) {
  if (raceCamera) raceCamera->RaceViewRestoreOriginalMaxZoom();
  levelManager->ShowObstaclePattern(false);
  if (spawnCoins) levelManager->ShowCoins();
  if (raceCamera) raceCamera->ShowUIOnly(false);
  levelManager->StartRace();
  SetRaceState(RaceState::Playing);
  bool allSlugsDied = false;
  // The stage reports through allSlugsDied. Without a stage the flag stays false and the round
  // goes straight to the results with the record's table.
  if (hooks.reproduceRace) {
    engine::Routine stage = hooks.reproduceRace(partecipatingPlayers, simData, allSlugsDied);
    co_await stage;
  }
  // The playback may have run at another speed. Engine time is put back first, so a service that
  // ignores its argument, as the local launcher's does, is called with the scale already at 1.
  engine::Time::SetTimeScale(1.0f);
  if (GameManager* gm = GameManager::Instance(); gm && gm->services.ChangeTimeScale) gm->services.ChangeTimeScale(1.0f);
  // When all slugs died there is no table to show, so the race counts as cancelled.
  engine::Routine end = allSlugsDied ? MoveToResultsScene(true, false, std::nullopt)
                                     : MoveToResultsScene(false, false, simData.metadata);
  co_await end;
}

// Shows the cancelled or forfeit notice for two seconds where one applies, stores the round's
// table and then opens the results. A normal finish passes false for both flags and skips the
// waits.
engine::Routine RaceManager::MoveToResultsScene(bool raceCancelled, bool forfait,
                                                std::optional<std::vector<BRoundMetaData>> metadata) {
  RaceMatch& match = *matchToPlay;
  if (raceCancelled) {
    shownResult = TrackResultType::RaceCancelled;
    co_await engine::WaitForSeconds(2.0f);
  }
  if (forfait) {
    // A wrong number of rows is only logged. The name then comes from the first row if there is
    // one, and is otherwise left empty.
    if (!metadata || metadata->size() != 1)
      engine::Log::Error("ERROR!: FORFAIT RACE SHOULD HAVE ONLY ONE METADATA RESULT");
    shownResultName.clear();
    if (metadata && !metadata->empty())
      for (const PlayerDataRef& p : match.players)
        if (p->racePlayerID == (*metadata)[0].player_id) {
          shownResultName = p->playerName;
          break;
        }
    shownResult = TrackResultType::WinByForfait;
    co_await engine::WaitForSeconds(2.0f);
  }
  // No table is stored as an empty one, so the round's results are replaced in every case.
  match.SetCurrentRoundResults(metadata ? *metadata : std::vector<BRoundMetaData>{});
  roundEnded = true;
  GameManager* gm = GameManager::Instance();
  if (gm && engine::SceneManager::IsRegistered("Result")) {
    gm->StartTransition([gm] {
      // Runs inside the transition just before the scene changes, so no tween goes on working on
      // objects of the scene being left.
      engine::tweens::KillAll();
      gm->ChangeSceneNoTransition("Result");
    });
  } else {
    // Until the results screen exists the round ends on the race scene's own end screen.
    shownResult.reset();
    endScreenShown = true;
  }
}

void RaceManager::UI_Event_Continue() {
  if (!endScreenShown || !matchToPlay) return;
  // Cleared at once, so a second press finds the guard above closed and cannot skip a round.
  endScreenShown = false;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (!matchToPlay->IsLastRound()) {
    // The index moves on before the round starts, because LoadMatchAndLevel takes map and round
    // from it.
    ++matchToPlay->currentRoundIndex;
    gm->Event_StartRound();
  } else {
    AbortMatchAndReturnToWorldMap();
  }
}

void RaceManager::UI_Event_BackButton() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // The match is left only through the YES button; NO has no action of its own.
  gm->ShowGlobalErrorBox("ABORT MATCH", "Are you sure you want to abandon current match?",
                         {TextBoxButton("NO"), TextBoxButton("YES", [this] { AbortMatchAndReturnToWorldMap(); })},
                         false);
}

void RaceManager::AbortMatchAndReturnToWorldMap() {
  if (GameManager* gm = GameManager::Instance()) gm->AbortMatchAndReturnToWorldMap(false);
}

}  // namespace slugrace
