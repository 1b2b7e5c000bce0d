/*
 * Replays hand-built race records through a race slug and checks where it stands, which events it
 * raises and what it asks of its view. The fixture wires a slug to a recording view; StartRace
 * hands over the record, and each StageManager_OnRaceUpdate call moves the slug to an absolute
 * race time and then applies the events that have come due. Since times are absolute, a test can
 * jump over several segments in one call. Replays need a state saved during the race before the
 * slug is reset to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/log/Log.h"
#include "simulation/SimLayers.h"
#include "simulation/SlugControllerRace.h"
#include "tests/simulation/SimFixture.h"

namespace slugrace {
namespace {

using engine::Vector2;

// Remembers what the slug asked its view to show.
struct FakeView : IRaceSlugView {
  // The -1 values can't be mistaken for anything the tests expect, so a setter that was never
  // called shows up. fxAdded sums its calls, so adding the same offset twice would also be
  // noticed.
  int bodyOrder = -1, fxAdded = 0, screamsPlayed = 0, screamsStopped = 0;
  float volume = -1.0f;
  bool screaming = false, offroad = false, puddle = false, notMoving = false, bodyShown = true;
  std::string markerName;
  float markerSize = -1.0f;
  void SetScreaming(bool s) override { screaming = s; }
  bool IsScreaming() const override { return screaming; }
  void PlayScream() override { ++screamsPlayed; }
  void StopScream() override { ++screamsStopped; }
  void SetScreamVolume(float v) override { volume = v; }
  void SetBodySortingOrder(int o) override { bodyOrder = o; }
  void AddFxSortingOrder(int a) override { fxAdded += a; }
  void SetOffroadLook(bool on) override { offroad = on; }
  void SetPuddleLook(bool on) override { puddle = on; }
  void SetIsNotMoving(bool n) override { notMoving = n; }
  void CreateMarker(const std::string& name, engine::Color, float size) override {
    markerName = name;
    markerSize = size;
  }
  void ShowBody(bool shown) override { bodyShown = shown; }
};

// The slug is declared after the settings, world, batches and view passed to it, so it is
// destroyed before them. Keep that order when adding members.
struct SlugFixture {
  GameSettings settings = testing::TestSettings();
  SlugTemplate slugTemplate;
  engine::PhysicsWorld2D world;
  TrailBatches batches;
  FakeView view;
  std::unique_ptr<SlugControllerRace> slug;
  PlayerDataRef player;

  // The client id also makes the name, so id 3 becomes "P3"; the log and marker checks rely on
  // this.
  explicit SlugFixture(int clientId = 1, bool localMatch = true) {
    SimLayers::ConfigureRaceWorld(world);
    player = std::make_shared<PlayerData>(clientId, clientId, "P" + std::to_string(clientId), clientId, 0, false);
    player->InitMatch();
    player->AssignSlugData(testing::LevelOneSlug());
    slug = std::make_unique<SlugControllerRace>(settings, slugTemplate, world, batches, &view);
    slug->InitRaceSlug(player, 0.0005f, localMatch);
  }
};

// Segments of one race second each along x, one unit per segment, with the given speeds.
ProcessedSlugRaceData Segments(const std::vector<float>& speeds, std::vector<ProcessedSlugEvents> events = {}) {
  ProcessedSlugRaceData d;
  d.startPosition = {0.0f, 0.0f};
  // Segment i runs from time i to i + 1 and ends at x = i + 1, so an unhindered slug stands at x
  // equal to the race time. simSpeed doesn't affect that position; it is only the value the slug
  // reports.
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    ProcessedSlugPathPoints p;
    p.pathStartTime = static_cast<float>(i);
    p.pathEndTime = static_cast<float>(i + 1);
    p.simSpeed = speeds[i];
    p.targetPoint = {static_cast<float>(i + 1), 0.0f};
    d.processedSlugPathPoints.push_back(p);
  }
  d.processedSlugEvents = std::move(events);
  return d;
}

TEST(RaceSlug, AFrameOverSeveralSegmentsLandsInTheRightOneAndReportsEachSpeed) {
  SlugFixture f;
  f.slug->StartRace(Segments({1, 2, 3, 4}));
  std::vector<float> speeds;
  f.slug->OnSpeedUpdate.Add([&](float s, float) { speeds.push_back(s); });
  f.slug->StageManager_OnRaceUpdate(0.5f);
  EXPECT_EQ(f.slug->PathIndex(), 0);
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(0.5f, 0.0f));
  // Jumps from segment 0 into segment 3 in one call. The speeds of the segments passed on the way,
  // 2 and 3, must be reported too, in order, and not just the final 4.
  f.slug->StageManager_OnRaceUpdate(3.25f);
  EXPECT_EQ(f.slug->PathIndex(), 3);
  EXPECT_EQ(speeds, (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(3.25f, 0.0f));
  // Past the last segment the path has ended on its last point.
  f.slug->StageManager_OnRaceUpdate(9.0f);
  EXPECT_TRUE(f.slug->pathEnd);
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(4.0f, 0.0f));
}

TEST(RaceSlug, ARecordedStopHoldsTheSlugUntilTheReleaseAndTheNextSegmentRestoresItsSpeed) {
  SlugFixture f;
  f.slug->StartRace(Segments({1, 1, 2, 2}, {{1.2f, RaceEvent::StoppedByEnemy, std::nullopt},
                                            {2.2f, RaceEvent::ReleasedByEnemy, std::nullopt}}));
  f.slug->StageManager_OnRaceUpdate(1.3f);  // interpolated, then the stop comes due
  EXPECT_TRUE(f.slug->cannotMove);
  // The move comes before the events of the same frame, so the slug is held where the 1.3 frame
  // put it and not at the stop's own time of 1.2. The position is read back here to compare with
  // later frames.
  const Vector2 held = f.slug->SlugTargetPosition();
  f.slug->StageManager_OnRaceUpdate(1.8f);
  EXPECT_EQ(f.slug->speed, 0.0f);
  EXPECT_EQ(f.slug->SlugTargetPosition(), held);
  EXPECT_TRUE(f.view.notMoving);
  // At 2.5 the release recorded for 2.2 is due, but the slug was still held when this frame moved
  // it. It is free only from the next call on.
  f.slug->StageManager_OnRaceUpdate(2.5f);  // the release comes due after this frame's move
  EXPECT_EQ(f.slug->SlugTargetPosition(), held);
  EXPECT_FALSE(f.slug->cannotMove);
  // Moving again; the speed comes back with the next segment.
  f.slug->StageManager_OnRaceUpdate(2.75f);
  // Position follows race time, so the slug catches up at once to 2.75. Its speed is still 0
  // because segment 2 began at 2.0, during the hold; entering segment 3 at 3.0 brings back that
  // segment's speed of 2.
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(2.75f, 0.0f));
  EXPECT_EQ(f.slug->speed, 0.0f);
  f.slug->StageManager_OnRaceUpdate(3.25f);
  EXPECT_EQ(f.slug->speed, 2.0f);
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(3.25f, 0.0f));
  EXPECT_FALSE(f.view.notMoving);
}

// All events of a case share the time 0.5, so the last one of each kind decides the outcome.
// Reordering events with equal times would break these cases; the first two hold the same pairs in
// opposite order.
TEST(RaceSlug, SameTimeEventsApplyInTheirRecordedOrder) {
  struct Case {
    std::vector<RaceEvent> events;
    TerrainType terrain;
    bool inTrail;
  };
  const std::vector<Case> cases = {
      {{RaceEvent::OffRoadTerrain, RaceEvent::InTrackTerrain, RaceEvent::InTrail, RaceEvent::OutOfTrail},
       TerrainType::Track, false},
      {{RaceEvent::InTrackTerrain, RaceEvent::OffRoadTerrain, RaceEvent::OutOfTrail, RaceEvent::InTrail},
       TerrainType::OffRoad, true},
      {{RaceEvent::PuddleTerrain, RaceEvent::OffRoadTerrain}, TerrainType::OffRoad, false},
  };
  for (const Case& c : cases) {
    SlugFixture f;
    std::vector<ProcessedSlugEvents> events;
    for (RaceEvent e : c.events) events.push_back({0.5f, e, std::nullopt});
    f.slug->StartRace(Segments({1, 1}, events));
    f.slug->StageManager_OnRaceUpdate(0.75f);
    EXPECT_EQ(f.slug->currentTerrainType, c.terrain);
    EXPECT_EQ(f.slug->trailSpeedCurrentMultiplier, c.inTrail ? f.slug->trailSpeedMultiplier : 1.0f);
    EXPECT_EQ(f.view.offroad, c.terrain == TerrainType::OffRoad);
    // Holds for the third case as well, where going off road must clear the puddle look set just
    // before it.
    EXPECT_FALSE(f.view.puddle);
    EXPECT_EQ(f.slug->GetSpeedModifiers(), f.slug->terrainCurrentSpeedMultiplier * f.slug->trailSpeedCurrentMultiplier);
  }
}

TEST(RaceSlug, TheArrivalIsRaisedInTheReplayOnlyEvenAtThePathsLastPoint) {
  SlugFixture f;
  // The arrival is recorded at the tick of the last point: its time is the path's end.
  f.slug->StartRace(Segments({1, 1, 1}, {{3.0f, RaceEvent::TrackEnd, std::nullopt}}));
  int arrivals = 0;
  f.slug->OnSlugReplayArrival.Add([&](PlayerDataRef p) {
    EXPECT_EQ(p, f.player);
    ++arrivals;
  });
  f.slug->StageManager_OnRaceUpdate(1.0f);
  // Saves the slug at time 1, which is the state the reset below returns to.
  f.slug->Replay_SaveSlugState(1.0f);
  f.slug->StageManager_OnRaceUpdate(2.9f);
  f.slug->StageManager_OnRaceUpdate(3.1f);
  // The path ends at 3.0, the very time of the arrival event, and the first pass must still raise
  // nothing.
  EXPECT_TRUE(f.slug->pathEnd);
  EXPECT_EQ(arrivals, 0);

  f.slug->Replay_ResetToRaceTimePosition();
  EXPECT_TRUE(f.slug->replay);
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(1.0f, 0.0f));
  f.slug->StageManager_OnRaceUpdate(2.0f);
  EXPECT_EQ(arrivals, 0);
  f.slug->StageManager_OnRaceUpdate(3.05f);
  // A second frame past the end checks that the arrival is raised once and not on every later
  // frame.
  f.slug->StageManager_OnRaceUpdate(3.2f);
  EXPECT_EQ(arrivals, 1);
}

// The slug has client id 3, and it counts as own only when the signed-in player has that id and
// the match is not local; the last case has the matching id but is local. An own slug's body order
// goes from 3 to 1003, and the effects offset is ten times the order, 30 or 10030.
TEST(RaceSlug, TheOwnSlugOnlineIsSortedAboveTheOthersAndScreamsLouder) {
  struct Case {
    bool local;
    bool own;
    int order;
    int fx;
    float volume;
    float size;
  };
  const std::vector<Case> cases = {
      {false, true, 1003, 10030, 0.88f, 0.7f},
      {false, false, 3, 30, 0.8f, 0.1f},
      {true, true, 3, 30, 0.8f, 0.3f},
  };
  for (const Case& c : cases) {
    LocalProfile& profile = CurrentLocalProfile();
    const LocalProfile saved = profile;
    // The profile is shared by the whole process and is already needed when the fixture
    // initialises the slug, so it is set first and restored at the end. The checks use EXPECT
    // because an ASSERT would return early and leave the changed profile to later tests.
    profile.participant = std::make_shared<PlayerData>(c.own ? 3 : 9, 0, "ME", 0, 0, false);
    SlugFixture f(3, c.local);
    EXPECT_EQ(f.slug->IsOwn(), c.own && !c.local);
    EXPECT_EQ(f.view.fxAdded, c.fx);
    f.slug->StartRace(Segments({1, 1}));
    EXPECT_EQ(f.view.bodyOrder, c.order);
    EXPECT_NEAR(f.view.volume, c.volume, 1e-6f);
    EXPECT_FLOAT_EQ(f.view.markerSize, c.size);
    EXPECT_EQ(f.view.markerName, "P3");
    profile = saved;
  }
}

TEST(RaceSlug, APathOfFewerThanTwoSegmentsIsLoggedAndStaysStopped) {
  SlugFixture f;
  engine::LogCapture capture;
  f.slug->StartRace(Segments({1}));
  EXPECT_TRUE(capture.Contains("ERROR! Slug:P1 Has not a valid race path!"));
  // With a single segment the slug keeps its stopped state, so the update at 0.5 leaves it at the
  // start point and not halfway along.
  EXPECT_TRUE(f.slug->stoppedByEnemy);
  f.slug->StageManager_OnRaceUpdate(0.5f);
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(0.0f, 0.0f));
}

// A tick charges stamina by the state the last race update left behind, so each update must
// precede the tick meant to see it. Tick 1 runs before any event and costs the low rate, tick 2
// follows the off-road event at 0.1 and costs the medium rate, and tick 3 recharges after the
// event at 0.2.
TEST(RaceSlug, StaminaIsEstimatedPerTickByGroundAndHold) {
  SlugFixture f;
  f.slug->StartRace(Segments({1, 1}, {{0.1f, RaceEvent::OffRoadTerrain, std::nullopt},
                                      {0.2f, RaceEvent::StaminaRecoverStart, std::nullopt}}));
  std::vector<StaminaConsumptionLevel> levels;
  f.slug->OnStaminaUpdate.Add([&](float, StaminaConsumptionLevel l) { levels.push_back(l); });
  std::vector<float> normalised;
  f.slug->OnStaminaNormalizedValueUpdate.Add([&](float v) { normalised.push_back(v); });
  const float full = static_cast<float>(f.slug->MaxStamina());
  f.slug->OnRaceUpdateTick(1);
  EXPECT_FLOAT_EQ(f.slug->Stamina(), full - f.slug->staminaLowConsumePerTick);
  f.slug->StageManager_OnRaceUpdate(0.15f);
  f.slug->OnRaceUpdateTick(2);
  EXPECT_FLOAT_EQ(f.slug->Stamina(), full - f.slug->staminaLowConsumePerTick - f.slug->staminaMediumConsumePerTick);
  f.slug->StageManager_OnRaceUpdate(0.25f);
  f.slug->OnRaceUpdateTick(3);
  PredatorEnemy* holder = nullptr;
  // One entry in the list is enough to count as held, even a null one. It outranks the recovery
  // still in progress, so tick 4 reports High and not Recharging.
  f.slug->enemyHittingSlug.push_back(holder);
  f.slug->OnRaceUpdateTick(4);
  EXPECT_EQ(levels, (std::vector<StaminaConsumptionLevel>{StaminaConsumptionLevel::Low, StaminaConsumptionLevel::Medium,
                                                          StaminaConsumptionLevel::Recharging,
                                                          StaminaConsumptionLevel::High}));
  ASSERT_EQ(normalised.size(), 4u);
  EXPECT_FLOAT_EQ(normalised.back(), f.slug->Stamina() / full);
  // The per-tick rates are the unscaled ones times the record's converter.
  EXPECT_FLOAT_EQ(f.slug->staminaHighConsumePerTick, f.settings.staminaHighConsumeUnscaled * 0.0005f);
}

// Speed 5 is too slow to scream and 12 starts it. The second segment at 12 must not start it
// again, and the drop to 3 stops it once.
TEST(RaceSlug, ScreamsOnceWhenFastAndStopsOnceWhenSlow) {
  SlugFixture f;
  f.slug->StartRace(Segments({5, 12, 12, 3}));
  f.slug->StageManager_OnRaceUpdate(0.5f);
  EXPECT_EQ(f.view.screamsPlayed, 0);
  f.slug->StageManager_OnRaceUpdate(1.5f);
  f.slug->StageManager_OnRaceUpdate(2.5f);
  EXPECT_TRUE(f.view.screaming);
  EXPECT_EQ(f.view.screamsPlayed, 1);
  f.slug->StageManager_OnRaceUpdate(3.5f);
  EXPECT_FALSE(f.view.screaming);
  EXPECT_EQ(f.view.screamsStopped, 1);
}

TEST(RaceSlug, AHiddenDeadSlugIsReportedAndShownAgainForTheReplay) {
  SlugFixture f;
  f.slug->StartRace(Segments({1, 1, 1}));
  SlugControllerRace* reported = nullptr;
  f.slug->OnSlugRaceDeath.Add([&](SlugControllerRace* s) { reported = s; });
  f.slug->StageManager_OnRaceUpdate(0.5f);
  f.slug->Replay_SaveSlugState(0.5f);
  f.slug->OnDeath(100, true);
  f.slug->Race_HideDeadSlug();
  EXPECT_EQ(reported, f.slug.get());
  EXPECT_FALSE(f.view.bodyShown);
  // A dead slug ignores race time and stays at x = 0.5, where it died.
  f.slug->StageManager_OnRaceUpdate(1.5f);
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(0.5f, 0.0f));
  // Reviving comes before the reset, so the replay starts from the saved state with a living,
  // visible slug that moves again.
  f.slug->Race_ResuscitateDeadSlugForReaply();
  f.slug->Replay_ResetToRaceTimePosition();
  EXPECT_TRUE(f.view.bodyShown);
  EXPECT_FALSE(f.slug->isDead);
  f.slug->StageManager_OnRaceUpdate(1.5f);
  EXPECT_EQ(f.slug->SlugTargetPosition(), Vector2(1.5f, 0.0f));
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

// The coin event is raised whoever is signed in, with the slug's client id 1 and the coin number
// 42 from the record. Only the log differs: a login message when nobody is signed in,
// "CoinCollected" when the player owns the slug, and neither for player 7.
TEST(RaceSlug, ACollectedCoinIsPassedOnAndLoggedForTheSignedInPlayer) {
  struct Case {
    int signedInClient;  // 0: nobody signed in
    std::string log;
  };
  for (const Case& c : {Case{0, "User can not collect coin, login not done"}, Case{1, "CoinCollected"}, Case{7, ""}}) {
    LocalProfile& profile = CurrentLocalProfile();
    const LocalProfile saved = profile;
    profile.participant = c.signedInClient ? std::make_shared<PlayerData>(c.signedInClient, 0, "ME", 0, 0, false) : nullptr;
    SlugFixture f(1, true);
    f.slug->StartRace(Segments({1, 1}, {{0.5f, RaceEvent::CoinColleted, 42}}));
    std::vector<std::pair<int, int>> coins;
    f.slug->OnSlugCollectedCoin.Add([&](int id, int coin) { coins.push_back({id, coin}); });
    engine::LogCapture capture;
    f.slug->StageManager_OnRaceUpdate(0.75f);
    EXPECT_EQ(coins, (std::vector<std::pair<int, int>>{{1, 42}}));
    if (!c.log.empty()) {
      EXPECT_TRUE(capture.Contains(c.log)) << c.signedInClient;
    } else {
      EXPECT_FALSE(capture.Contains("CoinCollected"));
      EXPECT_FALSE(capture.Contains("User can not collect coin, login not done"));
    }
    profile = saved;
  }
}

}  // namespace
}  // namespace slugrace
