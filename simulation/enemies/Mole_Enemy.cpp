/*
 * Moves a mole in and out of its hole by counting ticks, and keeps it in while slugs stand over
 * the hole. The simulation counts nextTickTarget down, whereas the race compares it with the
 * current tick. What slugs cause can't be worked out from the timing, so the simulation sends
 * blocked and unblocked events, and the race takes them through Stage_ReceiveEvent. The sprites
 * advance separately, on the rhythm callback, from the animation that ComeOut and Hide select.
 */
#include "simulation/enemies/Mole_Enemy.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "simulation/SimLayers.h"
#include "simulation/enemies/EnemyContacts.h"
#include "simulation/enemies/EnemyTime.h"

namespace slugrace {

namespace {
std::string MoleFrame(const char* name, int index) {
  return std::string("art/enemies/mole.png#") + name + std::to_string(index);
}
const char* StateName(MoleState s) {
  switch (s) {
    case MoleState::Out: return "Out";
    case MoleState::In: return "In";
    case MoleState::BlockedIn: return "BlockedIn";
  }
  return "?";
}
}  // namespace

Mole_Enemy::Mole_Enemy(engine::PhysicsWorld2D* world, const engine::Affine2& placement, Shape shape)
    : world_(world) {
  holeSprite = MoleFrame("moleTerrainOnlyFrame", 1);
  // Without a world the mole still keeps its timing and look, but has no zone or obstacle, and
  // ObstacleOn answers false.
  if (!world_) return;
  const SimLayers& l = SimLayers::Get();
  engine::ColliderDesc zone;
  zone.shape = engine::ColliderShape::Circle(shape.zoneRadius);
  zone.layer = l.Trigger;
  zone.transform = placement;
  zone.user = this;
  zone.handler.onTriggerEnter = [this](const engine::Contact& c) {
    if (SlugControllerSim* slug = SimSlugOfBody(c)) SlugEnteredZone(*slug);
  };
  zone.handler.onTriggerExit = [this](const engine::Contact& c) {
    // A removed slug's exit comes with no user: drop what can no longer be found.
    if (SlugControllerSim* slug = SimSlugOfBody(c)) SlugLeftZone(*slug);
  };
  zone_ = world_->Add(std::move(zone));
  engine::ColliderDesc obstacle;
  obstacle.shape = engine::ColliderShape::Circle(shape.obstacleRadius);
  obstacle.layer = l.RaceObstacle;
  obstacle.transform = placement;
  obstacle.enabled = false;
  obstacle.user = this;
  obstacle_ = world_->Add(std::move(obstacle));
}

Mole_Enemy::~Mole_Enemy() {
  if (world_) {
    world_->Remove(zone_);
    world_->Remove(obstacle_);
  }
}

bool Mole_Enemy::ObstacleOn() const { return world_ && world_->IsEnabled(obstacle_); }

void Mole_Enemy::SetObstacle(bool on) {
  if (world_) world_->SetEnabled(obstacle_, on);
}

void Mole_Enemy::InitEnemy(int seed) { BaseEnemy::InitEnemy(seed); }

void Mole_Enemy::ActivateMole(float converter) {
  hiddenTicks = DurationToTicks(hiddenUnscaledTime, converter);
  outsideTicks = DurationToTicks(outsideUnscaledTime, converter);
  const float v = engine::Mathf::Clamp01(normalizedRandomStartingValue);
  // Turns the normalized start into a tick of the cycle, hidden part first. With 60 hidden and 40
  // outside ticks, 0.3 gives phase 30, in with 30 to go, and 0.75 gives phase 75, out with 25 to
  // go. A value of 1 leaves 0, so the mole switches at the first tick.
  const int phase =
      static_cast<int>(engine::Mathf::RoundHalfEven(v * static_cast<float>(outsideTicks + hiddenTicks)));
  if (phase < hiddenTicks) {
    currentMoleState = MoleState::In;
    moleShown = false;
    holeSprite = MoleFrame("moleTerrainOnlyFrame", 1);
    currentMoleAnimtion = MoleAnimation::In;
    frameIndex = 1;
    nextTickTarget = hiddenTicks - phase;
    SetObstacle(false);
  } else {
    currentMoleState = MoleState::Out;
    moleShown = true;
    moleSprite = MoleFrame("moleIdleFrame", 1);
    holeSprite = MoleFrame("moleOutTerrainIdleFrame", 1);
    currentMoleAnimtion = MoleAnimation::Out;
    frameIndex = 1;
    nextTickTarget = outsideTicks + hiddenTicks - phase;
    SetObstacle(true);
  }
  engine::Log::Info("Mole ID:" + std::to_string(enemyID) + " STARTSTATE: " + StateName(currentMoleState) +
                    "  TicksTonext:" + std::to_string(nextTickTarget));
}

// Starts the animation only; the caller sets currentMoleState and the next target. While
// simulating, the obstacle switches at once, without waiting for the frames to play.
void Mole_Enemy::ComeOut() {
  if (isSimulating) SetObstacle(true);
  currentMoleAnimtion = MoleAnimation::ComingOut;
  frameIndex = 1;
  moleShown = false;
}

void Mole_Enemy::Hide() {
  if (isSimulating) SetObstacle(false);
  currentMoleAnimtion = MoleAnimation::Entering;
  frameIndex = 5;
  moleShown = true;
}

void Mole_Enemy::StartSimulation(float converter, std::optional<int> initEventRefID) {
  BaseEnemy::StartSimulation(converter, initEventRefID);
  collidingSlugs.clear();
  ActivateMole(converter);
}

void Mole_Enemy::Sim_OnSimulationUpdate(int /*currentTick*/, bool /*record*/) {
  if (currentMoleState == MoleState::BlockedIn) return;
  // Counts before testing, so a target of 3 switches on the third call. A blocked mole returns
  // above, and its count stands still.
  if (--nextTickTarget > 0) return;
  if (currentMoleState == MoleState::In) {
    // The slugs are checked only at the moment the mole is due out. From then on SlugLeftZone, not
    // the tick count, decides when it appears.
    if (!collidingSlugs.empty()) {
      currentMoleState = MoleState::BlockedIn;
      Simulation_SendEvent(true, static_cast<int>(MoleEvents::BlockedIn), std::nullopt);
    } else {
      ComeOut();
      currentMoleState = MoleState::Out;
      nextTickTarget = outsideTicks;
    }
  } else {
    Hide();
    currentMoleState = MoleState::In;
    nextTickTarget = hiddenTicks;
  }
}

void Mole_Enemy::SlugEnteredZone(SlugControllerSim& slug) {
  if (!isSimulating) return;
  // Each slug is listed once, so a single exit is enough to clear it.
  if (std::find(collidingSlugs.begin(), collidingSlugs.end(), &slug) == collidingSlugs.end())
    collidingSlugs.push_back(&slug);
}

void Mole_Enemy::SlugLeftZone(SlugControllerSim& slug) {
  if (!isSimulating) return;
  auto it = std::find(collidingSlugs.begin(), collidingSlugs.end(), &slug);
  if (it == collidingSlugs.end()) return;
  collidingSlugs.erase(it);
  // The last slug to leave frees the mole, which then gets a full outside stay however long it was
  // held in.
  if (collidingSlugs.empty() && currentMoleState == MoleState::BlockedIn) {
    ComeOut();
    currentMoleState = MoleState::Out;
    nextTickTarget = outsideTicks;
    Simulation_SendEvent(false, static_cast<int>(MoleEvents::UnBlocked), std::nullopt);
  }
}

void Mole_Enemy::StartRace(float delayTime, float converter) {
  BaseEnemy::StartRace(delayTime, converter);
  prevRaceTick = 0;
  // The ticks left that ActivateMole works out serve here as a tick number, counted from the
  // race's tick 0.
  ActivateMole(converter);
}

void Mole_Enemy::Stage_ReceiveEvent(int eventID, std::optional<int> /*refID*/) {
  if (eventID == static_cast<int>(MoleEvents::UnBlocked)) {
    ComeOut();
    currentMoleState = MoleState::Out;
    // The old target passed while the mole was blocked, so the stay is counted from the last tick
    // seen: 130 plus 40 outside ticks gives 170. OnRaceUpdateTick keeps prevRaceTick up to date
    // during the block for this.
    nextTickTarget = prevRaceTick + outsideTicks;
  } else if (eventID == static_cast<int>(MoleEvents::BlockedIn)) {
    currentMoleState = MoleState::BlockedIn;
  }
}

void Mole_Enemy::OnRaceUpdateTick(int currentTick) {
  BaseEnemy::OnRaceUpdateTick(currentTick);
  if (currentMoleState == MoleState::BlockedIn) {
    prevRaceTick = currentTick;
    return;
  }
  if (currentTick < nextTickTarget) return;
  if (currentMoleState == MoleState::In) {
    ComeOut();
    currentMoleState = MoleState::Out;
    // Adding to the old target, not to the current tick, avoids drift: a target of 60 handled at
    // tick 62 still gives 100 after 40 outside ticks.
    nextTickTarget += outsideTicks;
  } else {
    Hide();
    currentMoleState = MoleState::In;
    nextTickTarget += hiddenTicks;
  }
}

void Mole_Enemy::SaveReplayState() {
  BaseEnemy::SaveReplayState();
  replayMoleState = currentMoleState;
  replayNextTickTarget = nextTickTarget;
}

void Mole_Enemy::LoadReplayState() {
  BaseEnemy::LoadReplayState();
  currentMoleState = replayMoleState;
  nextTickTarget = replayNextTickTarget;
  // The animation under way is not saved, so loading goes straight to the resting look. A blocked
  // mole looks the same as one that is in.
  if (currentMoleState == MoleState::Out) {
    moleShown = true;
    moleSprite = MoleFrame("moleIdleFrame", 1);
    holeSprite = MoleFrame("moleOutTerrainIdleFrame", 1);
    currentMoleAnimtion = MoleAnimation::Out;
  } else {
    moleShown = false;
    holeSprite = MoleFrame("moleTerrainOnlyFrame", 1);
    currentMoleAnimtion = MoleAnimation::In;
  }
  frameIndex = 1;
}

void Mole_Enemy::OnRhythmThirtytwoth() {
  switch (currentMoleAnimtion) {
    case MoleAnimation::Out:
      ShowFrame();
      frameIndex = frameIndex % 4 + 1;
      break;
    case MoleAnimation::In:
    case MoleAnimation::Turning:
      ShowFrame();
      frameIndex = frameIndex % 4 + 1;
      break;
    case MoleAnimation::ComingOut:
      ShowFrame();
      // The frame is shown before the index moves, so frame 5 is seen before the idle loop takes
      // over. Entering runs the same frames from 5 down to 1.
      if (++frameIndex > 5) {
        currentMoleAnimtion = MoleAnimation::Out;
        frameIndex = 1;
      }
      break;
    case MoleAnimation::Entering:
      ShowFrame();
      if (--frameIndex < 1) {
        currentMoleAnimtion = MoleAnimation::In;
        frameIndex = 1;
      }
      break;
  }
}

void Mole_Enemy::ShowFrame() {
  const int f = frameIndex;
  switch (currentMoleAnimtion) {
    case MoleAnimation::Out:
      moleShown = true;
      moleSprite = MoleFrame("moleIdleFrame", f);
      holeSprite = MoleFrame("moleOutTerrainIdleFrame", f);
      break;
    case MoleAnimation::In:
    case MoleAnimation::Turning:
      moleShown = false;
      holeSprite = MoleFrame("moleTerrainOnlyFrame", f);
      break;
    case MoleAnimation::ComingOut:
    case MoleAnimation::Entering:
      // Frames 1 to 3 move only the soil. Frames 4 and 5 show the mole, using sprites 1 and 2 of
      // its own set.
      if (f <= 3) {
        moleShown = false;
        holeSprite = MoleFrame("moleTerrainPreComeOutFrame", f);
      } else {
        moleShown = true;
        moleSprite = MoleFrame("moleComeOutFrame", f - 3);
        holeSprite = MoleFrame("moleTerrainComeOutFrame", f - 3);
      }
      break;
  }
}

}  // namespace slugrace
