/*
 * Plays race records back on a stage and checks that the playback shows what the record says, at
 * the time it says it. A record comes from a simulated race or is built by hand; Play hands it to
 * the stage, and RunUntil then runs frames until a stage flag such as raceEnded, showingReplay or
 * reproductionEnded is set. Tests watch through the static race events, which they join after
 * Play, and read the stage, its UI, camera and music between frames. Small enemy types stand in
 * where a test needs a kill at a known tick or a log of calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "PlaybackFixture.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::RecordedRace;
using testing::Stage;

constexpr float kDt = 1.0f / 60.0f;

// Race seconds of a recorded tick.
float TimeOfTick(const SimulationData& data, const GameSettings& s, int tick) {
  // The converter is the unscaled time of one tick, and dividing by the speed multiplier turns it
  // into race time. When the two are equal a tick lasts one race second, which the clock test
  // below relies on.
  return static_cast<float>(tick) * (data.unscaledtimeToTicksConverter / s.raceSpeedMultiplier);
}

struct FrameLog {
  float raceTime = 0.0f;
  TerrainType terrain = TerrainType::Track;
  float trailMultiplier = 1.0f;
  bool dead = false;
  Vector2 head;
};

// Logs one slug's state at the end of every race-clock frame: after the slugs and the enemies
// have had the frame's time and tick.
void LogSlug(Stage& st, int clientId, std::vector<FrameLog>& log) {
  StageManager::OnRaceUpdateTick.Add([&st, clientId, &log](int) {
    SlugControllerRace* s = st.stage->SlugOf(clientId);
    log.push_back(
        {st.stage->raceTime, s->currentTerrainType, s->trailSpeedCurrentMultiplier, s->isDead, s->SlugTargetPosition()});
  });
}

// At every frame the state is the one the last recorded event before that frame's time left.
template <class T, class Get>
void ExpectStateFollowsRecord(const std::vector<FrameLog>& log, const std::vector<std::pair<float, T>>& events,
                              Get get, T initial) {
  // An empty log would let the loop below pass without checking a single frame.
  ASSERT_FALSE(log.empty());
  for (const FrameLog& frame : log) {
    // Events must be in rising time, because the last one below the frame's time wins. With events
    // at 1.0 and 2.0, a frame at 1.5 expects the first, and so does a frame at exactly 2.0.
    T expected = initial;
    for (const auto& [time, value] : events)
      if (time < frame.raceTime) expected = value;
    EXPECT_EQ(get(frame), expected) << "at race time " << frame.raceTime;
  }
}

TEST(Playback, ArrivalsAndTerrainComeAtTheirRecordedTimes) {
  RecordedRace r;
  ASSERT_TRUE(r.Run());
  const SimulationData data = r.Data();
  ASSERT_EQ(data.metadata.size(), 2u);

  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, data);
  std::vector<FrameLog> log;
  LogSlug(st, 1, log);
  // Arrivals are taken by a routine after the frame's clock: seen at the next frame.
  std::vector<std::pair<std::string, float>> arrivals;
  float previousTime = 0.0f;
  // The UI list has grown since the last call when an arrival was taken in the frame before, so
  // the arrival is booked under that frame's race time, not under t.
  StageManager::OnRaceUpdate.Add([&](float t) {
    if (st.ui->arrivals.size() > arrivals.size()) arrivals.push_back({st.ui->arrivals.back(), previousTime});
    previousTime = t;
  });
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceEnded; }));

  // Arrival rows in table order, each at the first frame at or past its time.
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[0].first, "P1");
  EXPECT_EQ(arrivals[1].first, "P2");
  for (std::size_t i = 0; i < 2; ++i) {
    // Table times are unscaled, and the divisor stretches them into race seconds. The arrival has
    // to fall between that time and one frame later, with 0.0001 s for rounding.
    const float due = data.metadata[i].time * r.race.settings.raceSpeedDivisor;
    EXPECT_GE(arrivals[i].second, due - 1e-4f);
    EXPECT_LT(arrivals[i].second, due + kDt + 1e-4f);
  }
  EXPECT_EQ(st.stage->Winner(), r.red);
  EXPECT_EQ(st.ui->winBanner, std::optional<std::string>("P1"));

  // Off-road, back on track, into the puddle, out: each at its recorded tick.
  std::vector<std::pair<float, TerrainType>> terrain;
  for (const auto& rec : r.race.EventsOf(1)) {
    const RaceEvent e = rec.RaceEvent();
    if (e == RaceEvent::OffRoadTerrain) terrain.push_back({TimeOfTick(data, r.race.settings, rec.simTick), TerrainType::OffRoad});
    if (e == RaceEvent::InTrackTerrain) terrain.push_back({TimeOfTick(data, r.race.settings, rec.simTick), TerrainType::Track});
    if (e == RaceEvent::PuddleTerrain) terrain.push_back({TimeOfTick(data, r.race.settings, rec.simTick), TerrainType::Water});
  }
  // Four changes prove that the simulated run really left the track and met the puddle; without
  // them the comparison would only test the initial state.
  ASSERT_EQ(terrain.size(), 4u);
  ExpectStateFollowsRecord<TerrainType>(log, terrain, [](const FrameLog& f) { return f.terrain; }, TerrainType::Track);

  // The head stands on the recorded finish at the end.
  const auto& path = st.stage->SlugOf(1)->SimulationData().processedSlugPathPoints;
  EXPECT_NEAR(log.back().head.x, path.back().targetPoint.x, 1e-4f);
}

TEST(Playback, TrailChangesComeAtTheirRecordedTimes) {
  RecordedRace r(false);
  // The trail has to outlast the race, so that the second slug still finds it when it comes by.
  r.race.settings.trailLifeTimeInTracksRace = 600.0f;
  r.race.match.players.clear();
  auto first = testing::ManualTrace(testing::Line({-8.5f, 0}, {8.5f, 0}, 35), 1.0f, testing::SkinnedSlug(testing::kRed), 29);
  auto behind = testing::ManualTrace(testing::Line({-9.0f, 0}, {8.5f, 0}, 36), 1.0f, testing::SkinnedSlug(testing::kBlue), 30);
  // Both slugs run along y = 0. The wait at its second point holds this one back, so that it
  // follows over ground the first has already covered.
  behind.inputPoints[1].processedWaitTime = 2.0f;
  r.red = r.race.AddPlayer(1, std::move(first));
  r.blue = r.race.AddPlayer(2, std::move(behind));
  ASSERT_TRUE(r.Run());
  const SimulationData data = r.Data();

  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, data);
  std::vector<FrameLog> log;
  LogSlug(st, 2, log);
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceEnded; }));

  // Inside a trail the slug's multiplier should equal this value, and outside it 1, so the
  // recorded events translate directly into expected numbers.
  const float trailMult = st.stage->SlugOf(2)->trailSpeedMultiplier;
  std::vector<std::pair<float, float>> trail;
  for (const auto& rec : r.race.EventsOf(2)) {
    if (rec.RaceEvent() == RaceEvent::InTrail) trail.push_back({TimeOfTick(data, r.race.settings, rec.simTick), trailMult});
    if (rec.RaceEvent() == RaceEvent::OutOfTrail) trail.push_back({TimeOfTick(data, r.race.settings, rec.simTick), 1.0f});
  }
  ASSERT_FALSE(trail.empty());
  ExpectStateFollowsRecord<float>(log, trail, [](const FrameLog& f) { return f.trailMultiplier; }, 1.0f);
}

// A predator that grabs one slug at a tick and eats it once the hold has drained its stamina.
struct GrabbingPredator : PredatorEnemy {
  testing::Race* race = nullptr;
  int victimClientId = 0;
  int grabTick = 0;
  void InitEnemy(int) override {}
  void StartSimulation(float, std::optional<int>) override { Simulation_SendEvent(false, kStartEventId, std::nullopt); }
  void Sim_OnSimulationUpdate(int tick, bool) override {
    if (tick != grabTick) return;
    for (const auto& p : race->match.players)
      if (p->id_client == victimClientId) p->SimSlug()->HitByPredatorEnemy(this);
  }
  void Sim_KillSlug(SlugControllerSim& slug) override { Simulation_SendEvent(false, 4, slug.PlayerClientID()); }
};

TEST(Playback, AnEatenSlugStopsAtTheRecordedKill) {
  RecordedRace r(false);
  // Such a high drain empties the held slug's stamina soon after the grab, so that the kill falls
  // inside the race.
  r.race.settings.staminaHighConsumeUnscaled = 100000.0f;
  GrabbingPredator predator;
  predator.race = &r.race;
  predator.victimClientId = 2;
  predator.grabTick = 300;
  predator.AssignID(100);
  ASSERT_TRUE(r.Run({&predator}));
  const SimulationData data = r.Data();
  // Playback has nothing to show unless the simulation recorded the death, so this is settled
  // before the stage is built.
  const auto death = r.race.TickOf(2, RaceEvent::DeathByObstacle);
  ASSERT_TRUE(death.has_value());

  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, data, {&predator});
  std::vector<FrameLog> log;
  LogSlug(st, 2, log);
  std::vector<int> ticks;
  StageManager::OnRaceUpdateTick.Add([&](int t) { ticks.push_back(t); });
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceEnded; }));

  // Dead from the first frame whose tick reaches the kill, and frozen from then on.
  std::size_t deadAt = log.size();
  // deadAt keeps the log's size as its mark for not found, which the check after the loop turns
  // into a failure.
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].dead) {
      deadAt = i;
      break;
    }
  ASSERT_LT(deadAt, log.size());
  const float killTime = TimeOfTick(data, r.race.settings, *death);
  // The stage rounds race time to the nearest tick, so the kill may show up to half a tick early.
  // At about 333 ticks a second that is 0.0015 s. The frame before it must not lie beyond the same
  // margin.
  EXPECT_GE(log[deadAt].raceTime, killTime - 0.5f / 333.0f);
  EXPECT_LT(log[deadAt - 1].raceTime, killTime + 0.5f / 333.0f);
  for (std::size_t i = deadAt; i < log.size(); ++i) EXPECT_EQ(log[i].head, log[deadAt].head);
  // Ticks only ever go up, one event per frame at most.
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i], ticks[i - 1]);
}

// A record made by hand: one slug moving from (0, 0) to (10, 0) over `ticks` ticks.
SimulationData HandRecord(float unscaledTime, float converter, int ticks, std::vector<BRoundMetaData> table) {
  SimulationData d;
  d.unscaledtimeToTicksConverter = converter;
  d.simulationUnscaledTime = unscaledTime;
  d.metadata = std::move(table);
  // With 1000 ticks this gives eleven points at ticks 0, 100 and so on to 1000, with x rising by 1
  // each time.
  for (int t = 0; t <= ticks; t += ticks / 10)
    d.recordedPoints.push_back(SimulationRecord(1, t, Vector2(10.0f * t / ticks, 0.0f), RaceEvent::None, std::nullopt));
  // The final tick is recorded twice at the same place, the second time carrying the end of the
  // track.
  d.recordedPoints.push_back(SimulationRecord(1, ticks, Vector2(10.0f, 0.0f), RaceEvent::TrackEnd, std::nullopt));
  return d;
}

TEST(Playback, ClockDurationsAndRoundedTicks) {
  RecordedRace r(false);
  GameSettings& s = r.race.settings;
  // One tick per race second: the record's converter equals the race speed multiplier.
  const SimulationData data = HandRecord(3.0f, s.raceSpeedMultiplier, 1000, {});
  Stage st(s);
  st.Play({r.red}, data);
  // An unscaled 3 s lasts 18 s of race time, a factor of 6, and the replay starts 2 s before the
  // end.
  EXPECT_FLOAT_EQ(st.stage->raceDuration, 18.0f);
  EXPECT_FLOAT_EQ(st.stage->replaystartTime, 16.0f);
  EXPECT_FLOAT_EQ(st.stage->timeToTickConverter, 1.0f);

  std::vector<int> ticks;
  StageManager::OnRaceUpdateTick.Add([&](int t) { ticks.push_back(t); });
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceStarted; }, 0.25f, 100));
  const float start = st.stage->raceTime;
  // The sums below are exact only from a race time of 0, as the frames add 2.5, 1 and 2.5 to it.
  ASSERT_EQ(start, 0.0f);
  // Halves go to the even tick: 2.5 becomes 2 where rounding up would give 3, and 3.5 becomes 4.
  st.runtime.Frame(2.5f);  // 2.5 ticks: 2
  st.runtime.Frame(1.0f);  // 3.5 ticks: 4
  st.runtime.Frame(2.5f);  // 6.0: one event for ticks 5 and 6
  EXPECT_EQ(ticks, (std::vector<int>{2, 4, 6}));
}

TEST(Playback, AllArrivedEndsTheRaceFourSecondsAfterItsDuration) {
  RecordedRace r(false);
  GameSettings& s = r.race.settings;
  BRoundMetaData row;
  // The row finds its slug by this id, so it has to be the one the participant carries in the
  // race.
  row.player_id = r.red->racePlayerID;
  row.time = 2.0f;  // arrives at 12 s of race time
  const SimulationData data = HandRecord(3.0f, 0.0005f, 4000, {row});
  Stage st(s);
  st.Play({r.red}, data);
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->allSlugsArrived; }));
  EXPECT_NEAR(st.stage->raceTime, 12.0f, kDt);
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceEnded; }));
  // The arrival at 12 s does not shorten the race: it runs its full 3 * 6 = 18 s and ends 4 s
  // after that.
  EXPECT_NEAR(st.stage->raceTime, 22.0f, 2 * kDt);
}

TEST(Playback, ReplayAndPhotoFinishOfTheWinner) {
  RecordedRace r;
  ASSERT_TRUE(r.Run());
  Stage st(r.race.settings);
  int transitions = 0;
  std::optional<float> endDelay;
  // Both hooks are set before Play so that they are in place when the replay begins.
  st.stage->startTransition = [&] { ++transitions; };
  st.stage->endTransition = [&](float d) { endDelay = d; };
  st.Play({r.red, r.blue}, r.Data());

  ASSERT_TRUE(st.RunUntil([&] { return st.stage->showingReplay; }));
  EXPECT_EQ(transitions, 1);
  EXPECT_EQ(endDelay, 1.0f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  EXPECT_FLOAT_EQ(st.rhythm->levelMusic.pitch(), 0.3f);
  EXPECT_TRUE(st.ui->replayPanelShown);
  EXPECT_FALSE(st.ui->backButtonShown);
  // The banner and the arrival list from the race are cleared, because the replay shows the same
  // finish again.
  EXPECT_FALSE(st.ui->winBanner.has_value());
  EXPECT_TRUE(st.ui->arrivals.empty());
  EXPECT_NEAR(st.stage->raceTime, st.stage->raceDuration - 2.0f, 0.02f);
  // The camera follows the winner alone.
  ASSERT_EQ(st.raceCamera->targets.size(), 1u);
  EXPECT_EQ(st.raceCamera->targets[0].key, st.stage->SlugOf(1));

  ASSERT_TRUE(st.RunUntil([&] { return st.ui->showingPhotoFinish; }));
  // Read just after the frame that began the photo finish. With the time scale at 0 only the
  // unscaled clock still moves, so the lengths below are measured on it.
  const float photoStart = engine::Time::unscaledTime();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_EQ(st.rhythm->levelMusic.pitch(), 0.0f);
  EXPECT_TRUE(st.ui->flashShown);
  // Set to 4 s at the arrival and lowered by that frame's real time already.
  ASSERT_TRUE(st.stage->PhotofinishTimer().has_value());
  EXPECT_NEAR(*st.stage->PhotofinishTimer(), 4.0f - kDt, 1e-5f);
  // The winner crossed the line in the replay: the race time is past the duration.
  EXPECT_GT(st.stage->raceTime, st.stage->raceDuration);
  const float frozenAt = st.stage->raceTime;

  ASSERT_TRUE(st.RunUntil([&] { return st.ui->photoBordShown; }));
  // The flash lasts 0.2 s of real time and then gives way to the board.
  EXPECT_NEAR(engine::Time::unscaledTime() - photoStart, 0.2f, 2 * kDt);
  EXPECT_FALSE(st.ui->flashShown);
  EXPECT_EQ(st.ui->photoBord->text->text, "1P WINS!");
  // Twenty frames are a third of a second, enough for the camera to close in to 2.6 although the
  // scaled clock stands still. The race time below shows that the slugs do not move meanwhile.
  st.runtime.RunFrames(20, kDt);
  EXPECT_NEAR(st.raceCamera->size(), 2.6f, 1e-4f);
  EXPECT_EQ(st.stage->raceTime, frozenAt);

  ASSERT_TRUE(st.RunUntil([&] { return st.stage->reproductionEnded; }));
  EXPECT_NEAR(engine::Time::unscaledTime() - photoStart, 4.0f, 2 * kDt);
  // These events are static, so handlers left in them would outlive this stage and be called in
  // the next race.
  EXPECT_TRUE(StageManager::OnRaceUpdate.empty());
  EXPECT_TRUE(StageManager::OnRaceUpdateTick.empty());
  EXPECT_FALSE(st.ui->canvasEnabled);
  EXPECT_FALSE(st.playback.IsRunning());
  // Starts as true so that the check proves GetRaceResult writes it.
  bool allDied = true;
  EXPECT_TRUE(st.stage->GetRaceResult(allDied));
  EXPECT_FALSE(allDied);
}

TEST(Playback, ASecondReplayArrivalRestartsNeitherThePhotoFinishNorItsTimer) {
  RecordedRace r;
  ASSERT_TRUE(r.Run());
  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, r.Data());
  ASSERT_TRUE(st.RunUntil([&] { return st.ui->photoBordShown; }));
  const float timer = *st.stage->PhotofinishTimer();
  EXPECT_LT(timer, 4.0f);
  // Stands in for the loser crossing the line during the photo finish. The timer may only lose the
  // one frame that follows; a restart would put it back near 4 s and show the flash again.
  st.stage->SlugOf(2)->OnSlugReplayArrival.Invoke(r.blue);
  st.runtime.Frame(kDt);
  EXPECT_NEAR(*st.stage->PhotofinishTimer(), timer - kDt, 1e-5f);
  EXPECT_FALSE(st.ui->flashShown);
  EXPECT_TRUE(st.ui->photoBordShown);
}

TEST(Playback, ASkipEndsTheReplayAtTheNextFrameAtItsTimeScale) {
  RecordedRace r;
  ASSERT_TRUE(r.Run());
  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, r.Data());
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->showingReplay; }));
  st.runtime.RunFrames(3, kDt);
  // The camera lets go at once, while the end itself waits for the next frame.
  st.stage->UI_Event_OnReplaySkip();
  EXPECT_FALSE(st.raceCamera->startFollow);
  st.runtime.Frame(kDt);
  EXPECT_TRUE(st.stage->reproductionEnded);
  EXPECT_FALSE(st.ui->showingPhotoFinish);
  // A skip leaves the replay's time scale in place, so whoever carries on after the race has to
  // set it.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  EXPECT_TRUE(StageManager::OnRaceUpdate.empty());
}

TEST(Playback, ARecordWithoutAUsableTickTimeIsRefused) {
  // Zero, negative and infinite values give no usable tick length. NaN is listed too because it
  // compares false with everything and would slip past a plain test for zero or less.
  for (float converter : {0.0f, -0.0005f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    RecordedRace r(false);
    ASSERT_TRUE(r.Run());
    SimulationData data = r.Data();
    data.unscaledtimeToTicksConverter = converter;
    Stage st(r.race.settings);
    // The capture has to be there before Play, where the error is logged.
    engine::LogCapture capture;
    st.Play({r.red, r.blue}, data);
    EXPECT_TRUE(st.stage->PlaybackError().has_value()) << converter;
    EXPECT_TRUE(capture.Contains("RACE PLAYBACK ERROR: the race record has no valid tick time")) << converter;
    EXPECT_TRUE(st.stage->GetRaceSlugs().empty());
    // A refused record counts as a finished race with nobody alive: the result is ready at once
    // and this flag turns true.
    bool allDied = false;
    EXPECT_TRUE(st.stage->GetRaceResult(allDied));
    EXPECT_TRUE(allDied);
    EXPECT_FALSE(st.playback.IsRunning());
  }
}

TEST(Playback, AParticipantWhoseSlugIsUnknownRunsWhiteWithoutHeadOrScream) {
  RecordedRace r(false);
  ASSERT_TRUE(r.Run());
  // Cleared after the run, so the record is a normal one and only the playback lacks the slug's
  // data.
  r.blue->currentMatchHandle->assignedSlugData = nullptr;
  ASSERT_EQ(r.blue->AssignedSlugData(), nullptr);
  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, r.Data());
  SlugControllerRace* blue = st.stage->SlugOf(2);
  ASSERT_NE(blue, nullptr);
  const SlugRaceView* view = st.stage->ViewOf(blue);
  EXPECT_EQ(blue->SlugColor(), engine::Color::white());
  EXPECT_FALSE(view->animator()->headSpriteRenderer->sprite.valid());
  EXPECT_EQ(view->animator()->torsoSpriteRenderer->color, engine::Color::white());
  EXPECT_EQ(view->scream().clip(), nullptr);
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->reproductionEnded; }));
  EXPECT_FALSE(st.stage->PlaybackError().has_value());
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// Remembers how the stage drives an enemy's playback face.
struct RecordingEnemy : BaseEnemy {
  std::vector<int>* order = nullptr;  // shared with the slug listener: who heard each tick
  std::vector<int> seeds;
  std::vector<float> converters;
  std::vector<int> ticks;
  int saves = 0, replays = 0;
  bool gotData = false;
  void InitEnemy(int seed) override { seeds.push_back(seed); }
  void StartRace(float delay, float converter) override {
    EXPECT_EQ(delay, 0.0f);
    converters.push_back(converter);
  }
  void Sim_OnSimulationUpdate(int, bool) override {}
  void OnRaceUpdateTick(int tick) override {
    ticks.push_back(tick);
    if (order) order->push_back(ID());
  }
  void SaveReplayState() override { ++saves; }
  void ShowReplay() override { ++replays; }
  void Stage_SetEnemyRaceData(const ProcessedEnemyRaceData& data) override {
    gotData = true;
    // The base still gets the data, so that the recorded events take effect as they would for a
    // real enemy.
    BaseEnemy::Stage_SetEnemyRaceData(data);
  }
};

TEST(Playback, EnemiesAreSeededInOrderAndHearEveryTickAfterTheSlugs) {
  RecordedRace r(false);
  ASSERT_TRUE(r.Run());
  SimulationData data = r.Data();
  data.enemiesRandSeed = 1234;
  // The second enemy has recorded events, the first none.
  data.recordedPoints.push_back(SimulationRecord(101, 0, std::nullopt, BaseEnemy::kStartEventId, std::nullopt));
  data.recordedPoints.push_back(SimulationRecord(101, 50, std::nullopt, 1, std::nullopt));
  RecordingEnemy a, b;
  a.AssignID(100);
  b.AssignID(101);
  std::vector<int> order;
  a.order = b.order = &order;

  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, data, {&a, &b});
  // One generator seeded from the record gives each enemy its next number in spawn order. Adding
  // or swapping enemies therefore changes the seeds of those that come after.
  engine::SystemRandom expected(1234);
  const int first = expected.Next();
  const int second = expected.Next();
  EXPECT_EQ(a.seeds, (std::vector<int>{first}));
  EXPECT_EQ(b.seeds, (std::vector<int>{second}));
  // Enemies get the converter as recorded, not divided by the race speed.
  EXPECT_EQ(a.converters, (std::vector<float>{data.unscaledtimeToTicksConverter}));
  EXPECT_FALSE(a.gotData);
  EXPECT_TRUE(b.gotData);
  // Each tick reaches the slugs in participant order (their stamina estimate), then the
  // enemies in spawn order.
  for (int id : {1, 2})
    st.stage->SlugOf(id)->OnStaminaUpdate.Add([&order, id](float, StaminaConsumptionLevel) { order.push_back(-id); });
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->reproductionEnded; }));
  ASSERT_FALSE(a.ticks.empty());
  EXPECT_EQ(a.ticks, b.ticks);
  // Four entries belong to each tick. Slugs write their id as a negative number, so -1 and -2
  // cannot be mistaken for the enemy IDs 100 and 101.
  ASSERT_EQ(order.size(), 4 * a.ticks.size());
  for (std::size_t i = 0; i + 3 < order.size(); i += 4)
    EXPECT_EQ((std::vector<int>(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(i) + 4)),
              (std::vector<int>{-1, -2, 100, 101}));
  EXPECT_EQ(a.saves, 1);
  EXPECT_EQ(b.replays, 1);
}

TEST(Playback, TheSignedInPlayersSlugDrivesTheGaugesOnlineOnly) {
  for (MatchType type : {MatchType::Online, MatchType::Local}) {
    RecordedRace r(false);
    ASSERT_TRUE(r.Run());
    LocalProfile& profile = CurrentLocalProfile();
    // The profile is shared by the whole process, so it is copied here and put back at the end of
    // each round to keep the participant out of other tests.
    const LocalProfile saved = profile;
    profile.participant = r.blue;
    Stage st(r.race.settings);
    st.Play({r.red, r.blue}, r.Data(), {}, type);
    SlugStatsUI* hud = st.ui->slugStatsUI;
    ASSERT_NE(hud, nullptr);
    const bool online = type == MatchType::Online;
    EXPECT_EQ(hud->visible, online);
    EXPECT_EQ(st.stage->SlugOf(2)->IsOwn(), online);
    // Half a second of racing gives the gauges time to receive values from the slug.
    ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceTime > 0.5f; }));
    if (online) {
      EXPECT_EQ(hud->maxStamina, st.stage->SlugOf(2)->MaxStamina());
      EXPECT_EQ(hud->staminaFillColor, hud->staminaLowConsumeColor);  // on track: low use
      EXPECT_FLOAT_EQ(hud->staminaNeedleAngle, 85.0f);
      EXPECT_NE(hud->slugSpeed, "0");
    } else {
      EXPECT_EQ(hud->slugSpeed, "0");
    }
    profile = saved;
  }
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// Eats a slug through the stage's hooks at a tick, as the chameleon does.
struct EatingEnemy : BaseEnemy {
  int victim = 0;
  int atTick = 0;
  bool done = false;
  void Sim_OnSimulationUpdate(int, bool) override {}
  void OnRaceUpdateTick(int tick) override {
    // One tick event can stand for several ticks, so the test is for reaching atTick, not for
    // meeting it exactly. The done flag keeps the kill to one, in the replay as well.
    if (done || tick < atTick) return;
    done = true;
    SlugControllerBase* slug = stage_.findSlug(victim);
    ASSERT_NE(slug, nullptr);
    slug->OnDeath(ID(), true);
    stage_.setOnTopOfOthersSlugs(*slug);
    stage_.stopTrail(*slug);
    stage_.hideDeadSlug(*slug);
  }
};

TEST(Playback, ASlugEatenAfterTheSnapshotComesBackForTheReplayOnly) {
  for (const bool afterSnapshot : {false, true}) {
    RecordedRace r(false);
    ASSERT_TRUE(r.Run());
    const SimulationData data = r.Data();
    Stage st(r.race.settings);
    EatingEnemy chameleon;
    chameleon.AssignID(100);
    chameleon.victim = 2;
    // The snapshot for the replay is taken 2 s before the end of the race. Eating 0.3 s later
    // leaves a living slug in it; eating at a quarter of that time leaves none.
    const float replayStart = data.simulationUnscaledTime * r.race.settings.raceSpeedDivisor - 2.0f;
    const float eatAt = afterSnapshot ? replayStart + 0.3f : replayStart * 0.25f;
    // TimeOfTick turned round: race seconds times multiplier over converter give ticks, cut to a
    // whole number.
    chameleon.atTick = static_cast<int>(eatAt * (r.race.settings.raceSpeedMultiplier / data.unscaledtimeToTicksConverter));
    st.Play({r.red, r.blue}, data, {&chameleon});
    SlugControllerRace* blue = st.stage->SlugOf(2);
    ASSERT_TRUE(st.RunUntil([&] { return chameleon.done; }));
    EXPECT_EQ(st.stage->GetRaceSlugs(), (std::vector<SlugControllerRace*>{st.stage->SlugOf(1)}));
    EXPECT_EQ(st.raceCamera->targets.size(), 1u);
    EXPECT_FALSE(st.stage->ViewOf(blue)->bodyShown());
    // Only a slug that died after the snapshot is kept here, since only that one has a saved state
    // to return to.
    EXPECT_EQ(st.stage->deadSlugs.size(), afterSnapshot ? 1u : 0u);

    ASSERT_TRUE(st.RunUntil([&] { return st.stage->showingReplay; }));
    const auto slugs = st.stage->GetRaceSlugs();
    const bool back = std::find(slugs.begin(), slugs.end(), blue) != slugs.end();
    EXPECT_EQ(back, afterSnapshot);
    EXPECT_EQ(st.stage->ViewOf(blue)->bodyShown(), afterSnapshot);
    if (afterSnapshot) {
      // Alive again from its saved place, running on in the replay.
      EXPECT_FALSE(blue->isDead);
      const float x = blue->SlugTargetPosition().x;
      // At the replay's 0.3 time scale these 30 frames are 0.15 s of race time, enough to see the
      // slug move on.
      st.runtime.RunFrames(30, kDt);
      EXPECT_GT(blue->SlugTargetPosition().x, x);
    }
    ASSERT_TRUE(st.RunUntil([&] { return st.stage->reproductionEnded; }));
  }
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

TEST(Playback, AnEmptyRoundTableEndsWithoutBannerOrReplay) {
  for (const bool eaten : {false, true}) {
    RecordedRace r(false);
    const SimulationData data = HandRecord(1.0f, 0.0005f, 2000, {});  // 6 s of race, nobody arrived
    Stage st(r.race.settings);
    EatingEnemy chameleon;
    chameleon.AssignID(100);
    chameleon.victim = 1;
    // Tick 500 of 2000 is a quarter of the record, so the only slug dies long before the race
    // would end.
    chameleon.atTick = 500;
    std::vector<BaseEnemy*> enemies;
    if (eaten) enemies.push_back(&chameleon);
    st.Play({r.red}, data, enemies);
    // With no winner there is nothing to replay, so the stage goes straight from the end of the
    // race to the end of the playback.
    ASSERT_TRUE(st.RunUntil([&] { return st.stage->reproductionEnded; }));
    bool allDied = false;
    st.stage->GetRaceResult(allDied);
    EXPECT_EQ(allDied, eaten);
    EXPECT_FALSE(st.stage->replayInit && st.stage->showingReplay);
    EXPECT_FALSE(st.ui->winBanner.has_value());
    EXPECT_FALSE(st.ui->replayPanelShown);
    EXPECT_FALSE(st.ui->canvasEnabled);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(StageManager::OnRaceUpdate.empty());
    // A race with nobody left alive stops early, while a living slug that never arrives lets the
    // clock run past the duration.
    if (eaten) {
      EXPECT_LT(st.stage->raceTime, st.stage->raceDuration);
    } else {
      EXPECT_GT(st.stage->raceTime, st.stage->raceDuration);
    }
  }
}

}  // namespace
}  // namespace slugrace

#include "simulation/enemies/Mole_Enemy.h"

namespace slugrace {
namespace {

TEST(Playback, AMolesFramesFollowTheBeatDuringThePlaybackOnly) {
  RecordedRace r(false);
  Mole_Enemy mole(&r.race.world, engine::Affine2::Translation({0.0f, 1.0f}), Mole_Enemy::Shape{});
  mole.AssignID(100);
  ASSERT_TRUE(r.Run({&mole}));
  Stage st(r.race.settings);
  st.Play({r.red, r.blue}, r.Data(), {&mole});
  int steps = 0, frameChanges = 0;
  int lastFrame = mole.frameIndex;
  engine::EventSubscription s = RhythmManager::OnRhythmThirtytwothChanged.Subscribe([&](int) {
    ++steps;
    // Comparing with the frame seen at the last step works whichever handler runs first: if the
    // mole changes after this one, the change is counted a step later.
    if (mole.frameIndex != lastFrame) ++frameChanges;
    lastFrame = mole.frameIndex;
  });
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceEnded; }));
  EXPECT_GT(steps, 10);
  // Half is enough, because the mole may hold a frame over some steps.
  EXPECT_GE(frameChanges, steps / 2);
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->reproductionEnded; }));
  const int frame = mole.frameIndex;
  const int before = steps;
  // The playback can leave the clock slowed or stopped, and the beat would then hardly step. At
  // scale 1 the 60 frames give it a full second, so a still mole has really let go of the beat.
  engine::Time::SetTimeScale(1.0f);
  st.runtime.RunFrames(60, kDt);
  EXPECT_GT(steps, before);
  EXPECT_EQ(mole.frameIndex, frame);
}

}  // namespace
}  // namespace slugrace
