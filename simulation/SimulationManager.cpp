/*
 * Computes a race tick by tick and turns what happens into one record. BeginSimulation must
 * succeed first: it makes the slugs and hooks slugs and enemies to the update event. Step then
 * drives ticks, during which their events come back through handlers that append to recordedPoints
 * and decide arrivals, deaths and the end of the race. The ending attributes coins, releases the
 * slugs and only then fills in the record and round table. Standard exceptions thrown in set-up or
 * in Step end in Fail.
 */
#include "simulation/SimulationManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "simulation/BaseEnemy.h"
#include "simulation/Coin.h"
#include "simulation/CoinHelper.h"
#include "model/codec/SimulationText.h"

namespace slugrace {

engine::Event<const std::string&> SimulationManager::OnSimulationFailed;


// Settings, template and world are held by reference and must outlive the manager.
SimulationManager::SimulationManager(const GameSettings& settings, const SlugTemplate& slugTemplate,
                                     engine::PhysicsWorld2D& world)
    : settings_(settings), template_(slugTemplate), world_(world), trailBatches_(settings.maxTrailComputingPerFrame) {}

// The update handlers hold raw slug pointers, so they are dropped before the slugs are freed.
SimulationManager::~SimulationManager() {
  OnSimulationUpdate.Clear();
  slugs.clear();
}

// Multiplied out from the tick count rather than summed up, so rounding errors do not pile up over
// a race.
double SimulationManager::GameTime() const {
  return static_cast<double>(currentTick) * static_cast<double>(settings_.simulationFixedDeltaTimeTick);
}

bool SimulationManager::SimulateRace(RaceMatch& match, const std::vector<PlayerDataRef>& partecipatingPlayers,
                                     int enemiesSeed, const std::vector<BaseEnemy*>& baseEnemies,
                                     const std::vector<Coin*>& coins, bool isOnlineMatch, bool isLastRound) {
  if (!BeginSimulation(match, partecipatingPlayers, enemiesSeed, baseEnemies, coins, isOnlineMatch, isLastRound))
    return false;
  while (!Step(1 << 20)) {
    // Step also returns false for a failed race; without this test the loop would never end.
    if (Failed()) return false;
  }
  return true;
}

bool SimulationManager::BeginSimulation(RaceMatch& match, const std::vector<PlayerDataRef>& partecipatingPlayers,
                                        int enemiesSeed, const std::vector<BaseEnemy*>& baseEnemies,
                                        const std::vector<Coin*>& coins, bool isOnlineMatch, bool isLastRound) {
  try {
    // Thrown inside the try, so it is reported through Fail like other set-up errors.
    if (state_ == State::Simulating) throw std::logic_error("a simulation is already running");
    match_ = &match;
    participants_.clear();
    enemies_ = baseEnemies;
    coins_ = coins;
    isLastRound_ = isLastRound;
    isOnline_ = isOnlineMatch;
    simulationText_.clear();
    OnSimulationUpdate.Clear();
    trailBatches_.SetMaxPerBatch(settings_.maxTrailComputingPerFrame);

    recordedPoints.clear();
    currentTick = 0;
    skippedTicksCounter = 0;
    ticksSkipRate = isOnlineMatch ? settings_.simulationPosSampleTickFreqOnline : settings_.simulationPosSampleTickFreqLocal;
    // Unscaled race time per tick. A step of 0.01 with a divisor of 2 gives 0.005, and so a limit
    // of 60 / 0.005 = 12000 ticks.
    const float converter = settings_.simulationFixedDeltaTimeTick * (1.0f / settings_.simulationSpeedDivisor);
    if (!(converter > 0.0f) || !std::isfinite(converter))
      throw std::invalid_argument("the tick time and the simulation speed divisor must be positive");
    simData.unscaledtimeToTicksConverter = converter;
    simData.enemiesRandSeed = enemiesSeed;
    maxTicks_ = static_cast<int>(engine::Mathf::RoundHalfEven(kMaxRaceUnscaledTime / converter));
    engine::SystemRandom generator(enemiesSeed);

    // The race's simulation slugs are made here, in this world and on its clock.
    struct MakerScope {
      // Removes the hook on every way out, exceptions included: the lambda refers to this call's
      // player list and must not outlive it.
      ~MakerScope() { CurrentSlugInstancing().makeSimSlug = nullptr; }
    } makerScope;
    CurrentSlugInstancing().makeSimSlug = [this, &partecipatingPlayers](PlayerData& player,
                                                                        engine::Transform*) -> SlugControllerSim* {
      auto slug = std::make_unique<SlugControllerSim>(settings_, template_, world_, trailBatches_,
                                                      [this] { return static_cast<float>(GameTime()); });
      // The hook gets a plain PlayerData, so the shared reference to the same object is looked up
      // by address; it stays empty if the player is not in the list.
      PlayerDataRef shared;
      for (const PlayerDataRef& p : partecipatingPlayers)
        if (p.get() == &player) shared = p;
      slug->InitSimSlug(shared, true);
      // The vector owns the slug through a unique_ptr, so the raw pointer handed out stays valid
      // while the vector grows, until ReleaseRace.
      slugs.push_back(std::move(slug));
      return slugs.back().get();
    };

    for (const PlayerDataRef& player : partecipatingPlayers) {
      if (!player || !player->IsPartecipatingRound()) continue;
      PlayerTraceInput& trace = player->InputTrace()->inputPath;
      if (!trace.IsValid()) {
        // Not qualified: a trace of fewer than three points cannot be raced.
        engine::Log::Warning("SIMULATION: SKIPPING PLAYER " + std::to_string(player->id_client) +
                             " WITHOUT A TRACE THAT CAN BE RACED");
        continue;
      }
      SlugControllerSim* raw = player->AssignSimSlug(nullptr);
      if (!raw) continue;
      participants_.push_back(player);
      aliveSlugs.push_back(raw);
      // The index of the slug made last, so contact order follows participant order.
      raw->SetContactOrder(static_cast<int>(slugs.size()) - 1);
      // Subscribed before the slug is made ready, so an event raised from there on is recorded, at
      // tick 0 until the first tick. The id argument is ignored in favour of the slug's own client
      // id.
      raw->OnSlugSimulationEvent.Add(
          [this, raw](int, std::optional<engine::Vector2> pos, RaceEvent event, std::optional<int> refID) {
            OnSlugEvent(*raw, pos, event, refID);
          });
      raw->Simulation_GetReadyForSimulation(&trace);
      // Added slug by slug here and for enemies only in the next loop, which gives the order of
      // updates within a tick.
      OnSimulationUpdate.Add([raw](int tick, bool sample) { raw->Sim_OnSimulationUpdate(tick, sample); });
      simData.selectedSlugsDataWithIDs.emplace_back(player->racePlayerID, player->id_client,
                                                    player->AssignedSlugData());
    }

    for (BaseEnemy* enemy : enemies_) {
      // Each enemy takes the next number of one seeded sequence, so the order of the enemies
      // matters as much as the seed does.
      enemy->InitEnemy(generator.Next());
      // The manager does not own the enemies, so the subscriptions are kept for ReleaseRace to
      // cut.
      enemySubscriptions_.emplace_back(enemy->OnEnemySimulationEvent.Subscribe(
          [this](bool anticipate, int id, int eventID, std::optional<int> refID) {
            OnEnemyEvent(anticipate, id, eventID, refID);
          }));
      enemy->StartSimulation(converter, std::nullopt);
      OnSimulationUpdate.Add([enemy](int tick, bool sample) { enemy->Sim_OnSimulationUpdate(tick, sample); });
    }

    // What the slugs overlap where they stand is reported before the first tick: tick 0.
    world_.Step();

    engine::Log::Info("SIMULATION START!!!");
    simulating = true;
    state_ = State::Simulating;
    return true;
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

// False can mean that ticks remain, that the race failed or that none was begun; Failed tells them
// apart. Once done, further calls return true and do nothing.
bool SimulationManager::Step(int maxTicks) {
  if (state_ != State::Simulating) return state_ == State::Done;
  try {
    for (int n = 0; n < maxTicks && simulating; ++n) {
      Tick();
      // A race that ended within the tick skips the two checks below, so it logs no warning about
      // the limit or stuck slugs.
      if (!simulating) break;
      if (currentTick >= maxTicks_) {
        engine::Log::Warning("SIMULATION TICK LIMIT REACHED AT TICK " + std::to_string(currentTick));
        simulating = false;
      } else if (!raceWinner && !AnyUnfinishedSlugCanMove()) {
        engine::Log::Warning("SIMULATION ENDED: NO SLUG CAN REACH THE FINISH");
        simulating = false;
      }
    }
    if (simulating) return false;
    EndSimulation();
    // Done is set only after the text is written, so a record that cannot be serialized leaves the
    // race failed instead.
    if (isOnline_) simulationText_ = SerializeSimulation();
    state_ = State::Done;
    return true;
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

std::string SimulationManager::SerializeSimulation() const {
  return SimulatorSerializerHelper::SerializeSimulation(simData);
}

void SimulationManager::Tick() {
  ++currentTick;
  ++skippedTicksCounter;
  bool sample = false;
  // With a rate of 10, ticks 10, 20, 30 are sampled. The counter restarts at zero, so a fraction
  // is not carried over: 2.5 samples every third tick.
  if (ticksSkipRate <= static_cast<float>(skippedTicksCounter)) {
    skippedTicksCounter = 0;
    sample = true;
  }
  OnSimulationUpdate.Invoke(currentTick, sample);
  world_.Step();
  VirtualFrame();
  OnTickComputed.Invoke(currentTick);
}

// Gives enemies their frame, then decides whether to go on waiting for late slugs, then updates
// the trails. The wait has two stages, both measured from the first arrival: with limits of 3 s
// and 10 s the second lasts at most 7 s.
void SimulationManager::VirtualFrame() {
  const double now = GameTime();
  // The step is a single-precision 0.01, a little short of a hundredth: 300 ticks of it must
  // still count as 3 s, so game-time waits allow a hundredth of a step.
  const double kTimeTolerance = static_cast<double>(settings_.simulationFixedDeltaTimeTick) * 0.01;
  for (BaseEnemy* enemy : enemies_) enemy->Sim_OnVirtualFrame(static_cast<float>(now));

  if (wait_ == Wait::MinTime && now - firstClassificationTime + kTimeTolerance >= settings_.simulationWaitLosersMinTime) {
    // The winner counts towards this amount. If too few have arrived, the second stage is already
    // checked in this same frame, as its test is a separate if.
    if (static_cast<float>(playersArriveOrder.size()) >= settings_.simulationWaitLosersAmount) {
      simulating = false;
      wait_ = Wait::None;
    } else {
      wait_ = Wait::Losers;
    }
  }
  if (wait_ == Wait::Losers) {
    // Slugs killed by an obstacle have left aliveSlugs, so nobody waits for them.
    const bool waitMore = playersArriveOrder.size() != aliveSlugs.size() &&
                          now - firstClassificationTime + kTimeTolerance < settings_.simulationWaitLosersMaxTime;
    if (!waitMore) {
      simulating = false;
      wait_ = Wait::None;
    }
  }

  // This comes after the tick's contact pass, so trail changes made here can meet a slug in the
  // next tick at the earliest.
  trailBatches_.UpdateTrails();
  for (auto& slug : slugs) slug->SyncTrailColliders();
}

// Asked only while there is no winner; after that the wait in VirtualFrame ends the race. With no
// slug left alive it returns false, which ends the race too.
bool SimulationManager::AnyUnfinishedSlugCanMove() const {
  for (const SlugControllerSim* slug : aliveSlugs) {
    if (slug->slugReachedFinishLine) continue;
    // Stops, stuns and exhaustion pass; a slug without a trace, or at its end, stays.
    if (slug->inputPath && !slug->pathFollow_endPointReached) return true;
  }
  return false;
}

void SimulationManager::OnSlugEvent(SlugControllerSim& slug, std::optional<engine::Vector2> pos, RaceEvent event,
                                    std::optional<int> refID) {
  const int clientId = slug.PlayerClientID();
  // Recorded before the event is acted on, so it stands ahead of records its consequences add.
  recordedPoints.emplace_back(clientId, currentTick, pos, event, refID);
  if (event == RaceEvent::TrackEnd) {
    OnSlugReachedFinishLine(clientId);
  } else if (event == RaceEvent::DeathByObstacle) {
    for (std::size_t i = aliveSlugs.size(); i-- > 0;) {
      if (aliveSlugs[i]->PlayerClientID() == clientId) {
        // Only the list entry goes. The slug itself stays in slugs, since it is still in the
        // middle of raising this event.
        aliveSlugs.erase(aliveSlugs.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    // A death that leaves one slug or none ends the race at once. Without a winner yet, the
    // duration is set here first, so it is there even if nobody survives; a survivor is sent
    // through its finish handling, and a TrackEnd raised by that comes back through this handler
    // and makes it the winner.
    if (aliveSlugs.size() <= 1) {
      if (!raceWinner) {
        simData.simulationUnscaledTime = simData.unscaledtimeToTicksConverter * static_cast<float>(currentTick);
        if (!aliveSlugs.empty()) aliveSlugs.front()->SimCollision_FinishLineReached();
      }
      simulating = false;
    }
  }
}

void SimulationManager::OnSlugReachedFinishLine(int clientId) {
  // Two clocks are in use here: arrival times are unscaled race time, while the wait runs on game
  // time. With a step of 0.01 and a divisor of 2, tick 1000 is 5 on the first and 10 on the
  // second.
  const float time = simData.unscaledtimeToTicksConverter * static_cast<float>(currentTick);
  if (!raceWinner) {
    raceWinner = clientId;
    simData.simulationUnscaledTime = time;
    firstClassificationTime = GameTime();
    wait_ = Wait::MinTime;
  }
  playersArriveOrder.emplace_back(clientId, time);
}

void SimulationManager::OnEnemyEvent(bool anticipateTick, int enemyID, int eventID, std::optional<int> refID) {
  // An anticipated event is booked one tick back, but not before tick 0. It is still appended at
  // the end, so a record of tick 49 can follow those of tick 50 and recordedPoints is not strictly
  // in tick order.
  const int tick = anticipateTick && currentTick > 0 ? currentTick - 1 : currentTick;
  recordedPoints.emplace_back(enemyID, tick, std::nullopt, eventID, refID);
}

// Clears the players' pointers to the slugs before the slugs are destroyed. It may meet a
// half-built race, or run twice when the ending fails after its own release, so it must cope with
// lists that are partly filled or empty.
void SimulationManager::ReleaseRace() {
  for (const PlayerDataRef& player : participants_)
    if (player->currentRoundHandle) player->currentRoundHandle->slugSimController = nullptr;
  aliveSlugs.clear();
  slugs.clear();
  trailBatches_.StopUpdatingAllTrails();
  enemySubscriptions_.clear();
  enemies_.clear();
  OnSimulationUpdate.Clear();
}

void SimulationManager::EndSimulation() {
  // Must come first: it adds coin records to recordedPoints before they are copied, and credits
  // coins before the round table reads the players' coin counts.
  ProcessCollectedCoins(participants_);
  ReleaseRace();
  simData.recordedPoints = recordedPoints;
  simData.metadata = ProcessMetadata(*match_, settings_, playersArriveOrder, isLastRound_);
}

void SimulationManager::Fail(const std::string& message) {
  // The state changes and the slugs are gone before the event is raised, so its handlers already
  // see a failed race.
  state_ = State::Failed;
  simulating = false;
  ReleaseRace();
  engine::Log::Error("SIMULATION ERROR: " + message);
  OnSimulationFailed.Invoke(message);
}

void SimulationManager::ProcessCollectedCoins(const std::vector<PlayerDataRef>& partecipatingPlayers) {
  if (coins_.empty()) return;
  // The coin colliders are switched on just for this query, which works from the recorded points,
  // and off again at the end; the sync after each switch passes the change on to the world.
  for (Coin* coin : coins_) coin->ActivateCollider(true);
  world_.SyncTransforms();

  std::vector<CoinHelper::CoinCompetitor> winners = CoinHelper::CalculateCollectedCoins(world_, recordedPoints);
  // InsertCoinRecords walks records and winners side by side and needs the winners in tick order.
  std::stable_sort(winners.begin(), winners.end(),
                   [](const auto& a, const auto& b) { return a.tick < b.tick; });
  for (const auto& winner : winners) {
    auto it = std::find_if(partecipatingPlayers.begin(), partecipatingPlayers.end(),
                           [&](const PlayerDataRef& p) { return p && p->id_client == winner.playerId_client; });
    // Such a winner gets no coin credited, but its record is still inserted below.
    if (it == partecipatingPlayers.end()) {
      engine::Log::Error("ASSIGNING COIN ERROR: PLAYER NOT FOUND");
      continue;
    }
    (*it)->GainCoins(1);
  }

  InsertCoinRecords(recordedPoints, winners);

  for (Coin* coin : coins_) coin->ActivateCollider(false);
  world_.SyncTransforms();
}

void SimulationManager::InsertCoinRecords(std::vector<SimulationRecord>& records,
                                          const std::vector<CoinHelper::CoinCompetitor>& winners) {
  auto record = [](const CoinHelper::CoinCompetitor& winner, int tick) {
    engine::Log::Info("Coin:" + std::to_string(winner.coinID) + " Collected by slug:" +
                      std::to_string(winner.playerId_client));
    return SimulationRecord(winner.playerId_client, tick, std::nullopt, RaceEvent::CoinColleted, winner.coinID);
  };
  std::size_t next = 0;
  for (std::size_t i = 0; i < records.size() && next < winners.size(); ++i) {
    // After an insert the same record moves up one place and is compared with the next winner.
    // Records at 10, 20, 30 with winners at 12, 15, 20 put two coins before the 20, and the third
    // before the 30, because the test is strict.
    if (records[i].simTick > winners[next].tick) {
      const int tick = records[i].simTick;
      records.insert(records.begin() + static_cast<std::ptrdiff_t>(i), record(winners[next], tick));
      ++next;
    }
  }
  // Coins reached by a segment that ends at the last recorded tick: the record gets their
  // pick-ups too, at that tick, so playback takes the coin off the track.
  for (; next < winners.size(); ++next) records.push_back(record(winners[next], winners[next].tick));
}

// Arrivals earn points in every round, but the table takes two forms. Without rewards it lists
// just the players who arrived; in the last round of a match that is not local it lists every
// connected player, with coins and XP by final rank, and match.players is reordered.
std::vector<BRoundMetaData> SimulationManager::ProcessMetadata(RaceMatch& match, const GameSettings& settings,
                                                               const std::vector<ArriveOrder>& arriveOrder,
                                                               bool isLastRound) {
  using engine::Mathf::RoundHalfEven;
  const bool rewards = isLastRound && match.matchType != MatchType::Local;
  float coinFactor = 0.0f;
  float xpFactor = 0.0f;
  if (rewards) {
    // 20 players over 10 rounds give 0.2 * 2 = 0.4, which scales the curve values below.
    const float base = (static_cast<float>(match.players.size()) / 100.0f) * (static_cast<float>(match.roundsCount) / 5.0f);
    coinFactor = base;
    xpFactor = base;
    if (match.matchType == MatchType::Online) {
      coinFactor = base * settings.coinsWinGainOnlineMultiplier;
      xpFactor = base * settings.xpWinGainOnlineMultiplier;
    }
  }

  auto arrivalOf = [&](const PlayerData& player) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < arriveOrder.size(); ++k)
      if (arriveOrder[k].id == player.id_client) return k;
    return std::nullopt;
  };
  auto pointsAt = [&](std::size_t k) {
    // k counts from 0 and the curve from place 1. Halves round to the even number, so 2.5 becomes
    // 2, and negative values become 0.
    const float value = RoundHalfEven(settings.roundPointsCurve.Evaluate(static_cast<float>(k + 1)));
    return std::max(0, static_cast<int>(value));
  };

  std::vector<BRoundMetaData> table;
  // Indexed by the players' original order. Those who never arrive keep 0 points and the huge
  // arrival time.
  std::vector<std::pair<int, float>> roundResult(match.players.size(), {0, 999999.0f});
  std::vector<bool> arrived(match.players.size(), false);
  for (std::size_t i = 0; i < match.players.size(); ++i) {
    PlayerData& player = *match.players[i];
    const auto k = arrivalOf(player);
    if (!k) continue;
    const int points = pointsAt(*k);
    auto ranking = player.MatchRankingHandler();
    // Added before the total is read for the row; without a ranking handler the row shows the
    // round's points alone.
    if (ranking) ranking->AddMatchPoints(points);
    arrived[i] = true;
    roundResult[i] = {points, arriveOrder[*k].arriveTime};
    if (!rewards)
      table.emplace_back(player.racePlayerID, points, ranking ? ranking->totalMatchScore : points, 0,
                         player.RoundCoins(), player.MatchCoins(), arriveOrder[*k].arriveTime);
  }

  if (rewards) {
    auto total = [](const PlayerDataRef& p) {
      auto r = p->MatchRankingHandler();
      return r ? r->totalMatchScore : 0;
    };
    // Keep each player's round result with it while the list is reordered.
    std::vector<std::size_t> order(match.players.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting upwards and then reversing puts the highest total first but also reverses ties: A
    // 10, B 10, C 20 become C, B, A.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return total(match.players[a]) < total(match.players[b]); });
    std::reverse(order.begin(), order.end());
    std::vector<PlayerDataRef> reordered;
    for (std::size_t i : order) reordered.push_back(match.players[i]);

    int previousRanking = 0;
    for (std::size_t i = 0; i < reordered.size(); ++i) {
      int ranking = static_cast<int>(i) + 1;
      // Equal totals share a rank and the next one skips ahead: 30, 20, 20, 10 rank 1, 2, 2, 4.
      if (i > 0 && total(reordered[i]) == total(reordered[i - 1])) ranking = previousRanking;
      if (auto handler = reordered[i]->MatchRankingHandler()) handler->SetCurrentMatchRanking(ranking);
      previousRanking = ranking;
    }

    for (std::size_t j = 0; j < reordered.size(); ++j) {
      PlayerData& player = *reordered[j];
      // A disconnected player gets no row but keeps the rank set above, so nobody behind moves up.
      if (!player.IsConnected()) continue;
      // Leads back to the original index, which roundResult and arrived still use.
      const std::size_t i = order[j];
      auto handler = player.MatchRankingHandler();
      const int rank = handler && handler->currentMatchRanking ? *handler->currentMatchRanking : static_cast<int>(j) + 1;
      const int coins = std::max(
          0, static_cast<int>(RoundHalfEven(coinFactor * settings.matchCoinsCurve.Evaluate(static_cast<float>(rank)))));
      const int xp = std::max(
          0, static_cast<int>(RoundHalfEven(xpFactor * settings.matchXPCurve.Evaluate(static_cast<float>(rank)))));
      // The match coins won are added in the row only; the player object is not credited here.
      table.emplace_back(player.racePlayerID, roundResult[i].first, handler ? handler->totalMatchScore : 0, xp,
                         arrived[i] ? player.RoundCoins() : 0, player.MatchCoins() + coins, roundResult[i].second);
    }
    match.players = std::move(reordered);
  }

  // Highest score first, with ties reversed as in the ranking above.
  std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.score < b.score; });
  std::reverse(table.begin(), table.end());
  return table;
}

}  // namespace slugrace
