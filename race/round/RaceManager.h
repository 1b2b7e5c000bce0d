#pragma once
// The controller of the scene "Race": one round of a match. At creation it takes the match,
// has the level built from the round's map and seeds, and starts the round routine for the
// match's kind: each drawing player picks a slug and draws; with two or more traces the race
// is simulated (a budget of ticks per real frame, so the screen stays live) and played back;
// with one the round is a win by forfeit, with none it is cancelled; then the round table is
// stored in the match and the round ends.
//
// Pieces that come later plug in through RoundHooks: the pre-race slug picker, the stage
// playback, the online round (sending traces, the host's upload), the tournament record and
// the results scene. Without them a player races the slug the match gave it (or a random
// one), the playback is skipped, and the round ends on the race scene's own end screen.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "model/MLevel.h"
#include "model/RaceMatch.h"
#include "model/SimulationData.h"
#include "race/round/InputManager.h"
#include "race/TrackResultType.h"
#include "race/round/RaceState.h"
#include "simulation/SimulationManager.h"
#include "simulation/SlugTemplate.h"
#include "simulation/level/LevelManager.h"

namespace slugrace {


class RaceManager;
class RaceCamera;

// The online round, filled by the online piece.
class IOnlineRound {
 public:
  virtual ~IOnlineRound() = default;
  virtual engine::Routine PlayOnlineRace(RaceManager& race, RaceMatch& match) = 0;
  // The host's upload of the computed race ("round/send_computed"); it does not wait.
  virtual void SendComputedRound(RaceManager& race, RaceMatch& match, const SimulationManager& simulator) = 0;
};

struct RoundHooks {
  // The pre-race slug picker: calls back with the confirmed slug (none: a random one) and,
  // in a local match, the entered name.
  struct PickerArgs {
    SlugDataRef previousRoundSlugData;
    int id_client = 0;
    std::string playerName;
    bool showSlugSelection = false;
    bool isProMatch = false;
    bool allowScreamEdit = false;
    bool isFirstRound = false;
    bool isLocalMatch = false;
  };
  std::function<void(const PickerArgs&, std::function<void(SlugDataRef, std::optional<std::string>)>)> slugPicker;
  // The stage playback of a computed race; sets allSlugsDied when every slug died.
  std::function<engine::Routine(const std::vector<PlayerDataRef>&, const SimulationData&, bool& allSlugsDied)>
      reproduceRace;
  IOnlineRound* onlineRound = nullptr;
  // The online round's waiting panel: shown (the warm-up too when `simulation`) and hidden.
  std::function<void(bool simulation)> showWaitingUI;
  std::function<void()> hideWaitingUI;
  // The tournament record of a round the signed-in player raced.
  std::function<void(const std::string& traceText, int roundCoins, int mapID)> addEventRoundData;
  // The signed-in player of a tournament match (none: the local profile's participant, or the
  // first player when there is no profile).
  std::function<bool(const PlayerData&)> isSignedInPlayer;
  // The music goes silent, the drawing music on or off.
  std::function<void()> silenceMusic;
  std::function<void(bool)> playDrawMusic;
};

class RaceManager : public engine::Component {
 public:
  RaceManager(GameSettings& settings, const MData& content);
  ~RaceManager() override;

  RoundHooks hooks;
  drawing::InputManager* input = nullptr;
  RaceCamera* raceCamera = nullptr;
  engine::Transform* slugsContainer = nullptr;
  // Ticks computed per real frame while the race is simulated.
  int simulationTicksPerFrame = 600;
  // The match to play; none takes the game-flow object's subscribed match.
  std::shared_ptr<RaceMatch> testMatch;

  RaceState GetRaceState() const { return raceState.get(); }
  bool SetRaceState(RaceState next) { return raceState.Set(next); }

  engine::Routine PlayLocalRace(RaceMatch& match);
  engine::Routine PlayEventRace(RaceMatch& match);
  engine::Routine PlayTestRace(RaceMatch& match);
  engine::Routine AcquirePlayerInput(PlayerDataRef player, bool isProMatch, std::optional<int> drawingAttempts,
                                     std::function<void(bool, std::shared_ptr<PlayerTraceInput>)> callback);
  engine::Routine RunSimulation();
  engine::Routine ReproduceRace(std::vector<PlayerDataRef> partecipatingPlayers, const SimulationData& simData);
  engine::Routine MoveToResultsScene(bool raceCancelled, bool forfait, std::optional<std::vector<BRoundMetaData>> metadata);
  void UI_Event_BackButton();
  void AbortMatchAndReturnToWorldMap();
  // The end screen's continue: the next round, or out of the match after the last.
  void UI_Event_Continue();

  // ---- what the scene shows ----
  const std::shared_ptr<RaceMatch>& MatchToPlay() const { return matchToPlay; }
  LevelManager* Level() const { return levelManager.get(); }
  const MLevel* CurrentLevel() const { return level.get(); }
  engine::PhysicsWorld2D& LevelWorld() { return levelWorld; }
  SimulationManager* Simulator() const { return simulator.get(); }
  const drawing::TrackData& Track() const { return trackData; }
  bool WaitingUIShown() const { return waitingUIShown; }
  // Online: waiting for the other players' traces (false) or for the simulation (true).
  bool WaitingForSimulation() const { return waitingForSimulation; }
  void ShowWaitingUI(bool simulation) {
    waitingUIShown = true;
    waitingForSimulation = simulation;
    if (hooks.showWaitingUI) hooks.showWaitingUI(simulation);
  }
  void HideWaitingUI() {
    waitingUIShown = false;
    if (hooks.hideWaitingUI) hooks.hideWaitingUI();
  }
  GameSettings& Settings() const { return settings_; }
  std::optional<TrackResultType> ShownResult() const { return shownResult; }
  const std::string& ShownResultName() const { return shownResultName; }
  bool EndScreenShown() const { return endScreenShown; }
  bool RoundEnded() const { return roundEnded; }
  PlayerDataRef DrawingPlayer() const { return drawingPlayer; }
  // The drawing player is choosing a slug in the picker over the race.
  bool PickingSlug() const { return pickingSlug; }
  bool spawnCoins = false;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void BuildTrackData();
  static void ResetRoundScoreFromSecondRound(const RaceMatch& match, PlayerData& player);
  bool LoadMatchAndLevel();
  engine::Routine RoundRoutine();
  engine::Routine FinishQualified(RaceMatch& match, bool playbackAllPlayers);

  GameSettings& settings_;
  const MData& content_;
  engine::PhysicsWorld2D levelWorld;
  SlugTemplate slugTemplate;
  std::unique_ptr<LevelManager> levelManager;
  std::unique_ptr<SimulationManager> simulator;
  std::vector<std::unique_ptr<drawing::MClickable>> targets;
  drawing::TrackData trackData;
  MLevelRef level;
  RaceStateValue raceState;
  std::shared_ptr<RaceMatch> matchToPlay;
  PlayerDataRef drawingPlayer;
  bool pickingSlug = false;
  bool waitingUIShown = false;
  bool waitingForSimulation = true;
  std::optional<TrackResultType> shownResult;
  std::string shownResultName;
  bool endScreenShown = false;
  bool roundEnded = false;
  bool ready = false;
};

}  // namespace slugrace
