/*
 * Turns a drawn or decoded trace into timed targets and steps through them. Raw samples are
 * thinned first, near-still ones becoming wait ticks on the next kept point; decoded points skip
 * that step. Both paths then derive speeds and waits from the tick time, the slug's power level
 * and the settings. Sim_GetNextTarget moves the shared targetPoint_Index, and Sleep and the speed
 * getters act on the point it names, so a caller advances before it waits or moves.
 */
#include "model/PlayerTraceInput.h"

#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "model/GameData.h"
#include "model/GameSettings.h"
#include "model/TextUtil.h"

namespace slugrace {

namespace {
bool UsableTickTime(float t) { return std::isfinite(t) && t > 0.0f; }
}  // namespace

PlayerTraceInput::PlayerTraceInput(const std::vector<engine::Vector2>& rawInputPoints, int nearFinishLineIndex_,
                                   float lastInputPointArriveNormalizedTime_, float sampleTime, SlugDataRef slugData_)
    : PlayerTraceInput(rawInputPoints, nearFinishLineIndex_, lastInputPointArriveNormalizedTime_, sampleTime,
                       std::move(slugData_), GameData::Settings()) {}

PlayerTraceInput::PlayerTraceInput(const std::vector<engine::Vector2>& rawInputPoints, int nearFinishLineIndex_,
                                   float lastInputPointArriveNormalizedTime_, float sampleTime, SlugDataRef slugData_,
                                   const GameSettings& settings)
    : tickTime(sampleTime),
      nearFinishLineIndex(nearFinishLineIndex_),
      lastInputPointArriveNormalizedTime(lastInputPointArriveNormalizedTime_),
      slugData(std::move(slugData_)) {
  const int n = static_cast<int>(rawInputPoints.size());
  if (n == 0) {
    engine::Log::Warning("TRACE WITHOUT POINTS");
    return;
  }
  finishTime = lastInputPointArriveNormalizedTime * sampleTime + static_cast<float>(n - 1) * sampleTime;
  engine::Log::Info("TOTAL INPUT TIME:" + text::FloatText(finishTime));
  int dropped = 0;
  inputPoints = SimplifyRawPoints(rawInputPoints, lastInputPointArriveNormalizedTime,
                                  settings.distanceConsideredSleep, dropped);
  // The index counts raw samples, so it can be shifted only once the dropped count is known: 40
  // with 6 dropped becomes 34, and negatives become 0.
  nearFinishLineIndex = std::max(0, nearFinishLineIndex - dropped);
  ProcessInputForSimulation(settings);
}

PlayerTraceInput PlayerTraceInput::FromDecoded(bool ok, DecodedTrace decoded) {
  return FromDecoded(ok, std::move(decoded), GameData::Settings());
}

// Decoded points already carry their skipped ticks, so nearFinishLineIndex is taken unchanged. A
// failed decode gives a default trace, which IsValid refuses. finishTime is not decoded and stays
// 0.
PlayerTraceInput PlayerTraceInput::FromDecoded(bool ok, DecodedTrace decoded, const GameSettings& settings) {
  PlayerTraceInput t;
  if (!ok) {
    engine::Log::Error("ERROR: INVALID TRACE STRING");
    return t;
  }
  t.nearFinishLineIndex = decoded.nearFinishLineIndex;
  t.lastInputPointArriveNormalizedTime = decoded.lastInputPointArriveNormalizedTime;
  t.tickTime = decoded.tickTime;
  t.slugData = std::move(decoded.slugData);
  t.inputPoints = std::move(decoded.inputPoints);
  engine::Log::Info("VALID TRACE PARSED");
  t.ProcessInputForSimulation(settings);
  return t;
}

// Drops samples that stay within distanceConsideredSleep of where a rest began and counts them on
// the next kept point. With a threshold of 1, a full last segment and x values 0, 0.5, 0.6, 5, 10,
// the result is 0, 5, 10; the point at 5 carries 2 skipped ticks.
std::vector<PlayerInputPoint> PlayerTraceInput::SimplifyRawPoints(const std::vector<engine::Vector2>& p,
                                                                  float lastInputPointArriveNormalizedTime,
                                                                  float distanceConsideredSleep, int& droppedCount) {
  droppedCount = 0;
  std::vector<PlayerInputPoint> out;
  const int n = static_cast<int>(p.size());
  if (n == 0) return out;
  // Samples at index L or later are never dropped: the last one, and with a partial last
  // segment the last two.
  const int L = lastInputPointArriveNormalizedTime == 1.0f ? n - 1 : n - 2;
  out.emplace_back(p[0], 0);
  bool resting = false;
  std::uint16_t skipped = 0;
  engine::Vector2 anchor;
  for (int i = 1; i < n; ++i) {
    // A rest is measured from its fixed anchor; measured from the previous sample, a slow drift of
    // tiny steps would count as standing still however far it went.
    const engine::Vector2 reference = resting ? anchor : p[i - 1];
    const float d = engine::Vector2::Distance(reference, p[i]);
    // At 65535 even a still sample is kept, since one more increment would wrap the 16-bit counter
    // to 0 and lose the wait.
    if (skipped != std::numeric_limits<std::uint16_t>::max() && d < distanceConsideredSleep && i < L) {
      if (!resting) anchor = p[i - 1];
      ++skipped;
      ++droppedCount;
      resting = true;
    } else {
      out.emplace_back(p[i], resting ? skipped : std::uint16_t{0});
      skipped = 0;
      resting = false;
    }
  }
  return out;
}

void PlayerTraceInput::ProcessInputForSimulation(const GameSettings& s) {
  if (inputPoints.empty()) return;
  if (!UsableTickTime(tickTime)) {
    // Speeds divide by the tick time: such a trace stays unprocessed and cannot be raced.
    engine::Log::Error("ERROR: INVALID TRACE TICK TIME " + text::FloatText(tickTime));
    return;
  }
  // Linear from level 1 to maxStatLevel: with settings 0.8 and 1.2, five levels and power 3, the
  // factor is 0.8 + 0.4 / 4 * 2 = 1.0. Without a slug, level 1 applies.
  const int power = slugData ? slugData->powerLevel : 1;
  const float a = (s.maxTraceSpeedMultPower - s.minTraceSpeedMultPower) / static_cast<float>(s.maxStatLevel - 1) *
                  static_cast<float>(power - 1);
  const float powerFactor = s.minTraceSpeedMultPower + a;

  PlayerInputPoint& first = inputPoints[0];
  first.processedWaitTime = 0.0f;
  first.traceSpeed = 0.0f;
  first.processedSpeed = 0.0f;
  first.targetReached = false;
  const std::size_t count = inputPoints.size();
  for (std::size_t k = 1; k < count; ++k) {
    float t = tickTime;
    // The last segment may cover part of a tick: with a tick of 0.1 and a normalized time of 0.25
    // it took 0.025, and the full tick would quarter its measured speed.
    if (k == count - 1) t = tickTime * lastInputPointArriveNormalizedTime;
    const float dist = engine::Vector2::Distance(inputPoints[k - 1].targetPosition, inputPoints[k].targetPosition);
    PlayerInputPoint& pt = inputPoints[k];
    pt.traceSpeed = s.slugTraceSpeedModifierCurve.Evaluate(powerFactor * ((dist / t) * s.traceSpeedMobileMultiplier));
    // The divisor slows movement and stretches waits alike: with 4, a trace speed of 8 becomes 2,
    // and three skipped ticks of 0.1 become a wait of 1.2.
    pt.processedSpeed = pt.traceSpeed / s.simulationSpeedDivisor;
    pt.processedWaitTime = (tickTime * static_cast<float>(pt.ticksSkipped)) * s.simulationSpeedDivisor;
    pt.targetReached = false;
  }
}

bool PlayerTraceInput::IsValid() const {
  if (static_cast<int>(inputPoints.size()) < kMinimumPoints || !UsableTickTime(tickTime)) return false;
  for (const auto& p : inputPoints)
    if (!std::isfinite(p.targetPosition.x) || !std::isfinite(p.targetPosition.y)) return false;
  return true;
}

engine::Vector2 PlayerTraceInput::GetStartingPosition() const {
  return inputPoints.empty() ? engine::Vector2{} : inputPoints[0].targetPosition;
}

engine::Vector2 PlayerTraceInput::GetStartingDirection() const {
  if (inputPoints.size() >= 3) return inputPoints[2].targetPosition - inputPoints[0].targetPosition;
  // Too short to race; still answer without reading past the end.
  if (inputPoints.size() == 2) return inputPoints[1].targetPosition - inputPoints[0].targetPosition;
  return {};
}

// The index rises before the lookup, so a fresh trace yields point 1 first; point 0 is the start.
// finalTarger is set but not cleared, so the caller must initialize it to false.
PlayerInputPoint* PlayerTraceInput::Sim_GetNextTarget(bool& finalTarger) {
  ++targetPoint_Index;
  const int count = static_cast<int>(inputPoints.size());
  if (targetPoint_Index >= count - 1) finalTarger = true;
  return CurrentTarget();
}

engine::Vector2 PlayerTraceInput::Sim_GetNextTarget(bool& isSleeping, bool& finalTarger) {
  PlayerInputPoint* p = Sim_GetNextTarget(finalTarger);
  isSleeping = p && p->processedWaitTime > 0.0f;
  return p ? p->targetPosition : engine::Vector2{};
}

PlayerInputPoint* PlayerTraceInput::CurrentTarget() {
  if (targetPoint_Index < 0 || targetPoint_Index >= static_cast<int>(inputPoints.size())) return nullptr;
  return &inputPoints[static_cast<std::size_t>(targetPoint_Index)];
}

const PlayerInputPoint* PlayerTraceInput::CurrentTarget() const {
  return const_cast<PlayerTraceInput*>(this)->CurrentTarget();
}

// Uses up the current point's wait in place and returns true while it lasts. With 0.03 left and
// steps of 0.02, the first call leaves 0.01; the second reaches -0.01 and returns false, handing
// back 0.01 for movement. Further calls would keep subtracting and inflate that excess.
bool PlayerTraceInput::Sleep(float elapsedTime, float& frameTimeExcess) {
  PlayerInputPoint* p = CurrentTarget();
  if (!p) {
    frameTimeExcess = elapsedTime;
    return false;
  }
  p->processedWaitTime -= elapsedTime;
  if (p->processedWaitTime < 0.0f) {
    frameTimeExcess = std::fabs(p->processedWaitTime);
    return false;
  }
  frameTimeExcess = 0.0f;
  return true;
}

float PlayerTraceInput::GetCappedTraceSpeed() const {
  const PlayerInputPoint* p = CurrentTarget();
  return p ? p->traceSpeed : 0.0f;
}

// In simulation time, already divided by simulationSpeedDivisor, so it belongs with the stretched
// waits.
float PlayerTraceInput::GetCappedSimSpeed() const {
  const PlayerInputPoint* p = CurrentTarget();
  return p ? p->processedSpeed : 0.0f;
}

}  // namespace slugrace
