#pragma once
// Runs one race to its end and produces the SimulationData every device plays back. The race
// runs on a virtual clock: each tick is one physics step of simulationFixedDeltaTimeTick and
// one virtual frame, whose game time is ticks × that step, so what runs on frame time (the
// wait for late arrivals, trail ageing and rebuilds, attack spacing) is reproducible and the
// race never waits for the wall clock.
//
// Within one tick: the tick counter, then every simulation slug in participant order, then
// every enemy in spawn order, then the contact pass (recorded at the same tick), then the
// virtual frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/events/Event.h"
#include "model/GameSettings.h"
#include "model/RaceMatch.h"
#include "model/SimulationData.h"
#include "simulation/CoinHelper.h"
#include "simulation/SlugControllerSim.h"
#include "simulation/SlugTemplate.h"
#include "simulation/TrailRendererWith2DCollider.h"

namespace slugrace {

class BaseEnemy;
class Coin;

class SimulationManager {
 public:
  struct ArriveOrder {
    int id = 0;
    float arriveTime = 0.0f;
    ArriveOrder(int id_, float arriveTime_) : id(id_), arriveTime(arriveTime_) {}
  };

  // A race ends at the latest after this much unscaled race time, whatever the slugs do.
  static constexpr float kMaxRaceUnscaledTime = 60.0f;

  SimulationManager(const GameSettings& settings, const SlugTemplate& slugTemplate, engine::PhysicsWorld2D& world);
  ~SimulationManager();
  SimulationManager(const SimulationManager&) = delete;
  SimulationManager& operator=(const SimulationManager&) = delete;

  // Set-up of a race; false when it failed (the failure is reported and no tick will run).
  // `match` is the subscribed match whose standings the round table reads and changes.
  bool BeginSimulation(RaceMatch& match, const std::vector<PlayerDataRef>& partecipatingPlayers, int enemiesSeed,
                       const std::vector<BaseEnemy*>& baseEnemies, const std::vector<Coin*>& coins,
                       bool isOnlineMatch, bool isLastRound);
  // Runs at most maxTicks ticks, then the ending once the race is over. True when done.
  bool Step(int maxTicks);
  // The whole race in one call; false when it failed.
  bool SimulateRace(RaceMatch& match, const std::vector<PlayerDataRef>& partecipatingPlayers, int enemiesSeed,
                    const std::vector<BaseEnemy*>& baseEnemies, const std::vector<Coin*>& coins, bool isOnlineMatch,
                    bool isLastRound);

  bool IsDone() const { return state_ == State::Done; }
  bool Failed() const { return state_ == State::Failed; }
  const SimulationData& GetSimulationData() const { return simData; }
  SimulationData& GetSimulationData() { return simData; }
  void EndRaceSimulation() { simulating = false; }
  // The simulation text of the computed race; throws a CodecError when the record does not fit one.
  std::string SerializeSimulation() const;
  // The text of an online race, written as the race ends: a record no text can hold fails the
  // race there (OnSimulationFailed) rather than in whoever sends it. Empty for other races.
  const std::string& SimulationText() const { return simulationText_; }

  // Attributes the coins to the participants and weaves their CoinColleted records.
  void ProcessCollectedCoins(const std::vector<PlayerDataRef>& partecipatingPlayers);
  // Weaves a CoinColleted record for each winner (sorted by tick) in before the first record
  // of a later tick, at that record's tick; winners at the last tick go at the end.
  static void InsertCoinRecords(std::vector<SimulationRecord>& records,
                                const std::vector<CoinHelper::CoinCompetitor>& winners);
  // The round table of the arrivals; reads and changes the match's standings.
  static std::vector<BRoundMetaData> ProcessMetadata(RaceMatch& match, const GameSettings& settings,
                                                     const std::vector<ArriveOrder>& arriveOrder, bool isLastRound);

  // Raised with the failure's text when a race fails; the shell shows "RACE ABORTED".
  static engine::Event<const std::string&> OnSimulationFailed;
  // (currentTick, recordPathPoint): the tick, to every slug and then every enemy.
  engine::Event<int, bool> OnSimulationUpdate;
  // After every tick's contacts, for a display of the race being computed.
  engine::Event<int> OnTickComputed;

  int CurrentTick() const { return currentTick; }
  double GameTime() const;
  const std::vector<std::unique_ptr<SlugControllerSim>>& Slugs() const { return slugs; }
  const std::vector<ArriveOrder>& PlayersArriveOrder() const { return playersArriveOrder; }
  std::optional<int> RaceWinner() const { return raceWinner; }
  int MaxTicks() const { return maxTicks_; }

 private:
  enum class State { Idle, Simulating, Done, Failed };

  void Tick();
  void VirtualFrame();
  void EndSimulation();
  // Drops the race's slugs, trails and enemy links; the record stays.
  void ReleaseRace();
  void Fail(const std::string& message);
  void OnSlugEvent(SlugControllerSim& slug, std::optional<engine::Vector2> pos, RaceEvent event,
                   std::optional<int> refID);
  void OnSlugReachedFinishLine(int clientId);
  void OnEnemyEvent(bool anticipateTick, int enemyID, int eventID, std::optional<int> refID);
  bool AnyUnfinishedSlugCanMove() const;

  const GameSettings& settings_;
  const SlugTemplate& template_;
  engine::PhysicsWorld2D& world_;
  TrailBatches trailBatches_;

  RaceMatch* match_ = nullptr;
  std::vector<PlayerDataRef> participants_;
  std::vector<BaseEnemy*> enemies_;
  std::vector<engine::EventSubscription> enemySubscriptions_;
  std::vector<Coin*> coins_;
  bool isLastRound_ = false;

  std::vector<SimulationRecord> recordedPoints;
  SimulationData simData;
  std::optional<int> raceWinner;
  bool simulating = false;
  std::vector<std::unique_ptr<SlugControllerSim>> slugs;
  std::vector<SlugControllerSim*> aliveSlugs;
  std::vector<ArriveOrder> playersArriveOrder;
  int currentTick = 0;
  int skippedTicksCounter = 0;
  float ticksSkipRate = 10.0f;
  int maxTicks_ = 0;
  bool isOnline_ = false;
  std::string simulationText_;

  // The wait for late arrivals, on game time.
  enum class Wait { None, MinTime, Losers };
  Wait wait_ = Wait::None;
  double firstClassificationTime = 0.0;

  State state_ = State::Idle;
};

}  // namespace slugrace
