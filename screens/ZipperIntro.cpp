/*
 * Fits the zipper to the screen, then turns the position of the pull into an outline and music
 * filters, and runs the drag, the return and the closing slide. Start measures the placed ends and
 * stores the rest positions that later steps compare with. From Activate on, Update calls Step,
 * which reads the touch, moves the outline points, sets the filters and rebuilds the mesh. Release
 * decides between closing and going back. The hand, the pull and the slide are moved by tweens
 * kept in members, and a tween is killed before another takes over the same object.
 */
#include "screens/ZipperIntro.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Mesh.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Canvas.h"
#include "race/RhythmManager.h"
#include "screens/MenuManager.h"

namespace slugrace {

namespace {

engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float t) { return a + (b - a) * t; }

void KillTween(std::shared_ptr<engine::Tween>& t) {
  if (t) t->Kill();
  t.reset();
}

// The setter reads the position again at each step and replaces x alone, so y and z can be changed
// by other code while the tween runs.
std::shared_ptr<engine::ValueTween<float>> TweenX(engine::Transform* t, float to, float duration) {
  engine::TweenRunner::Ensure();
  return engine::tweens::To<float>([t] { return t->position().x; },
                                   [t](float x) {
                                     engine::Vector3 p = t->position();
                                     p.x = x;
                                     t->SetPosition(p);
                                   },
                                   to, duration);
}

}  // namespace

// A missing end counts as (0, 0), so the distance can be asked for before the transforms are set.
engine::Vector2 ZipperIntro::A() const { return zipATransform ? zipATransform->position().xy() : engine::Vector2{}; }
engine::Vector2 ZipperIntro::B() const { return zipBTransform ? zipBTransform->position().xy() : engine::Vector2{}; }

float ZipperIntro::DistanceAB() const { return engine::Vector2::Distance(A(), B()); }

// The share of the starting gap that is gone: with a start of 16.4 and 4.1 left, (16.4 - 4.1) /
// 16.4 = 0.75. Before Start has measured the gap it is 0, which also avoids a division by zero. It
// is not clamped, so ends further apart than at the start give a negative value.
float ZipperIntro::Closing() const {
  return startingZipWith > 0.0f ? (startingZipWith - DistanceAB()) / startingZipWith : 0.0f;
}

MusicFilters ZipperIntro::FiltersWhileMoving(float closing, float maxCutOff, float maxResonance) {
  // At closing 0.75 with the default maxima u is 0.25, which gives a cutoff of 1250, a resonance
  // of 1.25 and a volume of 0.55. At closing 1 the floors hold: 20, 0.2 and 0.4.
  const float u = 1.0f - closing;
  return {std::max(20.0f, u * maxCutOff), std::max(0.2f, u * maxResonance), u * 0.6f + 0.4f};
}

// Distance over speed keeps the return quick whatever the screen's width.
float ZipperIntro::ReturnTime(float fromX) const {
  // A pull 8 units from its start at speed 10 takes 0.8 seconds. A speed of zero or less gives no
  // duration instead of a division by zero.
  return zipAReturnSpeed > 0.0f ? std::fabs(fromX - startingzipAXPos) / zipAReturnSpeed : 0.0f;
}

ZipperIntro::State ZipperIntro::state() const {
  // The order of the tests matters because active stays true after Activate: the more specific
  // states have to be ruled out before Demonstrating.
  if (disabled) return State::Closed;
  if (dragging) return State::Dragging;
  if (returnTween_ && returnTween_->IsActive()) return State::Returning;
  if (active) return State::Demonstrating;
  return State::Waiting;
}

void ZipperIntro::SetFilters(MusicFilters f) {
  // The value is kept even when neither a callback nor a RhythmManager takes it, so lastFilters
  // tells what was last asked for.
  lastFilters_ = f;
  if (setMusicFilters) {
    setMusicFilters(f);
  } else if (RhythmManager* r = RhythmManager::Instance()) {
    r->SetMusicFilters(f.cutOff, f.resonance, f.volume);
  }
}

void ZipperIntro::SetPullX(float x) {
  if (!zipATransform) return;
  engine::Vector3 p = zipATransform->position();
  p.x = x;
  zipATransform->SetPosition(p);
}

void ZipperIntro::Start() {
  if (!mainCamera) mainCamera = engine::CameraComponent::main();
  SetFilters({audioMaxCutOff, audioMaxResonance, 0.4f});
  if (mainCamera && zipATransform && zipBTransform) {
    // The camera is brought up to date first, since ScreenToWorld below depends on it.
    mainCamera->SyncFromTransform();
    const engine::Camera& cam = mainCamera->camera;
    currentScreenWidth = static_cast<float>(cam.pixelRect().width > 0 ? cam.pixelRect().width : engine::Screen::width());
    const float width = currentScreenWidth;
    // The border scales with the width: 150 pixels at 1920 become 100 pixels at 1280.
    const float border = ZipSpritePixelsFromBorder * currentScreenWidth / originalScreenWidth;
    const float h = static_cast<float>(engine::Screen::height() / 3);
    auto placeX = [&](engine::Transform* t, float screenX) {
      if (!t) return;
      engine::Vector3 p = t->position();
      p.x = cam.ScreenToWorld({screenX, h}).x;
      t->SetPosition(p);
    };
    placeX(zipATransform, border);
    placeX(zipBTransform, width - border);
    placeX(zipLineTransform, width * 0.5f);
    // Measured after both ends are placed. A gap equal to originalAB_distance gives the line a
    // scale of 2 in x, and half that gap gives 1.
    const float ab = B().x - A().x;
    if (zipLineTransform) zipLineTransform->SetLocalScale({ab / originalAB_distance * 2.0f, 2.0f, 1.0f});
    if (squareMask) {
      squareMask->SetLocalScale({ab / originalAB_distance * 2.5f, -0.84f, 1.0f});
      engine::Vector3 p = squareMask->position();
      p.x = A().x + ab * 0.5f;
      squareMask->SetPosition(p);
    }
    ZipAStartingX = A().x;
    // These are the ends of the paths that Step blends between as the zip closes. The second point
    // of each pair is the first mirrored across y = 0, which keeps the outline symmetrical about
    // that line.
    vertexShapeModStartingPos = A() + vertexShapeModStartingOffset;
    vertex2ShapeModStartingPos = {vertexShapeModStartingPos.x, -vertexShapeModStartingPos.y};
    vertexShapeModEndPos = B() + vertexShapeModEndOffset;
    vertex2ShapeModEndPos = {vertexShapeModEndPos.x, -vertexShapeModEndPos.y};
    const int n = static_cast<int>(spl.size());
    auto setPoint = [&](int i, engine::Vector2 p) {
      // An index outside the outline is skipped, so a shorter spl or a changed index does not
      // write out of bounds.
      if (i >= 0 && i < n) spl[static_cast<std::size_t>(i)] = p;
    };
    setPoint(vertex1ShapeModIndex, vertexShapeModStartingPos);
    setPoint(vertex2ShapeModIndex, vertex2ShapeModStartingPos);
    setPoint(3, {B().x + rightVertexXPosOffset, B().y + vertexShapeModStartingOffset.y});
    setPoint(4, {B().x + rightVertexXPosOffset, -(B().y + vertexShapeModStartingOffset.y)});
    // Closing and ReturnTime measure against these two values, so they have to be taken after the
    // ends are placed and before the first Step.
    startingZipWith = DistanceAB();
    startingzipAXPos = A().x;
    const float screenW = static_cast<float>(std::max(1, engine::Screen::width()));
    // On a 1920 by 1080 screen this is (1 - 0.5625 - 0.4) * 10 = 0.375. It turns negative once the
    // height is more than 0.6 of the width, and the resting bind point then lies to the right of
    // the pull.
    zipPointFromZipADistance = (1.0f - static_cast<float>(engine::Screen::height()) / screenW - 0.4f) * 10.0f;
    tutHandAOutPos = A() + engine::Vector2{tutorialHandXOffset, tutorialHandYOffsetOut};
    tutHandAInPos = A() + engine::Vector2{tutorialHandXOffset, tutorialHandYOffsetLine};
    tutHandBInPos = B() + engine::Vector2{tutorialHandXOffset, tutorialHandYOffsetLine};
    tutHandBOutPos = B() + engine::Vector2{tutorialHandXOffset, tutorialHandYOffsetOut};
    if (zipAStaticTransform) zipAStaticTransform->SetPosition({A().x, A().y, zipAStaticTransform->position().z});
  }
  if (tutorialHand) tutorialHand->SetPosition({tutHandAOutPos.x, tutHandAOutPos.y, 0});
  if (handRenderer) handRenderer->color.a = 0.0f;
  active = true;
  // One step by hand builds the outline and sets the filters at once, since Update does nothing
  // until Activate.
  Step();
  active = false;
  GameManager* gm = GameManager::Instance();
  // Without a manager the state is taken as not logged in, and the demonstration waits for the
  // event.
  if (!gm || gm->CurrentLoginState() == LoginState::NotLogged) {
    engine::Ref<ZipperIntro> self(this);
    loginSub_ = GameManager::OnLoginCompleted.Subscribe([self](LoginState s) {
      if (ZipperIntro* z = self.get()) z->OnLoginCompleted(s);
    });
  } else {
    Activate();
  }
}

void ZipperIntro::OnLoginCompleted(LoginState loginState) {
  if (loginState > LoginState::NotLogged) Activate();
}

void ZipperIntro::Activate() {
  active = true;
  StartHandDemonstration();
}

void ZipperIntro::Update() {
  if (active) Step();
}

void ZipperIntro::Step() {
  // Taken before the touch is handled, so the blended points and the filters follow a drag one
  // step later. The bind point below reads A() afterwards and follows at once.
  const float closing = Closing();
  const int n = static_cast<int>(spl.size());
  auto setPoint = [&](int i, engine::Vector2 p) {
    if (i >= 0 && i < n) spl[static_cast<std::size_t>(i)] = p;
  };
  if (!disabled) {
    HandleTouch();
    const float t = std::clamp(closing, 0.0f, 1.0f);
    setPoint(vertex1ShapeModIndex, Lerp(vertexShapeModStartingPos, vertexShapeModEndPos, t));
    setPoint(vertex2ShapeModIndex, Lerp(vertex2ShapeModStartingPos, vertex2ShapeModEndPos, t));
  }
  // At rest the bind point sits on the other side of the pull and the volume is 0.4. A pull held
  // at its start counts as moving, which gives a volume of 1.
  if (closing <= 0.0f && !dragging) {
    setPoint(vertexZipBindIndex, {A().x - zipPointFromZipADistance, 0.0f});
    SetFilters({audioMaxCutOff, audioMaxResonance, 0.4f});
  } else {
    setPoint(vertexZipBindIndex, {A().x + vertexZipBindDistance, 0.0f});
    SetFilters(FiltersWhileMoving(closing, audioMaxCutOff, audioMaxResonance));
  }
  RebuildShape();
}

void ZipperIntro::RebuildShape() {
  if (!shapeRenderer) return;
  // The outline is in the zipper's own space, which starts at the world origin.
  engine::BuildFan(spl, shapeColor, shapeRenderer->mesh);
}

void ZipperIntro::HandleTouch() {
  const auto touch = engine::Input::Main().FirstTouch();
  if (!touch || !mainCamera) return;
  const engine::Vector2 world = mainCamera->camera.ScreenToWorld(touch->position);
  switch (touch->phase) {
    case engine::TouchPhase::Began: {
      // A press that the UI has taken does not start a drag.
      if (engine::UIEventSystem::Main().IsPointerTaken(touch->fingerId)) return;
      const engine::Vector2 d = world - A();
      if (std::fabs(d.x) > pullHalfSize.x || std::fabs(d.y) > pullHalfSize.y) return;
      dragging = true;
      // Catching the pull on its way back stops the return, which would otherwise go on setting x
      // against the finger.
      KillTween(returnTween_);
      if (handRoutine_.IsRunning()) StopCoroutine(handRoutine_);
      KillTween(fadeTween_);
      if (handRenderer) {
        engine::SpriteRenderer* hand = handRenderer;
        engine::TweenRunner::Ensure();
        fadeTween_ = engine::TweenManager::Default()
                         .Fade([hand] { return hand->color; }, [hand](engine::Color c) { hand->color = c; }, 0.0f, 0.3f);
        engine::Ref<ZipperIntro> self(this);
        // The hand keeps gliding while it fades and is stopped once it can no longer be seen. The
        // routine was stopped above, so no further move follows.
        fadeTween_->OnComplete([self] {
          if (ZipperIntro* z = self.get()) KillTween(z->tutorialHandTween_);
        });
      }
      break;
    }
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary:
      // The pull stays between its start and the far end. The inner max keeps the upper bound from
      // falling below the lower one, which std::clamp does not allow.
      if (dragging && !disabled) SetPullX(std::clamp(world.x, ZipAStartingX, std::max(ZipAStartingX, B().x)));
      break;
    case engine::TouchPhase::Ended:
      if (dragging) Release();
      break;
    case engine::TouchPhase::Canceled:
      break;
  }
}

void ZipperIntro::Release() {
  dragging = false;
  // The test is strict: with the default limit a gap of 0.4 closes the zipper, and a gap of 0.5
  // sends the pull back.
  if (DistanceAB() < zipA_B_ValidEndDistance) {
    // From here Step no longer reads touches, so the pull cannot be caught during the slide.
    disabled = true;
    SetFilters({10.0f, 0.1f, 0.96f});
    if (menuManager) menuManager->ShowMenuButtons();
    if (handRoutine_.IsRunning()) StopCoroutine(handRoutine_);
    KillTween(tutorialHandTween_);
    engine::Transform* whole = zipIntroTransform ? zipIntroTransform : transform();
    engine::Ref<ZipperIntro> self(this);
    auto slide = TweenX(whole, 14.0f, 0.4f);
    // The Ref is tested before the bare pointer to the whole zipper is used. The filters are
    // switched off first and the object is destroyed last.
    slide->SetEase(engine::Ease::OutSine).OnComplete([self, whole] {
      ZipperIntro* z = self.get();
      if (!z) return;
      if (z->disableMusicFilters) z->disableMusicFilters();
      else if (RhythmManager* r = RhythmManager::Instance()) r->DisableMusicFilters();
      engine::Destroy(whole->gameObject());
    });
    closeTween_ = slide;
    return;
  }
  engine::Ref<ZipperIntro> self(this);
  auto back = TweenX(zipATransform, startingzipAXPos, ReturnTime(A().x));
  back->OnComplete([self] {
    ZipperIntro* z = self.get();
    if (!z) return;
    // Landing exactly on the start brings Closing back to 0, so Step takes its resting branch. A
    // small rounding error left by the tween could keep it in the moving one.
    z->SetPullX(z->startingzipAXPos);
    z->StartHandDemonstration();
  });
  returnTween_ = back;
}

void ZipperIntro::StopHand() {
  if (handRoutine_.IsRunning()) StopCoroutine(handRoutine_);
  KillTween(tutorialHandTween_);
  KillTween(fadeTween_);
}

void ZipperIntro::StartHandDemonstration() {
  // Stopping the old run first keeps two routines from moving the same hand.
  StopHand();
  if (!tutorialHand || !isActiveAndEnabled()) return;
  handRoutine_ = StartCoroutine(HandDemonstration());
}

// Loops until the routine is stopped from outside. With the default times a round takes 2 + 5 + 2
// + 1 = 10 seconds. Each wait covers the move started just before it, and all but the last add a
// pause.
engine::Routine ZipperIntro::HandDemonstration() {
  engine::Transform* hand = tutorialHand;
  auto moveTo = [this, hand](engine::Vector2 to, float time) {
    KillTween(tutorialHandTween_);
    engine::TweenRunner::Ensure();
    const engine::Vector3 goal{to.x, to.y, hand->position().z};
    tutorialHandTween_ = engine::tweens::To<engine::Vector3>([hand] { return hand->position(); },
                                                             [hand](engine::Vector3 p) { hand->SetPosition(p); }, goal,
                                                             time);
  };
  for (;;) {
    hand->SetPosition({tutHandAOutPos.x, tutHandAOutPos.y, hand->position().z});
    // A drag leaves the hand faded out, so each round fades it back in from whatever alpha it has.
    if (handRenderer) {
      engine::SpriteRenderer* r = handRenderer;
      KillTween(fadeTween_);
      engine::TweenRunner::Ensure();
      fadeTween_ = engine::TweenManager::Default().Fade([r] { return r->color; }, [r](engine::Color c) { r->color = c; },
                                                        1.0f, 0.3f);
    }
    moveTo(tutHandAInPos, tutorialHandEnteringTime);
    co_await engine::WaitForSeconds(tutorialHandEnteringTime + tutorialHandStopDelay);
    moveTo(tutHandBInPos, tutorialHandLineTime);
    co_await engine::WaitForSeconds(tutorialHandLineTime + tutorialHandStopDelay);
    moveTo(tutHandBOutPos, tutorialHandEnteringTime);
    co_await engine::WaitForSeconds(tutorialHandEnteringTime + tutorialHandStopDelay);
    moveTo(tutHandAOutPos, tutorialHandEnteringTime);
    co_await engine::WaitForSeconds(tutorialHandEnteringTime);
  }
}

// Start makes this subscription, and giving it up here keeps a later login from activating a
// disabled component.
void ZipperIntro::OnDisable() { loginSub_.Reset(); }

// The tweens capture bare pointers to transforms and renderers, so they must not run on after the
// component has gone.
void ZipperIntro::OnDestroy() {
  KillTween(returnTween_);
  KillTween(tutorialHandTween_);
  KillTween(fadeTween_);
  KillTween(closeTween_);
}

}  // namespace slugrace
