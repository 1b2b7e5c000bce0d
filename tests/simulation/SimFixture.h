/*
 * Builds a small race in memory and runs it through the simulation manager, so a test can check
 * what was recorded. A test makes a Race, lays a track into its world, adds players with their
 * traces, calls Run, and then reads events or ticks by client id. The free functions supply the
 * parts: settings with straight-line curves, a level-one slug, evenly spaced points and box
 * colliders. The world, match and manager are shared by the Race methods, so the track and players
 * must be in place before Run.
 */
#pragma once
// Small races built in code: a straight track with a finish box, slugs with straight traces.
#include <memory>
#include <optional>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/math/Curve.h"
#include "model/GameSettings.h"
#include "model/RaceMatch.h"
#include "model/SlugData.h"
#include "simulation/SimLayers.h"
#include "simulation/SimulationManager.h"
#include "simulation/SlugTemplate.h"

namespace slugrace::testing {

// The curves are straight lines so expected values can be worked out by hand: halfway along, at 3,
// roundPointsCurve gives 6, and at 2 the coins curve gives 75 and the XP curve 150.
inline GameSettings TestSettings() {
  GameSettings s;
  s.slugTraceSpeedModifierCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 100.0f, 100.0f);
  s.roundPointsCurve = engine::AnimationCurve::Linear(1.0f, 10.0f, 5.0f, 2.0f);
  s.matchCoinsCurve = engine::AnimationCurve::Linear(1.0f, 100.0f, 4.0f, 25.0f);
  s.matchXPCurve = engine::AnimationCurve::Linear(1.0f, 200.0f, 4.0f, 50.0f);
  s.raceSpeedDivisor = 6.0f;
  // Called after raceSpeedDivisor is assigned, because setting the field directly does not call
  // it.
  s.OnRaceDivisorChange();
  s.trailLifeTimeInTracksRace = 6.0f;
  return s;
}

// A slug with every stat at level 1: road 0.6, off-road 0.4, trail 1.4, stamina 80.
inline SlugDataRef LevelOneSlug() {
  auto slug = std::make_shared<SlugData>();
  slug->slugName = "TEST";
  slug->slugColor = {0.9f, 0.3f, 0.2f, 1.0f};
  slug->powerLevel = slug->vigorLevel = slug->willLevel = slug->speedLevel = slug->recoveryLevel =
      slug->enduranceLevel = 1;
  return slug;
}

// A trace whose points are given with their speeds and waits directly.
inline PlayerTraceInput ManualTrace(const std::vector<engine::Vector2>& points, float processedSpeed,
                                    const SlugDataRef& slug, int nearFinishLineIndex = 0) {
  // The first point stays unprocessed, as no stretch leads to it. Each later point gets the same
  // speed, so processedSpeed 1 passes 20 and 1 to ProcessPoint.
  PlayerTraceInput trace;
  trace.tickTime = 0.1f;
  trace.slugData = slug;
  trace.nearFinishLineIndex = nearFinishLineIndex;
  for (std::size_t i = 0; i < points.size(); ++i) {
    PlayerInputPoint p(points[i], 0);
    if (i > 0) p.ProcessPoint(0.0f, processedSpeed * 20.0f, processedSpeed);
    trace.inputPoints.push_back(p);
  }
  return trace;
}

// Both ends are included, so count must be at least 2, or the division is by zero. From x 0 to 20
// with 41 points, the step is 0.5.
inline std::vector<engine::Vector2> Line(engine::Vector2 from, engine::Vector2 to, int count) {
  std::vector<engine::Vector2> points;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    points.push_back(from + (to - from) * t);
  }
  return points;
}

// The corners run round from min, so min must be the lower left and max the upper right. Boxes are
// triggers unless told otherwise.
inline engine::ColliderId AddBox(engine::PhysicsWorld2D& world, int layer, engine::Vector2 min, engine::Vector2 max,
                                 bool trigger = true) {
  engine::ColliderDesc d;
  d.shape = engine::ColliderShape::Region(
      engine::Paths{{{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}}});
  d.layer = layer;
  d.isTrigger = trigger;
  return world.Add(std::move(d));
}

// The manager is constructed from settings, slugTemplate and world, and members are built in
// declaration order, so it has to stay below them.
struct Race {
  GameSettings settings = TestSettings();
  SlugTemplate slugTemplate;
  engine::PhysicsWorld2D world;
  RaceMatch match;
  SimulationManager manager{settings, slugTemplate, world};

  Race() {
    // The world's layers are configured before a track method adds colliders to it.
    SimLayers::ConfigureRaceWorld(world);
    match.matchType = MatchType::Local;
    match.roundsCount = 1;
  }

  // A straight track along x from -1 to 21, 4 high, with the finish box at x >= 19.
  void StraightTrack() {
    const SimLayers& l = SimLayers::Get();
    AddBox(world, l.Track, {-1.0f, -2.0f}, {21.0f, 2.0f});
    AddBox(world, l.EndArea, {19.0f, -2.0f}, {21.0f, 2.0f});
  }

  // The same track with an off-road gap at x 7..9 and a puddle at x 12..14 in its upper half.
  void GapAndPuddleTrack() {
    // The puddle spans y -1 to 3 on a track from -3 to 3, so a trace along y = 0 crosses it and
    // one along y = -2 passes below.
    const SimLayers& l = SimLayers::Get();
    AddBox(world, l.Track, {-1.0f, -3.0f}, {7.0f, 3.0f});
    AddBox(world, l.Track, {9.0f, -3.0f}, {21.0f, 3.0f});
    AddBox(world, l.Water, {12.0f, -1.0f}, {14.0f, 3.0f});
    AddBox(world, l.EndArea, {19.0f, -3.0f}, {21.0f, 3.0f});
  }

  // The slug given here replaces the one in the trace, so player and trace share one object. The
  // default is made anew per call, so two players do not share a slug by accident. Client 1 gets
  // race id 1001.
  PlayerDataRef AddPlayer(int clientId, PlayerTraceInput trace, SlugDataRef slug = LevelOneSlug()) {
    auto player = std::make_shared<PlayerData>(clientId, clientId, "P" + std::to_string(clientId), clientId, 0, false);
    player->racePlayerID = 1000 + clientId;
    player->InitMatch();
    player->AssignSlugData(slug);
    trace.slugData = slug;
    player->CreateUserRoundData(std::move(trace));
    match.players.push_back(player);
    return player;
  }

  // Enemies and coins are plain pointers, so the caller keeps them alive during the run. The fixed
  // 7 makes repeated runs start from the same argument.
  bool Run(std::vector<BaseEnemy*> enemies = {}, std::vector<Coin*> coins = {}, bool lastRound = false) {
    return manager.SimulateRace(match, match.players, 7, enemies, coins, match.matchType == MatchType::Online,
                                lastRound);
  }

  // Keeps the recorded order and drops records without an event. Enemies record under their own id
  // in the same field, so a player's id must differ from theirs.
  std::vector<SimulationRecord> EventsOf(int clientId) const {
    std::vector<SimulationRecord> out;
    for (const auto& r : manager.GetSimulationData().recordedPoints)
      if (r.playerID_client == clientId && r.raceEvent != static_cast<int>(RaceEvent::None)) out.push_back(r);
    return out;
  }
  // Gives the first matching tick, or nothing if the event did not happen; tick 0 therefore stays
  // distinct from no event.
  std::optional<int> TickOf(int clientId, RaceEvent event) const {
    for (const auto& r : manager.GetSimulationData().recordedPoints)
      if (r.playerID_client == clientId && r.RaceEvent() == event) return r.simTick;
    return std::nullopt;
  }
};

}  // namespace slugrace::testing
