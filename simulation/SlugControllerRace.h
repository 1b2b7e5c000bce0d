#pragma once
// The slug the players watch. It never simulates: it follows its playback data against the
// stage's race clock, interpolating the head between recorded positions, applying recorded
// events as they come due, estimating its stamina tick by tick, screaming when fast or held,
// and taking part in the slow replay of the finish.
#include <functional>
#include <optional>
#include <string>

#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "simulation/ProcessedSlugSimulationHelper.h"
#include "simulation/SlugControllerBase.h"

namespace slugrace {

// What a race slug shows beyond what every slug shows: the animator's looks, its sorting, the
// name marker, the scream and the replay pose of the body. All may be left empty.
class IRaceSlugView : public ISlugView {
 public:
  // A participant whose slug this device never learned: no head, no scream, white.
  virtual void SetLookWithoutSlug() {}
  virtual void SetColor(engine::Color) {}
  virtual void StartAnimations() {}
  virtual void SetOffroadLook(bool) {}
  virtual void SetPuddleLook(bool) {}
  virtual void SetIsNotMoving(bool) {}
  virtual bool IsScreaming() const { return false; }
  // Plays the scream clip once (the flag was set by SetScreaming).
  virtual void PlayScream() {}
  virtual void SetScreamVolume(float) {}
  // The head's place and its turn about the view axis, degrees.
  virtual void SetHeadPose(engine::Vector2, float) {}
  // Every body part's sorting base; the parts add their own offsets.
  virtual void SetBodySortingOrder(int) {}
  virtual void AddFxSortingOrder(int) {}
  virtual void MultiplyFxSortingOrder(int) {}
  virtual void CreateMarker(const std::string& /*name*/, engine::Color, float /*rankingSize*/) {}
  virtual void DestroyMarker() {}
  // Body and name marker shown or hidden.
  virtual void ShowBody(bool) {}
  virtual void SaveReplayData() {}
  virtual void RestoreReplayData() {}
};

class SlugControllerRace : public SlugControllerBase {
 public:
  // The trails age on the race clock, scaled so that a trail lasts as many ticks as in the
  // simulation.
  SlugControllerRace(const GameSettings& settings, const SlugTemplate& slugTemplate, engine::PhysicsWorld2D& world,
                     TrailBatches& trailBatches, IRaceSlugView* view = nullptr);
  ~SlugControllerRace() override;

  // `converter` is the record's unscaled seconds per tick; `localMatch` whether the match is
  // played on this device only.
  void InitRaceSlug(const PlayerDataRef& player, float converter, bool localMatch);
  void StartRace(const ProcessedSlugRaceData& data);

  void StageManager_OnRaceUpdate(float raceTime);
  void OnRaceUpdateTick(int currentTick);

  void Replay_SaveSlugState(float raceTime);
  void Replay_ResetToRaceTimePosition();
  void Race_ResuscitateDeadSlugForReaply();
  void Race_HideDeadSlug();
  void SetOnTopOfOthersSlugs();
  void StopTrail();
  void PreviewSlug_ChangeColor(engine::Color color);

  void OnPhysicsStep() override {}
  float GetSpeedModifiers() const override { return terrainCurrentSpeedMultiplier * trailSpeedCurrentMultiplier; }
  void SetTerrainType(TerrainType terrain) override;

  // Whether this is the signed-in player's slug in a match that is not local.
  bool IsOwn() const { return own_; }
  float ScreamVolume() const { return screamVolume_; }
  float HeadAngle() const { return headAngle_; }
  int PathIndex() const { return simDataPathIndex; }
  int EventIndex() const { return simDataEventIndex; }
  const ProcessedSlugRaceData& SimulationData() const { return simulationData; }

  engine::Event<SlugControllerRace*> OnSlugRaceDeath;
  engine::Event<PlayerDataRef> OnSlugReplayArrival;
  engine::Event<float> OnStaminaNormalizedValueUpdate;
  engine::Event<float, float> OnSpeedUpdate;

  ProcessedSlugRaceData simulationData;
  int simDataPathIndex = 0;
  int simDataEventIndex = 0;
  float staminaLowConsumePerTick = 0.0f, staminaMediumConsumePerTick = 0.0f, staminaHighConsumePerTick = 0.0f,
        staminaRecoverPerTick = 0.0f;
  bool cannotMove = false;
  engine::Vector2 currentpathStartPosition, targetPosition;
  float speed = 0.0f;
  float duration = 0.0f;
  bool pathEnd = false, eventsEnd = false, isRecoveringStamina = false;
  bool replay = false;

 private:
  void BeginSegment(int index, engine::Vector2 from);
  bool MoveToNextTargetPoint();
  void ProcessEvents(float raceTime);
  void OnRaceEvent(const ProcessedSlugEvents& event);
  void UpdateScream();
  IRaceSlugView* raceView() const { return raceView_; }

  IRaceSlugView* raceView_;
  float segmentStart_ = 0.0f;
  float segmentEnd_ = 0.0f;
  float headAngle_ = 0.0f;
  float raceClock_ = 0.0f;
  float trailClockScale_ = 1.0f;
  float screamVolume_ = 0.0f;
  bool own_ = false;
  bool localMatch_ = false;
  bool screamOn_ = false;

  struct ReplaySnapshot {
    engine::Vector2 position;
    float angle = 0.0f;
    float raceTime = 0.0f;
    bool screaming = false;
    bool offroad = false;
  };
  std::optional<ReplaySnapshot> replaySnapshot_;
};

}  // namespace slugrace
