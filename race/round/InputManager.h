#pragma once
// The drawing input: one finger stroke from a start area, across every checkpoint, to an end
// area within the level's time limit becomes the trace a slug follows. The stroke is sampled
// at a fixed interval as world points; a failed stroke costs an attempt when the match limits
// them, and the player draws again until success or until the attempts are used up.
//
// The drawing types live in their own namespace: the level builder already names its plain
// area records MClickable.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Sprite.h"
#include "model/MLevel.h"
#include "model/PlayerTraceInput.h"
#include "model/SlugData.h"
#include "race/round/InputUI.h"
#include "race/widgets/SecondaryIntection.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace::drawing {

enum class InputState : int { Waiting = 0, Ready = 1, Clicked = 2, Dragging = 3, DrawingPath = 4, Failed = 5, Completed = 6 };
// Why the last stroke failed, said on screen in a few words.
enum class DrawingFailure : int { None, MissedEnd, MissedCheckpoints, TimeOut, HitObstacle, Tap, Interrupted, TooShort };
const char* FailureMessage(DrawingFailure failure);

// A track target: a start area, an end area or a checkpoint. Lights up in the slug's colour
// when the stroke touches it and pulses red when it was missed.
class MClickable {
 public:
  MClickable(engine::PhysicsWorld2D& world, engine::ColliderId collider, int levelObject = -1);
  virtual ~MClickable();
  MClickable(const MClickable&) = delete;
  MClickable& operator=(const MClickable&) = delete;

  virtual void HighlightSprite(engine::Color c);
  virtual void PulseRed();
  virtual void ResetHighlight();
  void ActivateCollider() { world_->SetEnabled(colliderClickable, true); }
  void DeactivateCollider() { world_->SetEnabled(colliderClickable, false); }

  engine::ColliderId colliderClickable = 0;
  int levelObject = -1;  // the level builder's object that draws it
  // White at rest: our target pictures carry their own colours, and a black tint would
  // flash them dark as a stroke begins and ends.
  engine::Color spriteColor{1, 1, 1, 1};
  engine::Vector2 spriteScale{1, 1};
  engine::Ref<SecondaryIntection> secondaryInteraction;
  bool activatedFeedback = false;
  int pulseCount = 0;  // how often it pulsed red, for the screen and tests

 protected:
  engine::PhysicsWorld2D* world_;
};

class MCheckPoint : public MClickable {
 public:
  MCheckPoint(engine::PhysicsWorld2D& world, engine::ColliderId collider, int levelObject = -1);

  void HighlightSprite(engine::Color c) override;
  void ResetHighlight() override;
  // Turns about the view axis; called every frame.
  void Tick(float deltaTime) { rotation += rotationSpeed * deltaTime; }

  float tweenTime = 0.4f;
  float rotationSpeed = 10.0f;
  engine::Vector2 startingScale{1, 1};
  float rotation = 0.0f;
};

// What a stroke must touch.
struct TrackData {
  int mapID = 0;
  std::vector<MClickable*> checkPoints;
  std::vector<MClickable*> startAreas;
  std::vector<MClickable*> endAreas;
};

class InputManager : public engine::Component {
 public:
  using Callback = std::function<void(bool success, std::shared_ptr<PlayerTraceInput> trace)>;

  // Scene wiring: the world the level's areas are in, the conversion of screen points to the
  // world (the main camera's when not set), and the layer masks of the targets.
  engine::PhysicsWorld2D* world = nullptr;
  std::function<engine::Vector2(engine::Vector2)> screenToWorld;
  engine::LayerBits startArea = 0, endArea = 0, obstacleArea = 0, checkpointArea = 0;
  // The drawing music on or off.
  std::function<void(bool)> playDrawMusic;
  int tutorialPages = 0;
  // The profile clears its new-player flag here, outside local matches (a shared device says
  // nothing about who has seen the tutorial).
  std::function<void()> onTutorialClosed;
  bool isLocalMatch = false;
  // The overlay's pictures and the obstacle-hit marker (none: plain colours, no picture).
  const engine::SpriteAtlas* atlas = nullptr;
  engine::Sprite hitMarkerSprite;
  // Who draws now, for the overlay's band.
  std::string playerName;
  // The screen rectangles of the targets, so the overlay keeps clear of them.
  std::function<std::vector<engine::Rect>()> targetScreenRects;

  engine::Routine AcquirePlayerInput(TrackData requiredData, SlugDataRef slugData, std::optional<int> drawingAttempts,
                                     const MLevel& currentLevel, Callback callback, bool showTutorial);
  void ShowInputUI() { inputUI.ShowInputUI(); }
  void UpdateTimeBar(float v);
  engine::Routine ShowInputResult(bool success, float time, const MLevel& level);
  void OnError(bool flashToRed, bool notCountAsAttempt);
  void WaitAndShowError(float seconds);
  void ResetDrawing();

  void StartTouch(engine::Vector2 screenPosition);
  void UpdateDragging(engine::Vector2 point);
  bool CheckInsertPointValidity(engine::Vector2 point, bool& endTriggered);
  // A stroke that ran out of time has no lift position: it cannot end in an end area.
  void EndTouch(std::optional<engine::Vector2> screenPosition, bool endPointReached,
                std::optional<engine::Vector2> endPoint);
  // The target under the pointer (the first touch) among `mask`; its hit point.
  std::optional<engine::Vector2> CheckDragClickableCollision(engine::LayerBits mask, MClickable*& clickable,
                                                             bool& isEndArea) const;

  void UI_Event_InfoButton();
  void UI_Event_CloseTutorial();

  static PlayerResultType GradeFor(bool success, float time, const MLevel& level, float& animationTime);

  // ---- state ----
  InputUI inputUI;
  InputState inputState = InputState::Waiting;
  std::vector<engine::Vector2> playerInputPath;
  float sampleTimeInterval = 1.0f;
  float sampleTimer = 0.0f;
  float lastInputSampleTime = 0.0f;
  float traceTimeTimer = 0.0f;
  float traceTimeLimit = 3.0f;
  std::optional<int> drawingAttempts;
  int drawingAttemptsDone = 0;
  TrackData trackData;
  std::vector<MClickable*> checkpointsCheckList;
  bool allCheckPointsReached = false;
  std::optional<int> lastCheckPointPathIndex;
  int nearFinishLineIndex = 0;
  float lastInputPointNormalizedTimeElapsed = 1.0f;
  engine::Color slugColor{1, 1, 1, 1};
  // The obstacle-hit markers of this drawing, where the strokes ran into an obstacle.
  std::vector<engine::Ref<engine::GameObject>> hitFeedbacks;
  DrawingFailure lastFailure = DrawingFailure::None;
  float failureShownFor = 0.0f;  // seconds the reason stays on screen
  bool tutorialEnd = true;
  bool tutorialShown = false;
  float tutorialAlpha = 0.0f;
  float timeBarWidth = 245.0f;
  engine::Color timeBarColor{1, 1, 1, 1};
  engine::Color backgroundImage{1, 1, 1, 1};
  bool trailShown = false;
  engine::Vector2 trailPosition;
  engine::Color trailColor{1, 1, 1, 1};
  // The trace of the last completed stroke.
  std::shared_ptr<PlayerTraceInput> completedTrace;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Vector2 ToWorld(engine::Vector2 screen) const;
  MClickable* TargetOf(engine::ColliderId id, bool& isEndArea) const;
  bool IsCheckpoint(engine::ColliderId id) const;
  void RefillTimeBar();
  void Fail(DrawingFailure why);
  void SpawnHitMarker(engine::Vector2 at);
  void ClearHitMarkers();
  void MusicOn(bool on) {
    if (playDrawMusic) playDrawMusic(on);
  }
  engine::Routine WaitAndShowErrorRoutine(float seconds);
  engine::RoutineHandle errorWait_;
  bool timedOut_ = false;
};

}  // namespace slugrace::drawing
