#pragma once
// A drawn trace as the simulation consumes it: simplified points with their waits and speeds,
// and the stepping operations the slug controllers call. Every device of a match must compute
// the same values, so the single-precision order of the speed computation is fixed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "model/SlugData.h"

namespace slugrace {

struct GameSettings;

struct PlayerInputPoint {
  engine::Vector2 targetPosition;
  std::uint16_t ticksSkipped = 0;
  float processedWaitTime = 0.0f;
  float processedSpeed = 0.0f;
  float traceSpeed = 0.0f;
  bool targetReached = false;

  PlayerInputPoint() = default;
  PlayerInputPoint(engine::Vector2 targetPosition_, std::uint16_t ticksSkipped_)
      : targetPosition(targetPosition_), ticksSkipped(ticksSkipped_) {}

  void ProcessPoint(float processedWaitTime_, float traceSpeed_, float processedSpeed_) {
    processedWaitTime = processedWaitTime_;
    traceSpeed = traceSpeed_;
    processedSpeed = processedSpeed_;
    targetReached = false;
  }
};

// What the trace text reader yields (see model/codec).
struct DecodedTrace {
  int nearFinishLineIndex = 0;
  float lastInputPointArriveNormalizedTime = 1.0f;
  float tickTime = 0.0f;
  SlugDataRef slugData;
  std::vector<PlayerInputPoint> inputPoints;
};

class PlayerTraceInput {
 public:
  // A trace needs this many points to be raced (start, direction from point 0 to point 2).
  static constexpr int kMinimumPoints = 3;

  float tickTime = 0.0f;
  int targetPoint_Index = 0;
  int nearFinishLineIndex = 0;
  float finishTime = 0.0f;
  float lastInputPointArriveNormalizedTime = 1.0f;
  std::vector<PlayerInputPoint> inputPoints;
  SlugDataRef slugData;

  PlayerTraceInput() = default;
  // From the raw samples of a drawing, one per sampleTime seconds.
  PlayerTraceInput(const std::vector<engine::Vector2>& rawInputPoints, int nearFinishLineIndex,
                   float lastInputPointArriveNormalizedTime, float sampleTime, SlugDataRef slugData);
  PlayerTraceInput(const std::vector<engine::Vector2>& rawInputPoints, int nearFinishLineIndex,
                   float lastInputPointArriveNormalizedTime, float sampleTime, SlugDataRef slugData,
                   const GameSettings& settings);
  // From a trace text; the decoded slug is handed back in slugDataOut (none when the text is
  // not a trace, and then the trace has no points).
  PlayerTraceInput(std::string_view text, SlugDataRef& slugDataOut);
  // From what the text reader decoded (ok = false: the text was not a trace).
  static PlayerTraceInput FromDecoded(bool ok, DecodedTrace decoded);
  static PlayerTraceInput FromDecoded(bool ok, DecodedTrace decoded, const GameSettings& settings);

  // A trace that can be raced: at least three points and a positive finite tick time.
  bool IsValid() const;

  engine::Vector2 GetStartingPosition() const;
  engine::Vector2 GetStartingDirection() const;
  // Advances to the next point; finalTarger is set when it is the last one. The returned
  // pointer is null when there is no point at the new index.
  PlayerInputPoint* Sim_GetNextTarget(bool& finalTarger);
  engine::Vector2 Sim_GetNextTarget(bool& isSleeping, bool& finalTarger);
  bool IsNearFinishLine() const { return targetPoint_Index >= nearFinishLineIndex; }
  bool VerifyFinishLine() const { return targetPoint_Index > static_cast<int>(inputPoints.size()) - 5; }
  bool Sleep(float elapsedTime, float& frameTimeExcess);
  float GetCappedTraceSpeed() const;
  float GetCappedSimSpeed() const;
  float GetRawInputTime() const { return finishTime; }
  void ResetTarget(engine::Vector2, engine::Vector2, float) {}
  std::string SerializePlayerInput(bool serializeSlugStatsUpdates) const;
  const std::vector<PlayerInputPoint>& DEBUG_GetRawPoints() const { return inputPoints; }

  // The simplification of raw samples and the per-point speeds, exposed for the drawing screen
  // and tests.
  static std::vector<PlayerInputPoint> SimplifyRawPoints(const std::vector<engine::Vector2>& raw,
                                                         float lastInputPointArriveNormalizedTime,
                                                         float distanceConsideredSleep, int& droppedCount);
  void ProcessInputForSimulation(const GameSettings& settings);

 private:
  PlayerInputPoint* CurrentTarget();
  const PlayerInputPoint* CurrentTarget() const;
};

// A participant's trace in a round.
class PlayerInputTraceData {
 public:
  PlayerTraceInput inputPath;

  PlayerInputTraceData() = default;
  explicit PlayerInputTraceData(PlayerTraceInput trace) : inputPath(std::move(trace)) {}
  PlayerInputTraceData(std::string_view text, SlugDataRef& slugDataOut) : inputPath(text, slugDataOut) {}

  PlayerTraceInput& InputPath() { return inputPath; }
  const PlayerTraceInput& InputPath() const { return inputPath; }
};

}  // namespace slugrace
