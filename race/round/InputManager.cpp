/*
 * Turns one finger's touches into a recorded path and judges it. AcquirePlayerInput prepares the
 * track and then waits, frame by frame, while Update moves inputState: StartTouch opens a stroke,
 * UpdateDragging adds sampled points and EndTouch either stores completedTrace or reports a
 * failure. A failure goes through OnError, which returns to Ready or, once the attempts are used
 * up, to Failed. That state and the shared path, timers and checkpoint list are the only link
 * between the waiting routine and the touch code. LateUpdate copies the visible values to the
 * overlay, and the targets animate themselves with tweens keyed by their own address.
 */
#include "race/round/InputManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/SceneRendering.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "model/BotArchive.h"
#include "model/GameData.h"

namespace slugrace::drawing {

namespace {
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kWhite{1, 1, 1, 1};

using engine::tweens::To;

// The tween keeps a reference to `c` and writes through it until it ends, so `c` must live that
// long. `target` is the key by which a later Kill finds the tween.
void TweenColor(engine::Color& c, engine::Color to, float duration, const void* target, std::function<void()> done = {},
                bool unscaled = false, float delay = 0.0f) {
  auto& t = To<engine::Color>([&c] { return c; }, [&c](engine::Color v) { c = v; }, to, duration)
                ->SetTarget(target)
                .SetUpdate(unscaled)
                .SetDelay(delay);
  // The callback is hooked up only when one was given, so an empty std::function is never called.
  if (done) t.OnComplete(std::move(done));
}
void TweenFloat(float& f, float to, float duration, const void* target) {
  To<float>([&f] { return f; }, [&f](float v) { f = v; }, to, duration)->SetTarget(target);
}
}  // namespace

// None and values outside the enum both give an empty string, so the caller never gets a null
// pointer.
const char* FailureMessage(DrawingFailure failure) {
  switch (failure) {
    case DrawingFailure::None: return "";
    case DrawingFailure::MissedEnd: return "END IN THE FINISH!";
    case DrawingFailure::MissedCheckpoints: return "CROSS EVERY CHECKPOINT";
    case DrawingFailure::TimeOut: return "OUT OF TIME! DRAW FASTER";
    case DrawingFailure::HitObstacle: return "YOU HIT AN OBSTACLE";
    case DrawingFailure::Tap: return "DRAG TO THE FINISH";
    case DrawingFailure::Interrupted: return "INTERRUPTED, DRAW AGAIN";
    case DrawingFailure::TooShort: return "DRAW A LONGER PATH";
  }
  return "";
}

// ---- targets ----------------------------------------------------------------------------------

MClickable::MClickable(engine::PhysicsWorld2D& world, engine::ColliderId collider, int object)
    : colliderClickable(collider), levelObject(object), world_(&world) {}

// The running tweens hold `this` in their lambdas, so they must be stopped before the fields they
// write to disappear.
MClickable::~MClickable() { engine::tweens::Kill(this); }

// The old tweens are killed first, or two of them would write spriteColor at once.
// activatedFeedback then tells the stroke code that this target is already lit, so EndTouch
// neither highlights it again nor pulses it as missed.
void MClickable::HighlightSprite(engine::Color c) {
  engine::tweens::Kill(this);
  TweenColor(spriteColor, c, 0.2f, this);
  if (SecondaryIntection* s = secondaryInteraction.get()) s->HighlightSprite(c);
  activatedFeedback = true;
}

// Two tweens run side by side for 0.4 s: the colour goes to red and back to white, while the scale
// goes to 2 and then down to 0. The sprite is left at scale 0 until ResetHighlight restores it.
void MClickable::PulseRed() {
  engine::tweens::Kill(this);
  ++pulseCount;
  TweenColor(spriteColor, kRed, 0.2f, this, [this] { TweenColor(spriteColor, kWhite, 0.2f, this); }, true);
  To<engine::Vector2>([this] { return spriteScale; }, [this](engine::Vector2 v) { spriteScale = v; }, {2, 2}, 0.2f)
      ->SetTarget(this)
      .SetEase(engine::Ease::OutBack)
      .SetUpdate(true)
      .OnComplete([this] {
        To<engine::Vector2>([this] { return spriteScale; }, [this](engine::Vector2 v) { spriteScale = v; }, {0, 0},
                            0.2f)
            ->SetTarget(this);
      });
  if (SecondaryIntection* s = secondaryInteraction.get()) s->PulseRed();
}

// Tweens are killed before the values are written, or a running one would overwrite them in the
// next frame. The collider is switched on again because crossing a checkpoint switches it off for
// the rest of the stroke.
void MClickable::ResetHighlight() {
  activatedFeedback = false;
  engine::tweens::Kill(this);
  spriteColor = kWhite;
  spriteScale = {1, 1};
  ActivateCollider();
  if (SecondaryIntection* s = secondaryInteraction.get()) s->ResetHighlight();
}

MCheckPoint::MCheckPoint(engine::PhysicsWorld2D& world, engine::ColliderId collider, int object)
    : MClickable(world, collider, object) {
  startingScale = spriteScale;
  spriteColor = kWhite;
}

// Unlike the base class, a checkpoint ignores `c` for its own sprite: it grows to double size
// while fading to transparent white. Only the secondary interaction receives the colour.
void MCheckPoint::HighlightSprite(engine::Color c) {
  engine::tweens::Kill(this);
  // Taken once, before the tween starts: the getter reads the changing scale, so the goal has to
  // be a fixed value.
  const engine::Vector2 doubled = spriteScale * 2.0f;
  To<engine::Vector2>([this] { return spriteScale; }, [this](engine::Vector2 v) { spriteScale = v; }, doubled,
                      tweenTime)
      ->SetTarget(this);
  TweenColor(spriteColor, engine::Color{1, 1, 1, 0}, tweenTime, this);
  // Its ring goes with it, or it would turn on around nothing.
  if (SecondaryIntection* s = secondaryInteraction.get()) s->HighlightSprite(c);
  activatedFeedback = true;
}

void MCheckPoint::ResetHighlight() {
  engine::tweens::Kill(this);
  // The base class sets the scale to 1, so startingScale has to be written after this call to win.
  MClickable::ResetHighlight();
  spriteScale = startingScale;
  spriteColor = kWhite;
  activatedFeedback = false;
}

// ---- input ------------------------------------------------------------------------------------

void InputManager::Awake() {
  engine::Application::SetTargetFrameRate(60);
  engine::TweenRunner::Ensure();
  const float accuracy = GameData::IsLoaded() ? GameData::Settings().inputAccuracy : 1.0f;
  // A higher accuracy samples more often: accuracy 2 gives 0.05 / 2 = 0.025 s between points.
  // Without loaded game data the interval is 0.05 s.
  sampleTimeInterval = 0.05f / accuracy;
  // A mask that is already set is kept; only a zero mask gets its default layers.
  if (!startArea) startArea = engine::LayerBit(engine::LayerMask::NameToLayer("UI"));
  if (!checkpointArea) checkpointArea = engine::LayerBit(engine::LayerMask::NameToLayer("UI"));
  if (!endArea) endArea = engine::LayerBit(engine::LayerMask::NameToLayer("EndArea"));
  if (!obstacleArea)
    obstacleArea = engine::LayerBit(engine::LayerMask::NameToLayer("RaceObstacle")) |
                   engine::LayerBit(engine::LayerMask::NameToLayer("StunningObstacle")) |
                   engine::LayerBit(engine::LayerMask::NameToLayer("Obstacle"));
}

void InputManager::OnDestroy() {
  // Kill matches by target, so tweens keyed to a single field's address need their own call. All
  // of them write into this component and must not outlive it.
  engine::tweens::Kill(this);
  engine::tweens::Kill(&inputUI.traceBarAlpha);
  engine::tweens::Kill(&inputUI.infoButtonAlpha);
  engine::tweens::Kill(&backgroundImage);
  ClearHitMarkers();
}

void InputManager::OnEnable() {
  // The canvas exists only after the first AcquirePlayerInput, which registers it itself if the
  // component is already enabled by then.
  if (inputUI.canvas()) engine::UIEventSystem::Main().Add(inputUI.canvas());
}
void InputManager::OnDisable() {
  if (inputUI.canvas()) engine::UIEventSystem::Main().Remove(inputUI.canvas());
}

void InputManager::LateUpdate() {
  if (!inputUI.canvas()) return;
  InputUI::Frame f;
  f.drawing = inputState == InputState::Ready || inputState == InputState::DrawingPath ||
              inputState == InputState::Waiting;
  f.playerName = playerName;
  f.slugColor = slugColor;
  // The inverse of UpdateTimeBar: a width of 245 gives 1 and a width of 5 gives 0.
  f.timeLeft = (timeBarWidth - 5.0f) / 240.0f;
  f.timeBarColor = timeBarColor;
  if (failureShownFor > 0.0f) f.failureMessage = FailureMessage(lastFailure);
  f.tutorialShown = tutorialShown;
  f.tutorialAlpha = tutorialAlpha;
  // The background flashes from white to red and back.
  f.errorFlash = 1.0f - std::min(backgroundImage.g, backgroundImage.b);
  if (targetScreenRects) f.keepClear = targetScreenRects();
  inputUI.Sync(f, engine::Screen::width(), engine::Screen::height(), engine::Time::deltaTime());
}

// Only records the reason and shows it for two seconds. It leaves inputState alone, so each caller
// follows it with OnError or WaitAndShowError.
void InputManager::Fail(DrawingFailure why) {
  lastFailure = why;
  failureShownFor = 2.0f;
}

// The marker object is created and tracked even without a valid sprite; it then simply has no
// renderer.
void InputManager::SpawnHitMarker(engine::Vector2 at) {
  engine::GameObject* marker = engine::GameObject::Create("HitMarker", transform());
  marker->transform()->SetPosition({at.x, at.y, 0});
  if (hitMarkerSprite.valid()) {
    auto* sr = marker->AddComponent<engine::SpriteRenderer>();
    sr->sprite = hitMarkerSprite;
    sr->SetSortingLayerName("OverSlugs");
    sr->sortingOrder = 60;
  }
  hitFeedbacks.emplace_back(marker);
}

// A marker may already have been destroyed elsewhere, so each reference is checked before Destroy.
void InputManager::ClearHitMarkers() {
  for (engine::Ref<engine::GameObject>& m : hitFeedbacks)
    if (engine::GameObject* go = m.get()) engine::Destroy(go);
  hitFeedbacks.clear();
}

// The injected conversion wins over the main camera. With neither, the screen point is returned
// unchanged.
engine::Vector2 InputManager::ToWorld(engine::Vector2 screen) const {
  if (screenToWorld) return screenToWorld(screen);
  if (auto* cam = engine::CameraComponent::main()) {
    // The camera takes over its transform first, so the conversion uses where the camera is now.
    cam->SyncFromTransform();
    return cam->camera.ScreenToWorld(screen);
  }
  return screen;
}

// Maps 0..1 to a width of 5..245, so an empty bar still keeps a stub of 5.
void InputManager::UpdateTimeBar(float v) { timeBarWidth = 240.0f * v + 5.0f; }

// The time depends on how much is missing, at up to half a second for a whole bar: from width 125
// it takes (1 - 125 / 245) * 0.5, about 0.24 s, and from a full bar none.
void InputManager::RefillTimeBar() {
  const float duration = (1.0f - timeBarWidth / 245.0f) * 0.5f;
  To<float>([this] { return timeBarWidth; }, [this](float w) { timeBarWidth = w; }, 245.0f, duration)
      ->SetTarget(this);
}

// Runs one player's whole drawing, from the setup to the result screen. An empty `attempts` means
// no limit. `currentLevel` is held by reference across every wait, so the caller must keep it
// alive until the routine ends. The callback comes before the result animation, so the caller has
// the outcome while it still plays.
engine::Routine InputManager::AcquirePlayerInput(TrackData requiredData, SlugDataRef slugData,
                                                 std::optional<int> attempts, const MLevel& currentLevel,
                                                 Callback callback, bool showTutorial) {
  // The overlay is built once and reused by later drawings, so its callbacks are set only here.
  if (!inputUI.canvas()) {
    inputUI.Build(atlas, tutorialPages);
    inputUI.onInfoButton = [this] { UI_Event_InfoButton(); };
    inputUI.onCloseTutorial = [this] { UI_Event_CloseTutorial(); };
    if (isActiveAndEnabled()) engine::UIEventSystem::Main().Add(inputUI.canvas());
  }
  ShowInputUI();
  failureShownFor = 0.0f;
  lastFailure = DrawingFailure::None;
  lastCheckPointPathIndex.reset();
  // A new drawing starts from its own finish index: one carried over from an earlier drawing
  // may lie past this stroke's end, and the slug would never count as near the finish.
  nearFinishLineIndex = 0;
  drawingAttempts = attempts;
  drawingAttemptsDone = 0;
  traceTimeTimer = 0.0f;
  traceTimeLimit = currentLevel.inputTraceTimeLimit;
  UpdateTimeBar(1.0f);
  // The new targets must be in place before ResetDrawing below, which works on trackData.
  trackData = std::move(requiredData);
  playerInputPath.clear();
  completedTrace.reset();
  slugColor = slugData ? slugData->slugColor : kWhite;
  timeBarColor = slugColor;

  if (drawingAttempts) inputUI.ShowAttempts(*drawingAttempts, slugColor);
  inputUI.ShowTraceInputBar();
  inputUI.ShowInfoButton();
  trailColor = slugColor;
  trailShown = false;
  MusicOn(false);

  // inputState is not yet Ready here, so Update ignores touches and no stroke can begin behind the
  // tutorial. UI_Event_CloseTutorial sets tutorialEnd and lets the routine go on.
  if (showTutorial && tutorialPages > 0) {
    tutorialEnd = false;
    tutorialShown = true;
    tutorialAlpha = 0.0f;
    inputUI.ShowTutorialPage(0);
    TweenFloat(tutorialAlpha, 1.0f, 0.2f, this);
    while (!tutorialEnd) co_await engine::NextFrame();
  }

  // From here Update accepts strokes. The loop below only watches for the two final states, which
  // EndTouch and OnError set.
  inputState = InputState::Ready;
  ResetDrawing();
  while (inputState != InputState::Failed && inputState != InputState::Completed) co_await engine::NextFrame();

  ClearHitMarkers();
  failureShownFor = 0.0f;
  if (inputState == InputState::Failed) {
    if (callback) callback(false, nullptr);
    co_await ShowInputResult(false, 0.0f, currentLevel);
  } else {
    std::shared_ptr<PlayerTraceInput> trace = completedTrace;
    // EndTouch builds the trace without a slug, so the slug is attached here, before the trace is
    // serialized or handed over.
    if (trace) trace->slugData = slugData;
    if (trace && GameData::IsLoaded() && GameData::Settings().DEBUG_saveBotsForLocalGame)
      BotArchiveManager::AddToArchive(trackData.mapID, trace->SerializePlayerInput(false));
    if (callback) callback(true, trace);
    co_await ShowInputResult(true, trace ? trace->finishTime : 100.0f, currentLevel);
  }
  inputUI.HideInputResult();
  // Puts the track's targets back to rest, so the finished stroke's highlights do not stay on the
  // level.
  ResetDrawing();
  inputUI.HideInputUI();
}

// Both limits are inclusive, and Slow is tested first, so it wins if the thresholds overlap. With
// a fast limit of 3 and a slow limit of 6, a time of 3 is Wow with a 3 s animation, 4 is WellDone
// and 6 is Slow.
PlayerResultType InputManager::GradeFor(bool success, float time, const MLevel& level, float& animationTime) {
  animationTime = 2.0f;
  if (!success) return PlayerResultType::YoureOut;
  if (time >= level.slowInputTimeThreshold) return PlayerResultType::Slow;
  if (time <= level.fastInputTimeThreshold) {
    animationTime = 3.0f;
    return PlayerResultType::Wow;
  }
  return PlayerResultType::WellDone;
}

engine::Routine InputManager::ShowInputResult(bool success, float time, const MLevel& level) {
  float animationTime = 2.0f;
  const PlayerResultType grade = GradeFor(success, time, level, animationTime);
  co_await inputUI.ShowInputResult(grade, slugColor, animationTime, time);
}

// Checkpoints turn and the failure message counts down in every state; the touch code below runs
// only while a stroke may start or is being drawn.
void InputManager::Update() {
  for (MClickable* c : trackData.checkPoints)
    if (auto* cp = dynamic_cast<MCheckPoint*>(c)) cp->Tick(engine::Time::deltaTime());
  // Unscaled time, so the message leaves the screen on schedule even when the game's time is
  // slowed or stopped.
  if (failureShownFor > 0.0f) failureShownFor -= engine::Time::unscaledDeltaTime();
  if (inputState != InputState::Ready && inputState != InputState::DrawingPath) return;

  std::optional<engine::Touch> touch = engine::Input::Main().FirstTouch();
  // A touch the interface took (the info button) is not a stroke.
  if (touch && engine::UIEventSystem::Main().IsPointerTaken(touch->fingerId)) touch.reset();
  if (touch) {
    switch (touch->phase) {
      // The system took the touch (a call, the app left the screen): not the player's
      // mistake, so the stroke starts over without costing an attempt.
      case engine::TouchPhase::Canceled:
        if (inputState == InputState::DrawingPath) {
          Fail(DrawingFailure::Interrupted);
          RefillTimeBar();
          // The second argument marks the stroke as not counting, so drawingAttemptsDone stays as
          // it is.
          OnError(false, true);
        }
        break;
      case engine::TouchPhase::Ended: EndTouch(touch->position, false, std::nullopt); break;
      case engine::TouchPhase::Began: StartTouch(touch->position); break;
      default: break;
    }
    trailPosition = ToWorld(touch->position);
  }

  // Checked again because the touch handling above may just have started, finished or failed a
  // stroke.
  if (inputState != InputState::DrawingPath) return;
  const float dt = engine::Time::deltaTime();
  traceTimeTimer += dt;
  sampleTimer += dt;
  // With a limit of 4 s, one second of drawing gives 0.75, a width of 185. The min keeps the last
  // frame from going below zero.
  UpdateTimeBar(1.0f - std::min(traceTimeTimer / traceTimeLimit, 1.0f));
  if (traceTimeTimer > traceTimeLimit) {
    // The bar turns red in 0.3 s, holds for 0.2 s and then fades back to the slug's colour, while
    // EndTouch below starts refilling its width.
    TweenColor(timeBarColor, kRed, 0.3f, this,
               [this] { TweenColor(timeBarColor, slugColor, 0.3f, this, {}, false, 0.2f); });
    // Raised only around this call: EndTouch reads it to report TimeOut instead of MissedEnd.
    timedOut_ = true;
    EndTouch(std::nullopt, false, std::nullopt);
    timedOut_ = false;
    return;
  }
  if (sampleTimer > sampleTimeInterval && touch) {
    // Subtracting keeps the remainder, so the average rate stays right. With an interval of 0.05
    // and frames of 0.02, the third frame reaches 0.06, takes a sample and leaves 0.01.
    sampleTimer -= sampleTimeInterval;
    UpdateDragging(ToWorld(touch->position));
  }
}

// End areas are searched first, so a collider that is in several lists counts as an end. A
// collider belonging to no target gives null.
MClickable* InputManager::TargetOf(engine::ColliderId id, bool& isEndArea) const {
  isEndArea = false;
  for (MClickable* c : trackData.endAreas)
    if (c && c->colliderClickable == id) {
      isEndArea = true;
      return c;
    }
  for (MClickable* c : trackData.startAreas)
    if (c && c->colliderClickable == id) return c;
  for (MClickable* c : trackData.checkPoints)
    if (c && c->colliderClickable == id) return c;
  return nullptr;
}

bool InputManager::IsCheckpoint(engine::ColliderId id) const {
  return std::any_of(trackData.checkPoints.begin(), trackData.checkPoints.end(),
                     [id](const MClickable* c) { return c && c->colliderClickable == id; });
}

// Finds an end area if the mask includes the end layer, otherwise a start area; checkpoints never
// match. The result is the pointer's own world position, not the centre of the area.
std::optional<engine::Vector2> InputManager::CheckDragClickableCollision(engine::LayerBits mask,
                                                                         MClickable*& clickable,
                                                                         bool& isEndArea) const {
  clickable = nullptr;
  isEndArea = false;
  if (!world) return std::nullopt;
  const engine::Vector2 p = ToWorld(engine::Input::Main().pointerPosition());
  // Start areas and checkpoints share a layer: only the asked-for kind of target counts.
  const bool wantEnd = (mask & endArea) != 0;
  for (engine::ColliderId id : world->OverlapPoint(p, mask)) {
    bool end = false;
    MClickable* c = TargetOf(id, end);
    if (!c) continue;
    const bool isStart = std::find(trackData.startAreas.begin(), trackData.startAreas.end(), c) !=
                         trackData.startAreas.end();
    if ((wantEnd && end) || (!wantEnd && isStart)) {
      clickable = c;
      isEndArea = end;
      return p;
    }
  }
  return std::nullopt;
}

// A touch outside every start area changes no state, so the player can simply try again. A hit
// makes the touched point the first of the path and takes a fresh copy of the checkpoints to
// cross.
void InputManager::StartTouch(engine::Vector2 screenPosition) {
  traceTimeTimer = 0.0f;
  MClickable* area = nullptr;
  bool isEnd = false;
  (void)screenPosition;  // the query reads the pointer, which is this touch
  std::optional<engine::Vector2> hit = CheckDragClickableCollision(startArea, area, isEnd);
  if (!hit) return;
  playerInputPath.clear();
  failureShownFor = 0.0f;
  lastInputSampleTime = engine::Time::time();
  playerInputPath.push_back(*hit);
  area->HighlightSprite(slugColor);
  MusicOn(true);
  trailShown = true;
  inputState = InputState::DrawingPath;
  checkpointsCheckList = trackData.checkPoints;
  // A level without checkpoints has nothing to cross, so the condition is met from the start.
  allCheckPointsReached = checkpointsCheckList.empty();
}

void InputManager::UpdateDragging(engine::Vector2 point) {
  if (inputState != InputState::DrawingPath) return;
  const bool reachedBefore = allCheckPointsReached;
  bool endTriggered = false;
  // True means that this segment has already ended the stroke, so the point must not be added:
  // EndTouch has its own end point, and OnError has emptied the path.
  if (CheckInsertPointValidity(point, endTriggered) || inputState != InputState::DrawingPath) return;
  playerInputPath.push_back(point);
  lastInputSampleTime = engine::Time::time();
  // Remembers the point that follows the crossing of the last checkpoint: if it is the seventh
  // point, the index is 6. EndTouch does not let the near-finish part begin before it.
  if (!reachedBefore && allCheckPointsReached) lastCheckPointPathIndex = static_cast<int>(playerInputPath.size()) - 1;
}

// Tests the segment from the last stored point to `point`, so a fast finger cannot jump over a
// target between two samples. Returns true if the stroke ended here and false if the point may be
// added, which includes crossing a checkpoint. With fewer than two stored points there is no test.
bool InputManager::CheckInsertPointValidity(engine::Vector2 point, bool& endTriggered) {
  endTriggered = false;
  if (playerInputPath.size() < 2 || !world) return false;
  const engine::Vector2 last = playerInputPath.back();
  const engine::Vector2 delta = point - last;
  const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  // A finger that stands still gives a length near zero, and dividing by it would produce an
  // unusable direction.
  const engine::Vector2 direction = distance <= 0.00001f ? engine::Vector2{} : delta / distance;
  const engine::LayerBits mask = endArea | checkpointArea | obstacleArea;
  std::optional<engine::RaycastHit> hit;
  for (const engine::RaycastHit& h : world->RaycastAll(last, direction, distance, mask)) {
    const int layer = world->Layer(h.collider);
    bool end = false;
    // Start areas share the checkpoints' layer and are no target here.
    if ((obstacleArea & engine::LayerBit(layer)) || (TargetOf(h.collider, end) && (end || IsCheckpoint(h.collider)))) {
      hit = h;
      break;
    }
  }
  if (!hit) return false;
  const int layer = world->Layer(hit->collider);
  engine::Log::Info(std::string("RAYCAST HIT: ") + std::string(engine::LayerMask::LayerToName(layer)));

  bool isEnd = false;
  MClickable* target = TargetOf(hit->collider, isEnd);
  const bool checkObstacles = GameData::IsLoaded() && GameData::Settings().check_obstaclesDuringDrawing;
  // Obstacles fail a stroke only when the loaded settings ask for it. The failure is immediate,
  // with a red flash, and counts as an attempt.
  if ((obstacleArea & engine::LayerBit(layer)) && !isEnd && inputState == InputState::DrawingPath && checkObstacles) {
    SpawnHitMarker(hit->point);
    Fail(DrawingFailure::HitObstacle);
    RefillTimeBar();
    OnError(true, false);
    return true;
  }
  if (isEnd && target) {
    if (!target->activatedFeedback) target->HighlightSprite(slugColor);
    // The share of a sample interval that passed since the last stored point: 0.02 s of 0.05 gives
    // 0.4. It must be set before EndTouch, which passes it on to the trace.
    lastInputPointNormalizedTimeElapsed = (engine::Time::time() - lastInputSampleTime) / sampleTimeInterval;
    EndTouch(std::nullopt, true, point);
    endTriggered = true;
    return true;
  }
  // Checkpoints may be crossed in any order. Each leaves the list and loses its collider, so later
  // segments of this stroke do not hit it again.
  if (!allCheckPointsReached) {
    auto it = std::find_if(checkpointsCheckList.begin(), checkpointsCheckList.end(),
                           [&](const MClickable* c) { return c->colliderClickable == hit->collider; });
    if (it != checkpointsCheckList.end()) {
      (*it)->HighlightSprite(slugColor);
      (*it)->DeactivateCollider();
      checkpointsCheckList.erase(it);
      if (checkpointsCheckList.empty()) allCheckPointsReached = true;
    }
  }
  return false;
}

// Ends a stroke in one of three ways: the finger lifts, a segment reaches an end area, or the time
// runs out. Only the lift brings a screen position; the segment brings its end point itself. The
// result is either a finished trace or a failure with its reason.
void InputManager::EndTouch(std::optional<engine::Vector2> screenPosition, bool endPointReached,
                            std::optional<engine::Vector2> endPoint) {
  // A lift that arrives after the stroke was already ended by an obstacle, an end area or the
  // clock is ignored here.
  if (inputState != InputState::DrawingPath) return;
  traceTimeTimer = 0.0f;
  if (!endPointReached) {
    MClickable* area = nullptr;
    bool isEnd = false;
    // Without a lift position (the time ran out) the stroke has no end point, wherever the
    // finger is: that is a missed end, not a finish.
    if (screenPosition && CheckDragClickableCollision(endArea, area, isEnd)) {
      if (!area->activatedFeedback) area->HighlightSprite(slugColor);
      endPoint = ToWorld(*screenPosition);
      endPointReached = true;
      lastInputPointNormalizedTimeElapsed = (engine::Time::time() - lastInputSampleTime) / sampleTimeInterval;
      engine::Log::Info("END POINT REACHED ON TOUCH END");
    } else {
      // A tap that never left the start area drew nothing: it costs nothing, but says how.
      MClickable* start = nullptr;
      bool startIsEnd = false;
      if (screenPosition && CheckDragClickableCollision(startArea, start, startIsEnd) &&
          std::all_of(playerInputPath.begin(), playerInputPath.end(), [&](engine::Vector2 p) {
            return world->ContainsPoint(start->colliderClickable, p);
          })) {
        Fail(DrawingFailure::Tap);
        RefillTimeBar();
        OnError(false, true);
        return;
      }
      // Without an end point there is no part interval to measure, so the value goes back to a
      // whole one.
      lastInputPointNormalizedTimeElapsed = 1.0f;
      endPoint.reset();
    }
  }
  trailShown = false;
  MusicOn(false);

  std::shared_ptr<PlayerTraceInput> trace;
  // The added 1 stands for the end point, which is not in the path yet.
  if (endPointReached && allCheckPointsReached && endPoint &&
      static_cast<int>(playerInputPath.size()) + 1 >= PlayerTraceInput::kMinimumPoints) {
    const int count = static_cast<int>(playerInputPath.size());
    if (count < 4) {
      nearFinishLineIndex = 0;
    } else {
      // Walks back from the second-last point to the first one more than 2 units from the end.
      // With points at x = 0 to 5 and the end at 6, x = 4 is exactly 2 away and does not count, so
      // the index is 3. A last checkpoint at index 4 would raise it to 4.
      for (int i = count - 2; i >= 1; --i) {
        const engine::Vector2 d = playerInputPath[static_cast<std::size_t>(i)] - *endPoint;
        if (std::sqrt(d.x * d.x + d.y * d.y) > 2.0f) {
          nearFinishLineIndex = i;
          if (lastCheckPointPathIndex && *lastCheckPointPathIndex >= 1)
            nearFinishLineIndex = std::max(nearFinishLineIndex, *lastCheckPointPathIndex);
          break;
        }
      }
    }
    // The trace is built from a copy, so playerInputPath gains the end point only once the trace
    // has been accepted.
    std::vector<engine::Vector2> points = playerInputPath;
    points.push_back(*endPoint);
    trace = GameData::IsLoaded()
                ? std::make_shared<PlayerTraceInput>(points, nearFinishLineIndex, lastInputPointNormalizedTimeElapsed,
                                                     sampleTimeInterval, nullptr, GameData::Settings())
                : std::make_shared<PlayerTraceInput>(points, nearFinishLineIndex, lastInputPointNormalizedTimeElapsed,
                                                     sampleTimeInterval, nullptr);
    // A stroke too short to race (a tap inside both areas) is a failed attempt, never a trace.
    if (static_cast<int>(trace->inputPoints.size()) < PlayerTraceInput::kMinimumPoints) trace.reset();
  }

  if (trace) {
    playerInputPath.push_back(*endPoint);
    lastInputSampleTime = engine::Time::time();
    completedTrace = std::move(trace);
    inputUI.HideAttempts();
    inputUI.HideTraceInputBar();
    inputUI.HideInfoButton();
    // This ends the wait in AcquirePlayerInput, which then picks up completedTrace, so the trace
    // is stored first.
    inputState = InputState::Completed;
    return;
  }
  // Only one reason is shown, and a missing end comes before missed checkpoints; TooShort is left
  // for a stroke that did both but gave no trace.
  Fail(!endPointReached        ? (timedOut_ ? DrawingFailure::TimeOut : DrawingFailure::MissedEnd)
       : !allCheckPointsReached ? DrawingFailure::MissedCheckpoints
                                : DrawingFailure::TooShort);
  RefillTimeBar();
  // The list now holds just the checkpoints this stroke did not cross, so only those pulse.
  for (MClickable* c : checkpointsCheckList)
    if (!c->activatedFeedback) c->PulseRed();
  // End areas do not pulse themselves; only their secondary interaction does.
  if (!endPointReached)
    for (MClickable* e : trackData.endAreas)
      if (SecondaryIntection* s = e->secondaryInteraction.get()) s->PulseRed();
  // Half a second outlasts the 0.4 s red pulse, which the reset in OnError would otherwise cut
  // off.
  WaitAndShowError(0.5f);
}

void InputManager::WaitAndShowError(float seconds) {
  // Waiting makes Update ignore touches, so no new stroke can begin before OnError has cleared the
  // old one.
  inputState = InputState::Waiting;
  if (isActiveAndEnabled()) errorWait_ = StartCoroutine(WaitAndShowErrorRoutine(seconds));
}

engine::Routine InputManager::WaitAndShowErrorRoutine(float seconds) {
  co_await engine::WaitForSeconds(seconds);
  OnError(false, false);
}

// Clears the stroke and makes the next one possible, then counts the attempt unless it is free or
// there is no limit. With a limit of 3, the third counted failure shows 0 left and replaces Ready
// with Failed, which ends the wait in AcquirePlayerInput.
void InputManager::OnError(bool flashToRed, bool notCountAsAttempt) {
  inputState = InputState::Ready;
  playerInputPath.clear();
  ResetDrawing();
  if (flashToRed) inputUI.FlashError(backgroundImage);
  MusicOn(false);
  trailShown = false;
  if (notCountAsAttempt || !drawingAttempts) return;
  ++drawingAttemptsDone;
  inputUI.ShowAttempts(*drawingAttempts - drawingAttemptsDone, std::nullopt);
  if (drawingAttemptsDone >= *drawingAttempts) {
    inputUI.HideAttempts();
    inputState = InputState::Failed;
  }
}

// Calls every target without a null check, so the lists must hold valid pointers for as long as
// the drawing runs. TrackData does not own them.
void InputManager::ResetDrawing() {
  for (MClickable* c : trackData.startAreas) c->ResetHighlight();
  for (MClickable* c : trackData.endAreas) c->ResetHighlight();
  for (MClickable* c : trackData.checkPoints) c->ResetHighlight();
}

void InputManager::UI_Event_InfoButton() {
  // Also when the button itself opened it: a second press must not restart the fade.
  if (tutorialShown) return;
  tutorialShown = true;
  inputUI.ShowTutorialPage(0);
  tutorialAlpha = 0.0f;
  TweenFloat(tutorialAlpha, 1.0f, 0.2f, this);
}

void InputManager::UI_Event_CloseTutorial() {
  // Releases AcquirePlayerInput at once, so drawing can begin while the page is still fading out.
  tutorialEnd = true;
  if (tutorialShown) {
    // tutorialShown stays true until the 0.2 s fade is over, so the info button does nothing
    // during that time.
    To<float>([this] { return tutorialAlpha; }, [this](float a) { tutorialAlpha = a; }, 0.0f, 0.2f)
        ->SetTarget(this)
        .OnComplete([this] { tutorialShown = false; });
  }
  // Clearing the new-player flag belongs to the profile piece, which subscribes here.
  if (onTutorialClosed && !isLocalMatch) onTutorialClosed();
}

}  // namespace slugrace::drawing
